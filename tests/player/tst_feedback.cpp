// The label over the picture: its texts in English and Farsi, the hold and the fade, a new
// text starting it over, its corner of the picture on the interface's reading side, and the
// mouse passing through it.
#include "engine/MediaItem.h"
#include "player/LFeedback.h"
#include "player/WFoot.h"
#include "player/WHead.h"
#include "player/WMain.h"
#include "resources/Resources.h"
#include "store/Settings.h"
#include "widgets/UiContext.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QTranslator>
#include <QtTest>

class TestFeedback : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void texts_data();
    void texts();
    void holdsThenFades();
    void newTextStartsOver();
    void corner_data();
    void corner();
    void standsOnTheVideo();
    void builtWithTheMediaArea();
    void announced();
};

void TestFeedback::initTestCase()
{
    corvantaInitResources();
    Settings::get().vgpu = false;
}

void TestFeedback::cleanup()
{
    UiContext::get().ltr = true;
}

// which: 0 volume(a), 1 play(a), 2 speed(a / 10), 3 jump(a, b, c), 4 place(b, c), 5 not downloaded
void TestFeedback::texts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<QString>("text");
    QTest::newRow("volume") << "English" << 0 << 40 << 0 << 0 << "Volume 40%";
    QTest::newRow("volume full") << "English" << 0 << 100 << 0 << 0 << "Volume 100%";
    QTest::newRow("volume 0 is muted") << "English" << 0 << 0 << 0 << 0 << "Muted";
    QTest::newRow("playing") << "English" << 1 << 1 << 0 << 0 << "Playing";
    QTest::newRow("paused") << "English" << 1 << 0 << 0 << 0 << "Paused";
    QTest::newRow("speed") << "English" << 2 << 15 << 0 << 0 << "Speed 1.5x";
    QTest::newRow("speed slowest") << "English" << 2 << 5 << 0 << 0 << "Speed 0.5x";
    // The new time in the item's own time format (754 s: mm:ss; 45 s: ss; 2 h: h:mm:ss).
    QTest::newRow("forward") << "English" << 3 << 10 << 83 << 754 << QStringLiteral("+10 s · 01:23");
    QTest::newRow("back") << "English" << 3 << -10 << 7 << 45 << QStringLiteral("−10 s · 07");
    QTest::newRow("back past the start") << "English" << 3 << -10 << -4 << 45 << QStringLiteral("−10 s · 00");
    QTest::newRow("forward long item") << "English" << 3 << 10 << 3725 << 7200 << QStringLiteral("+10 s · 1:02:05");
    QTest::newRow("forward past the end") << "English" << 3 << 10 << 50 << 45 << QStringLiteral("+10 s · 45");
    QTest::newRow("place") << "English" << 4 << 0 << 377 << 754 << "06:17/12:34";
    QTest::newRow("place past the end") << "English" << 4 << 0 << 900 << 754 << "12:34/12:34";
    QTest::newRow("not downloaded") << "English" << 5 << 0 << 0 << 0 << "Not downloaded yet";
    QTest::newRow("fa volume") << "Farsi" << 0 << 40 << 0 << 0 << QStringLiteral("صدا 40٪");
    QTest::newRow("fa muted") << "Farsi" << 0 << 0 << 0 << 0 << QStringLiteral("بی‌صدا");
    QTest::newRow("fa paused") << "Farsi" << 1 << 0 << 0 << 0 << QStringLiteral("مکث");
    QTest::newRow("fa speed") << "Farsi" << 2 << 20 << 0 << 0 << QStringLiteral("سرعت 2.0x");
    QTest::newRow("fa forward") << "Farsi" << 3 << 10 << 83 << 754 << QStringLiteral("10 ثانیه جلو · 01:23");
    QTest::newRow("fa back") << "Farsi" << 3 << -10 << 73 << 754 << QStringLiteral("10 ثانیه عقب · 01:13");
    QTest::newRow("fa not downloaded") << "Farsi" << 5 << 0 << 0 << 0 << QStringLiteral("هنوز دانلود نشده است");
}

void TestFeedback::texts()
{
    QFETCH(QString, language);
    QFETCH(int, which);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(QString, text);
    QTranslator table;
    QVERIFY(table.load(QStringLiteral(":/qm/") + language));
    QCoreApplication::installTranslator(&table);
    QString shown;
    switch (which) {
    case 0: shown = LFeedback::volumeText(a); break;
    case 1: shown = LFeedback::playText(a != 0); break;
    case 2: shown = LFeedback::speedText(a / 10.0); break;
    case 3: shown = LFeedback::jumpText(a, b, c); break;
    case 4: shown = LFeedback::placeText(b, c); break;
    default: shown = LFeedback::notDownloadedText(); break;
    }
    QCoreApplication::removeTranslator(&table);
    QCOMPARE(shown, text);
}

void TestFeedback::holdsThenFades()
{
    QWidget area;
    area.resize(800, 450);
    auto *label = new LFeedback(&area);
    area.show();
    QVERIFY(label->isHidden());
    QElapsedTimer clock;
    clock.start();
    label->flash(QStringLiteral("Volume 40%"));
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), QStringLiteral("Volume 40%"));
    QCOMPARE(label->opacity(), 1.0);
    // Held at full strength for the hold time, then fading, then gone.
    QTRY_VERIFY_WITH_TIMEOUT(label->isFading(), 5000);
    QVERIFY2(clock.elapsed() >= LFeedback::holdMs - 50, qPrintable(QString::number(clock.elapsed())));
    QTRY_VERIFY_WITH_TIMEOUT(label->opacity() < 1.0, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(label->isHidden(), 5000);
    QVERIFY(clock.elapsed() >= LFeedback::holdMs + LFeedback::fadeMs - 100);
    QVERIFY(!label->isFading());
}

