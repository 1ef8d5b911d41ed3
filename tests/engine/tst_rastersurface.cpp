#include <QtTest>

#include "engine/MVideoC.h"

namespace {
// An rgb32 frame whose every pixel is distinct; the bytes past the width are padding
// that must never show.
AVFrame *patternFrame(int w, int h)
{
    AVFrame *f = av_frame_alloc();
    f->width = w;
    f->height = h;
    f->format = AV_PIX_FMT_RGB32;
    if (av_frame_get_buffer(f, 64) < 0) {
        av_frame_free(&f);
        return nullptr;
    }
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<quint32 *>(f->data[0] + y * f->linesize[0]);
        for (int x = 0; x < f->linesize[0] / 4; ++x)
            row[x] = x < w ? qRgb(x * 17 % 256, y * 29 % 256, (x * y + 7) % 256) : qRgb(255, 0, 255);
    }
    return f;
}

// A planar YUV frame (4:2:2, the video graph's, or 4:2:0, the decoder's) of studio-range
// colour blocks, each two pixels wide and high so that its chroma is its own: the rows of `blocks` top to bottom, as (Y, U, V).
struct Yuv {
    int y, u, v;
    QRgb rgb; // what BT.601 makes of it
};
const Yuv black{16, 128, 128, qRgb(0, 0, 0)};
const Yuv white{235, 128, 128, qRgb(255, 255, 255)};
const Yuv red{81, 90, 240, qRgb(255, 0, 0)};
const Yuv green{145, 54, 34, qRgb(0, 255, 0)};
const Yuv blue{41, 240, 110, qRgb(0, 0, 255)};
const Yuv grey{126, 128, 128, qRgb(128, 128, 128)};

AVFrame *yuvFrame(const QVector<QVector<Yuv>> &blocks, int format = AV_PIX_FMT_YUV422P)
{
    AVFrame *f = av_frame_alloc();
    f->height = 2 * blocks.size();
    f->width = 2 * blocks.first().size();
    f->format = format;
    if (av_frame_get_buffer(f, 32) < 0) {
        av_frame_free(&f);
        return nullptr;
    }
    const int chromaRows = format == AV_PIX_FMT_YUV420P ? 1 : 2; // per block
    for (int by = 0; by < blocks.size(); ++by) {
        for (int bx = 0; bx < blocks[by].size(); ++bx) {
            const Yuv &c = blocks[by][bx];
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    f->data[0][(2 * by + dy) * f->linesize[0] + 2 * bx + dx] = uint8_t(c.y);
            for (int dy = 0; dy < chromaRows; ++dy) {
                f->data[1][(chromaRows * by + dy) * f->linesize[1] + bx] = uint8_t(c.u);
                f->data[2][(chromaRows * by + dy) * f->linesize[2] + bx] = uint8_t(c.v);
            }
        }
    }
    return f;
}

bool near(QRgb a, QRgb b, int tolerance)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
           && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

QString rgbText(QRgb c)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}
} // namespace

class TestRasterSurface : public QObject
{
    Q_OBJECT
private slots:
    void oneToOne_data();
    void oneToOne();
    void yuvIsConverted_data();
    void yuvIsConverted();
    void tallPicturesInBands_data();
    void tallPicturesInBands();
    void yuvOfAnotherSizeFillsTheSurface();
    void noFrameIsBlack();
    void otherFormatIsBlack_data();
    void otherFormatIsBlack();
    void videoSize();
};

void TestRasterSurface::oneToOne_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("one pixel") << QSize(1, 1);
    QTest::newRow("odd") << QSize(5, 3);
    QTest::newRow("wide") << QSize(37, 8);
    QTest::newRow("tall") << QSize(4, 21);
}

void TestRasterSurface::oneToOne()
{
    QFETCH(QSize, size);
    QWidget parent;
    parent.resize(100, 100);
    MVideoC surface(&parent);
    surface.setGeometry(QPoint(3, 4), size);
    QCOMPARE(surface.geometry(), QRect(QPoint(3, 4), size));
    surface.setVideoSize(size.width(), size.height());
    QVERIFY(!surface.isHidden());
    AVFrame *frame = patternFrame(size.width(), size.height());
    QVERIFY(frame);
    surface.setFrame(frame);
    QCOMPARE(surface.heldFrame(), frame);
    const QImage shown = surface.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), size);
    for (int y = 0; y < size.height(); ++y) {
        const auto *row = reinterpret_cast<const quint32 *>(frame->data[0] + y * frame->linesize[0]);
        for (int x = 0; x < size.width(); ++x)
            QCOMPARE(shown.pixel(x, y), row[x] | 0xFF000000u);
    }
}

void TestRasterSurface::yuvIsConverted_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("4:2:2, the video graph's") << int(AV_PIX_FMT_YUV422P);
    QTest::newRow("4:2:0, the decoder's") << int(AV_PIX_FMT_YUV420P);
}

void TestRasterSurface::yuvIsConverted()
{
    // The video graph hands the surface studio-range planar YUV of its own size.
    QFETCH(int, format);
    const QVector<QVector<Yuv>> blocks = {{black, white, red}, {green, blue, grey}};
    MVideoC surface;
    surface.setGeometry(QPoint(0, 0), QSize(6, 4));
    surface.setFrame(yuvFrame(blocks, format));
    const QImage shown = surface.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), QSize(6, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            QVERIFY2(near(shown.pixel(x, y), blocks[y / 2][x / 2].rgb, 4),
                     qPrintable(QStringLiteral("(%1, %2) is %3, not %4").arg(x).arg(y).arg(rgbText(shown.pixel(x, y)))
                                    .arg(rgbText(blocks[y / 2][x / 2].rgb))));
    // A new picture replaces the converted one.
    surface.setFrame(yuvFrame({{white, white, white}, {white, white, white}}, format));
    const QImage next = surface.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(near(next.pixel(0, 0), qRgb(255, 255, 255), 4));
}

