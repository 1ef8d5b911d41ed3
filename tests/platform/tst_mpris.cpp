// The media player on a private session bus: its name, properties, the commands that reach
// the main window, and the change signals a desktop widget follows.
#include "BusFixture.h"

#include "platform/Mpris.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

// Receives PropertiesChanged on the client's connection.
class ChangeRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QVariantMap> changes;
public slots:
    void changed(const QString &interface, const QVariantMap &properties, const QStringList &)
    {
        if (interface == QLatin1String("org.mpris.MediaPlayer2.Player"))
            changes.append(properties);
    }
};

class TestMpris : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void registered();
    void commands_data();
    void commands();
    void properties();
    void desktopEntry_data();
    void desktopEntry();
    void changeSignals();
    void secondInstanceStaysQuiet();

private:
    QVariant property(const QString &interface, const QString &name);
    BusFixture *bus = nullptr;
    Mpris *player = nullptr;
};

static QDBusConnection serverBus()
{
    return QDBusConnection(QStringLiteral("server"));
}

static QDBusConnection clientBus()
{
    return QDBusConnection(QStringLiteral("client"));
}

void TestMpris::initTestCase()
{
    bus = new BusFixture;
    if (bus->address().isEmpty())
        QSKIP("dbus-daemon is not available");
    QVERIFY(QDBusConnection::connectToBus(bus->address(), QStringLiteral("server")).isConnected());
    QVERIFY(QDBusConnection::connectToBus(bus->address(), QStringLiteral("client")).isConnected());
    player = new Mpris(QStringLiteral("Corvanta"), serverBus(), nullptr);
}

void TestMpris::cleanupTestCase()
{
    delete player;
    QDBusConnection::disconnectFromBus(QStringLiteral("server"));
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    delete bus;
}

QVariant TestMpris::property(const QString &interface, const QString &name)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(Mpris::serviceName), QLatin1String(Mpris::objectPath),
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call << interface << name;
    // The server answers from this thread's event loop.
    QDBusPendingCall pending = clientBus().asyncCall(call);
    QDBusPendingCallWatcher watcher(pending);
    QSignalSpy done(&watcher, &QDBusPendingCallWatcher::finished);
    if (!pending.isFinished() && !done.wait(10000))
        return QVariant();
    QDBusPendingReply<QDBusVariant> reply = pending;
    return reply.isError() ? QVariant() : reply.value().variant();
}

void TestMpris::registered()
{
    QVERIFY(player->isRegistered());
    QDBusReply<bool> owned = clientBus().interface()->isServiceRegistered(QLatin1String(Mpris::serviceName));
    QVERIFY(owned.isValid() && owned.value());
    QCOMPARE(property(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Identity")).toString(),
             QStringLiteral("Corvanta"));
    QCOMPARE(property(QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("CanPause")).toBool(), true);
}

void TestMpris::commands_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("interface");
    QTest::addColumn<int>("which"); // 0 play/pause, 1 play, 2 pause, 3 stop, 4 raise
    QTest::newRow("PlayPause") << "PlayPause" << "org.mpris.MediaPlayer2.Player" << 0;
    QTest::newRow("Play") << "Play" << "org.mpris.MediaPlayer2.Player" << 1;
    QTest::newRow("Pause") << "Pause" << "org.mpris.MediaPlayer2.Player" << 2;
    QTest::newRow("Stop") << "Stop" << "org.mpris.MediaPlayer2.Player" << 3;
    QTest::newRow("Raise") << "Raise" << "org.mpris.MediaPlayer2" << 4;
}

void TestMpris::commands()
{
    QFETCH(QString, method);
    QFETCH(QString, interface);
    QFETCH(int, which);
    QSignalSpy playPause(player, &Mpris::playPauseRequested);
    QSignalSpy play(player, &Mpris::playRequested);
    QSignalSpy pause(player, &Mpris::pauseRequested);
    QSignalSpy stop(player, &Mpris::stopRequested);
    QSignalSpy raise(player, &Mpris::raiseRequested);
    QList<QSignalSpy *> spies{&playPause, &play, &pause, &stop, &raise};
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(Mpris::serviceName), QLatin1String(Mpris::objectPath),
                                                       interface, method);
    clientBus().asyncCall(call);
    QVERIFY(spies.at(which)->wait(10000));
    for (int i = 0; i < spies.size(); ++i)
        QCOMPARE(spies.at(i)->count(), i == which ? 1 : 0);
}

