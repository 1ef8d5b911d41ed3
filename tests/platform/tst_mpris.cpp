// The media player on a private session bus: its name, properties, the commands that reach
// the main window (and those it refuses), what the desktop may write, the metadata, and the
// change signals a desktop widget follows.
#include "BusFixture.h"

#include "platform/Mpris.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QDBusPendingCallWatcher>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

// Receives PropertiesChanged and Seeked on the client's connection.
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
    void seeked(qlonglong position) { positions.append(position); }

public:
    QList<qlonglong> positions;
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
    void guardedCommands_data();
    void guardedCommands();
    void writableProperties_data();
    void writableProperties();
    void richMetadata();
    void playerState();
    void everyChangeSignalled();
    void seekedSignal();
    void secondInstanceStaysQuiet();

private:
    QVariant property(const QString &interface, const QString &name);
    QVariantMap metadata();
    void listen(ChangeRecorder *recorder);
    bool setProperty(const QString &name, const QVariant &value);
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
    listen(&recorder);
    player->setStatus(Mpris::Playing);
    player->setStatus(Mpris::Playing); // unchanged: no signal
    player->setStatus(Mpris::Paused);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.changes.size(), 2, 10000);
    QCOMPARE(recorder.changes.at(0).value(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
    QCOMPARE(recorder.changes.at(1).value(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Paused"));
}

// The bus routes a signal only once it has read the match rule; one call answered by the
// bus itself after the rule means the rule is in place.
void TestMpris::listen(ChangeRecorder *recorder)
{
    QVERIFY(clientBus().connect(QString(), QLatin1String(Mpris::objectPath),
                                QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
                                recorder, SLOT(changed(QString, QVariantMap, QStringList))));
    QVERIFY(clientBus().connect(QString(), QLatin1String(Mpris::objectPath), QStringLiteral("org.mpris.MediaPlayer2.Player"),
                                QStringLiteral("Seeked"), recorder, SLOT(seeked(qlonglong))));
    QVERIFY(clientBus().interface()->isServiceRegistered(QLatin1String(Mpris::serviceName)).value());
}

QVariantMap TestMpris::metadata()
{
    QVariantMap map;
    const QVariant value = property(QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Metadata"));
    if (value.canConvert<QDBusArgument>())
        value.value<QDBusArgument>() >> map;
    return map;
}

bool TestMpris::setProperty(const QString &name, const QVariant &value)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(Mpris::serviceName), QLatin1String(Mpris::objectPath),
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Set"));
    call << QStringLiteral("org.mpris.MediaPlayer2.Player") << name << QVariant::fromValue(QDBusVariant(value));
    QDBusPendingCall pending = clientBus().asyncCall(call);
    QDBusPendingCallWatcher watcher(pending);
    QSignalSpy done(&watcher, &QDBusPendingCallWatcher::finished);
    if (!pending.isFinished() && !done.wait(10000))
        return false;
    return !pending.isError();
}

// Next, Previous, Seek and SetPosition reach the player only when it says it can, and
// SetPosition only for the current track and inside it.
void TestMpris::guardedCommands_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<bool>("canSeek");
    QTest::addColumn<bool>("neighbours");
    QTest::addColumn<int>("which"); // 0 next, 1 previous, 2 seek, 3 position; -1 none
    QTest::addColumn<qlonglong>("value");
    const QDBusObjectPath track(QStringLiteral("/org/corvanta/item/0123456789abcdef01234567"));
    const QDBusObjectPath other(QStringLiteral("/org/corvanta/item/ffffffffffffffffffffffff"));
    const QVariant here = QVariant::fromValue(track), there = QVariant::fromValue(other);
    QTest::newRow("Next") << "Next" << QVariantList() << true << true << 0 << 0LL;
    QTest::newRow("Next without a next lesson") << "Next" << QVariantList() << true << false << -1 << 0LL;
    QTest::newRow("Previous") << "Previous" << QVariantList() << true << true << 1 << 0LL;
    QTest::newRow("Previous without one") << "Previous" << QVariantList() << true << false << -1 << 0LL;
    QTest::newRow("Seek forward") << "Seek" << QVariantList{qlonglong(10000000)} << true << false << 2 << 10000000LL;
    QTest::newRow("Seek back") << "Seek" << QVariantList{qlonglong(-5000000)} << true << false << 2 << -5000000LL;
    QTest::newRow("Seek without CanSeek") << "Seek" << QVariantList{qlonglong(10000000)} << false << false << -1 << 0LL;
    QTest::newRow("SetPosition") << "SetPosition" << QVariantList{here, qlonglong(30000000)} << true << false << 3
                                 << 30000000LL;
    QTest::newRow("SetPosition at the end") << "SetPosition" << QVariantList{here, qlonglong(61500000)} << true
                                            << false << 3 << 61500000LL;
    QTest::newRow("SetPosition past the end") << "SetPosition" << QVariantList{here, qlonglong(61500001)} << true
                                              << false << -1 << 0LL;
    QTest::newRow("SetPosition negative") << "SetPosition" << QVariantList{here, qlonglong(-1)} << true << false << -1
                                          << 0LL;
    QTest::newRow("SetPosition of another track") << "SetPosition" << QVariantList{there, qlonglong(30000000)} << true
                                                  << false << -1 << 0LL;
    QTest::newRow("SetPosition without CanSeek") << "SetPosition" << QVariantList{here, qlonglong(30000000)} << false
                                                 << false << -1 << 0LL;
}

void TestMpris::guardedCommands()
{
    QFETCH(QString, method);
    QFETCH(QVariantList, arguments);
    QFETCH(bool, canSeek);
    QFETCH(bool, neighbours);
    QFETCH(int, which);
    QFETCH(qlonglong, value);
    player->setTrack(QStringLiteral("Scales"), 61500, QStringLiteral("0123456789abcdef01234567"));
    player->setCanSeek(canSeek);
    player->setNeighbours(neighbours, neighbours);
    QSignalSpy next(player, &Mpris::nextRequested);
    QSignalSpy previous(player, &Mpris::previousRequested);
    QSignalSpy seek(player, &Mpris::seekRequested);
    QSignalSpy position(player, &Mpris::positionRequested);
    QList<QSignalSpy *> spies{&next, &previous, &seek, &position};
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(Mpris::serviceName), QLatin1String(Mpris::objectPath),
                                                       QStringLiteral("org.mpris.MediaPlayer2.Player"), method);
    call.setArguments(arguments);
    // The reply comes after the method ran: whatever it emitted is in the spies by then.
    QDBusPendingCall pending = clientBus().asyncCall(call);
    QDBusPendingCallWatcher watcher(pending);
    QSignalSpy done(&watcher, &QDBusPendingCallWatcher::finished);
    QVERIFY(pending.isFinished() || done.wait(10000));
    QVERIFY2(!pending.isError(), qPrintable(pending.error().message()));
    for (int i = 0; i < spies.size(); ++i)
        QCOMPARE(spies.at(i)->count(), i == which ? 1 : 0);
    if (which >= 2)
        QCOMPARE(spies.at(which)->first().at(0).toLongLong(), value);
    player->setCanSeek(false);
    player->setNeighbours(false, false);
    player->setTrack(QString(), 0, QString());
}

void TestMpris::writableProperties_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("value");
    QTest::newRow("Rate") << "Rate" << 1.5;
    QTest::newRow("Rate zero") << "Rate" << 0.0;
    QTest::newRow("Volume") << "Volume" << 0.3;
    QTest::newRow("Volume loud") << "Volume" << 1.25;
}

