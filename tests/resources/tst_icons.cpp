// Icons and skin pictures of the resource tree: every name the program uses exists, is a
// valid SVG, draws something, has the colour its place needs and points the right way.

#include "resources/Resources.h"

#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QtTest>

namespace {

QImage render(const QByteArray &svg, int size)
{
    QSvgRenderer renderer(svg);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

QByteArray readResource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Pixels at least half covered.
int inkCount(const QImage &image, int fromX = 0)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = fromX; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) >= 128)
                ++count;
    return count;
}

// Mean colour of the well-covered pixels, un-premultiplied.
QColor inkColour(const QImage &image)
{
    double r = 0, g = 0, b = 0;
    int n = 0;
    const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb p = plain.pixel(x, y);
            if (qAlpha(p) < 200)
                continue;
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
            ++n;
        }
    if (n == 0)
        return {};
    return QColor(int(r / n), int(g / n), int(b / n));
}

QImage alphaMask(const QImage &image)
{
    QImage mask(image.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(image.pixel(x, y));
            mask.setPixelColor(x, y, QColor(a, a, a));
        }
    return mask;
}

// Fraction of pixels whose coverage differs by more than a quarter.
double maskDifference(const QImage &a, const QImage &b)
{
    int differ = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (qAbs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 64)
                ++differ;
    return double(differ) / (a.width() * a.height());
}

// Total coverage right of x, in whole pixels.
int coverage(const QImage &image, int fromX)
{
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = fromX; x < image.width(); ++x)
            sum += qAlpha(image.pixel(x, y));
    return int(sum / 255);
}

// Vertical extent of the ink inside the columns [x0, x1).
int verticalSpread(const QImage &image, int x0, int x1)
{
    int top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = x0; x < x1; ++x)
            if (qAlpha(image.pixel(x, y)) >= 128) {
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
    return bottom < 0 ? 0 : bottom - top + 1;
}

QString volumeText(const QString &svg, int value)
{
    // The volume control fades the two waves by rewriting their style texts.
    QString text = svg;
    text.replace(QLatin1String("opacity: 1;"), QStringLiteral("opacity: %1;").arg(value / 50.0));
    text.replace(QLatin1String("opacity: 0;"), QStringLiteral("opacity: %1;").arg((value - 50) / 50.0));
    return text;
}

} // namespace

class TestIcons : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { corvantaInitResources(); }

    void loads_data();
    void loads();
    void sameShape_data();
    void sameShape();
    void pointing_data();
    void pointing();
    void mirroredBackArrows();
    void volumeWaves_data();
    void volumeWaves();
    void volumeStyleTexts();
    void styleSheetImages_data();
    void styleSheetImages();
    void windowIcon();
};

// tone: light = white line art on dark backgrounds, dark = for white backgrounds,
// grey / cyan = the two states of the download queue's button, red / amber = error and
// warning, any = multi-coloured artwork.
void TestIcons::loads_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("tone");
    const char *light[] = {"vid", "aud", "exm", "txt", "dls", "arrow", "a1l", "a1r", "close",
                           "search", "help", "download", "setting", "refresh", "side", "side_on",
                           "side_on_v", "volume", "addcourse", "pin", "min", "max", "norm", "full", "lock"};
    for (const char *name : light)
        QTest::newRow(name) << QStringLiteral(":/img/%1.svg").arg(QLatin1String(name)) << "light";
    QTest::newRow("arrow_b") << ":/img/arrow_b.svg" << "dark";
    QTest::newRow("play") << ":/img/play.svg" << "grey";
    QTest::newRow("pause") << ":/img/pause.svg" << "grey";
    QTest::newRow("play_on") << ":/img/play_on.svg" << "cyan";
    QTest::newRow("pause_on") << ":/img/pause_on.svg" << "cyan";
    QTest::newRow("pin_on") << ":/img/pin_on.svg" << "cyan";
    QTest::newRow("error") << ":/img/error.svg" << "red";
    QTest::newRow("errory") << ":/img/errory.svg" << "amber";
    QTest::newRow("grip") << ":/img/grip.svg" << "any";
    QTest::newRow("skin icon") << ":/skin/icon" << "any";
    QTest::newRow("skin logo") << ":/skin/logo" << "any";
}

