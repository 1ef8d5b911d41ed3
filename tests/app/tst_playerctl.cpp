// The desktop's media controls as a desktop uses them: playerctl, the command-line client
// of MPRIS, drives the real window over a session bus of the test's own while a course of
// two lessons plays. Play and pause, the position, a relative jump, a jump to a place,
// the volume, the speed, the metadata (course, lesson number, length, picture) and the next
// and previous lesson all go through the bus, and what the player then does is checked on the
// player itself.
#include "platform/BusFixture.h"

#include "app/CourseController.h"
#include "app/PlaybackSession.h"
#include "app/Win.h"
#include "common/MediaFixtures.h"
#include "courses/CourseDoc.h"
#include "courses/SCourse.h"
#include "courses/WMedia.h"
#include "engine/Decoder.h"
#include "engine/audio/CaptureSoundDevice.h"
#include "platform/Mpris.h"
#include "resources/Resources.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "store/Settings.h"
#include "store/Store.h"
#include "widgets/WDialog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

static const char lidHex[] = "0c0c0c0c0c0c0c0c0c0c0c0c";
static const char cidHex[] = "0d0d0d0d0d0d0d0d0d0d0d0d";
static const char firstHex[] = "a1a1a1a1a1a1a1a1a1a1a1a1";
static const char secondHex[] = "b2b2b2b2b2b2b2b2b2b2b2b2";

class TestPlayerctl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void desktopDrivesThePlayer();

private:
    // Runs playerctl on the player and returns what it printed; the event loop runs while
    // it waits, so that the window can answer. Bounded: a hung client fails the test.
    QString playerctl(const QStringList &arguments, int *exitCode = nullptr);
    BusFixture *bus = nullptr;
    QTemporaryDir storeDir, courseDir;
    QString program;
};

void TestPlayerctl::initTestCase()
{
    corvantaInitResources();
    qRegisterMetaType<QProcess::ExitStatus>();
    // A session bus of our own, before anything asks for the session bus.
    bus = new BusFixture;
    if (bus->address().isEmpty())
        QSKIP("dbus-daemon is not available");
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus->address().toUtf8());
    program = QStandardPaths::findExecutable(QStringLiteral("playerctl"));
    QVERIFY2(!program.isEmpty(), "playerctl is missing: scripts/install-deps.sh installs it");
    qputenv("CORVANTA_HOME_HOST", "127.0.0.1:9");
    qputenv("CORVANTA_DOWNLOAD_HOSTS", "127.0.0.%1:9");
    QVERIFY(Store::open(storeDir.path()));
    Store::loadSettings();
    Settings::get().pcont = false;
    // No speed warning over the window.
    Settings::get().pratea = true;
    WDialog::setAnswer([](WDialog *) {});

    // Two lessons with a text between them; the second has its own picture, the first shows
    // the course's.
    MediaFixtures::Media video;
    video.seconds = 40;
    MediaFixtures::Media audio;
    audio.seconds = 20;
    audio.video = false;
    const QString first = courseDir.filePath(QString::fromLatin1(firstHex) + QStringLiteral(".tavrel"));
    const QString second = courseDir.filePath(QString::fromLatin1(secondHex) + QStringLiteral(".tavrel"));
    QString error = MediaFixtures::makeTavrel(first, video);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    error = MediaFixtures::makeTavrel(second, audio);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(QDir(courseDir.path()).mkpath(QStringLiteral("data")));
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(Doc::pictureFolder(courseDir.path()) + QStringLiteral("/piano cover.png")));
    picture.fill(Qt::darkMagenta);
    QVERIFY(picture.save(Doc::pictureFolder(courseDir.path()) + QStringLiteral("/arpeggios.png")));

    const QJsonArray data{
        QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", "First steps"}},
        QJsonObject{{"_id", firstHex}, {"type", "vid"}, {"stat", 1}, {"name", "Scales"}, {"time", 40000},
                    {"size", QJsonArray{int(QFileInfo(first).size()), 0}}, {"cdn", QJsonArray{1}}},
        QJsonObject{{"_id", "c3c3c3c3c3c3c3c3c3c3c3c3"}, {"type", "txt"}, {"stat", 1}, {"name", "Notes"}},
        QJsonObject{{"_id", secondHex}, {"type", "aud"}, {"stat", 1}, {"name", "Arpeggios"}, {"time", 20000},
                    {"img", "arpeggios.png"}, {"size", QJsonArray{int(QFileInfo(second).size()), 0}},
                    {"cdn", QJsonArray{1}}}};
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO courses (lid, cid, info, data, path) VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(QByteArray::fromHex(lidHex));
    q.addBindValue(QByteArray::fromHex(cidHex));
    q.addBindValue(QStringLiteral(R"({"name":"Piano","img":"piano cover.png"})"));
    q.addBindValue(QJsonDocument(data).toJson(QJsonDocument::Compact));
    q.addBindValue(courseDir.path());
    QVERIFY(q.exec());
}

