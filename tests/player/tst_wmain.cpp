/*
 * Drives the media area widget WMain without a decoder and reads back what its child widgets show.
 * Most tests build an Area, call prepare() to get a surface and a picture folder, then begin()
 * with an item and a video size, and check geometry, visibility or signals. Frames, loading
 * progress and clock ticks are fed in by direct calls, so no test waits for real playback.
 * Settings and the OpenGL probe answer are shared by the whole process, so a test that changes
 * them has to put them back.
 */
#include <QtTest>

#include <QLabel>
#include <QTemporaryDir>

#include "engine/MVideoC.h"
#include "engine/MVideoG.h"
#include "engine/OpenGLProbe.h"
#include "player/LFeedback.h"
#include "player/MImage.h"
#include "player/MKeys.h"
#include "player/WFoot.h"
#include "player/WHead.h"
#include "player/WLogo.h"
#include "player/WMain.h"
#include "resources/Resources.h"
#include "store/Settings.h"
#include "widgets/BButton.h"
#include "widgets/MLoad.h"
#include "widgets/WLoad.h"
#include "widgets/WSlider.h"

namespace {
// The size and format must be set before av_frame_get_buffer(), which works out the planes from
// them; the 0 leaves the alignment to FFmpeg. The pixels are never filled in, since the tests look
// only at the pointer. The frame belongs to whoever receives it: the tests hand it to onPaint()
// and do not free it themselves.
AVFrame *rgbFrame(int w, int h)
{
    AVFrame *f = av_frame_alloc();
    f->width = w;
    f->height = h;
    f->format = AV_PIX_FMT_RGB32;
    av_frame_get_buffer(f, 0);
    return f;
}

// A built media area of 1000 x 1000 with a raster surface, as Win sets it up.
struct Area {
    WMain main;
    Area()
    {
        // prepare() picks the surface from these two settings, so each Area starts from raster at
        // quality 1 whatever the test before it left behind.
        Settings::get().vgpu = false;
        Settings::get().vquality = 1;
        main.resize(1000, 1000);
        main.build();
        // Resize events reach shown widgets only.
        main.show();
    }
};
} // namespace

// The slots named with _data fill the rows for the test of the same name, which QtTest then runs
// once per row. Each run makes its own widgets, so no widget state passes from one test to the
// next.
class TestWMain : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void fit_data();
    void fit();
    void surfaceFollowsVideo_data();
    void surfaceFollowsVideo();
    void stacking();
    void overlayTakesPlace();
    void surfaceChoice_data();
    void surfaceChoice();
    void autoHide_data();
    void autoHide();
    void idleAndLoading();
    void paintGoesToSurface();
    void closingDropsPaints();
    void overlayRequests();
    void audioItemShowsPicture();
    void pictureRects_data();
    void pictureRects();
    void sideIcons_data();
    void sideIcons();
    void logo();
    void layout();
};

void TestWMain::initTestCase()
{
    corvantaInitResources();
}

// The video keeps its shape, touches two opposite edges and is centred between the other two. For
// 640 x 480 in 1600 x 900 the height limits: 900 * 640 / 480 = 1200 wide, leaving (1600 - 1200) /
// 2 = 200 on each side. In the first row the width limits: 1000 * 1080 / 1920 = 562.5, expected as
// 563. A 0 x 0 video gives the whole area, so there is no division by zero.
void TestWMain::fit_data()
{
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QSize>("video");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("wide video in a square") << QSize(1000, 1000) << QSize(1920, 1080) << QRect(0, 219, 1000, 563);
    QTest::newRow("tall video in a square") << QSize(1000, 1000) << QSize(1080, 1920) << QRect(219, 0, 563, 1000);
    QTest::newRow("exact fit") << QSize(1280, 720) << QSize(1280, 720) << QRect(0, 0, 1280, 720);
    QTest::newRow("4:3 in 16:9") << QSize(1600, 900) << QSize(640, 480) << QRect(200, 0, 1200, 900);
    QTest::newRow("no picture") << QSize(800, 600) << QSize(0, 0) << QRect(0, 0, 800, 600);
}

