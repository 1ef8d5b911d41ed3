#include "platform/Mpris.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>

constexpr char Mpris::serviceName[];
constexpr char Mpris::objectPath[];

Mpris::Mpris(const QString &identity, QObject *parent)
    : Mpris(identity, QDBusConnection::sessionBus(), parent)
{
}

Mpris::Mpris(const QString &identity, const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
    , m_identity(identity)
{
    new MprisRoot(this);
    new MprisPlayer(this);
    if (!m_bus.isConnected())
        return;
    if (!m_bus.registerObject(QLatin1String(objectPath), this))
        return;
    if (!m_bus.registerService(QLatin1String(serviceName))) {
        m_bus.unregisterObject(QLatin1String(objectPath));
        return;
    }
    m_registered = true;
}

Mpris::~Mpris()
{
    if (m_registered) {
        m_bus.unregisterService(QLatin1String(serviceName));
        m_bus.unregisterObject(QLatin1String(objectPath));
    }
}

QString Mpris::playbackStatus() const
{
    switch (m_status) {
    case Playing:
        return QStringLiteral("Playing");
    case Paused:
        return QStringLiteral("Paused");
    case Stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

void Mpris::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    changed(QStringLiteral("PlaybackStatus"), playbackStatus());
}

void Mpris::setTrack(const QString &title, qint64 lengthMs, const QString &hexId)
{
    QVariantMap metadata;
    if (!title.isEmpty()) {
        metadata.insert(QStringLiteral("mpris:trackid"),
                        QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/corvanta/item/") + hexId)));
        metadata.insert(QStringLiteral("xesam:title"), title);
        // Microseconds.
        metadata.insert(QStringLiteral("mpris:length"), qint64(lengthMs) * 1000);
    }
    if (metadata == m_metadata)
        return;
    m_metadata = metadata;
    changed(QStringLiteral("Metadata"), m_metadata);
}

void Mpris::changed(const QString &property, const QVariant &value)
{
    if (!m_registered)
        return;
    QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(objectPath),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << QVariantMap{{property, value}} << QStringList();
    m_bus.send(signal);
}

MprisRoot::MprisRoot(Mpris *player)
    : QDBusAbstractAdaptor(player)
    , m_player(player)
{
}

QString MprisRoot::identity() const
{
    return m_player->identity();
}

QString MprisRoot::desktopEntry() const
{
    QString name = QGuiApplication::desktopFileName();
    if (name.endsWith(QLatin1String(".desktop")))
        name.chop(8);
    return name;
}

void MprisRoot::Raise()
{
    emit m_player->raiseRequested();
}

MprisPlayer::MprisPlayer(Mpris *player)
    : QDBusAbstractAdaptor(player)
    , m_player(player)
{
}

void MprisPlayer::PlayPause()
{
    emit m_player->playPauseRequested();
}

void MprisPlayer::Play()
{
    emit m_player->playRequested();
}

void MprisPlayer::Pause()
{
    emit m_player->pauseRequested();
}

void MprisPlayer::Stop()
{
    emit m_player->stopRequested();
}
