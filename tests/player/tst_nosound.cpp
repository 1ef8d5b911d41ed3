// A lesson on a machine whose sound server is missing or goes away: it plays to its end in
// silence at the media's pace, with the notice over the picture; once a server is there
// again the next opening plays through it. The test starts with PULSE_SERVER naming a
// socket nobody serves, and later runs a PulseAudio daemon of its own on a private socket.
#include <QtTest>

#include <QAccessible>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

#include "common/MediaFixtures.h"
#include "engine/Decoder.h"
#include "engine/Player.h"
#include "player/WMain.h"
#include "resources/Resources.h"
#include "store/Settings.h"

namespace {
// The media area and a decoder on the platform's own output, wired as the window does.
struct Rig {
    WMain main;
    Decoder decoder; // the platform's own output
    MediaItem item;
    int paints = 0;
    bool ended = false;
    QVector<int> errors;
    QVector<QPair<bool, int>> silences;

    Rig()
    {
        Settings::get().vgpu = false;
        main.resize(640, 480);
        main.build();
        main.show();
        QObject::connect(&decoder, &Decoder::Started, &main, &WMain::begin);
        QObject::connect(&decoder, &Decoder::Paint, &main, &WMain::onPaint);
        QObject::connect(&decoder, &Decoder::Silent, &main, &WMain::setSilent);
        QObject::connect(&decoder, &Decoder::Silent, &main, [this](bool on, int e) { silences.append({on, e}); });
        QObject::connect(&decoder, &Decoder::Paint, &main, [this] { ++paints; });
        QObject::connect(&decoder, &Decoder::Error, &main, [this](int code) { errors << code; });
        QObject::connect(&decoder, &Decoder::Playing, &main, [this](int s) {
            ended = ended || s == -2;
            if (s == -1)
                decoder.setPlaying(1);
        });
        decoder.setSize(main.size());
    }
    ~Rig() { decoder.stop(true); }

    // Plays the lesson from the start; false if it did not end within the time.
    bool playToEnd(const QString &folder, int timeoutMs, const std::function<void()> &meanwhile = {})
    {
        // An opening that reached its end rests paused on its first picture: stop it first,
        // as the window does before the next item.
        decoder.stop(false);
        QElapsedTimer t;
        t.start();
        while ((decoder.pending() > 0 || decoder.isOpened()) && t.elapsed() < 10000)
            QTest::qWait(10);
        paints = 0;
        ended = false;
        errors.clear();
        main.prepare(QString(), folder);
        decoder.play(&item, 0, Decoder::Options());
        t.start();
        bool once = false;
        while (!ended && errors.isEmpty() && t.elapsed() < timeoutMs) {
            QTest::qWait(20);
            if (meanwhile && !once && paints > 10) {
                once = true;
                meanwhile();
            }
        }
        return ended;
    }
};

// A PulseAudio daemon with a null sink on a socket of its own, stopped with the test.
class PrivateServer
{
public:
    explicit PrivateServer(const QString &folder) : folder(folder) {}
    ~PrivateServer() { stop(); }
    QString address() const { return QStringLiteral("unix:") + folder + QStringLiteral("/native"); }
    bool start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), folder + QStringLiteral("/runtime"));
        env.remove(QStringLiteral("PULSE_SERVER"));
        daemon.setProcessEnvironment(env);
        daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        daemon.start(QStringLiteral("pulseaudio"),
                     {QStringLiteral("--daemonize=no"), QStringLiteral("-n"), QStringLiteral("--exit-idle-time=-1"),
                      QStringLiteral("--load=module-null-sink"),
                      QStringLiteral("--load=module-native-protocol-unix socket=") + folder + QStringLiteral("/native")});
        if (!daemon.waitForStarted(5000))
            return false;
        for (int i = 0; i < 100; ++i) {
            if (ask({QStringLiteral("info")}).contains("Server Name"))
                return true;
            QThread::msleep(100);
        }
        return false;
    }
    void stop()
    {
        if (daemon.state() == QProcess::NotRunning)
            return;
        daemon.kill();
        daemon.waitForFinished(5000);
    }
    QByteArray ask(const QStringList &args)
    {
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), QStringList{QStringLiteral("-s"), address()} + args);
        if (!pactl.waitForFinished(5000))
            pactl.kill();
        return pactl.readAllStandardOutput();
    }

private:
    QString folder;
    QProcess daemon;
};
} // namespace

class TestNoSound : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void playsSilentlyThenThroughTheServerBack();

