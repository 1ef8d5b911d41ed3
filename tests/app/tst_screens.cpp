// The media area as the user sees it, with the application's style sheet, fonts and
// translation tables on the X display: idle, playing with both bars, and loading, in
// English and Farsi. With CORVANTA_SHOT_DIR set the pictures are also written there.
#include <QtTest>

#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QTextOption>
#include <QTranslator>

#include "app/Startup.h"
#include "engine/MVideoC.h"
#include "player/LTime.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/WHead.h"
#include "player/WLogo.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "resources/BuildSettings.h"
#include "store/Settings.h"
#include "widgets/BButton.h"
#include "widgets/MLoad.h"
#include "widgets/UiContext.h"
#include "widgets/WLoad.h"
#include "widgets/WSlider.h"

namespace {
// A colourful test card of the surface's size, as the video graph would deliver it.
AVFrame *card(int w, int h)
{
    AVFrame *f = av_frame_alloc();
    f->width = w;
    f->height = h;
    f->format = AV_PIX_FMT_RGB32;
    av_frame_get_buffer(f, 64);
    static const QRgb bars[] = {qRgb(192, 192, 192), qRgb(192, 192, 0), qRgb(0, 192, 192), qRgb(0, 192, 0),
                                qRgb(192, 0, 192), qRgb(192, 0, 0), qRgb(0, 0, 192)};
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<quint32 *>(f->data[0] + y * f->linesize[0]);
        for (int x = 0; x < w; ++x)
            row[x] = bars[x * 7 / w];
    }
    return f;
}

int count(const QImage &image, const QRect &area, const std::function<bool(QRgb)> &test)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += test(image.pixel(x, y));
    return n;
}

int brightness(QRgb c)
{
    return qMax(qRed(c), qMax(qGreen(c), qBlue(c)));
}
} // namespace

class TestScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void screens_data();
    void screens();
    void stalledLoading_data();
    void stalledLoading();

private:
    void save(const QImage &image, const QString &name);
};

void TestScreens::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs the X display");
    Startup::prepare(*qobject_cast<QApplication *>(qApp));
}

void TestScreens::save(const QImage &image, const QString &name)
{
    const QString dir = qEnvironmentVariable("CORVANTA_SHOT_DIR");
    if (!dir.isEmpty())
        QVERIFY(image.save(QDir(dir).filePath(name + QStringLiteral(".png"))));
}

void TestScreens::screens_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QSize>("size");
    for (const char *language : {"English", "Farsi"}) {
        for (const char *state : {"idle", "playing", "loading"})
            QTest::addRow("%s %s", language, state) << language << state << QSize(960, 540);
        // The media area of the window's first size, beside the side bar.
        QTest::addRow("%s playing, narrow", language) << language << "playing" << QSize(547, 596);
    }
}

