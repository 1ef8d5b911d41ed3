// The decoder end to end on small generated files: opening, resume, frame dropping, seeks,
// the end of the media, filter commands and the failures of an opening.
#include "DecoderRig.h"

#include "common/MediaFixtures.h"
#include "common/TestDownloadServer.h"
#include "tools/tavrel-pack/TavrelWriter.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/pixfmt.h>
}

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <mutex>

namespace {
const char videoId[] = "0123456789abcdef01234567";   // 6 s, 160x120, 25 fps, key every 25
const char longId[] = "aaaaaaaaaaaaaaaaaaaaaaaa";    // 600 s, audio only
const char partialId[] = "bbbbbbbbbbbbbbbbbbbbbbbb"; // the first 30 % of longId's bytes
const char shortId[] = "cccccccccccccccccccccccc";   // 3 s video
const char briefId[] = "dddddddddddddddddddddddd";   // 24 s, audio only
}

// A long audio-only item without encoding minutes of sound: the packets of a short
// source, repeated.
QString makeLongAudio(const QString &path, int seconds)
{
    const QString source = path + QStringLiteral(".source.mkv");
    MediaFixtures::Media media;
    media.video = false;
    media.seconds = 10;
    media.sampleRate = 8000;
    QString error = MediaFixtures::makeSource(source, media);
    if (!error.isEmpty())
        return error;
    AVFormatContext *input = nullptr;
    if (avformat_open_input(&input, source.toUtf8().constData(), nullptr, nullptr) < 0)
        return QStringLiteral("cannot read the source");
    QVector<QByteArray> packets;
    AVPacket *packet = av_packet_alloc();
    while (av_read_frame(input, packet) >= 0) {
        packets.append(QByteArray(reinterpret_cast<const char *>(packet->data), packet->size));
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    const AVCodecParameters *par = input->streams[0]->codecpar;
    TavrelWriter writer(path);
    writer.setAudio(uint16_t(par->format),
                    QByteArray(reinterpret_cast<const char *>(par->extradata), par->extradata_size),
                    par->ch_layout.nb_channels, par->sample_rate);
    avformat_close_input(&input);
    QFile::remove(source);
    const int copies = seconds / 10;
    for (int c = 0; c < copies; ++c)
        for (const QByteArray &p : qAsConst(packets))
            if (!writer.addAudio(p))
                return writer.error();
    return writer.finish(uint32_t(seconds)) ? QString() : writer.error();
}

class TestDecoder : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void completeFileNeedsNoRequest_data();
    void completeFileNeedsNoRequest();
    void resumePosition_data();
    void resumePosition();
    void frameDropping_data();
    void frameDropping();
    void noDropsAtTheStart_data();
    void noDropsAtTheStart();
    void seekBeyondAvailable_data();
    void seekBeyondAvailable();
    void endOfMedia();
    void seekWhileDrainingAtTheEnd();
    void speedChangeWhilePaused();
    void seekWhilePaused();
    void resize_data();
    void resize();
    void audioSourceArguments_data();
    void audioSourceArguments();
    void surroundStreamPlays();
    void failedOpenings_data();
    void failedOpenings();
    void openCloseCycles();
    void stopDropsQueuedOpenings();
    void stopAsAnOpeningBegins();
    void lowComplexityVariant_data();
    void lowComplexityVariant();

private:
    QString path(const char *id) const { return dir.filePath(QString::fromLatin1(id) + QStringLiteral(".tavrel")); }

    QTemporaryDir dir;
    QTemporaryDir serverRoot;
    std::unique_ptr<TestDownloadServer> server;
    qint64 longSize = 0;
};