// What the desktop writes goes to the player as asked; the player decides what it makes of
// it, and the property shows what it made.
void TestMpris::writableProperties()
{
    QFETCH(QString, name);
    QFETCH(double, value);
    QSignalSpy rate(player, &Mpris::rateRequested);
    QSignalSpy volume(player, &Mpris::volumeRequested);
    QVERIFY(setProperty(name, value));
    QSignalSpy &asked = name == QLatin1String("Rate") ? rate : volume;
    QSignalSpy &other = name == QLatin1String("Rate") ? volume : rate;
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.first().at(0).toDouble(), value);
    QCOMPARE(other.count(), 0);
    // Nothing changes until the player sets it.
    const QString iface = QStringLiteral("org.mpris.MediaPlayer2.Player");
    QCOMPARE(property(iface, name).toDouble(), name == QLatin1String("Rate") ? player->rate() : player->volume());
    QVERIFY(property(iface, name).toDouble() != value || value == 1.0);
}

void TestMpris::richMetadata()
{
    QTemporaryDir dir;
    const QString art = dir.filePath(QStringLiteral("piano cover.png"));
    Mpris::Track track;
    track.hexId = QStringLiteral("00112233445566778899aabb");
    track.title = QStringLiteral("Scales");
    track.album = QStringLiteral("Piano for Beginners");
    track.number = 7;
    track.lengthMs = 754000;
    track.artPath = art;
    player->setTrack(track);
    QVariantMap map = metadata();
    QCOMPARE(map.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("Scales"));
    QCOMPARE(map.value(QStringLiteral("xesam:album")).toString(), QStringLiteral("Piano for Beginners"));
    QCOMPARE(map.value(QStringLiteral("xesam:trackNumber")).toInt(), 7);
    QCOMPARE(map.value(QStringLiteral("mpris:length")).toLongLong(), 754000000LL);
    const QUrl url(map.value(QStringLiteral("mpris:artUrl")).toString());
    QCOMPARE(url.scheme(), QStringLiteral("file"));
    QCOMPARE(url.toLocalFile(), art);
    QVERIFY(map.value(QStringLiteral("mpris:artUrl")).toString().contains(QStringLiteral("piano%20cover.png")));
    QCOMPARE(player->trackPath(), QStringLiteral("/org/corvanta/item/00112233445566778899aabb"));

    // Without album, number or picture those keys are absent rather than empty.
    track.album.clear();
    track.number = 0;
    track.artPath.clear();
    player->setTrack(track);
    map = metadata();
    QCOMPARE(map.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("Scales"));
    for (const char *key : {"xesam:album", "xesam:trackNumber", "mpris:artUrl"})
        QVERIFY2(!map.contains(QLatin1String(key)), key);
    // A lesson without an identifier still gets a valid path, so the metadata goes out.
    track.hexId.clear();
    track.title = QStringLiteral("Untitled");
    player->setTrack(track);
    QCOMPARE(player->trackPath(), QStringLiteral("/org/corvanta/item/unnamed"));
    QCOMPARE(metadata().value(QStringLiteral("xesam:title")).toString(), QStringLiteral("Untitled"));
    player->setTrack(Mpris::Track());
    QVERIFY(metadata().isEmpty());
    QVERIFY(player->trackPath().isEmpty());
}

