// The picture the raster path shows (the decoder's video graph, which scales down, then
// the raster surface, which enlarges and converts) against a reference scaling of the same decoded picture, for each `vquality`
// level, scaled down and up: each level stays within its tolerance of the reference, and
// the levels stay visibly apart.
#include "common/MediaFixtures.h"
#include "engine/Decoder.h"
#include "engine/MVideoC.h"
#include "engine/Player.h"
#include "engine/audio/CaptureSoundDevice.h"
#include "tools/tavrel-pack/TavrelPacker.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <mutex>

namespace {

const char itemId[] = "5151515151515151515151aa";

// The first picture of the source, decoded straight from it.
AVFrame *firstPicture(const QString &path)
{
    AVFormatContext *input = nullptr;
    if (avformat_open_input(&input, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return nullptr;
    AVFrame *picture = nullptr;
    const AVCodec *codec = nullptr;
    const int index = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    AVCodecContext *context = index >= 0 ? avcodec_alloc_context3(codec) : nullptr;
    if (context && avcodec_parameters_to_context(context, input->streams[index]->codecpar) >= 0
        && avcodec_open2(context, codec, nullptr) >= 0) {
        AVPacket *packet = av_packet_alloc();
        AVFrame *frame = av_frame_alloc();
        while (!picture && av_read_frame(input, packet) >= 0) {
            if (packet->stream_index == index && avcodec_send_packet(context, packet) >= 0
                && avcodec_receive_frame(context, frame) >= 0)
                picture = av_frame_clone(frame);
            av_packet_unref(packet);
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
    avcodec_free_context(&context);
    avformat_close_input(&input);
    return picture;
}

// The reference: Lanczos with exact rounding and full chroma, straight to RGB.
QImage reference(const AVFrame *picture, const QSize &size)
{
    QImage out(size, QImage::Format_RGB32);
    SwsContext *scaler = sws_getContext(picture->width, picture->height, AVPixelFormat(picture->format), size.width(),
                                        size.height(), AV_PIX_FMT_RGB32,
                                        SWS_LANCZOS | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP,
                                        nullptr, nullptr, nullptr);
    if (!scaler)
        return QImage();
    uint8_t *const data[4] = {out.bits(), nullptr, nullptr, nullptr};
    const int lines[4] = {int(out.bytesPerLine()), 0, 0, 0};
    sws_scale(scaler, picture->data, picture->linesize, 0, picture->height, data, lines);
    sws_freeContext(scaler);
    return out;
}

double psnr(const QImage &a, const QImage &b)
{
    double squares = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d[3] = {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)};
            for (int c : d)
                squares += c * c;
        }
    const double mse = squares / (3.0 * a.width() * a.height());
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

} // namespace

class TestPictureQuality : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void levels_data();
    void levels();

private:
    // What the raster path shows of the first picture in an area of `area` at `quality`.
    QImage shown(const QSize &area, int quality);

    QTemporaryDir dir;
    AVFrame *source = nullptr;
};

void TestPictureQuality::initTestCase()
{
    QVERIFY(dir.isValid());
    // testsrc's bars, digits and gradient: edges and fine detail that each scaler treats
    // its own way.
    MediaFixtures::Media media;
    media.seconds = 1;
    media.width = 640;
    media.height = 360;
    const QString mkv = dir.filePath(QStringLiteral("source.mkv"));
    QString error = MediaFixtures::makeSource(mkv, media);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    TavrelPackOptions pack;
    pack.input = mkv;
    pack.output = dir.filePath(QString::fromLatin1(itemId) + QStringLiteral(".tavrel"));
    const TavrelPackResult packed = tavrelPack(pack);
    QVERIFY2(packed.ok, qPrintable(packed.error));
    QVERIFY(packed.videoCopied); // the same pictures as the source
    source = firstPicture(mkv);
    QVERIFY(source);
}

void TestPictureQuality::cleanupTestCase()
{
    av_frame_free(&source);
}

QImage TestPictureQuality::shown(const QSize &area, int quality)
{
    Decoder decoder{std::make_unique<CaptureSoundDevice>()};
    std::mutex mutex;
    AVFrame *first = nullptr;
    QObject::connect(&decoder, &Decoder::Paint, [&](AVFrame *frame) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!first)
            first = frame;
        else
            av_frame_free(&frame);
    });
    MediaItem item;
    item.id = QByteArray::fromHex(itemId);
    item.size = int(QFileInfo(dir.filePath(QString::fromLatin1(itemId) + QStringLiteral(".tavrel"))).size());
    decoder.setCourse(dir.path(), QStringLiteral("/00/00/"));
    decoder.setSize(area);
    Decoder::Options options;
    options.vquality = quality;
    decoder.play(&item, 0, options);
    const auto haveFirst = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return first != nullptr;
    };
    if (!QTest::qWaitFor(haveFirst, 10000))
        return QImage();
    decoder.stop(true);
    decoder.player().waitForRun();

    // The media area gives the surface the fitted rectangle, which is the area here.
    MVideoC surface(nullptr, quality);
    surface.setGeometry(QPoint(0, 0), area);
    surface.setFrame(first); // the surface owns it now
    return surface.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void TestPictureQuality::levels_data()
{
    // Floors: half a dB under what scaling straight into RGB gave (the graph's former
    // output), so that a cheaper path that loses sharpness or colour shows here.
    QTest::addColumn<QSize>("area");
    QTest::addColumn<double>("bicubic");  // lowest PSNR against the reference, in dB
    QTest::addColumn<double>("bilinear");
    QTest::addColumn<double>("neighbor");
    QTest::addColumn<double>("bicubicOverBilinear"); // how far apart the levels stay, in dB
    QTest::addColumn<double>("bilinearOverNeighbor");
    QTest::newRow("down by 1.6") << QSize(400, 225) << 34.4 << 31.5 << 28.4 << 2.0 << 2.0;
    QTest::newRow("up by 1.5") << QSize(960, 540) << 34.3 << 33.8 << 28.4 << 0.2 << 2.0;
}

void TestPictureQuality::levels()
{
    QFETCH(QSize, area);
    QFETCH(double, bicubic);
    QFETCH(double, bilinear);
    QFETCH(double, neighbor);
    QFETCH(double, bicubicOverBilinear);
    QFETCH(double, bilinearOverNeighbor);
    const QImage want = reference(source, area);
    double got[4] = {};
    for (int quality = 1; quality <= 3; ++quality) {
        const QImage image = shown(area, quality);
        QCOMPARE(image.size(), area);
        got[quality] = psnr(image, want);
    }
    qInfo("PSNR against the reference: bicubic %.2f dB, bilinear %.2f dB, neighbor %.2f dB", got[1], got[2], got[3]);
    QVERIFY2(got[1] >= bicubic, qPrintable(QString::number(got[1])));
    QVERIFY2(got[2] >= bilinear, qPrintable(QString::number(got[2])));
    QVERIFY2(got[3] >= neighbor, qPrintable(QString::number(got[3])));
    // Each level is visibly its own.
    QVERIFY2(got[1] >= got[2] + bicubicOverBilinear, qPrintable(QString::number(got[1] - got[2])));
    QVERIFY2(got[2] >= got[3] + bilinearOverNeighbor, qPrintable(QString::number(got[2] - got[3])));
}

QTEST_MAIN(TestPictureQuality)
#include "tst_picturequality.moc"
