/*
 * Two independent holds are kept here: a logind lock on the system bus, held as a file descriptor,
 * and a screen saver cookie on the session bus. set() records the wanted mode and then requests or
 * releases each half. Replies arrive later through the event loop and are checked against m_mode
 * as it is by then, because the mode may have changed in the meantime. A pending flag per half
 * keeps a second request from being sent while one is under way.
 */
#include "platform/PowerInhibit.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

static const char loginService[] = "org.freedesktop.login1";
static const char screenService[] = "org.freedesktop.ScreenSaver";

static void unInhibitDisplay(uint cookie)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(screenService),
                                                       QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                       QLatin1String(screenService), QStringLiteral("UnInhibit"));
    call << cookie;
    QDBusConnection::sessionBus().call(call, QDBus::NoBlock);
}

PowerInhibit::PowerInhibit(const QString &appName, QObject *parent)
    : QObject(parent)
    , m_appName(appName)
{
}

PowerInhibit::~PowerInhibit()
{
    releaseDisplay();
    releaseSystem();
}

void PowerInhibit::set(Mode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    if (mode & System)
        requestSystem();
    else
        releaseSystem();
    // Display is 3 and contains the System bit, so a video also passes the test above. Here both
    // bits must match: System & Display is 1, which a plain non-zero test would take for a video.
    if ((mode & Display) == Display)
        requestDisplay();
    else
        releaseDisplay();
}

void PowerInhibit::requestSystem()
{
    // Switching to None and back before the reply arrives sends no second request; the first reply
    // serves the mode then wanted.
    if (m_lock.isValid() || m_systemPending)
        return;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(loginService),
                                                       QStringLiteral("/org/freedesktop/login1"),
                                                       QStringLiteral("org.freedesktop.login1.Manager"),
                                                       QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep:idle") << m_appName << tr("A lesson is playing")
         << QStringLiteral("block");
    m_systemPending = true;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        // The watcher is done after one reply, and deleteLater() is needed because it is still
        // emitting its signal here.
        w->deleteLater();
        m_systemPending = false;
        QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
        if (reply.isError())
            return;
        // Closing the descriptor releases the lock: drop it when playing stopped meanwhile.
        if (m_mode & System)
            m_lock = reply.value();
    });
}

void PowerInhibit::releaseSystem()
{
    // Assigning an empty descriptor closes the one held, which ends the lock. A request in flight
    // is left to its reply handler.
    m_lock = QDBusUnixFileDescriptor();
}

void PowerInhibit::requestDisplay()
{
    if (m_cookie || m_displayPending)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(screenService),
                                                       QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                       QLatin1String(screenService), QStringLiteral("Inhibit"));
    call << m_appName << tr("A video is playing");
    m_displayPending = true;
    // The screen saver keeps a cookie until it is given back, so the answer is awaited even
    // when this object is gone by then (the item closed at once); the cookie then goes back.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    // The watcher belongs to the application and is its own connection context, so the handler
    // still runs after this object is deleted; the QPointer is null by then.
    QPointer<PowerInhibit> self(this);
    connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [self](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        QDBusPendingReply<uint> reply = *w;
        if (!self) {
            if (!reply.isError())
                unInhibitDisplay(reply.value());
            return;
        }
        // Cleared before the error check, so that a failed request does not block later ones.
        self->m_displayPending = false;
        if (reply.isError())
            return;
        self->m_cookie = reply.value();
        // The cookie is stored first because releaseDisplay() gives back what m_cookie holds.
        if ((self->m_mode & Display) != Display)
            self->releaseDisplay();
    });
}

void PowerInhibit::releaseDisplay()
{
    if (!m_cookie)
        return;
    unInhibitDisplay(m_cookie);
    m_cookie = 0;
}