void TestWMain::fit()
{
    QFETCH(QSize, area);
    QFETCH(QSize, video);
    QFETCH(QRect, expected);
    QCOMPARE(WMain::fitRect(area.width(), area.height(), video.width(), video.height()), expected);
}

// The rows are shared with fit(), so the real widget is held to the same rectangles as the bare
// calculation.
void TestWMain::surfaceFollowsVideo_data()
{
    fit_data();
}

void TestWMain::surfaceFollowsVideo()
{
    QFETCH(QSize, area);
    QFETCH(QSize, video);
    QFETCH(QRect, expected);
    if (video.isEmpty())
        QSKIP("without a picture the surface stays hidden");
    // The area is resized before begin(), so the surface has to be placed by the current size and
    // not by the 1000 x 1000 it was built with.
    Area a;
    a.main.resize(area);
    a.main.prepare(QString(), QString());
    MediaItem item;
    item.video = true;
    item.durationMs = 10000;
    a.main.begin(&item, video.width(), video.height());
    QVERIFY(a.main.surface());
    QCOMPARE(a.main.surface()->widget()->geometry(), expected);
    QVERIFY(!a.main.surface()->widget()->isHidden());
    // shownWidth() is the width of the video and not of the widget: 1920 in the first row,
    // although the surface is only 1000 wide there.
    QCOMPARE(a.main.surface()->shownWidth(), video.width());
}

// Qt keeps sibling widgets in children() from the bottom of the stack to the top, so comparing
// that list checks what covers what. prepare() has to come first because the surface does not
// exist until then. A new child of WMain must be given its place in the expected list.
void TestWMain::stacking()
{
    Area a;
    a.main.prepare(QString(), QString());
    QList<QWidget *> order;
    for (QObject *child : a.main.children())
        if (child->isWidgetType())
            order << static_cast<QWidget *>(child);
    const QList<QWidget *> expected{a.main.surface()->widget(),
                                    a.main.image(),
                                    a.main.notice(),
                                    a.main.loading(),
                                    a.main.overlay(WMain::Exam),
                                    a.main.overlay(WMain::Text),
                                    a.main.sideToggle(),
                                    a.main.overlay(WMain::Error),
                                    a.main.foot(),
                                    a.main.feedback(),
                                    a.main.logo(),
                                    a.main.keys(),
                                    a.main.head()};
    QCOMPARE(order, expected);
}

void TestWMain::overlayTakesPlace()
{
    Area a;
    QPointer<QWidget> standIn = a.main.overlay(WMain::Text);
    QVERIFY(standIn);
    auto *text = new QWidget;
    a.main.setOverlay(WMain::Text, text);
    QVERIFY(standIn.isNull());
    QCOMPARE(text->parentWidget(), &a.main);
    QVERIFY(text->isHidden());
    QCOMPARE(text->geometry(), QRect(0, 0, 1000, 1000));
    const QObjectList children = a.main.children();
    // Text has to stay above Exam and below the side toggle, the neighbours it has in stacking().
    QVERIFY(children.indexOf(text) > children.indexOf(a.main.overlay(WMain::Exam)));
    QVERIFY(children.indexOf(text) < children.indexOf(a.main.sideToggle()));
    text->show();
    // The new widget must also be the one hideAll() knows; it was shown just before so that hiding
    // it proves something.
    a.main.hideAll();
    QVERIFY(text->isHidden());
}