private:
    QTemporaryDir dir;
};

void TestNoSound::initTestCase()
{
    corvantaInitResources();
    QVERIFY(qEnvironmentVariable("PULSE_SERVER").contains(QLatin1String("nobody")));
    QVERIFY(dir.isValid());
}

void TestNoSound::playsSilentlyThenThroughTheServerBack()
{
    Rig rig;
    rig.item.id = QByteArray::fromHex("b2b2b2b2b2b2b2b2b2b2b2b2");
    rig.item.video = true;
    rig.item.durationMs = 3000;
    MediaFixtures::Media media;
    media.seconds = 3;
    const QString file = dir.filePath(rig.item.fileName(false));
    const QString error = MediaFixtures::makeTavrel(file, media);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    rig.item.size = int(QFileInfo(file).size());
    rig.decoder.setCourse(dir.path(), QStringLiteral("/00/00/"));

    // No server: silent, at the media's pace, with the notice; nothing reported as failed.
    QElapsedTimer clock;
    clock.start();
    bool noticeWhilePlaying = false;
    QVERIFY(rig.playToEnd(dir.path(), 30000, [&] { noticeWhilePlaying = rig.main.notice()->isVisible(); }));
    const qint64 elapsed = clock.elapsed();
    if (!rig.silences.isEmpty() && !rig.silences.last().first)
        QSKIP("this machine has a sound card that ALSA reaches without a server");
    QVERIFY(rig.errors.isEmpty());
    QCOMPARE(rig.silences.size(), 1);
    QVERIFY(rig.silences.first().first);
    QVERIFY(rig.decoder.player().isSilent());
    QVERIFY(noticeWhilePlaying);
    QVERIFY(rig.main.notice()->isVisible());
    QCOMPARE(rig.main.notice()->text(), QStringLiteral("No sound device: playing without sound"));
    // A screen reader announces it as a passing message, in its words.
    QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(rig.main.notice());
    QVERIFY(spoken);
    QCOMPARE(spoken->role(), QAccessible::AlertMessage);
    QCOMPARE(spoken->text(QAccessible::Name), rig.main.notice()->text());
    // 75 pictures over three seconds of sound, paced by the silent device.
    QVERIFY2(rig.paints >= 60, qPrintable(QString::number(rig.paints)));
    QVERIFY2(elapsed >= 2500, qPrintable(QString::number(elapsed)));
    const QAudioFormat f = rig.decoder.player().outputFormat();
    const double seconds = double(rig.decoder.player().audioBytesWritten()) / f.bytesPerFrame() / f.sampleRate();
    QVERIFY2(seconds > 2.9, qPrintable(QString::number(seconds)));

    // A server comes up: the next opening plays through it and the notice goes.
    PrivateServer server(dir.path());
    QVERIFY(server.start());
    qputenv("PULSE_SERVER", server.address().toLocal8Bit());
    rig.silences.clear();
    QByteArray streams;
    const bool ended = rig.playToEnd(dir.path(), 30000, [&] { streams = server.ask({"list", "short", "sink-inputs"}); });
    QVERIFY2(ended, qPrintable(QStringLiteral("%1 pictures, %2 reports of silence, %3 bytes of sound")
                                   .arg(rig.paints).arg(rig.silences.size()).arg(rig.decoder.player().audioBytesWritten())));
    QVERIFY(rig.errors.isEmpty());
    QCOMPARE(rig.silences.size(), 1);
    QVERIFY(!rig.silences.first().first);
    QVERIFY(!rig.decoder.player().isSilent());
    QVERIFY(rig.main.notice()->isHidden());
    QVERIFY2(!streams.trimmed().isEmpty(), "the server had no stream of ours while the lesson played");
    QVERIFY2(rig.paints >= 60, qPrintable(QString::number(rig.paints)));

    // The server goes away in the middle: the lesson plays on, silently, to its end.
    rig.silences.clear();
    QVERIFY(rig.playToEnd(dir.path(), 40000, [&] { server.stop(); }));
    QVERIFY(rig.errors.isEmpty());
    QVERIFY(!rig.silences.isEmpty());
    QVERIFY(!rig.silences.first().first);
    QVERIFY(rig.silences.last().first);
    QVERIFY(rig.decoder.player().isSilent());
    QVERIFY(rig.main.notice()->isVisible());
    QVERIFY2(rig.paints >= 60, qPrintable(QString::number(rig.paints)));
}

QTEST_MAIN(TestNoSound)
#include "tst_nosound.moc"
