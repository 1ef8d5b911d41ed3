/*
 * Checks the picture an OpenGL video widget draws by recomputing it on the CPU. The helpers build
 * a planar YUV frame with known contents, sample it as the textures would, and apply the colour
 * formula per pixel; the tests then compare that with a grab of the widget's framebuffer. Each
 * drawing test sets the geometry and video size first, waits for the window to be exposed, and
 * only then hands over a frame and grabs. Other tests cover a removed frame, a frame in an
 * unsupported format, and when the widget becomes visible.
 */
#include <QtTest>

#include <cmath>

#include "engine/MVideoG.h"

namespace {
// Planes of a YUV 4:2:0 frame with distinct values everywhere and 0xFF in the padding
// past each row, so a wrong line size or plane order shows in the picture.
AVFrame *yuvFrame(int w, int h)
{
    AVFrame *f = av_frame_alloc();
    f->width = w;
    f->height = h;
    f->format = AV_PIX_FMT_YUV420P;
    // The 64-byte alignment leaves padding after rows whose width is not a multiple of 64. Callers
    // must check for null.
    if (av_frame_get_buffer(f, 64) < 0) {
        av_frame_free(&f);
        return nullptr;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < f->linesize[0]; ++x)
            f->data[0][y * f->linesize[0] + x] = x < w ? uint8_t(40 + (x * 160) / qMax(1, w - 1)) ^ (y & 1 ? 0x10 : 0) : 0xFF;
    // Rounded down, while the allocated chroma planes round up. For a 17x9 picture the ramp fills
    // 8x4, and the ninth column and fifth row hold 0xFF, which must not reach the picture.
    const int cw = w / 2, ch = h / 2;
    for (int plane = 1; plane <= 2; ++plane)
        for (int y = 0; y < (h + 1) / 2; ++y)
            for (int x = 0; x < f->linesize[plane]; ++x) {
                uint8_t v = 0xFF;
                // U varies only with x and V only with y, so swapped chroma planes give different
                // colours.
                if (x < cw && y < ch)
                    v = plane == 1 ? uint8_t(60 + 120 * x / qMax(1, cw - 1)) : uint8_t(200 - 100 * y / qMax(1, ch - 1));
                f->data[plane][y * f->linesize[plane] + x] = v;
            }
    return f;
}

// Linear sampling with clamp-to-edge, as the textures are set up.
double sample(const AVFrame *f, int plane, int pw, int ph, double s, double t)
{
    // Texel centres lie at half steps, hence the 0.5. With 16 pixels over 8 texels, pixel 0 gives
    // u = -0.25.
    const double u = s * pw - 0.5, v = t * ph - 0.5;
    // floor, not a plain cast, because u can be negative: -0.25 must give x0 = -1 and fx = 0.75.
    // Both neighbours then clamp to texel 0.
    const int x0 = int(std::floor(u)), y0 = int(std::floor(v));
    const double fx = u - x0, fy = v - y0;
    const auto at = [&](int x, int y) {
        x = qBound(0, x, pw - 1);
        y = qBound(0, y, ph - 1);
        return f->data[plane][y * f->linesize[plane] + x] / 255.0;
    };
    return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
           (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
}

int channel(double c)
{
    // Clamped before scaling because the formula leaves 0..1 for some inputs.
    return qRound(qBound(0.0, c, 1.0) * 255);
}

// What the fragment shader computes for the pixel (x, y) of a w x h view.
QRgb expected(const AVFrame *f, int w, int h, int x, int y)
{
    const double s = (x + 0.5) / w, t = (y + 0.5) / h;
    const double Y = sample(f, 0, f->width, f->height, s, t) - 0.07;
    // Chroma size is halved rounding down, matching the area yuvFrame fills.
    const double U = sample(f, 1, f->width / 2, f->height / 2, s, t) - 0.5;
    const double V = sample(f, 2, f->width / 2, f->height / 2, s, t) - 0.5;
    // For the first pixel of a 16x8 frame at its own size, the bytes are 40, 60 and 200. Red comes
    // to about 0.559, or 143; green and blue fall below zero and clamp to 0.
    return qRgb(channel(1.2 * Y + 1.6 * V), channel(1.2 * Y - 0.40 * U - 0.80 * V), channel(1.2 * Y + 2.00 * U));
}
// The first pixel of `shown` (a view of `size`) that is more than 4 away from what the
// shader computes for `frame`, as text; empty when every pixel is close.
QString mismatch(const AVFrame *frame, const QImage &shown, const QSize &size)
{
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QRgb want = expected(frame, size.width(), size.height(), x, y);
            const QRgb got = shown.pixel(x, y);
            const int diff = qMax(qAbs(qRed(want) - qRed(got)),
                                  qMax(qAbs(qGreen(want) - qGreen(got)), qAbs(qBlue(want) - qBlue(got))));
            if (diff > 4)
                return QStringLiteral("pixel %1,%2: want %3 got %4").arg(x).arg(y).arg(want, 0, 16).arg(got, 0, 16);
        }
    return QString();
}
} // namespace

class TestGlSurface : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void shaderFormula_data();
    void shaderFormula();
    void pictureSizeChanges();
    void noFrameIsBlack();
    void rgbFrameIsBlack();
    void videoSize();
};

void TestGlSurface::initTestCase()
{
    // A skip here skips every test in the class.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs the X display with OpenGL");
}