void TestDecoder::initTestCase()
{
    QVERIFY(dir.isValid() && serverRoot.isValid());
    MediaFixtures::Media video;
    video.seconds = 6;
    QString error = MediaFixtures::makeTavrel(path(videoId), video);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    video.seconds = 3;
    error = MediaFixtures::makeTavrel(path(shortId), video);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    MediaFixtures::Media brief;
    brief.video = false;
    brief.seconds = 24;
    brief.sampleRate = 8000;
    error = MediaFixtures::makeTavrel(path(briefId), brief);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    error = makeLongAudio(path(longId), 600);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QFile whole(path(longId));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    longSize = whole.size();
    QFile part(path(partialId));
    QVERIFY(part.open(QIODevice::WriteOnly));
    part.write(whole.read(longSize * 3 / 10));

    // The servers hold nothing, so a partial file stays partial.
    server = std::make_unique<TestDownloadServer>(serverRoot.path());
    QVERIFY(server->start());
    server->useForDownloads();
}

void TestDecoder::cleanupTestCase()
{
    server.reset();
}

void TestDecoder::completeFileNeedsNoRequest_data()
{
    QTest::addColumn<bool>("complete");
    QTest::newRow("complete") << true;
    QTest::newRow("missing") << false;
}

void TestDecoder::completeFileNeedsNoRequest()
{
    QFETCH(bool, complete);
    QTemporaryDir folder;
    const QString served = serverRoot.filePath(QStringLiteral("00/00/%1.tavrel").arg(shortId));
    QVERIFY(QDir(serverRoot.path()).mkpath(QStringLiteral("00/00")));
    QVERIFY(QFile::exists(served) || QFile::copy(path(shortId), served));
    const QString local = folder.filePath(QStringLiteral("%1.tavrel").arg(shortId));
    if (complete)
        QVERIFY(QFile::copy(path(shortId), local));
    // A first answer that stalls keeps the missing file waiting long enough to be seen.
    server->setScript({TestDownloadServer::Fault::stall(0, 300)});
    const int before = server->requestCount();

    DecoderRig rig;
    rig.setFile(path(shortId));
    rig.decoder.setCourse(folder.path(), QStringLiteral("/00/00/"));
    rig.play();
    QTRY_COMPARE_WITH_TIMEOUT(rig.count(Event::Started), 1, 15000);
    QTRY_VERIFY(rig.has(Event::Downloading, 3));
    const QVector<Event> events = rig.events();
    int loadingBefore = 0;
    for (const Event &e : events) {
        if (e.kind == Event::Started)
            break;
        loadingBefore += e.kind == Event::Loading;
    }
    QVERIFY(rig.stopAndWait());
    server->setScript({});
    if (complete) {
        QCOMPARE(loadingBefore, 0);
        QCOMPARE(server->requestCount(), before);
    } else {
        QVERIFY(loadingBefore > 0);
        QVERIFY(server->requestCount() > before);
    }
}

void TestDecoder::resumePosition_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("used");
    QTest::newRow("40 s before the end") << longId << 560 << true;
    QTest::newRow("20 s before the end") << longId << 580 << false;
    QTest::newRow("31 s before the end") << longId << 569 << true;
    QTest::newRow("30 s before the end") << longId << 570 << false;
    QTest::newRow("inside the downloaded part") << partialId << 100 << true;
    QTest::newRow("beyond the downloaded part") << partialId << 300 << false;
    QTest::newRow("nothing stored") << longId << 0 << false;
    QTest::newRow("5 s in") << longId << 5 << false;
    QTest::newRow("6 s in") << longId << 6 << true;
    // A short lesson keeps a tenth of its length in hand at the end, not 30 s.
    QTest::newRow("24 s lesson, 12 s in") << briefId << 12 << true;
    QTest::newRow("24 s lesson, 21 s in") << briefId << 21 << true;
    QTest::newRow("24 s lesson, 22 s in") << briefId << 22 << false;
    QTest::newRow("24 s lesson, 5 s in") << briefId << 5 << false;
}

