// A tavrel file played end to end into the media area: the decoder's signals connected as
// the main window connects them, pictures reaching the raster surface, and the seek bar's
// buffered part following a file that the stream reader fills while it plays.
#include <QtTest>

#include <QTemporaryDir>

#include "common/MediaFixtures.h"
#include "common/TestDownloadServer.h"
#include "engine/Decoder.h"
#include "engine/MVideo.h"
#include "engine/Player.h"
#include "engine/audio/CaptureSoundDevice.h"
#include "player/WFoot.h"
#include "player/WMain.h"
#include "resources/Resources.h"
#include "store/Settings.h"
#include "widgets/MLoad.h"
#include "widgets/WSlider.h"

namespace {
const QByteArray lid = QByteArray::fromHex("0123456789abcdef01234567");
const QByteArray cid = QByteArray::fromHex("89abcdef0123456789abcdef");

// The media area and a decoder wired together as Win does it.
struct Rig {
    QTemporaryDir dir;
    WMain main;
    Decoder decoder{std::make_unique<CaptureSoundDevice>()};
    MediaItem item;
    int paints = 0;
    int last = -100;         // last Playing report
    bool ended = false;      // Playing(-2) came
    bool started = false;
    QVector<int> errors;
    QVector<double> buffered; // the seek bar's fraction after each Downloading report

    Rig()
    {
        Settings::get().vgpu = false;
        main.resize(640, 480);
        main.build();
        main.show();
        QObject::connect(&decoder, &Decoder::Started, &main, &WMain::begin);
        QObject::connect(&decoder, &Decoder::Loading, &main, &WMain::onLoading);
        QObject::connect(&decoder, &Decoder::Paint, &main, &WMain::onPaint);
        QObject::connect(&decoder, &Decoder::Downloading, main.foot()->seekBar(), &WSlider::setAvailable);
        QObject::connect(&decoder, &Decoder::Playing, &main, [this](int s) {
            last = s;
            ended = ended || s == -2;
            if (s == -1)
                main.foot()->setPlaying(decoder.setPlaying(1)); // an opening starts: play
            else if (s >= 0)
                main.foot()->setPosition(s);
        });
        // Queued after the media area's own slots, so these see what they did.
        QObject::connect(&decoder, &Decoder::Started, &main, [this] { started = true; });
        QObject::connect(&decoder, &Decoder::Paint, &main, [this] { ++paints; });
        QObject::connect(&decoder, &Decoder::Downloading, &main,
                         [this] { buffered << main.foot()->seekBar()->availableFraction(); });
        QObject::connect(&decoder, &Decoder::Error, &main, [this](int code) { errors << code; });
        decoder.setSize(main.size() * main.devicePixelRatioF());
    }
    ~Rig()
    {
        // As the window does: the threads end, then the pictures still queued are freed.
        decoder.stop(true);
        decoder.player().waitForRun();
        main.closeAndDrain();
    }

    QString folder() const { return dir.filePath(QStringLiteral("local")); }
    QString file() const { return folder() + QLatin1Char('/') + item.fileName(false); }

    void play(int cacheMiB = 2)
    {
        main.onLoading(0);
        main.prepare(QString(), folder());
        Decoder::Options options;
        options.pcache = cacheMiB;
        decoder.play(&item, 0, options);
    }
};
} // namespace

class TestMediaPlay : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        corvantaInitResources();
    }
    void localFile();
    void fileBeingFilled();
};