void TestScreens::screens()
{
    QFETCH(QString, language);
    QFETCH(QString, state);
    QFETCH(QSize, size);
    const int w = size.width(), h = size.height();
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/qm/") + language));
    QCoreApplication::installTranslator(&translator);
    Settings::get().ltr = Startup::directionIsLtr();
    QCOMPARE(Settings::get().ltr, language == QLatin1String("English"));
    UiContext::get().ltr = Settings::get().ltr;
    Settings::get().vgpu = false;

    // Win's own background is black and shows around the picture.
    QWidget window;
    QPalette black = window.palette();
    black.setColor(QPalette::Window, Qt::black);
    window.setPalette(black);
    window.setAutoFillBackground(true);
    WMain main(&window);
    main.build();
    window.resize(size);
    main.resize(size);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    main.showIdle();

    MediaItem item;
    item.video = true;
    item.name = language == QLatin1String("English") ? QStringLiteral("Lesson 3: Reading a waveform")
                                                     : QStringLiteral("درس سوم: خواندن شکل موج");
    item.durationMs = 754000;
    item.chapters = {{language == QLatin1String("English") ? QStringLiteral("Introduction") : QStringLiteral("مقدمه"), 0},
                     {language == QLatin1String("English") ? QStringLiteral("Sampling") : QStringLiteral("نمونه‌برداری"), 200},
                     {QStringLiteral("FFT"), 500}};

    if (state != QLatin1String("idle")) {
        // As Win opens an item: the ring at 0, then the decoder's start.
        main.onLoading(0);
        main.prepare(QString(), QString());
        main.onLoading(0.2);
        main.begin(&item, 1280, 720);
        const QRect fit = WMain::fitRect(w, h, 1280, 720);
        main.onPaint(card(fit.width(), fit.height()));
        main.foot()->seekBar()->setAvailable(420);
        main.foot()->setPosition(265);
        main.foot()->gain()->step(70, false);
        main.foot()->rate()->step(10, false);
        main.foot()->setPlaying(true);
    }
    if (state == QLatin1String("loading"))
        main.onLoading(0.46, QString());
    QTest::qWait(100);
    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    save(shot, QStringLiteral("%1-%2-%3x%4").arg(language, state).arg(w).arg(h));
    const QRect centre(w / 2 - 100, h / 2 - 100, 200, 200);

    if (state == QLatin1String("idle")) {
        QVERIFY(!main.logo()->isHidden());
        // The logo and the name sit in the middle of a black area.
        QVERIFY(count(shot, centre, [](QRgb c) { return brightness(c) > 60; }) > 200);
        QCOMPARE(count(shot, QRect(0, h / 2, 60, 200), [](QRgb c) { return brightness(c) > 10; }), 0);
        QVERIFY(main.logo()->versionLabel()->text().endsWith(QString::fromLatin1(Build::appVersion)));
    } else if (state == QLatin1String("playing")) {
        QVERIFY(!main.foot()->isHidden());
        QVERIFY(!main.head()->isHidden());
        // The bars darken the picture at the top and bottom, the middle shows it as it is.
        const QRect fit = WMain::fitRect(w, h, 1280, 720);
        QCOMPARE(shot.pixel(fit.left() + 10, h / 2), qRgb(192, 192, 192));
        if (fit.top() == 0) {
            QVERIFY(brightness(shot.pixel(fit.left() + 10, 2)) < 80);
            QVERIFY(brightness(shot.pixel(fit.left() + 10, h - 3)) < 80);
        } else {
            // Bars above and below the picture are black.
            QCOMPARE(shot.pixel(w / 2, fit.top() - 5), qRgb(0, 0, 0));
            QCOMPARE(shot.pixel(w / 2, fit.bottom() + 5), qRgb(0, 0, 0));
        }
        // The bar's controls do not overlap: time, title, buttons and speed in their places.
        WFoot *foot = main.foot();
        const QRect time = foot->time()->geometry();
        QVERIFY(!time.intersects(foot->titleLabel()->geometry()));
        QVERIFY(foot->rate()->geometry().right() < foot->sideButton()->geometry().left());
        QVERIFY(foot->gain()->geometry().right() < foot->rate()->geometry().left());
        QCOMPARE(foot->sideButton()->geometry().right(), w - 11);
        // The played part of the seek bar shows the accent colour, its buffered part grey.
        const QRect seek = main.foot()->seekBar()->geometry().translated(main.foot()->pos());
        const QColor accent(QString::fromLatin1(Build::accentColor));
        QVERIFY(count(shot, seek, [&](QRgb c) { return QColor(c) == accent; }) > 100);
        QVERIFY(count(shot, seek, [](QRgb c) { return c == qRgb(0xCC, 0xCC, 0xCC); }) > 100);
        QCOMPARE(main.foot()->rate()->label()->text(), QStringLiteral("1.5x"));
        QVERIFY(main.foot()->chapterLabel()->text().endsWith(item.chapters[1].name + QChar(0x2069)));
    } else {
        QVERIFY(!main.loading()->isHidden());
        QCOMPARE(main.loading()->ring()->text(), QStringLiteral("46%"));
        // The overlay darkens the picture to a fifth.
        QVERIFY(brightness(shot.pixel(WMain::fitRect(w, h, 1280, 720).left() + 10, h / 2)) < 60);
        const QColor accent(QString::fromLatin1(Build::accentColor));
        QVERIFY(count(shot, centre, [&](QRgb c) { return qAbs(QColor(c).hue() - accent.hue()) < 6 && QColor(c).saturation() > 100; }) > 30);
    }
    QCoreApplication::removeTranslator(&translator);
    Settings::get().ltr = true;
    UiContext::get().ltr = true;
}