void TestDecoder::resumePosition()
{
    QFETCH(QString, id);
    QFETCH(int, stored);
    QFETCH(bool, used);
    DecoderRig rig;
    // The partial file stands for the whole long one; the others are whole.
    rig.setFile(dir.filePath(id + QStringLiteral(".tavrel")), id == QLatin1String(briefId) ? 0 : longSize, 1);
    // The main window hands over the stored position.
    rig.play(DecoderRig::quiet(), stored);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.positions().isEmpty(), 15000);
    const Event first = rig.positions().first();
    QVERIFY(rig.stopAndWait());
    if (used) {
        QVERIFY(first.b);
        QVERIFY2(qAbs(first.a - stored) <= 1, qPrintable(QString::number(first.a)));
    } else {
        QVERIFY(!first.b);
        QCOMPARE(first.a, 0);
    }
}

void TestDecoder::frameDropping_data()
{
    // Video timestamps follow the audio packets (23.2 ms apart at 44.1 kHz), so frames
    // 40 ms apart show up 23 or 46 ms apart, and every second frame 70 or 93 ms apart.
    QTest::addColumn<double>("rate");
    QTest::addColumn<qint64>("minStep"); // microseconds between shown pictures
    QTest::addColumn<qint64>("maxStep");
    QTest::newRow("1.0 drops nothing") << 1.0 << qint64(20000) << qint64(60000);
    QTest::newRow("0.8 drops nothing") << 0.8 << qint64(20000) << qint64(60000);
    QTest::newRow("2.0 drops every second") << 2.0 << qint64(60000) << qint64(100000);
}

void TestDecoder::frameDropping()
{
    QFETCH(double, rate);
    QFETCH(qint64, minStep);
    QFETCH(qint64, maxStep);
    DecoderRig rig;
    rig.setFile(path(videoId));
    rig.decoder.setRate(rate);
    rig.play();
    QTRY_VERIFY_WITH_TIMEOUT(rig.has(Event::Playing, 3), 20000);
    QVERIFY(rig.stopAndWait());
    // Past the start, the queue stays full, so only the speed rule may drop.
    QVector<qint64> pts;
    for (const Picture &p : rig.shown())
        if (p.pts >= 500000 && p.pts <= 2000000)
            pts.append(p.pts);
    QVERIFY(pts.size() >= 10);
    for (int i = 1; i < pts.size(); ++i) {
        const qint64 step = pts[i] - pts[i - 1];
        QVERIFY2(step >= minStep && step <= maxStep, qPrintable(QStringLiteral("%1 after %2").arg(step).arg(pts[i - 1])));
    }
    for (const Event &e : rig.positions())
        if (e.a >= 1 && e.a <= 2)
            QVERIFY2(e.queued > 3, "the queue ran low while playing in real time");
}

void TestDecoder::noDropsAtTheStart_data()
{
    QTest::addColumn<int>("seekTo"); // -1: from the start of the item
    QTest::newRow("opening") << -1;
    QTest::newRow("after a seek") << 3;
}

void TestDecoder::noDropsAtTheStart()
{
    // While the device's empty buffer takes the first sound, the queue is short although the
    // decoder is far ahead: no picture of the first second may be dropped for it. How short
    // the queue gets depends on timing, so three openings are watched.
    QFETCH(int, seekTo);
    for (int round = 0; round < 3; ++round) {
        DecoderRig rig;
        rig.setFile(path(videoId));
        rig.play();
        qint64 from = 0;
        qint64 droppedBefore = 0;
        if (seekTo >= 0) {
            QTRY_VERIFY_WITH_TIMEOUT(rig.has(Event::Playing, 1), 10000);
            rig.forget();
            droppedBefore = rig.decoder.framesDropped();
            rig.decoder.seek(seekTo, 0);
            from = qint64(seekTo) * 1000000 - 50000;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!rig.shown().isEmpty() && rig.shown().last().pts >= from + 1100000, 10000);
        const qint64 dropped = rig.decoder.framesDropped() - droppedBefore;
        QVERIFY(rig.stopAndWait());
        QCOMPARE(dropped, qint64(0));
        QVector<qint64> pts;
        for (const Picture &p : rig.shown())
            if (p.pts >= from)
                pts.append(p.pts);
        QVERIFY(pts.size() >= 25);
        for (int i = 1; i < pts.size(); ++i)
            QVERIFY2(pts[i] - pts[i - 1] <= 60000, qPrintable(QStringLiteral("%1 after %2").arg(pts[i]).arg(pts[i - 1])));
    }
}