void TestPlayerctl::cleanupTestCase()
{
    WDialog::setAnswer({});
    delete bus;
}

QString TestPlayerctl::playerctl(const QStringList &arguments, int *exitCode)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(QStringList{QStringLiteral("--player=Corvanta")} + arguments);
    QSignalSpy finished(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    process.start();
    if (!process.waitForStarted(10000))
        return QStringLiteral("(not started)");
    if (process.state() != QProcess::NotRunning && !finished.wait(20000)) {
        process.kill();
        process.waitForFinished(5000);
        return QStringLiteral("(no answer)");
    }
    if (exitCode)
        *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

void TestPlayerctl::desktopDrivesThePlayer()
{
    Win win{std::make_unique<CaptureSoundDevice>()};
    PlaybackSession &lesson = *win.controller()->session();
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    QVERIFY(lesson.mpris()->isRegistered());
    QCOMPARE(playerctl({QStringLiteral("status")}), QStringLiteral("Stopped"));

    win.controller()->Course(QByteArray::fromHex(lidHex), QByteArray::fromHex(cidHex));
    auto *scales = qobject_cast<WMedia *>(win.coursePage()->row(QByteArray::fromHex(firstHex)));
    QVERIFY(scales);
    QTest::mouseClick(scales, Qt::LeftButton);
    QCOMPARE(win.controller()->current(), scales);
    QTRY_VERIFY_WITH_TIMEOUT(lesson.isPlaying(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(lesson.watched().lastPosition() >= 2, 20000);

    // What the desktop shows of the lesson.
    const QString format = QStringLiteral("{{xesam:album}}|{{xesam:title}}|{{xesam:trackNumber}}|{{mpris:length}}");
    QCOMPARE(playerctl({QStringLiteral("metadata"), QStringLiteral("--format"), format}),
             QStringLiteral("Piano|Scales|1|40000000"));
    const QUrl cover(playerctl({QStringLiteral("metadata"), QStringLiteral("mpris:artUrl")}));
    QCOMPARE(cover.scheme(), QStringLiteral("file"));
    QCOMPARE(cover.toLocalFile(), QDir(Doc::pictureFolder(courseDir.path())).filePath(QStringLiteral("piano cover.png")));
    QCOMPARE(playerctl({QStringLiteral("status")}), QStringLiteral("Playing"));

    // Play and pause.
    playerctl({QStringLiteral("play-pause")});
    QTRY_VERIFY_WITH_TIMEOUT(!lesson.isPlaying(), 10000);
    QCOMPARE(playerctl({QStringLiteral("status")}), QStringLiteral("Paused"));
    playerctl({QStringLiteral("play-pause")});
    QTRY_VERIFY_WITH_TIMEOUT(lesson.isPlaying(), 10000);
    QCOMPARE(playerctl({QStringLiteral("status")}), QStringLiteral("Playing"));

    // The position the desktop reads is the one the player last reported.
    bool ok = false;
    const int reported = lesson.watched().lastPosition();
    const double position = playerctl({QStringLiteral("position")}).toDouble(&ok);
    QVERIFY(ok);
    QVERIFY2(qAbs(position - reported) <= 2, qPrintable(QStringLiteral("%1 %2").arg(position).arg(reported)));

    // Ten seconds on.
    const int before = lesson.watched().lastPosition();
    playerctl({QStringLiteral("position"), QStringLiteral("10+")});
    QTRY_VERIFY_WITH_TIMEOUT(lesson.watched().rangeStart() >= before + 9, 20000);
    const int landed = lesson.watched().rangeStart();
    QVERIFY2(landed <= before + 12, qPrintable(QStringLiteral("%1 %2").arg(before).arg(landed)));
    QVERIFY(qAbs(lesson.mpris()->position() / 1000000 - lesson.watched().lastPosition()) <= 1);

    // To a place: back to second 5 of the lesson.
    playerctl({QStringLiteral("position"), QStringLiteral("5")});
    QTRY_VERIFY_WITH_TIMEOUT(lesson.watched().rangeStart() >= 4 && lesson.watched().rangeStart() <= 6, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(lesson.watched().lastPosition() >= 6, 20000);
    QVERIFY(lesson.watched().lastPosition() < landed);

    // The volume, both ways.
    playerctl({QStringLiteral("volume"), QStringLiteral("0.3")});
    QTRY_COMPARE_WITH_TIMEOUT(win.media()->foot()->gain()->value(), 30, 10000);
    QCOMPARE(Settings::get().pgain, 30);
    QCOMPARE(playerctl({QStringLiteral("volume")}).toDouble(), 0.3);
    win.media()->foot()->gain()->step(64, false);
    QCOMPARE(playerctl({QStringLiteral("volume")}).toDouble(), 0.64);

    // The speed: the desktop's rate becomes the nearest step of the speed control, within
    // its range; a rate of 0 is a pause.
    QDBusConnection client = QDBusConnection::connectToBus(bus->address(), QStringLiteral("rate"));
    auto setRate = [&client](double rate) {
        QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(Mpris::serviceName), QLatin1String(Mpris::objectPath),
                                                           QStringLiteral("org.freedesktop.DBus.Properties"),
                                                           QStringLiteral("Set"));
        call << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("Rate")
             << QVariant::fromValue(QDBusVariant(rate));
        client.asyncCall(call);
    };
    WRate *speed = win.media()->foot()->rate();
    QCOMPARE(lesson.mpris()->minimumRate(), 0.5);
    QCOMPARE(lesson.mpris()->maximumRate(), 4.0);
    setRate(1.47);
    QTRY_COMPARE_WITH_TIMEOUT(speed->value(), 10, 10000);
    QCOMPARE(lesson.mpris()->rate(), 1.5);
    QCOMPARE(lesson.decoder()->currentRate(), 1.5);
    setRate(9.0);
    QTRY_COMPARE_WITH_TIMEOUT(speed->value(), 35, 10000);
    QCOMPARE(lesson.mpris()->rate(), 4.0);
    setRate(1.0);
    QTRY_COMPARE_WITH_TIMEOUT(speed->value(), 5, 10000);
    setRate(0.0);
    QTRY_VERIFY_WITH_TIMEOUT(!lesson.isPlaying(), 10000);
    QCOMPARE(speed->value(), 5);
    playerctl({QStringLiteral("play")});
    QTRY_VERIFY_WITH_TIMEOUT(lesson.isPlaying(), 10000);
    QDBusConnection::disconnectFromBus(QStringLiteral("rate"));

    // The next lesson: the text between them is no lesson.
    auto *arpeggios = qobject_cast<WMedia *>(win.coursePage()->row(QByteArray::fromHex(secondHex)));
    QVERIFY(arpeggios);
    playerctl({QStringLiteral("next")});
    QTRY_COMPARE_WITH_TIMEOUT(win.controller()->current(), static_cast<WContent *>(arpeggios), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(lesson.isPlaying(), 20000);
    QCOMPARE(playerctl({QStringLiteral("metadata"), QStringLiteral("--format"), format}),
             QStringLiteral("Piano|Arpeggios|3|20000000"));
    QCOMPARE(QUrl(playerctl({QStringLiteral("metadata"), QStringLiteral("mpris:artUrl")})).toLocalFile(),
             QDir(Doc::pictureFolder(courseDir.path())).filePath(QStringLiteral("arpeggios.png")));
    QVERIFY(!lesson.mpris()->canGoNext());
    QVERIFY(lesson.mpris()->canGoPrevious());
    // Past the last lesson nothing opens.
    playerctl({QStringLiteral("next")});
    QTest::qWait(500);
    QCOMPARE(win.controller()->current(), static_cast<WContent *>(arpeggios));

    // And back.
    playerctl({QStringLiteral("previous")});
    QTRY_COMPARE_WITH_TIMEOUT(win.controller()->current(), static_cast<WContent *>(scales), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(lesson.isPlaying(), 20000);
    QVERIFY(lesson.mpris()->canGoNext());
    QVERIFY(!lesson.mpris()->canGoPrevious());

    // The desktop's Stop closes the lesson; then nothing plays and nothing is shown.
    playerctl({QStringLiteral("stop")});
    QTRY_COMPARE_WITH_TIMEOUT(win.controller()->current(), static_cast<WContent *>(nullptr), 10000);
    QCOMPARE(playerctl({QStringLiteral("status")}), QStringLiteral("Stopped"));
    QVERIFY(!lesson.mpris()->canSeek());
    win.close();
}

QTEST_MAIN(TestPlayerctl)
#include "tst_playerctl.moc"