// A download that keeps failing: its status line with a long address, the buttons to open
// the item again or stop it, in windows down to the media area's smallest size.
void TestScreens::stalledLoading_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("ring");
    QTest::addColumn<bool>("clearOfBars"); // below the title bar, above the side-bar toggle
    for (const char *language : {"English", "Farsi"}) {
        QTest::addRow("%s large", language) << language << QSize(960, 540) << true << true;
        QTest::addRow("%s beside the side bar", language) << language << QSize(547, 596) << true << true;
        QTest::addRow("%s small", language) << language << QSize(400, 300) << false << true;
        QTest::addRow("%s smallest", language) << language << QSize(250, 197) << false << false;
    }
}

void TestScreens::stalledLoading()
{
    QFETCH(QString, language);
    QFETCH(QSize, size);
    QFETCH(bool, ring);
    QFETCH(bool, clearOfBars);
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/qm/") + language));
    QCoreApplication::installTranslator(&translator);
    UiContext::get().ltr = Startup::directionIsLtr();
    Settings::get().vgpu = false;

    WMain main;
    main.setLayoutDirection(Qt::LeftToRight); // as in the window
    main.build();
    main.resize(size);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    main.onLoading(0);
    const QString address = QStringLiteral("http://dl3.corvanta.example:8443/0a0b0c0d0e0f101112131415/"
                                           "0a0b0c0d0e0f101112131415/4f5e6d7c8b9a0a1b2c3d4e5fL.tavrel");
    const QString status = QCoreApplication::translate("QObject", "Error %1 while downloading from %2")
                               .arg(5)
                               .arg(address);
    main.onLoading(0.12, status);
    QTest::qWait(100);
    save(main.grab().toImage(), QStringLiteral("%1-stalled-%2x%3").arg(language).arg(size.width()).arg(size.height()));

    MLoad *load = main.loading();
    QVERIFY(load->isVisible());
    QCOMPARE(load->geometry(), QRect(QPoint(0, 0), size));
    const bool english = language == QLatin1String("English");
    QCOMPARE(load->retryButton()->text(), english ? QStringLiteral("Retry") : QStringLiteral("تلاش دوباره"));
    QCOMPARE(load->closeButton()->text(), english ? QStringLiteral("Close") : QStringLiteral("بستن"));
    QVERIFY(load->retryButton()->isVisible());
    QVERIFY(load->closeButton()->isVisible());
    QCOMPARE(load->ringBox()->isVisible(), ring);

    // Each part in its own place inside the media area, none over another.
    QList<QWidget *> parts{load->message(), load->retryButton(), load->closeButton(), load->helpButton()};
    if (ring)
        parts.prepend(load->ringBox());
    const QRect area = clearOfBars ? main.rect().adjusted(0, WHead::barHeight, 0, -WMain::toggleRoom) : main.rect();
    for (int i = 0; i < parts.size(); ++i) {
        const QRect a(parts[i]->mapTo(&main, QPoint(0, 0)), parts[i]->size());
        QVERIFY2(area.contains(a), qPrintable(QStringLiteral("part %1 leaves its area").arg(i)));
        for (int j = i + 1; j < parts.size(); ++j) {
            const QRect b(parts[j]->mapTo(&main, QPoint(0, 0)), parts[j]->size());
            QVERIFY2(!a.intersects(b), qPrintable(QStringLiteral("parts %1 and %2 overlap").arg(i).arg(j)));
        }
    }
    // The whole status text fits inside its label, laid out as the label lays it out.
    QLabel *label = load->message();
    QTextDocument doc;
    doc.setDocumentMargin(0);
    doc.setDefaultFont(label->font());
    QTextOption option(label->alignment());
    option.setWrapMode(QTextOption::WordWrap);
    doc.setDefaultTextOption(option);
    doc.setPlainText(label->text());
    doc.setTextWidth(label->contentsRect().width());
    QVERIFY2(doc.size().height() <= label->contentsRect().height(),
             qPrintable(QStringLiteral("%1 > %2").arg(doc.size().height()).arg(label->contentsRect().height())));
    QVERIFY2(doc.idealWidth() <= label->contentsRect().width(), qPrintable(QString::number(doc.idealWidth())));
    // Every button's caption fits its button.
    for (QPushButton *button : {load->retryButton(), load->closeButton(), load->helpButton()})
        QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) <= button->contentsRect().width(),
                 qPrintable(button->text()));

    QCoreApplication::removeTranslator(&translator);
    UiContext::get().ltr = true;
}

QTEST_MAIN(TestScreens)
#include "tst_screens.moc"