void TestDecoder::seekBeyondAvailable_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("fromEnd"); // target counted from the playable end
    QTest::addColumn<bool>("accepted");
    QTest::newRow("inside") << partialId << 120 << false << true;
    QTest::newRow("beyond") << partialId << 400 << false << false;
    QTest::newRow("just beyond") << partialId << 1 << true << false;
    QTest::newRow("exactly the playable end") << partialId << 0 << true << true;
    QTest::newRow("exactly the end of a complete file") << longId << 0 << true << true;
}

void TestDecoder::seekBeyondAvailable()
{
    QFETCH(QString, id);
    QFETCH(int, target);
    QFETCH(bool, fromEnd);
    QFETCH(bool, accepted);
    DecoderRig rig;
    rig.setFile(dir.filePath(id + QStringLiteral(".tavrel")), longSize, 1);
    rig.play();
    QTRY_VERIFY_WITH_TIMEOUT(rig.decoder.availableSeconds() > 100 && !rig.positions().isEmpty(), 15000);
    const int available = rig.decoder.availableSeconds();
    QVERIFY(id == QLatin1String(longId) ? available == 600 : available < 200);
    if (fromEnd)
        target += available;
    const int before = rig.events().size();
    rig.decoder.seek(target, 0);
    QTest::qWait(500);
    // Taken: a report from the target; at the downloaded end of a partial file the reader
    // waiting there for more; at the end of a complete one the end of the media.
    bool seeked = false;
    const QVector<Event> events = rig.events();
    for (int i = before; i < events.size(); ++i) {
        const Event &e = events[i];
        seeked = seeked || (e.kind == Event::Playing && e.b && qAbs(e.a - target) <= 1)
                 || e.kind == Event::Loading || (e.kind == Event::Playing && e.a == -2);
    }
    QVERIFY(rig.stopAndWait());
    QCOMPARE(seeked, accepted);
}

void TestDecoder::endOfMedia()
{
    DecoderRig rig;
    rig.setFile(path(shortId));
    rig.play();
    QTRY_VERIFY_WITH_TIMEOUT(rig.has(Event::Playing, -2), 20000);
    // Back at the start: the first picture again, paused.
    QTRY_VERIFY(rig.shown().size() >= 2 && rig.shown().last().pts == rig.shown().first().pts);
    const qint64 bytes = rig.sound->bytesWritten();
    QTest::qWait(300);
    QCOMPARE(rig.sound->bytesWritten(), bytes);
    QVERIFY(!rig.decoder.player().isPlaying());
    QVERIFY(rig.decoder.isOpened());

    const QVector<Event> events = rig.events();
    const QVector<Picture> pictures = rig.shown();
    int end = -1;
    for (int i = 0; i < events.size(); ++i)
        if (events[i].kind == Event::Playing && events[i].a == -2)
            end = i;
    QVERIFY(end > 0);
    QCOMPARE(events[end].queued, 0);
    // Nearly all of the 3 s of sound was on the device, and the last pictures came before.
    QVERIFY2(events[end].audioBytes >= 2.8 * 44100 * 2, qPrintable(QString::number(events[end].audioBytes)));
    qint64 lastBefore = -1;
    for (const Picture &p : pictures)
        if (p.sequence < end)
            lastBefore = qMax(lastBefore, p.pts);
    QVERIFY2(lastBefore >= 2800000, qPrintable(QString::number(lastBefore)));
    for (const Picture &p : pictures)
        if (p.sequence > end)
            QCOMPARE(p.pts, pictures.first().pts);

    // Playing again starts over from the first second.
    rig.forget();
    QVERIFY(rig.decoder.setPlaying(1));
    QTRY_VERIFY_WITH_TIMEOUT(rig.has(Event::Playing, 1), 10000);
    QVERIFY(rig.stopAndWait());
}