void TestIcons::loads()
{
    QFETCH(QString, path);
    QFETCH(QString, tone);
    const QByteArray svg = readResource(path);
    QVERIFY2(!svg.isEmpty(), qPrintable(path + " is missing"));
    QSvgRenderer renderer(svg);
    QVERIFY(renderer.isValid());
    QCOMPARE(renderer.defaultSize().width(), renderer.defaultSize().height());

    const QImage image = render(svg, 64);
    const int ink = inkCount(image);
    // Something is drawn, and it is line art or a shape, not a filled square.
    QVERIFY2(ink > 40, qPrintable(QString::number(ink)));
    QVERIFY2(ink < 64 * 64 * 9 / 10, qPrintable(QString::number(ink)));

    const QColor c = inkColour(image);
    QVERIFY(c.isValid());
    if (tone == "light") {
        QVERIFY2(c.lightness() >= 235 && c.hslSaturation() < 30, qPrintable(c.name()));
    } else if (tone == "dark") {
        QVERIFY2(c.lightness() <= 110, qPrintable(c.name()));
    } else if (tone == "grey") {
        QVERIFY2(c.hslSaturation() < 25 && c.lightness() > 150 && c.lightness() < 240, qPrintable(c.name()));
    } else if (tone == "cyan") {
        QVERIFY2(c.hslHue() >= 170 && c.hslHue() <= 210 && c.hslSaturation() > 120, qPrintable(c.name()));
    } else if (tone == "red") {
        const int hue = c.hslHue();
        QVERIFY2((hue <= 20 || hue >= 340) && c.hslSaturation() > 100, qPrintable(c.name()));
    } else if (tone == "amber") {
        QVERIFY2(c.hslHue() >= 30 && c.hslHue() <= 60 && c.hslSaturation() > 100, qPrintable(c.name()));
    }
}

// Variants that only change colour keep the picture, so switching state does not jump.
void TestIcons::sameShape_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("arrow") << "arrow" << "arrow_b";
    QTest::newRow("play") << "play" << "play_on";
    QTest::newRow("pause") << "pause" << "pause_on";
}

void TestIcons::sameShape()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    const QImage a = alphaMask(render(readResource(":/img/" + first + ".svg"), 48));
    const QImage b = alphaMask(render(readResource(":/img/" + second + ".svg"), 48));
    QVERIFY2(maskDifference(a, b) < 0.01, qPrintable(QString::number(maskDifference(a, b))));
    // and the two states are told apart by colour
    const QColor ca = inkColour(render(readResource(":/img/" + first + ".svg"), 48));
    const QColor cb = inkColour(render(readResource(":/img/" + second + ".svg"), 48));
    QVERIFY(qAbs(ca.red() - cb.red()) + qAbs(ca.green() - cb.green()) + qAbs(ca.blue() - cb.blue()) > 90);
}

// An arrow's head is its wide end: that side of the picture has the larger spread across
// the arrow's axis. A chevron is all head: its tip is the narrow end.
void TestIcons::pointing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<bool>("chevron");
    QTest::newRow("back ltr") << "a1l" << "left" << false;
    QTest::newRow("back rtl") << "a1r" << "right" << false;
    QTest::newRow("segment arrow") << "arrow" << "down" << true;
    QTest::newRow("combo arrow") << "arrow_b" << "down" << true;
    QTest::newRow("side below") << "side_on_v" << "down" << false;
    QTest::newRow("download") << "download" << "down" << false;
}