void TestGlSurface::shaderFormula_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("even") << QSize(16, 8);
    // Odd sizes make the rounded-down and rounded-up chroma sizes differ.
    QTest::newRow("odd width") << QSize(17, 9);
    QTest::newRow("narrow odd") << QSize(7, 6);
    // A 66-byte luma row does not fit in 64 bytes, so its line size is at least 128.
    QTest::newRow("wider") << QSize(66, 20);
}

void TestGlSurface::shaderFormula()
{
    QFETCH(QSize, size);
    MVideoG surface;
    surface.setGeometry(QPoint(0, 0), size);
    // This also shows the window, so it must come before the wait for exposure.
    surface.setVideoSize(size.width(), size.height());
    QVERIFY(QTest::qWaitForWindowExposed(&surface));
    AVFrame *frame = yuvFrame(size.width(), size.height());
    QVERIFY(frame);
    // The frame is read again below and never freed here, so it has to stay valid while the
    // surface holds it.
    surface.setFrame(frame);
    const QImage shown = surface.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), size * surface.devicePixelRatioF());
    int worst = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QRgb want = expected(frame, size.width(), size.height(), x, y);
            const QRgb got = shown.pixel(x, y);
            const int diff = qMax(qAbs(qRed(want) - qRed(got)),
                                  qMax(qAbs(qGreen(want) - qGreen(got)), qAbs(qBlue(want) - qBlue(got))));
            worst = qMax(worst, diff);
            if (diff > 4)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2: want %3 got %4")
                                     .arg(x).arg(y).arg(want, 0, 16).arg(got, 0, 16)));
        }
    // Reached only when every pixel passed, so the number is at most 4 and tells how close the run
    // came to failing.
    qInfo("largest difference from the formula: %d", worst);
}

void TestGlSurface::pictureSizeChanges()
{
    // The textures keep their storage while the picture size stays; a picture of another
    // size (a new item, or the graph's other branch) must get storage of its own.
    const QSize view(40, 24);
    MVideoG surface;
    surface.setGeometry(QPoint(0, 0), view);
    surface.setVideoSize(view.width(), view.height());
    QVERIFY(QTest::qWaitForWindowExposed(&surface));
    // The repeated 16x8 covers the unchanged size; the next two grow and then shrink to odd
    // dimensions. The view stays 40x24, so each picture is also scaled.
    for (const QSize &picture : {QSize(16, 8), QSize(16, 8), QSize(66, 20), QSize(17, 9)}) {
        AVFrame *frame = yuvFrame(picture.width(), picture.height());
        QVERIFY(frame);
        surface.setFrame(frame);
        const QImage shown = surface.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        const QString wrong = mismatch(frame, shown, view);
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1x%2: %3").arg(picture.width()).arg(picture.height()).arg(wrong)));
    }
}

void TestGlSurface::noFrameIsBlack()
{
    MVideoG surface;
    surface.setGeometry(QPoint(0, 0), QSize(12, 6));
    surface.setVideoSize(12, 6);
    QVERIFY(QTest::qWaitForWindowExposed(&surface));
    surface.setFrame(yuvFrame(12, 6));
    const QImage before = surface.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    // Proves that a picture was drawn, so the black below comes from removing the frame.
    QVERIFY(before.pixel(6, 3) != qRgb(0, 0, 0));
    surface.setFrame(nullptr);
    QVERIFY(!surface.heldFrame());
    // RGB32 reads back with full alpha, as qRgb produces, so whole pixel values can be compared.
    const QImage shown = surface.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            QCOMPARE(shown.pixel(x, y), qRgb(0, 0, 0));
}

void TestGlSurface::rgbFrameIsBlack()
{
    // A frame made for the raster surface (one packed plane) is not uploaded.
    MVideoG surface;
    surface.setGeometry(QPoint(0, 0), QSize(8, 4));
    surface.setVideoSize(8, 4);
    QVERIFY(QTest::qWaitForWindowExposed(&surface));
    AVFrame *f = av_frame_alloc();
    f->width = 8;
    f->height = 4;
    f->format = AV_PIX_FMT_RGB32;
    QVERIFY(av_frame_get_buffer(f, 0) >= 0);
    // Fills all four rows, padding included, with a light value that would not look black if it
    // were drawn.
    memset(f->data[0], 0xEE, size_t(f->linesize[0]) * 4);
    surface.setFrame(f);
    const QImage shown = surface.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            QCOMPARE(shown.pixel(x, y), qRgb(0, 0, 0));
}

void TestGlSurface::videoSize()
{
    // Declared before the surface so that the surface is destroyed first and detaches itself; in
    // the other order the parent would delete a stack object.
    QWidget parent;
    MVideoG surface(&parent);
    QVERIFY(surface.isHidden());
    QVERIFY(surface.testAttribute(Qt::WA_OpaquePaintEvent));
    surface.setVideoSize(0, 0);
    QVERIFY(surface.isHidden());
    surface.setVideoSize(320, 240);
    // The parent is never shown, so isVisible() would stay false; isHidden() reflects the
    // surface's own state.
    QVERIFY(!surface.isHidden());
    QCOMPARE(surface.shownWidth(), 320);
    QCOMPARE(surface.shownHeight(), 240);
}

QTEST_MAIN(TestGlSurface)
#include "tst_glsurface.moc"