void TestDecoder::seekWhileDrainingAtTheEnd()
{
    // The drain lasts as long as the queue takes to play out (about half a second). A test
    // thread held up past it would seek after the rewind has begun, which ignores the seek
    // (the rewind's report is from second 0); that try is repeated.
    DecoderRig rig;
    rig.setFile(path(shortId));
    Event report;
    int before = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        rig.forget();
        rig.play();
        QTRY_VERIFY_WITH_TIMEOUT(rig.decoder.isAtEnd(), 20000);
        before = rig.events().size();
        rig.decoder.seek(2, 0);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.positions().isEmpty() && rig.positions().last().b, 5000);
        report = rig.positions().last();
        if (report.a != 0)
            break;
        QVERIFY(rig.stopAndWait());
    }
    QVERIFY2(qAbs(report.a - 2) <= 1, qPrintable(QString::number(report.a)));
    const qint64 bytes = rig.sound->bytesWritten();
    // Still playing from the new position, with no end report in between.
    QTRY_VERIFY(rig.sound->bytesWritten() > bytes + 4410);
    QVERIFY(rig.decoder.player().isPlaying());
    const QVector<Event> events = rig.events();
    for (int i = before; i < events.size(); ++i)
        QVERIFY2(!(events[i].kind == Event::Playing && events[i].a == -2), "the end was reported after the seek");
    QVERIFY(rig.stopAndWait());
}

void TestDecoder::speedChangeWhilePaused()
{
    DecoderRig rig;
    rig.setFile(path(videoId));
    rig.play();
    QTRY_VERIFY_WITH_TIMEOUT(rig.has(Event::Playing, 1), 10000);
    QVERIFY(!rig.decoder.setPlaying(0));
    rig.decoder.setRate(2.0);
    QTest::qWait(200);
    QVERIFY(rig.decoder.setPlaying(1));
    QTRY_VERIFY_WITH_TIMEOUT(rig.has(Event::Playing, -2), 20000);
    // About 1.5 s went out at normal speed (what was decoded before the change) and the
    // remaining 4.5 s at double speed; without the change the file takes 6 s.
    const double seconds = rig.sound->secondsWritten();
    QVERIFY(rig.stopAndWait());
    QVERIFY2(seconds > 3.2 && seconds < 4.4, qPrintable(QString::number(seconds)));
}

void TestDecoder::seekWhilePaused()
{
    DecoderRig rig;
    rig.setFile(path(videoId));
    rig.play();
    QTRY_VERIFY_WITH_TIMEOUT(rig.has(Event::Playing, 1), 10000);
    QVERIFY(!rig.decoder.setPlaying(0));
    QTest::qWait(200);
    const int before = rig.shown().size();
    const qint64 bytes = rig.sound->bytesWritten();
    rig.decoder.seek(4, 0);
    QTRY_VERIFY(rig.shown().size() > before);
    QTest::qWait(300);
    const QVector<Picture> pictures = rig.shown();
    QCOMPARE(pictures.size(), before + 1);
    QVERIFY2(qAbs(pictures.last().pts - 4000000) < 50000, // the keyframe at the target
             qPrintable(QString::number(pictures.last().pts)));
    QVERIFY(!pictures.last().playing);
    QCOMPARE(rig.sound->bytesWritten(), bytes);
    QVERIFY(!rig.decoder.player().isPlaying());
    QVERIFY(rig.stopAndWait());
}