// Each row gives the settings for two prepare() calls in a row and says whether the second one has
// to build a new surface. What counts is the kind of surface that results, not the raw setting:
// with software OpenGL, going from vgpu off to on at quality 2 gives raster both times, so the
// surface stays. A change of quality from 2 to 3 replaces it even then.
void TestWMain::surfaceChoice_data()
{
    QTest::addColumn<bool>("hardware"); // OpenGL is drawn by a graphics processor
    QTest::addColumn<bool>("gpu1");
    QTest::addColumn<int>("quality1");
    QTest::addColumn<bool>("gpu2");
    QTest::addColumn<int>("quality2");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<bool>("opengl2"); // the second surface is the OpenGL one
    QTest::newRow("unchanged") << true << false << 1 << false << 1 << false << false;
    QTest::newRow("quality changed") << true << false << 1 << false << 3 << true << false;
    QTest::newRow("to the GPU") << true << false << 2 << true << 2 << true << true;
    QTest::newRow("GPU unchanged") << true << true << 2 << true << 2 << false << true;
    QTest::newRow("back to raster") << true << true << 1 << false << 1 << true << false;
    // A software renderer would run the OpenGL surface on the CPU at several times the cost.
    QTest::newRow("to the GPU, software OpenGL") << false << false << 2 << true << 2 << false << false;
    QTest::newRow("GPU asked, software OpenGL, quality changed") << false << true << 2 << true << 3 << true << false;
}

// The probe is given its answer before the Area exists, so the result does not depend on the
// graphics of the machine. The settings are written after the Area is built, because its
// constructor resets them.
void TestWMain::surfaceChoice()
{
    QFETCH(bool, hardware);
    QFETCH(bool, gpu1);
    QFETCH(int, quality1);
    QFETCH(bool, gpu2);
    QFETCH(int, quality2);
    QFETCH(bool, replaced);
    QFETCH(bool, opengl2);
    OpenGLProbe::setAnswerForTests(hardware ? 1 : 0);
    Area a;
    QVERIFY(!a.main.surface());
    Settings::get().vgpu = gpu1;
    Settings::get().vquality = quality1;
    a.main.prepare(QString(), QString());
    // If the surface is replaced, this pointer becomes null during the second prepare(); if it is
    // kept, it still points to the same widget.
    QPointer<QWidget> first = a.main.surface()->widget();
    QCOMPARE(qobject_cast<MVideoG *>(first.data()) != nullptr, gpu1 && hardware);
    Settings::get().vgpu = gpu2;
    Settings::get().vquality = quality2;
    a.main.prepare(QString(), QString());
    QCOMPARE(first.isNull(), replaced);
    QWidget *second = a.main.surface()->widget();
    QCOMPARE(qobject_cast<MVideoG *>(second) != nullptr, opengl2);
    QCOMPARE(qobject_cast<MVideoC *>(second) != nullptr, !opengl2);
    // A new surface goes to the bottom of the stack.
    QCOMPARE(a.main.children().first(), second);
    // The settings and the forced probe answer outlive this Area, so they are put back for the
    // tests that follow.
    Settings::get().vgpu = false;
    Settings::get().vquality = 1;
    OpenGLProbe::setAnswerForTests(-1);
}

// The bars hide in both modes, but the cursor disappears only in full screen; in a window it stays
// an arrow.
void TestWMain::autoHide_data()
{
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<Qt::CursorShape>("hiddenCursor");
    QTest::newRow("window") << false << Qt::ArrowCursor;
    QTest::newRow("full screen") << true << Qt::BlankCursor;
}

// tick() stands for the periodic clock, and its argument says whether there was activity. Calling
// it directly makes the idle time exact: two idle ticks leave the bars up, the third hides them.
void TestWMain::autoHide()
{
    QFETCH(bool, fullScreen);
    QFETCH(Qt::CursorShape, hiddenCursor);
    Area a;
    if (fullScreen)
        a.main.showFullScreen();
    else
        a.main.show();
    a.main.prepare(QString(), QString());
    MediaItem item;
    item.video = true;
    item.durationMs = 60000;
    a.main.begin(&item, 1280, 720);
    QVERIFY(a.main.isActive());
    QVERIFY(!a.main.foot()->isHidden());
    QVERIFY(!a.main.head()->isHidden());

    a.main.tick(false);
    a.main.tick(false);
    QVERIFY(!a.main.foot()->isHidden());
    QVERIFY(!a.main.head()->isHidden());
    a.main.tick(false);
    QVERIFY(a.main.foot()->isHidden());
    QVERIFY(a.main.head()->isHidden());
    QCOMPARE(a.main.cursor().shape(), hiddenCursor);
    // A further idle tick must leave the bars hidden and not toggle them or start the count again.
    a.main.tick(false);
    QVERIFY(a.main.foot()->isHidden());

    // A mouse movement over the media area brings them back.
    QHoverEvent hover(QEvent::HoverMove, QPointF(500, 500), QPointF(400, 500));
    QApplication::sendEvent(&a.main, &hover);
    QVERIFY(!a.main.foot()->isHidden());
    QVERIFY(!a.main.head()->isHidden());
    QCOMPARE(a.main.cursor().shape(), Qt::ArrowCursor);
    // The movement also sets the idle count back to 0, so a full three ticks are needed before the
    // bars hide again.
    QCOMPARE(a.main.idleTicks(), 0);

    // Without an item the title bar still follows activity, the control bar stays away.
    a.main.hideAll();
    for (int i = 0; i < 3; ++i)
        a.main.tick(false);
    QVERIFY(a.main.head()->isHidden());
    // An active tick brings the title bar back just as a mouse movement does, but after hideAll()
    // there is no item for the control bar to serve.
    a.main.tick(true);
    QVERIFY(!a.main.head()->isHidden());
    QVERIFY(a.main.foot()->isHidden());
}