void TestIcons::pointing()
{
    QFETCH(QString, name);
    QFETCH(QString, direction);
    QFETCH(bool, chevron);
    QImage image = render(readResource(":/img/" + name + ".svg"), 96);
    if (direction == "down")
        image = image.transformed(QTransform().rotate(90)); // down becomes left
    const int third = image.width() / 3;
    int headSide = verticalSpread(image, 0, third);
    int tailSide = verticalSpread(image, image.width() - third, image.width());
    if (chevron)
        std::swap(headSide, tailSide);
    if (direction == "right")
        QVERIFY2(tailSide > headSide, qPrintable(QStringLiteral("%1 %2").arg(headSide).arg(tailSide)));
    else
        QVERIFY2(headSide > tailSide, qPrintable(QStringLiteral("%1 %2").arg(headSide).arg(tailSide)));
}

void TestIcons::mirroredBackArrows()
{
    const QImage left = alphaMask(render(readResource(":/img/a1l.svg"), 48));
    const QImage right = alphaMask(render(readResource(":/img/a1r.svg"), 48));
    QVERIFY(maskDifference(left.mirrored(true, false), right) < 0.01);
    QVERIFY(maskDifference(left, right) > 0.03);
}

// Ink right of the loudspeaker (the waves) grows with the level: none at 0, the first
// wave alone at 50, both at 100.
void TestIcons::volumeWaves_data()
{
    QTest::addColumn<int>("lower");
    QTest::addColumn<int>("higher");
    QTest::newRow("0 < 25") << 0 << 25;
    QTest::newRow("25 < 50") << 25 << 50;
    QTest::newRow("50 < 75") << 50 << 75;
    QTest::newRow("75 < 100") << 75 << 100;
}

void TestIcons::volumeWaves()
{
    QFETCH(int, lower);
    QFETCH(int, higher);
    const QString svg = QString::fromUtf8(readResource(":/img/volume.svg"));
    const int waveX = 96 * 14 / 24; // the loudspeaker ends at 12 of 24
    const QImage low = render(volumeText(svg, lower).toUtf8(), 96);
    const QImage high = render(volumeText(svg, higher).toUtf8(), 96);
    QVERIFY2(coverage(high, waveX) > coverage(low, waveX) + 20,
             qPrintable(QStringLiteral("%1 %2").arg(coverage(low, waveX)).arg(coverage(high, waveX))));
    // the loudspeaker itself does not change
    QVERIFY(qAbs(inkCount(low) - inkCount(low, waveX) - (inkCount(high) - inkCount(high, waveX))) < 10);
}

void TestIcons::volumeStyleTexts()
{
    const QString svg = QString::fromUtf8(readResource(":/img/volume.svg"));
    QCOMPARE(svg.count(QLatin1String("opacity: 1;")), 1);
    QCOMPARE(svg.count(QLatin1String("opacity: 0;")), 1);
    // No other opacity the rewrite could catch (fill-opacity, stroke-opacity).
    QCOMPARE(svg.count(QLatin1String("opacity")), 2);
    // As stored, the file shows the first wave only: the level of 50.
    const int waveX = 96 * 14 / 24;
    QCOMPARE(coverage(render(svg.toUtf8(), 96), waveX), coverage(render(volumeText(svg, 50).toUtf8(), 96), waveX));
    QCOMPARE(coverage(render(volumeText(svg, 0).toUtf8(), 96), waveX), 0);
}

// The style sheet loads these through the image reader, not the SVG renderer.
void TestIcons::styleSheetImages_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("combo arrow") << ":/img/arrow_b.svg";
    QTest::newRow("size grip") << ":/img/grip.svg";
}

void TestIcons::styleSheetImages()
{
    QFETCH(QString, path);
    QImageReader reader(path);
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QVERIFY(inkCount(image) > 0);
}

void TestIcons::windowIcon()
{
    const QIcon icon(":/skin/icon");
    QVERIFY(!icon.isNull());
    const QImage image = icon.pixmap(32, 32).toImage();
    QCOMPARE(image.size(), QSize(32, 32));
    QVERIFY(inkCount(image) > 32 * 32 / 2);
}

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
