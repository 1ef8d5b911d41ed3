// Power requests against stand-ins for the desktop's services on a private bus: logind's
// inhibitor lock for the system and the screen saver's inhibition for the display.
#include "BusFixture.h"

#include "platform/PowerInhibit.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QtTest>

#include <poll.h>
#include <unistd.h>

class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QList<uint> held;
    QStringList who; // the application name of each request
    uint next = 41;
public slots:
    uint Inhibit(const QString &application, const QString &)
    {
        who.append(application);
        held.append(++next);
        return next;
    }
    void UnInhibit(uint cookie) { held.removeAll(cookie); }
};

class FakeLogin : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    QList<int> writeEnds; // one pipe per lock handed out; the holder has the read end
    QStringList what;
    QStringList who;
    ~FakeLogin() override
    {
        for (int fd : writeEnds)
            ::close(fd);
    }
    // Locks still held: pipes whose read end is open somewhere.
    int held() const
    {
        int count = 0;
        for (int fd : writeEnds) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 0) == 1 && !(p.revents & POLLERR))
                ++count;
        }
        return count;
    }
public slots:
    QDBusUnixFileDescriptor Inhibit(const QString &kinds, const QString &application, const QString &, const QString &)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return QDBusUnixFileDescriptor();
        what.append(kinds);
        who.append(application);
        writeEnds.append(fds[1]);
        QDBusUnixFileDescriptor lock(fds[0]); // duplicates it
        ::close(fds[0]);
        return lock;
    }
};

static const QString appName = QStringLiteral("Corvanta");

class TestPower : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void modes_data();
    void modes();
    void lateReplyAfterPause();
    void destroyedBeforeTheReply();
    void noServices();

private:
    BusFixture *bus = nullptr;
    FakeScreenSaver screen;
    FakeLogin login;
};

void TestPower::initTestCase()
{
    bus = new BusFixture;
    if (bus->address().isEmpty())
        QSKIP("dbus-daemon is not available");
    // Both buses are the private one; the stand-ins own the services' names there.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus->address().toUtf8());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus->address().toUtf8());
    QDBusConnection services = QDBusConnection::connectToBus(bus->address(), QStringLiteral("services"));
    QVERIFY(services.isConnected());
    QVERIFY(services.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &screen,
                                    QDBusConnection::ExportAllSlots));
    QVERIFY(services.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    QVERIFY(services.registerObject(QStringLiteral("/org/freedesktop/login1"), &login, QDBusConnection::ExportAllSlots));
    QVERIFY(services.registerService(QStringLiteral("org.freedesktop.login1")));
}

void TestPower::cleanupTestCase()
{
    QDBusConnection::disconnectFromBus(QStringLiteral("services"));
    delete bus;
}

void TestPower::modes_data()
{
    QTest::addColumn<bool>("playing");
    QTest::addColumn<bool>("video");
    QTest::addColumn<bool>("system");
    QTest::addColumn<bool>("display");
    QTest::newRow("video plays") << true << true << true << true;
    QTest::newRow("audio plays") << true << false << true << false;
    QTest::newRow("video paused") << false << true << false << false;
    QTest::newRow("audio paused") << false << false << false << false;
}

void TestPower::modes()
{
    QFETCH(bool, playing);
    QFETCH(bool, video);
    QFETCH(bool, system);
    QFETCH(bool, display);
    {
        PowerInhibit power(appName);
        power.set(PowerInhibit::forPlayback(playing, video));
        QTRY_COMPARE_WITH_TIMEOUT(power.holdsSystem(), system, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(power.holdsDisplay(), display, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(login.held(), system ? 1 : 0, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(screen.held.size(), display ? 1 : 0, 10000);
        if (system) {
            QCOMPARE(login.what.last(), QStringLiteral("sleep:idle"));
            QCOMPARE(login.who.last(), appName);
        }
        if (display)
            QCOMPARE(screen.who.last(), appName);
        // Pausing lets everything go.
        power.set(PowerInhibit::None);
        QVERIFY(!power.holdsSystem());
        QVERIFY(!power.holdsDisplay());
        QTRY_COMPARE_WITH_TIMEOUT(login.held(), 0, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(screen.held.size(), 0, 10000);
        // Playing again takes it again; destroying the object releases it.
        power.set(PowerInhibit::forPlayback(playing, video));
        QTRY_COMPARE_WITH_TIMEOUT(login.held(), system ? 1 : 0, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(screen.held.size(), display ? 1 : 0, 10000);
    }
    QTRY_COMPARE_WITH_TIMEOUT(login.held(), 0, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(screen.held.size(), 0, 10000);
}

void TestPower::lateReplyAfterPause()
{
    // Paused before the services answered: what they hand out is given back at once.
    PowerInhibit power(appName);
    power.set(PowerInhibit::Display);
    power.set(PowerInhibit::None);
    QTest::qWait(200);
    QTRY_COMPARE_WITH_TIMEOUT(screen.held.size(), 0, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(login.held(), 0, 10000);
    QVERIFY(!power.holdsSystem());
    QVERIFY(!power.holdsDisplay());
    // From video to audio the display is let go and the system kept.
    power.set(PowerInhibit::Display);
    QTRY_VERIFY_WITH_TIMEOUT(power.holdsDisplay() && power.holdsSystem(), 10000);
    power.set(PowerInhibit::System);
    QVERIFY(!power.holdsDisplay());
    QVERIFY(power.holdsSystem());
    QTRY_COMPARE_WITH_TIMEOUT(screen.held.size(), 0, 10000);
    QCOMPARE(login.held(), 1);
}

void TestPower::destroyedBeforeTheReply()
{
    const uint cookies = screen.next;
    const int locks = login.what.size();
    {
        PowerInhibit power(appName);
        power.set(PowerInhibit::Display);
    } // closed before the services' answers were read
    // Both services hand out their hold after the object is gone; both holds come back.
    QTRY_VERIFY_WITH_TIMEOUT(screen.next > cookies && login.what.size() > locks, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(screen.held.size(), 0, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(login.held(), 0, 10000);
}

void TestPower::noServices()
{
    QDBusConnection::connectToBus(bus->address(), QStringLiteral("services")).unregisterService(
        QStringLiteral("org.freedesktop.ScreenSaver"));
    PowerInhibit power(appName);
    power.set(PowerInhibit::Display);
    // The system lock still comes; the missing screen saver is simply left out.
    QTRY_VERIFY_WITH_TIMEOUT(power.holdsSystem(), 10000);
    QTest::qWait(100);
    QVERIFY(!power.holdsDisplay());
}

QTEST_GUILESS_MAIN(TestPower)
#include "tst_power.moc"