// The logo and the loading ring exclude each other: the first progress report takes the logo away.
// Progress is a fraction shown as a rounded percentage, so 0.456 reads 46%, and 1.0 means finished
// and hides the ring together with its page.
void TestWMain::idleAndLoading()
{
    Area a;
    a.main.showIdle();
    QVERIFY(!a.main.logo()->isHidden());
    QVERIFY(a.main.foot()->isHidden());
    QVERIFY(!a.main.isActive());

    a.main.onLoading(0.456, QString());
    QVERIFY(a.main.logo()->isHidden());
    QVERIFY(!a.main.loading()->isHidden());
    QCOMPARE(a.main.loading()->ring()->text(), QStringLiteral("46%"));
    a.main.onLoading(1.0);
    QVERIFY(a.main.loading()->isHidden());
    QVERIFY(a.main.loading()->ring()->isHidden());
}

// The surface keeps the very frame it is given, so the pointers are compared. The first picture
// also ends the loading display, even though progress had only reached 0.3.
void TestWMain::paintGoesToSurface()
{
    Area a;
    a.main.prepare(QString(), QString());
    MediaItem item;
    item.video = true;
    a.main.begin(&item, 1280, 720);
    a.main.onLoading(0.3);
    AVFrame *frame = rgbFrame(4, 4);
    a.main.onPaint(frame);
    QCOMPARE(a.main.surface()->heldFrame(), frame);
    QVERIFY(a.main.loading()->isHidden());
    // The second frame is allocated while the surface still holds the first, so the two addresses
    // cannot be the same and the comparison is sound.
    a.main.onPaint(rgbFrame(4, 4));
    QVERIFY(a.main.surface()->heldFrame() != frame);
}

// Once closing is set, late frames and progress reports must change nothing on screen. onPaint()
// owns each frame it gets, so a dropped one still has to be freed there.
void TestWMain::closingDropsPaints()
{
    Area a;
    a.main.prepare(QString(), QString());
    a.main.setClosing(true);
    a.main.onPaint(rgbFrame(4, 4));
    QVERIFY(!a.main.surface()->heldFrame());
    a.main.onLoading(0.5);
    QVERIFY(a.main.loading()->isHidden());
    // With no surface yet a frame is freed as well (checked by the sanitizer builds).
    WMain bare;
    bare.onPaint(rgbFrame(2, 2));
    QVERIFY(!bare.surface());
}