void TestMpris::playerState()
{
    const QString iface = QStringLiteral("org.mpris.MediaPlayer2.Player");
    player->setRateRange(0.5, 4.0);
    player->setRate(1.5);
    player->setVolume(0.42);
    player->setCanSeek(true);
    player->setNeighbours(false, true);
    player->setPosition(12000000);
    QCOMPARE(property(iface, QStringLiteral("Rate")).toDouble(), 1.5);
    QCOMPARE(property(iface, QStringLiteral("MinimumRate")).toDouble(), 0.5);
    QCOMPARE(property(iface, QStringLiteral("MaximumRate")).toDouble(), 4.0);
    QCOMPARE(property(iface, QStringLiteral("Volume")).toDouble(), 0.42);
    QCOMPARE(property(iface, QStringLiteral("CanSeek")).toBool(), true);
    QCOMPARE(property(iface, QStringLiteral("CanGoNext")).toBool(), true);
    QCOMPARE(property(iface, QStringLiteral("CanGoPrevious")).toBool(), false);
    const QVariant position = property(iface, QStringLiteral("Position"));
    QCOMPARE(position.userType(), int(QMetaType::LongLong));
    QCOMPARE(position.toLongLong(), 12000000LL);
    player->setRate(1.0);
    player->setVolume(1.0);
    player->setCanSeek(false);
    player->setNeighbours(false, false);
    player->setPosition(0);
}

// Each property the player changes is announced once, with its new value; setting the
// value it already has announces nothing. The position is not announced.
void TestMpris::everyChangeSignalled()
{
    ChangeRecorder recorder;
    listen(&recorder);
    // Signals go out from the event loop: once a marker change arrives, everything sent
    // before it has arrived too.
    player->setRateRange(0.5, 4.0);
    player->setRate(3.25);
    QTRY_VERIFY_WITH_TIMEOUT(!recorder.changes.isEmpty()
                                 && recorder.changes.last().value(QStringLiteral("Rate")).toDouble() == 3.25,
                             10000);
    recorder.changes.clear();
    const QList<QPair<QString, std::function<void()>>> steps = {
        {QStringLiteral("Rate"), [this] { player->setRate(2.5); }},
        {QStringLiteral("Volume"), [this] { player->setVolume(0.0); }},
        {QStringLiteral("CanSeek"), [this] { player->setCanSeek(true); }},
        {QStringLiteral("CanGoNext"), [this] { player->setNeighbours(false, true); }},
        {QStringLiteral("CanGoPrevious"), [this] { player->setNeighbours(true, true); }},
        {QStringLiteral("Metadata"), [this] { player->setTrack(QStringLiteral("Arpeggios"), 1000, QStringLiteral("ab")); }},
        {QStringLiteral("PlaybackStatus"), [this] { player->setStatus(Mpris::Playing); }},
        {QStringLiteral("MaximumRate"), [this] { player->setRateRange(0.5, 3.0); }},
    };
    for (const auto &step : steps) {
        step.second();
        step.second(); // unchanged now
    }
    player->setPosition(33000000);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.changes.size(), steps.size(), 10000);
    // Nothing more is on its way.
    QTest::qWait(200);
    QCOMPARE(recorder.changes.size(), steps.size());
    for (int i = 0; i < steps.size(); ++i) {
        QCOMPARE(recorder.changes.at(i).keys(), QStringList{steps.at(i).first});
    }
    QCOMPARE(recorder.changes.at(0).value(QStringLiteral("Rate")).toDouble(), 2.5);
    QCOMPARE(recorder.changes.at(1).value(QStringLiteral("Volume")).toDouble(), 0.0);
    QCOMPARE(recorder.changes.at(3).value(QStringLiteral("CanGoNext")).toBool(), true);
    QCOMPARE(recorder.changes.at(7).value(QStringLiteral("MaximumRate")).toDouble(), 3.0);
    player->setRate(1.0);
    player->setVolume(1.0);
    player->setCanSeek(false);
    player->setNeighbours(false, false);
    player->setTrack(QString(), 0, QString());
    player->setStatus(Mpris::Stopped);
}

void TestMpris::seekedSignal()
{
    ChangeRecorder recorder;
    listen(&recorder);
    player->seeked(42000000);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.positions.size(), 1, 10000);
    QCOMPARE(recorder.positions.first(), 42000000LL);
    QCOMPARE(property(QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Position")).toLongLong(),
             42000000LL);
    player->setPosition(0);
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
