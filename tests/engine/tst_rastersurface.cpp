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
} // namespace

class TestRasterSurface : public QObject
{
    Q_OBJECT
private slots:
    void oneToOne_data();
    void oneToOne();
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
    QTest::newRow("yuv420p") << int(AV_PIX_FMT_YUV420P);
    QTest::newRow("gray") << int(AV_PIX_FMT_GRAY8);
}

void TestRasterSurface::otherFormatIsBlack()
{
    // A frame decoded for the OpenGL surface must not be read as rgb32.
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