void TestMediaPlay::localFile()
{
    Rig rig;
    QVERIFY(QDir().mkpath(rig.folder()));
    rig.item.id = QByteArray::fromHex("a1a1a1a1a1a1a1a1a1a1a1a1");
    rig.item.video = true;
    rig.item.name = QStringLiteral("Local lesson");
    rig.item.durationMs = 3000;
    MediaFixtures::Media media;
    media.seconds = 3;
    const QString error = MediaFixtures::makeTavrel(rig.file(), media);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    rig.item.size = int(QFileInfo(rig.file()).size());
    rig.decoder.setCourse(rig.folder(), remoteMediaBase(lid, cid));
    rig.play();

    QTRY_VERIFY_WITH_TIMEOUT(rig.started, 20000);
    QCOMPARE(rig.main.surface()->shownWidth(), 160);
    QCOMPARE(rig.main.surface()->shownHeight(), 120);
    QVERIFY(!rig.main.foot()->isHidden());
    QCOMPARE(rig.main.foot()->seekBar()->maximum(), 3);

    QTRY_VERIFY_WITH_TIMEOUT(rig.paints > 10, 20000);
    // The video is smaller than its fitted surface: its frames arrive at their own size, in
    // the decoder's YUV 4:2:0, and the raster surface enlarges them.
    const AVFrame *frame = rig.main.surface()->heldFrame();
    QVERIFY(frame);
    QCOMPARE(frame->format, int(AV_PIX_FMT_YUV420P));
    const QRect fit = WMain::fitRect(640, 480, 160, 120);
    QCOMPARE(rig.main.surface()->widget()->geometry(), fit);
    QCOMPARE(QSize(frame->width, frame->height), QSize(160, 120));
    QVERIFY(rig.main.loading()->isHidden());
    // The test picture is colourful: the surface shows more than black.
    const QImage shown = rig.main.surface()->widget()->grab().toImage();
    int lit = 0;
    for (int y = 0; y < shown.height(); y += 8)
        for (int x = 0; x < shown.width(); x += 8)
            lit += qGray(shown.pixel(x, y)) > 40;
    QVERIFY(lit > 100);

    QTRY_VERIFY_WITH_TIMEOUT(rig.ended, 20000);
    QVERIFY(rig.errors.isEmpty());
    QVERIFY2(rig.paints >= 50, qPrintable(QString::number(rig.paints)));
    QCOMPARE(rig.main.foot()->seekBar()->availableFraction(), 1.0);
}

void TestMediaPlay::fileBeingFilled()
{
    Rig rig;
    rig.item.id = QByteArray::fromHex("b2b2b2b2b2b2b2b2b2b2b2b2");
    rig.item.video = true;
    rig.item.name = QStringLiteral("Streamed lesson");
    rig.item.durationMs = 30000;
    rig.item.hostMask = 1;
    const QString base = remoteMediaBase(lid, cid);
    const QString remote = rig.dir.filePath(QStringLiteral("remote")) + base + rig.item.fileName(false);
    QVERIFY(QDir().mkpath(QFileInfo(remote).absolutePath()));
    QVERIFY(QDir().mkpath(rig.folder()));
    // Larger than the read-ahead the reader waits for, so playback starts before the end.
    MediaFixtures::Media media;
    media.seconds = 30;
    media.width = 640;
    media.height = 480;
    media.keyInterval = 3;
    const QString error = MediaFixtures::makeTavrel(remote, media);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const qint64 size = QFileInfo(remote).size();
    rig.item.size = int(size);

    TestDownloadServer server(rig.dir.filePath(QStringLiteral("remote")));
    QVERIFY(server.start());
    server.useForDownloads();
    // About three seconds for the whole file, in small steps.
    const int chunk = int(qMax<qint64>(1024, size / 150));
    server.setDefault(TestDownloadServer::Fault::trickle(chunk, 20));
    rig.decoder.setCourse(rig.folder(), base);
    rig.play(1);

    QTRY_VERIFY_WITH_TIMEOUT(rig.started, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(rig.paints > 0, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(rig.main.foot()->seekBar()->availableFraction(), 1.0, 60000);
    QVERIFY(rig.errors.isEmpty());
    // The buffered part grew in steps while the file filled, never shrinking.
    QString steps;
    for (double b : rig.buffered)
        steps += QString::number(b) + QLatin1Char(' ');
    QVERIFY2(rig.buffered.size() >= 3, qPrintable(QStringLiteral("%1 bytes: %2").arg(size).arg(steps)));
    QVERIFY(rig.buffered.first() < 1.0);
    qInfo("buffered part after each report: %s", qPrintable(steps));
    for (int i = 1; i < rig.buffered.size(); ++i)
        QVERIFY(rig.buffered[i] >= rig.buffered[i - 1]);
    // The whole duration counts as buffered once the last packet has begun to arrive, so the
    // file's last bytes may still be on their way.
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(rig.file()).size(), size, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(rig.paints >= 50, 30000);
    QVERIFY(server.requestCount() >= 1);
}

QTEST_MAIN(TestMediaPlay)
#include "tst_mediaplay.moc"