// WMain does not fill the text, exam and error pages itself: it arranges its own widgets and asks
// for the content by signal. The spies check both that each request is sent once and that its
// arguments arrive unchanged.
void TestWMain::overlayRequests()
{
    Area a;
    QObject item;
    QSignalSpy text(&a.main, &WMain::textRequested);
    QSignalSpy exam(&a.main, &WMain::examRequested);
    QSignalSpy error(&a.main, &WMain::errorRequested);
    QSignalSpy folder(&a.main, &WMain::examFolder);
    // The error page is shown by hand so that the later check that showText() hides it means
    // something.
    a.main.overlay(WMain::Error)->show();
    a.main.showText(&item);
    QCOMPARE(text.count(), 1);
    QCOMPARE(text.first().first().value<QObject *>(), &item);
    QVERIFY(!a.main.sideToggle()->isHidden());
    QVERIFY(a.main.overlay(WMain::Error)->isHidden());
    a.main.showExam(&item);
    QCOMPARE(exam.count(), 1);
    a.main.showError(602, -2, QStringLiteral("x"));
    QCOMPARE(error.count(), 1);
    QCOMPARE(error.first(), (QVariantList{602, -2, QStringLiteral("x")}));
    // Text brings the side toggle up and an error takes it away again.
    QVERIFY(a.main.sideToggle()->isHidden());
    a.main.prepare(QStringLiteral("p.png"), QStringLiteral("/course/data"));
    QCOMPARE(folder.count(), 1);
    QCOMPARE(folder.first().first().toString(), QStringLiteral("/course/data"));
}