void TestMpris::properties()
{
    player->setStatus(Mpris::Paused);
    player->setTrack(QStringLiteral("Scales"), 61500, QStringLiteral("0123456789abcdef01234567"));
    const QString iface = QStringLiteral("org.mpris.MediaPlayer2.Player");
    QCOMPARE(property(iface, QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Paused"));
    const QVariant metadata = property(iface, QStringLiteral("Metadata"));
    QVERIFY(metadata.canConvert<QDBusArgument>());
    QVariantMap map;
    metadata.value<QDBusArgument>() >> map;
    QCOMPARE(map.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("Scales"));
    QCOMPARE(map.value(QStringLiteral("mpris:length")).toLongLong(), 61500000LL);
    QCOMPARE(map.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
             QStringLiteral("/org/corvanta/item/0123456789abcdef01234567"));
    player->setTrack(QString(), 0, QString());
    player->setStatus(Mpris::Stopped);
    QCOMPARE(property(iface, QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
    metadata.value<QDBusArgument>();
    QVariantMap empty;
    property(iface, QStringLiteral("Metadata")).value<QDBusArgument>() >> empty;
    QVERIFY(empty.isEmpty());
}

void TestMpris::desktopEntry_data()
{
    QTest::addColumn<QString>("desktopFileName");
    QTest::addColumn<QString>("entry");
    QTest::newRow("id") << "org.corvanta.Corvanta" << "org.corvanta.Corvanta";
    QTest::newRow("file name") << "org.corvanta.Corvanta.desktop" << "org.corvanta.Corvanta";
    QTest::newRow("none") << "" << "";
}

// The desktop pairs the media controls with the program's entry, its icon and name.
void TestMpris::desktopEntry()
{
    QFETCH(QString, desktopFileName);
    QFETCH(QString, entry);
    const QString before = QGuiApplication::desktopFileName();
    QGuiApplication::setDesktopFileName(desktopFileName);
    const QVariant value = property(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("DesktopEntry"));
    QGuiApplication::setDesktopFileName(before);
    QVERIFY(value.isValid());
    QCOMPARE(value.toString(), entry);
}

void TestMpris::changeSignals()
{
    ChangeRecorder recorder;
    QVERIFY(clientBus().connect(QString(), QLatin1String(Mpris::objectPath),
                                QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
                                &recorder, SLOT(changed(QString, QVariantMap, QStringList))));
    player->setStatus(Mpris::Playing);
    player->setStatus(Mpris::Playing); // unchanged: no signal
    player->setStatus(Mpris::Paused);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.changes.size(), 2, 10000);
    QCOMPARE(recorder.changes.at(0).value(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
    QCOMPARE(recorder.changes.at(1).value(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Paused"));
}

void TestMpris::secondInstanceStaysQuiet()
{
    QDBusConnection other = QDBusConnection::connectToBus(bus->address(), QStringLiteral("other"));
    QVERIFY(other.isConnected());
    {
        Mpris second(QStringLiteral("Corvanta second"), other, nullptr);
        QVERIFY(!second.isRegistered());
        second.setStatus(Mpris::Playing);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("other"));
    // The first keeps its name.
    QCOMPARE(property(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Identity")).toString(),
             QStringLiteral("Corvanta"));
    // No bus at all: nothing registered, nothing breaks.
    Mpris none(QStringLiteral("Corvanta"), QDBusConnection(QStringLiteral("never connected")), nullptr);
    QVERIFY(!none.isRegistered());
}

QTEST_GUILESS_MAIN(TestMpris)
#include "tst_mpris.moc"