void TestDecoder::resize_data()
{
    // The 160x120 video in an area resized once. The raster graph scales down to the area
    // (4:2:2) and passes a picture it need not shrink (4:2:0; the surface enlarges it); the
    // OpenGL graph never scales.
    QTest::addColumn<bool>("vgpu");
    QTest::addColumn<QSize>("area1");
    QTest::addColumn<QSize>("size1");
    QTest::addColumn<int>("format1");
    QTest::addColumn<QSize>("area2");
    QTest::addColumn<QSize>("size2");
    QTest::addColumn<int>("format2");
    const int f420 = AV_PIX_FMT_YUV420P, f422 = AV_PIX_FMT_YUV422P;
    QTest::newRow("raster, larger then smaller") << false << QSize(320, 240) << QSize(160, 120) << f420
                                                 << QSize(100, 50) << QSize(67, 50) << f422;
    QTest::newRow("raster, smaller then larger") << false << QSize(100, 50) << QSize(67, 50) << f422
                                                 << QSize(320, 240) << QSize(160, 120) << f420;
    QTest::newRow("raster, smaller twice") << false << QSize(100, 50) << QSize(67, 50) << f422
                                           << QSize(80, 120) << QSize(80, 60) << f422;
    QTest::newRow("opengl") << true << QSize(320, 240) << QSize(160, 120) << f420 << QSize(100, 50)
                            << QSize(160, 120) << f420;
}

void TestDecoder::resize()
{
    QFETCH(bool, vgpu);
    QFETCH(QSize, area1);
    QFETCH(QSize, size1);
    QFETCH(int, format1);
    QFETCH(QSize, area2);
    QFETCH(QSize, size2);
    QFETCH(int, format2);
    DecoderRig rig;
    rig.setFile(path(videoId));
    rig.decoder.setSize(area1);
    Decoder::Options options = DecoderRig::quiet();
    options.vgpu = vgpu;
    rig.play(options);
    QTRY_VERIFY_WITH_TIMEOUT(rig.has(Event::Playing, 1), 10000);
    const Picture early = rig.shown().first();
    QCOMPARE(QSize(early.width, early.height), size1);
    QCOMPARE(early.format, format1);
    rig.decoder.setSize(area2);
    QTRY_VERIFY_WITH_TIMEOUT(rig.has(Event::Playing, 3), 10000);
    const Picture late = rig.shown().last();
    QCOMPARE(rig.count(Event::Error), 0); // a command to the missing scaler would fail
    QVERIFY(rig.stopAndWait());
    QCOMPARE(QSize(late.width, late.height), size2);
    QCOMPARE(late.format, format2);
}

void TestDecoder::audioSourceArguments_data()
{
    QTest::addColumn<quint64>("mask");
    QTest::addColumn<QString>("expected");
    QTest::newRow("mono") << quint64(AV_CH_LAYOUT_MONO)
                          << "sample_rate=44100:sample_fmt=fltp:channel_layout=0x4:time_base=1/1000000";
    QTest::newRow("stereo") << quint64(AV_CH_LAYOUT_STEREO)
                            << "sample_rate=44100:sample_fmt=fltp:channel_layout=0x3:time_base=1/1000000";
    QTest::newRow("5.1") << quint64(AV_CH_LAYOUT_5POINT1)
                         << "sample_rate=44100:sample_fmt=fltp:channel_layout=0x60f:time_base=1/1000000";
}

void TestDecoder::audioSourceArguments()
{
    QFETCH(quint64, mask);
    QTEST(Decoder::audioSourceArgs(44100, "fltp", mask, 1, 1000000), "expected");
}

void TestDecoder::surroundStreamPlays()
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("dddddddddddddddddddddddd.tavrel"));
    MediaFixtures::Media media;
    media.video = false;
    media.channels = 6;
    media.seconds = 1;
    const QString error = MediaFixtures::makeTavrel(file, media);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    DecoderRig rig;
    rig.setFile(file);
    rig.play();
    QTRY_VERIFY_WITH_TIMEOUT(rig.has(Event::Playing, -2), 10000);
    QVERIFY(rig.stopAndWait());
    QCOMPARE(rig.count(Event::Error), 0);
    QCOMPARE(rig.sound->openedFormat().channelCount(), 6);
    QVERIFY(rig.sound->secondsWritten() > 0.8);
}