void TestFeedback::newTextStartsOver()
{
    QWidget area;
    area.resize(800, 450);
    auto *label = new LFeedback(&area);
    area.show();
    label->flash(QStringLiteral("Volume 40%"));
    QTRY_VERIFY_WITH_TIMEOUT(label->isFading(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(label->opacity() < 0.9, 5000);
    // A text while fading is shown at full strength and held again.
    label->flash(QStringLiteral("Volume 41%"));
    QVERIFY(!label->isFading());
    QCOMPARE(label->opacity(), 1.0);
    QCOMPARE(label->text(), QStringLiteral("Volume 41%"));
    QTest::qWait(LFeedback::holdMs / 2);
    QVERIFY(label->isVisible());
    QVERIFY(!label->isFading());
    QTRY_VERIFY_WITH_TIMEOUT(label->isHidden(), 5000);
}

void TestFeedback::corner_data()
{
    QTest::addColumn<bool>("ltr");
    QTest::addColumn<QRect>("picture"); // null: the whole area
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("edge"); // the picture's edge on the reading side
    const int bar = WHead::barHeight;
    QTest::newRow("left to right") << true << QRect() << bar << 0;
    QTest::newRow("right to left") << false << QRect() << bar << 800;
    // A wide video in a tall area: bands above and below; the label stands on the picture.
    QTest::newRow("letterboxed") << true << QRect(0, 100, 800, 250) << 100 + LFeedback::margin << 0;
    QTest::newRow("letterboxed, right to left") << false << QRect(0, 100, 800, 250) << 100 + LFeedback::margin << 800;
    // A tall video: bands left and right; the title bar still keeps its room.
    QTest::newRow("pillarboxed") << true << QRect(200, 0, 400, 450) << bar << 200;
    QTest::newRow("pillarboxed, right to left") << false << QRect(200, 0, 400, 450) << bar << 600;
}

void TestFeedback::corner()
{
    QFETCH(bool, ltr);
    QFETCH(QRect, picture);
    QFETCH(int, top);
    QFETCH(int, edge);
    UiContext::get().ltr = ltr;
    QWidget area;
    area.resize(800, 450);
    auto *label = new LFeedback(&area);
    area.show();
    label->setPicture(picture);
    label->flash(QStringLiteral("Speed 1.5x"));
    QCOMPARE(label->layoutDirection(), ltr ? Qt::LeftToRight : Qt::RightToLeft);
    QCOMPARE(label->y(), top);
    if (ltr)
        QCOMPARE(label->x(), edge + LFeedback::margin);
    else
        QCOMPARE(label->geometry().right() + 1, edge - LFeedback::margin);
    // Standing on the whole area, it follows the area's width; a longer text keeps the corner.
    if (picture.isNull()) {
        area.resize(1000, 450);
        label->place();
        edge = ltr ? 0 : 1000;
    }
    label->flash(QStringLiteral("A longer text than before"));
    if (ltr)
        QCOMPARE(label->x(), edge + LFeedback::margin);
    else
        QCOMPARE(label->geometry().right() + 1, edge - LFeedback::margin);
    QVERIFY(label->testAttribute(Qt::WA_TransparentForMouseEvents));
}

// In the media area the label follows the video's fit: a 16:9 video in a tall area leaves a
// band above it, and the label stands below that band, on the picture.
void TestFeedback::standsOnTheVideo()
{
    WMain main;
    main.resize(548, 600);
    main.build();
    main.show();
    MediaItem item;
    item.durationMs = 30000;
    main.begin(&item, 1280, 720);
    const QRect fit = WMain::fitRect(548, 600, 1280, 720);
    QVERIFY(fit.top() > WHead::barHeight);
    main.feedback()->flash(QStringLiteral("Volume 40%"));
    QCOMPARE(main.feedback()->pos(), QPoint(LFeedback::margin, fit.top() + LFeedback::margin));
    // An item without video has its picture over the whole area.
    main.begin(&item, 0, 0);
    main.feedback()->flash(QStringLiteral("Volume 41%"));
    QCOMPARE(main.feedback()->pos(), QPoint(LFeedback::margin, int(WHead::barHeight)));
}

void TestFeedback::builtWithTheMediaArea()
{
    WMain main;
    QVERIFY(!main.feedback());
    main.resize(900, 600);
    main.build();
    main.show();
    QVERIFY(main.feedback());
    QVERIFY(main.feedback()->isHidden());
    main.feedback()->flash(QStringLiteral("Paused"));
    QVERIFY(main.feedback()->isVisible());
    // Above the control bar, under the title bar.
    const QObjectList children = main.children();
    QVERIFY(children.indexOf(main.feedback()) > children.indexOf(main.foot()));
    QVERIFY(children.indexOf(main.feedback()) < children.indexOf(main.head()));
    // The media area going blank takes it away.
    main.hideAll();
    QVERIFY(main.feedback()->isHidden());
}

// Readers hear every text as it shows: the label is an alert named by its words, a chapter's
// name without the isolate that keeps its direction.
void TestFeedback::announced()
{
    QWidget area;
    area.resize(800, 450);
    auto *label = new LFeedback(&area);
    area.show();
    label->flash(QStringLiteral("Volume 40%"));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(label);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::AlertMessage);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Volume 40%"));
    label->flash(QStringLiteral("\u2068Middle\u2069"));
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Middle"));
}

QTEST_MAIN(TestFeedback)
#include "tst_feedback.moc"