void TestRasterSurface::tallPicturesInBands_data()
{
    // The surface converts a picture in bands of rows; each band must show its own rows,
    // the last (shorter) one too, also when only part of the surface is painted.
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("rows");  // picture height (twice its block rows)
    QTest::addColumn<QRect>("area"); // what is painted; empty: the whole surface
    const int f422 = AV_PIX_FMT_YUV422P, f420 = AV_PIX_FMT_YUV420P;
    QTest::newRow("three bands, the last short") << f422 << 70 << QRect();
    QTest::newRow("exactly two bands") << f422 << 64 << QRect();
    QTest::newRow("part of the second band") << f422 << 70 << QRect(0, 37, 10, 5);
    QTest::newRow("across the last two bands") << f422 << 70 << QRect(2, 60, 4, 10);
    QTest::newRow("4:2:0, three bands") << f420 << 70 << QRect();
    QTest::newRow("4:2:0, across the last two bands") << f420 << 70 << QRect(2, 60, 4, 10);
}

void TestRasterSurface::tallPicturesInBands()
{
    QFETCH(int, format);
    QFETCH(int, rows);
    QFETCH(QRect, area);
    const Yuv cycle[] = {red, green, blue, white, grey, black};
    QVector<QVector<Yuv>> blocks;
    for (int by = 0; by < rows / 2; ++by)
        blocks.append(QVector<Yuv>(5, cycle[by % 6]));
    MVideoC surface;
    surface.setGeometry(QPoint(0, 0), QSize(10, rows));
    surface.setFrame(yuvFrame(blocks, format));
    if (area.isEmpty())
        area = QRect(0, 0, 10, rows);
    QImage shown(10, rows, QImage::Format_RGB32);
    shown.fill(qRgb(1, 2, 3));
    surface.render(&shown, area.topLeft(), QRegion(area)); // the region's corner goes to the offset
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            QVERIFY2(near(shown.pixel(x, y), blocks[y / 2][x / 2].rgb, 4),
                     qPrintable(QStringLiteral("(%1, %2) is %3, not %4").arg(x).arg(y).arg(rgbText(shown.pixel(x, y)))
                                    .arg(rgbText(blocks[y / 2][x / 2].rgb))));
}

void TestRasterSurface::yuvOfAnotherSizeFillsTheSurface()
{
    // While the window is resized, pictures of the old size still arrive: they are drawn
    // to the surface's whole rectangle, not left black or cut.
    MVideoC surface;
    surface.setGeometry(QPoint(0, 0), QSize(24, 8));
    surface.setFrame(yuvFrame({{red, red, blue, blue}, {red, red, blue, blue}}));
    const QImage shown = surface.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), QSize(24, 8));
    QVERIFY2(near(shown.pixel(2, 4), qRgb(255, 0, 0), 8), qPrintable(rgbText(shown.pixel(2, 4))));
    QVERIFY2(near(shown.pixel(21, 4), qRgb(0, 0, 255), 8), qPrintable(rgbText(shown.pixel(21, 4))));
}

void TestRasterSurface::noFrameIsBlack()
{
    MVideoC surface;
    surface.setGeometry(QPoint(0, 0), QSize(6, 4));
    surface.setFrame(patternFrame(6, 4));
    surface.setFrame(nullptr);
    QVERIFY(!surface.heldFrame());
    const QImage shown = surface.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            QCOMPARE(shown.pixel(x, y), qRgb(0, 0, 0));
}

void TestRasterSurface::otherFormatIsBlack_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("nv12") << int(AV_PIX_FMT_NV12);
    QTest::newRow("yuv444p") << int(AV_PIX_FMT_YUV444P);
    QTest::newRow("gray") << int(AV_PIX_FMT_GRAY8);
}

void TestRasterSurface::otherFormatIsBlack()
{
    // A frame of a format the surface does not convert must not be read as rgb32.
    QFETCH(int, format);
    MVideoC surface;
    surface.setGeometry(QPoint(0, 0), QSize(64, 32));
    AVFrame *f = av_frame_alloc();
    f->width = 64;
    f->height = 32;
    f->format = format;
    QVERIFY(av_frame_get_buffer(f, 0) >= 0);
    memset(f->data[0], 0xEE, size_t(f->linesize[0]) * 32);
    surface.setFrame(f);
    const QImage shown = surface.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            QCOMPARE(shown.pixel(x, y), qRgb(0, 0, 0));
}

void TestRasterSurface::videoSize()
{
    QWidget parent;
    MVideoC surface(&parent);
    QVERIFY(surface.isHidden());
    surface.setFrame(patternFrame(4, 4));
    surface.setVideoSize(0, 0);
    QVERIFY(surface.isHidden());
    // Width 0 keeps the last frame and size.
    QVERIFY(surface.heldFrame());
    surface.setVideoSize(640, 360);
    QVERIFY(!surface.isHidden());
    QVERIFY(!surface.heldFrame());
    QCOMPARE(surface.shownWidth(), 640);
    QCOMPARE(surface.shownHeight(), 360);
}

QTEST_MAIN(TestRasterSurface)
#include "tst_rastersurface.moc"