void TestDecoder::failedOpenings_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("code");
    QTest::newRow("folder missing") << "nofolder" << 11;
    QTest::newRow("not a container") << "garbage" << 602;
    QTest::newRow("cut inside the table") << "cut" << 602;
}

void TestDecoder::failedOpenings()
{
    QFETCH(QString, kind);
    QFETCH(int, code);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("eeeeeeeeeeeeeeeeeeeeeeee.tavrel"));
    DecoderRig rig;
    if (kind == QLatin1String("nofolder")) {
        rig.setFile(file, 1000);
        rig.decoder.setCourse(folder.filePath(QStringLiteral("gone")), QStringLiteral("/00/00/"));
    } else {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        if (kind == QLatin1String("garbage")) {
            QByteArray junk(4000, '\0');
            for (int i = 0; i < junk.size(); ++i)
                junk[i] = char((i * 7919) >> 3);
            out.write(junk);
        } else {
            QFile whole(path(longId));
            QVERIFY(whole.open(QIODevice::ReadOnly));
            out.write(whole.read(200)); // the table of 4688 entries is far longer
        }
        out.close();
        rig.setFile(file);
    }
    rig.play();
    QTRY_COMPARE_WITH_TIMEOUT(rig.count(Event::Error), 1, 10000);
    QVERIFY(rig.stopAndWait());
    QCOMPARE(rig.count(Event::Started), 0);
    for (const Event &e : rig.events())
        if (e.kind == Event::Error)
            QCOMPARE(e.a, code);
}

void TestDecoder::openCloseCycles()
{
    DecoderRig rig;
    rig.setFile(path(videoId));
    for (int i = 0; i < 50; ++i) {
        rig.forget();
        rig.play();
        QTRY_VERIFY_WITH_TIMEOUT(!rig.positions().isEmpty(), 10000);
        rig.decoder.seek(1 + i % 4, i % 3 == 0 ? 0 : i % 3 == 1 ? 1 : 16);
        if (i % 2)
            QTRY_VERIFY_WITH_TIMEOUT(rig.count(Event::Paint) > 1, 10000);
        QVERIFY(rig.stopAndWait());
        QVERIFY(!rig.decoder.player().isRunningLoop() || rig.decoder.player().wait(5000));
    }
    QCOMPARE(rig.count(Event::Error), 0);
}

void TestDecoder::stopDropsQueuedOpenings()
{
    // C waits for a download that never comes, A is queued behind it; the stop ends C and
    // must also cancel A, so that B, played next, is the item that opens.
    QTemporaryDir folder;
    QVERIFY(QFile::copy(path(shortId), folder.filePath(QStringLiteral("%1.tavrel").arg(shortId))));
    DecoderRig rig;
    rig.decoder.setCourse(folder.path(), QStringLiteral("/00/00/"));
    MediaItem c, a, b;
    c.id = QByteArray::fromHex("ffffffffffffffffffffffff"); // not on disk, not on the servers
    c.size = 100000;
    a.id = b.id = QByteArray::fromHex(shortId);
    a.size = b.size = int(QFileInfo(path(shortId)).size());
    MediaItem *started = nullptr;
    QObject::connect(&rig.decoder, &Decoder::Started, this, [&](MediaItem *item) { started = item; });
    // Each request ends with Closed, the dropped one too, once it is counted off.
    std::mutex closedLock;
    QList<int> pendingAtClosed;
    QObject::connect(&rig.decoder, &Decoder::Closed, &rig.decoder, [&] {
        std::lock_guard<std::mutex> guard(closedLock);
        pendingAtClosed << rig.decoder.pending();
    }, Qt::DirectConnection);
    auto closed = [&] {
        std::lock_guard<std::mutex> guard(closedLock);
        return pendingAtClosed;
    };
    rig.decoder.play(&c, 0, DecoderRig::quiet());
    QTRY_VERIFY(rig.count(Event::Loading) > 0);
    rig.decoder.play(&a, 0, DecoderRig::quiet());
    QCOMPARE(rig.decoder.pending(), 2);
    QVERIFY(closed().isEmpty());
    rig.decoder.stop();
    QTRY_COMPARE(rig.decoder.pending(), 0);
    QTRY_COMPARE(closed(), (QList<int>{1, 0}));
    QVERIFY(!started);
    rig.decoder.play(&b, 0, DecoderRig::quiet());
    QTRY_VERIFY_WITH_TIMEOUT(started, 10000);
    QCOMPARE(started, &b);
    QVERIFY(rig.stopAndWait());
}