// The picture of the item wins over the one given to prepare(), and an item with no picture of its
// own falls back to that one. A picture that cannot be read hides the image and does not fall
// back. The files are filled with different colours, so a single pixel tells which one was loaded.
void TestWMain::audioItemShowsPicture()
{
    QTemporaryDir dir;
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QVERIFY(picture.save(dir.filePath("own.png")));
    picture.fill(Qt::blue);
    QVERIFY(picture.save(dir.filePath("course.png")));
    QFile broken(dir.filePath("broken.png"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();

    Area a;
    a.main.prepare(QStringLiteral("course.png"), dir.path());
    QVERIFY(!a.main.image()->isHidden());
    QCOMPARE(QColor(a.main.image()->image().pixel(0, 0)), QColor(Qt::blue));
    // The blurred copy has the size of the source, 40 x 20 here, and not that of the widget.
    QCOMPARE(a.main.image()->blurred().size(), picture.size());

    MediaItem item;
    item.picture = QStringLiteral("own.png");
    // A video size of 0 x 0 marks an item without moving pictures, so the surface stays hidden and
    // the picture is shown.
    a.main.begin(&item, 0, 0);
    QVERIFY(!a.main.image()->isHidden());
    QCOMPARE(QColor(a.main.image()->image().pixel(0, 0)), QColor(Qt::green));
    QVERIFY(a.main.surface()->widget()->isHidden());

    item.picture.clear();
    a.main.begin(&item, 0, 0);
    QCOMPARE(QColor(a.main.image()->image().pixel(0, 0)), QColor(Qt::blue));

    item.picture = QStringLiteral("broken.png");
    a.main.begin(&item, 0, 0);
    QVERIFY(a.main.image()->isHidden());

    // A name that leaves the picture folder is refused even when the file exists.
    QVERIFY(QDir(dir.path()).mkdir("data"));
    // The picture folder is now the data subfolder and no course picture is set, so a visible
    // image could only come from the refused name. Both own.png paths point to a file that exists
    // one level up.
    a.main.prepare(QString(), dir.filePath("data"));
    for (const QString &name : {QStringLiteral("../own.png"), dir.filePath("own.png"), QStringLiteral("..")}) {
        item.picture = name;
        a.main.begin(&item, 0, 0);
        QVERIFY2(a.main.image()->isHidden(), qPrintable(name));
    }
    // The same file inside the folder is accepted, which shows that the names above were refused
    // for their path and not for their content.
    QVERIFY(QFile::copy(dir.filePath("own.png"), dir.filePath("data/own.png")));
    item.picture = QStringLiteral("own.png");
    a.main.begin(&item, 0, 0);
    QVERIFY(!a.main.image()->isHidden());
    a.main.prepare(QStringLiteral("course.png"), dir.path());

    a.main.hideAll();
    // hideAll() hides the picture without forgetting it, so showPicture() can bring it back with
    // no new prepare().
    a.main.showPicture();
    QVERIFY(!a.main.image()->isHidden());
}

// The picture is a centred square of about two thirds of the shorter side: for 1000 x 500 that is
// 334, at (1000 - 334) / 2 = 333 and (500 - 334) / 2 = 83. The backdrop is based on the width and
// runs past the edges by a margin, 16 for a width of 1000 and 10 for 600. Its top is (500 - 1000)
// / 2 = -250 in the first row, and its right edge lands on the area's, -16 + 1016 = 1000.
void TestWMain::pictureRects_data()
{
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QRect>("backdrop");
    QTest::addColumn<QRect>("picture");
    QTest::newRow("wide") << QSize(1000, 500) << QRect(-16, -250, 1016, 1032) << QRect(333, 83, 334, 334);
    QTest::newRow("square") << QSize(600, 600) << QRect(-10, 0, 610, 620) << QRect(100, 100, 400, 400);
}

void TestWMain::pictureRects()
{
    QFETCH(QSize, area);
    QFETCH(QRect, backdrop);
    QFETCH(QRect, picture);
    QCOMPARE(MImage::backdropRect(area.width(), area.height()), backdrop);
    QCOMPARE(MImage::pictureRect(area.width(), area.height()), picture);
}

// The position below matters only while the side panel is open; a closed panel shows the same icon
// either way.
void TestWMain::sideIcons_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("below");
    QTest::addColumn<QString>("icon");
    QTest::newRow("hidden") << false << false << "side";
    QTest::newRow("hidden, narrow") << false << true << "side";
    QTest::newRow("beside") << true << false << "side_on";
    QTest::newRow("below") << true << true << "side_on_v";
}

void TestWMain::sideIcons()
{
    QFETCH(bool, open);
    QFETCH(bool, below);
    QFETCH(QString, icon);
    Area a;
    // A newly built area counts the panel as open and beside the picture.
    QCOMPARE(a.main.sideToggle()->iconName(), QStringLiteral("side_on"));
    a.main.setSideBelow(below);
    a.main.setSideOpen(open);
    QCOMPARE(a.main.sideToggle()->iconName(), icon);
    // The toggle over the picture and the button in the control bar have to change together.
    QCOMPARE(a.main.foot()->sideButton()->iconName(), icon);
    QSignalSpy clicks(&a.main, &WMain::sideClicked);
    a.main.sideToggle()->click();
    QCOMPARE(clicks.count(), 1);
}

// The logo and the title bar exist before build(), so the window has something to show early; the
// control bar comes only with build(). Even unbuilt, the area lays out what it has: the logo fills
// it and the title bar takes the top 70 pixels.
void TestWMain::logo()
{
    WMain main;
    QVERIFY(!main.isBuilt());
    QVERIFY(main.logo());
    QVERIFY(main.head());
    QVERIFY(!main.foot());
    QCOMPARE(main.logo()->nameLabel()->text(), QStringLiteral("Corvanta"));
    QVERIFY(main.logo()->versionLabel()->text().endsWith(QStringLiteral("5.3.3.33")));
    main.resize(640, 360);
    main.show();
    QCOMPARE(main.logo()->geometry(), QRect(0, 0, 640, 360));
    QCOMPARE(main.head()->geometry(), QRect(0, 0, 640, 70));
}

// After a resize the toggle keeps its corner 48 pixels from the right and bottom edges, and the
// control bar takes the lowest 125 pixels, here from y = 325. The pages and the picture cover the
// whole area, the control bar included.
void TestWMain::layout()
{
    Area a;
    a.main.resize(800, 450);
    QCOMPARE(a.main.sideToggle()->pos(), QPoint(800 - 48, 450 - 48));
    QCOMPARE(a.main.foot()->geometry(), QRect(0, 450 - 125, 800, 125));
    QCOMPARE(a.main.loading()->geometry(), QRect(0, 0, 800, 450));
    QCOMPARE(a.main.image()->geometry(), QRect(0, 0, 800, 450));
    QCOMPARE(a.main.overlay(WMain::Error)->geometry(), QRect(0, 0, 800, 450));
    QCOMPARE(a.main.objectName(), QStringLiteral("main"));
    QCOMPARE(a.main.minimumSize(), QSize(250, 197));
}

QTEST_MAIN(TestWMain)
#include "tst_wmain.moc"