void TestDecoder::stopAsAnOpeningBegins()
{
    // A stop that lands while the opening takes up its request (after its play was
    // counted, before the opening looks for stops) must end that opening, not be undone
    // by it: the item must not start, and the next play must open.
    DecoderRig rig;
    rig.setFile(path(shortId));
    std::atomic<int> hooks{0};
    rig.decoder.setOpeningHookForTests([&] {
        if (hooks++ == 0)
            rig.decoder.stop();
    });
    std::atomic<int> closed{0};
    QObject::connect(&rig.decoder, &Decoder::Closed, &rig.decoder, [&] { ++closed; }, Qt::DirectConnection);
    rig.play();
    QTRY_COMPARE(closed.load(), 1);
    QCOMPARE(hooks.load(), 1);
    QCOMPARE(rig.decoder.pending(), 0);
    QVERIFY(rig.decoder.isStopped());
    QVERIFY(!rig.decoder.isOpened());
    QVERIFY(!rig.decoder.player().isRunningLoop());
    QCOMPARE(rig.events().size(), 0);

    rig.play();
    QTRY_VERIFY_WITH_TIMEOUT(rig.count(Event::Started) == 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.positions().isEmpty(), 10000);
    QCOMPARE(hooks.load(), 2);
    QVERIFY(rig.stopAndWait());
    QTRY_COMPARE(closed.load(), 2); // Closed follows the count going to 0
}

void TestDecoder::lowComplexityVariant_data()
{
    QTest::addColumn<bool>("vlow");
    QTest::addColumn<bool>("hasLow");
    QTest::addColumn<int>("width");
    QTest::newRow("vlow with a low file") << true << true << 80;
    QTest::newRow("vlow without one") << true << false << 160;
    QTest::newRow("vlow off") << false << true << 160;
}

void TestDecoder::lowComplexityVariant()
{
    QFETCH(bool, vlow);
    QFETCH(bool, hasLow);
    QTemporaryDir folder;
    const QString normal = folder.filePath(QStringLiteral("%1.tavrel").arg(shortId));
    const QString low = folder.filePath(QStringLiteral("%1L.tavrel").arg(shortId));
    QVERIFY(QFile::copy(path(shortId), normal));
    MediaFixtures::Media small;
    small.seconds = 1;
    small.width = 80;
    small.height = 60;
    const QString error = MediaFixtures::makeTavrel(low, small);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    DecoderRig rig;
    rig.setFile(normal);
    rig.item.lowSize = hasLow ? int(QFileInfo(low).size()) : 0;
    Decoder::Options options = DecoderRig::quiet();
    options.vlow = vlow;
    rig.play(options);
    QTRY_COMPARE_WITH_TIMEOUT(rig.count(Event::Started), 1, 10000);
    QVERIFY(rig.stopAndWait());
    for (const Event &e : rig.events())
        if (e.kind == Event::Started)
            QTEST(e.a, "width");
}

QTEST_GUILESS_MAIN(TestDecoder)
#include "tst_decoder.moc"
