/*
 * Checks the player's footer, header, volume and speed controls by driving real widgets and
 * reading back their texts, values, icons and signals. Functions ending in _data fill a table, and
 * Qt Test runs the function of the same name once per row. The widgets are built anew inside each
 * test function, so no row depends on an earlier one. Most checks read the state right after a
 * call; the pointer tests on the seek bar first show a window and then send it mouse events.
 * Expected texts include the invisible direction marks around names, so a label must match
 * character for character.
 */
#include <QtTest>

#include <QElapsedTimer>
#include <QLabel>

#include "common/BidiOrder.h"
#include "player/LTime.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/WHead.h"
#include "player/WRate.h"
#include "resources/Resources.h"
#include "widgets/BButton.h"
#include "widgets/WSlider.h"

Q_DECLARE_METATYPE(QVector<Chapter>)

class TestBars : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void timeFormat_data();
    void timeFormat();
    void timeText_data();
    void timeText();
    void timeLabelClick();

    void footMedia();
    void footNamesReadAsWritten();
    void chapterLabel_data();
    void chapterLabel();
    void noChapters();
    void seekingHoldsTheHandle();
    void footButtons();
    void hintText_data();
    void hintText();
    void hoverShowsThePlace_data();
    void hoverShowsThePlace();
    void clickPastTheDownloadSaysSo();

    void gainStep_data();
    void gainStep();
    void mute_data();
    void mute();
    void muteRestores_data();
    void muteRestores();
    void volumeSvg_data();
    void volumeSvg();
    void gainIconFollowsLevel();
    void hover_data();
    void hover();

    void rateStep_data();
    void rateStep();

    void windowState_data();
    void windowState();
    void headButtons();
};

// Qt Test calls this once before the first test function, so the widgets below are all built after
// the resources are set up.
void TestBars::initTestCase()
{
    corvantaInitResources();
}

// The rows stand on both sides of each switch of format (59 and 60, 599 and 600, 3599 and 3600),
// so a comparison that is off by one fails here.
void TestBars::timeFormat_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("format");
    QTest::newRow("0 s") << 0 << "ss";
    QTest::newRow("59 s") << 59 << "ss";
    QTest::newRow("60 s") << 60 << "m:ss";
    QTest::newRow("599 s") << 599 << "m:ss";
    QTest::newRow("600 s") << 600 << "mm:ss";
    QTest::newRow("3599 s") << 3599 << "mm:ss";
    QTest::newRow("3600 s") << 3600 << "h:mm:ss";
}

void TestBars::timeFormat()
{
    QFETCH(int, total);
    QFETCH(QString, format);
    QCOMPARE(LTime::formatFor(total), format);
}

// The format follows the total, not the current time: 65 seconds reads 1:05 in a 9 minute item,
// 01:05 in one of 754 seconds and 0:01:05 in one of two hours. This keeps both halves of the text
// equally wide.
void TestBars::timeText_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("remaining");
    QTest::addColumn<QString>("text");
    QTest::newRow("45 s") << 45 << 7 << false << "07/45";
    QTest::newRow("45 s, left") << 45 << 7 << true << "-38/45";
    QTest::newRow("9 min") << 540 << 65 << false << "1:05/9:00";
    QTest::newRow("754 s") << 754 << 65 << false << "01:05/12:34";
    // The time left is 754 - 65 = 689 seconds, which is 11 minutes and 29 seconds.
    QTest::newRow("754 s, left") << 754 << 65 << true << "-11:29/12:34";
    QTest::newRow("2 h") << 7200 << 65 << false << "0:01:05/2:00:00";
    // 7200 - 3725 = 3475 seconds left; the hour is still written as 0 because the total has hours.
    QTest::newRow("2 h, left") << 7200 << 3725 << true << "-0:57:55/2:00:00";
}

void TestBars::timeText()
{
    QFETCH(int, total);
    QFETCH(int, current);
    QFETCH(bool, remaining);
    QFETCH(QString, text);
    QCOMPARE(LTime::timeText(current, total, remaining), text);
    // The label is given the same three values through its setters and must arrive at the text the
    // static function gives.
    LTime label;
    label.setTotal(total);
    label.setRemaining(remaining);
    label.setTime(current);
    QCOMPARE(label.text(), text);
}

void TestBars::timeLabelClick()
{
    LTime label;
    // Until a total is set the label shows this placeholder, not a current/total pair.
    QCOMPARE(label.text(), QStringLiteral("00:00:00"));
    QCOMPARE(label.size(), QSize(110, 18));
    label.setTotal(754);
    label.setTime(65);
    // A click switches between elapsed and remaining time and redraws at once; the second click
    // switches back.
    QTest::mouseClick(&label, Qt::LeftButton);
    QCOMPARE(label.text(), QStringLiteral("-11:29/12:34"));
    QTest::mouseClick(&label, Qt::LeftButton);
    QCOMPARE(label.text(), QStringLiteral("01:05/12:34"));
}

void TestBars::footMedia()
{
    WFoot foot;
    QCOMPARE(foot.height(), 125);
    MediaItem item;
    item.name = QStringLiteral("Lesson one");
    item.durationMs = 754500;
    item.chapters = {{"Start", 0}, {"Later", 300}};
    foot.seekBar()->setValue(0);
    QSignalSpy seeks(&foot, &WFoot::seek);
    foot.setMedia(&item);
    // Loading an item changes the bar's range without asking the player to seek.
    QCOMPARE(seeks.count(), 0);
    // The bar counts whole seconds and the rest is cut off: 754500 ms gives 754, not 755.
    QCOMPARE(foot.seekBar()->maximum(), 754);
    QCOMPARE(foot.seekBar()->value(), 0);
    QCOMPARE(foot.seekBar()->availableFraction(), 0.0);
    QCOMPARE(foot.seekBar()->chapters().size(), 2);
    // The text opens with a right-to-left mark, U+200F. The name follows between U+2068 and
    // U+2069, an isolate that takes its direction from the name itself; mid(1) steps over the
    // mark.
    QVERIFY(foot.titleLabel()->text().startsWith(QChar(0x200F)));
    QCOMPARE(foot.titleLabel()->text().mid(1), QChar(0x2068) + item.name + QChar(0x2069));
    // A chapter starts at 0, yet the label stays hidden until a position is reported: setMedia
    // alone picks no chapter.
    QVERIFY(foot.chapterLabel()->isHidden());
    QCOMPARE(foot.time()->total(), 754);
    QCOMPARE(foot.time()->format(), QStringLiteral("mm:ss"));
    QCOMPARE(foot.time()->text(), QStringLiteral("00:00/12:34"));

    foot.setPosition(65);
    // Positions reported by playback move the handle without a seek signal. If they sent one,
    // playback would keep seeking to where it already is.
    QCOMPARE(seeks.count(), 0);
    QCOMPARE(foot.seekBar()->value(), 65);
    QCOMPARE(foot.time()->text(), QStringLiteral("01:05/12:34"));

    // A long title is cut to fit; the next item's time starts over.
    item.name = QString(400, QLatin1Char('x'));
    item.durationMs = 45000;
    foot.setMedia(&item);
    // Total and format change together with the item: at 45 seconds the format is ss, and the 65
    // seconds of the item before are gone.
    QCOMPARE(foot.time()->text(), QStringLiteral("00/45"));
    QVERIFY(foot.titleLabel()->text().size() < 200);
    // The ellipsis comes before the closing U+2069, so the cut is made in the name and the isolate
    // stays closed.
    QVERIFY(foot.titleLabel()->text().endsWith(QString(QChar(0x2026)) + QChar(0x2069)));
}

void TestBars::hintText_data()
{
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("text");
    QTest::newRow("no chapters, mm:ss") << 83 << 754 << "01:23";
    QTest::newRow("no chapters, ss") << 7 << 45 << "07";
    QTest::newRow("hours") << 3725 << 7200 << "1:02:05";
    // Second 5 lies before the first chapter at 10, so the hint has the time alone, without the
    // dot or an empty name.
    QTest::newRow("before the first chapter") << 5 << 60 << "0:05";
    // A chapter's start belongs to the chapter: second 10 already shows the one that begins at 10.
    QTest::newRow("at a chapter's start") << 10 << 60 << QStringLiteral("0:10 · \u2068Intro\u2069");
    QTest::newRow("inside the second") << 35 << 60 << QStringLiteral("0:35 · \u2068\u0641\u0635\u0644 \u062F\u0648\u0645\u2069");
    // A second past the end is held at the total: 90 of 60 reads 1:00, with the last chapter's
    // name.
    QTest::newRow("past the end") << 90 << 60 << QStringLiteral("1:00 · \u2068\u0641\u0635\u0644 \u062F\u0648\u0645\u2069");
}

void TestBars::hintText()
{
    QFETCH(int, second);
    QFETCH(int, total);
    QFETCH(QString, text);
    // The second chapter's name is Persian: it keeps its own direction in the hint.
    const QVector<Chapter> chapters{{"Intro", 10}, {QStringLiteral("\u0641\u0635\u0644 \u062F\u0648\u0645"), 30}};
    // The total doubles as the switch for chapters: rows with a total of 60 get both, the others
    // get none. A new row that needs chapters must use 60 too.
    QCOMPARE(WFoot::hintText(second, total, total == 60 ? chapters : QVector<Chapter>()), text);
}

void TestBars::hoverShowsThePlace_data()
{
    QTest::addColumn<double>("at"); // fraction of the bar's width
    QTest::newRow("start") << 0.01;
    QTest::newRow("first chapter") << 0.2;
    QTest::newRow("second chapter") << 0.5;
    QTest::newRow("end") << 0.99;
}

void TestBars::hoverShowsThePlace()
{
    QFETCH(double, at);
    QWidget area;
    area.resize(800, 300);
    auto *foot = new WFoot(&area);
    // The footer lies along the bottom edge of an 800 by 300 area, leaving room above it.
    foot->setGeometry(0, 300 - WFoot::barHeight, 800, WFoot::barHeight);
    MediaItem item;
    item.durationMs = 100000;
    item.chapters = {{"One", 0}, {"Two", 40}};
    foot->setMedia(&item);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    WSlider *bar = foot->seekBar();
    // The whole bar counts as downloaded; otherwise the click further down would be refused
    // instead of seeking.
    bar->setAvailableFraction(1.0);
    // Without mouse tracking Qt delivers moves only while a button is pressed. The event below is
    // sent straight to the bar and would arrive anyway, so tracking is checked on its own.
    QVERIFY(bar->hasMouseTracking());
    const int x = int(bar->width() * at);
    const QPoint point(x, bar->height() / 2);
    QMouseEvent move(QEvent::MouseMove, point, bar->mapToGlobal(point), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    QLabel *hint = foot->hintLabel();
    QVERIFY(hint->isVisible());
    // The expected second comes from the bar's own mapping of pixels to values, so the test holds
    // for whatever width the layout gives the bar.
    const int second = bar->valueAt(x);
    QCOMPARE(hint->text(), WFoot::hintText(second, 100, item.chapters));
    QVERIFY(hint->text().contains(second < 40 ? QStringLiteral("One") : QStringLiteral("Two")));
    // Above the bar, over the pointer as far as the bar's width lets it.
    QVERIFY(hint->geometry().bottom() < bar->mapTo(foot, QPoint(0, 0)).y());
    const int centre = hint->geometry().center().x();
    const int pointer = bar->mapTo(foot, point).x();
    // The hint is centred on the pointer to within a pixel, or it is stopped by the footer's left
    // or right edge. QRect::right() is x + width - 1, hence the - 1 on the footer's width.
    QVERIFY2(qAbs(centre - pointer) <= 1 || hint->x() == 0 || hint->geometry().right() == foot->width() - 1,
             qPrintable(QStringLiteral("%1 %2").arg(centre).arg(pointer)));
    // The place shown is the place a click there goes to.
    QSignalSpy seeks(foot, &WFoot::seek);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, point);
    QCOMPARE(bar->value(), second);
    // Near the left end the pixel can map to second 0, where the handle already stands; the value
    // then does not change and no seek goes out.
    QCOMPARE(seeks.count(), second == 0 ? 0 : 1);
    // The chapter's tooltip stays beside it.
    QHelpEvent tip(QEvent::ToolTip, point, bar->mapToGlobal(point));
    QApplication::sendEvent(bar, &tip);
    QCOMPARE(bar->toolTip(), bar->chapterAt(x));
    // Leaving the bar takes it away.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bar, &leave);
    QVERIFY(hint->isHidden());
}

void TestBars::clickPastTheDownloadSaysSo()
{
    QWidget area;
    area.resize(800, 300);
    auto *foot = new WFoot(&area);
    foot->setGeometry(0, 300 - WFoot::barHeight, 800, WFoot::barHeight);
    MediaItem item;
    item.durationMs = 100000;
    foot->setMedia(&item);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    WSlider *bar = foot->seekBar();
    bar->setAvailableFraction(0.3);
    QSignalSpy seeks(foot, &WFoot::seek);
    // Started before the click, so the time measured later covers the whole life of the message.
    QElapsedTimer clock;
    clock.start();
    // Half way along lies past the 0.3 that is downloaded; the later point at a tenth lies inside
    // it.
    const QPoint past(bar->width() / 2, bar->height() / 2);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, past);
    QCOMPARE(seeks.count(), 0);
    QLabel *hint = foot->hintLabel();
    QVERIFY(hint->isVisible());
    QCOMPARE(hint->text(), QStringLiteral("Not downloaded yet"));
    // Moving on over the bar keeps it for its moment, then it goes.
    const QPoint inside(bar->width() / 10, bar->height() / 2);
    QMouseEvent move(QEvent::MouseMove, inside, bar->mapToGlobal(inside), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    // A move would normally put the time under the pointer into the hint; while the refusal is
    // showing, it must not replace that text.
    QCOMPARE(hint->text(), QStringLiteral("Not downloaded yet"));
    QTRY_VERIFY_WITH_TIMEOUT(hint->isHidden(), 5000);
    // The message stays for at least refusalMs; the 50 ms allow for a timer that fires a little
    // early. This is a lower bound only, as the wait above polls and may notice the end late.
    QVERIFY(clock.elapsed() >= WFoot::refusalMs - 50);
    // A click inside the downloaded part seeks and says nothing of the kind.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, inside);
    QCOMPARE(seeks.count(), 1);
    // After an accepted click the hint may show the place or be hidden, and both are right; only a
    // visible refusal is wrong.
    QVERIFY(hint->text() != QStringLiteral("Not downloaded yet") || hint->isHidden());
}

void TestBars::chapterLabel_data()
{
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<QStringList>("shown"); // "" = hidden
    QTest::newRow("before the first chapter") << QList<int>{5} << QStringList{""};
    // 10 and 29 are the first and last seconds of A, 30 is the first of B. The last chapter has no
    // end of its own, so 100 is still B.
    QTest::newRow("enter and move on") << QList<int>{10, 29, 30, 100} << QStringList{"A", "A", "B", "B"};
    QTest::newRow("seek back before it") << QList<int>{40, 5} << QStringList{"B", ""};
    QTest::newRow("back into the first") << QList<int>{40, 12} << QStringList{"B", "A"};
}

void TestBars::chapterLabel()
{
    QFETCH(QList<int>, positions);
    QFETCH(QStringList, shown);
    WFoot foot;
    MediaItem item;
    item.durationMs = 200000;
    item.chapters = {{"A", 10}, {"B", 30}};
    foot.setMedia(&item);
    // One footer goes through all positions in turn, so each step tests the change from the one
    // before, including back to no chapter.
    for (int i = 0; i < positions.size(); ++i) {
        foot.setPosition(positions[i]);
        if (shown[i].isEmpty()) {
            QVERIFY(foot.chapterLabel()->isHidden());
            // -1 stands for no current chapter and goes together with the hidden label.
            QCOMPARE(foot.currentChapter(), -1);
        } else {
            QVERIFY(!foot.chapterLabel()->isHidden());
            QCOMPARE(foot.chapterLabel()->text(), QString(QChar(0x200F)) + QChar(0x2068) + shown[i] + QChar(0x2069));
        }
    }
}

void TestBars::noChapters()
{
    WFoot foot;
    MediaItem item;
    item.durationMs = 60000;
    foot.setMedia(&item);
    for (int s : {0, 10, 59})
        foot.setPosition(s);
    QVERIFY(foot.chapterLabel()->isHidden());
    foot.seekBar()->setAvailableFraction(1.0);
    // One segment per layer: no gaps.
    const auto spans = foot.seekBar()->spans(300);
    // Without chapters to divide them, the three layers give one span each. Both ends are counted,
    // so a width of 300 runs from 0 to 299.
    QCOMPARE(spans.size(), 3);
    QCOMPARE(spans[0].left, 0);
    QCOMPARE(spans[0].right, 299);
}

void TestBars::seekingHoldsTheHandle()
{
    WFoot foot;
    MediaItem item;
    item.durationMs = 100000;
    foot.setMedia(&item);
    foot.setPosition(10);
    // Holding the slider down stands in for a drag with the mouse.
    foot.seekBar()->setSliderDown(true);
    QVERIFY(foot.seeking());
    foot.seekBar()->setValue(60);
    foot.setPosition(11);
    foot.setPosition(12);
    // Playback goes on during the drag: the time label follows it to 12 while the handle stays at
    // 60, where the user put it. Otherwise each report would pull the handle away.
    QCOMPARE(foot.seekBar()->value(), 60);
    QCOMPARE(foot.time()->current(), 12);
    foot.seekBar()->setSliderDown(false);
    QVERIFY(!foot.seeking());
    // Once the slider is released, reported positions move the handle again.
    foot.setPosition(61);
    QCOMPARE(foot.seekBar()->value(), 61);
}

void TestBars::footButtons()
{
    WFoot foot;
    QSignalSpy play(&foot, &WFoot::playClicked);
    QSignalSpy side(&foot, &WFoot::sideClicked);
    QSignalSpy seeks(&foot, &WFoot::seek);
    QCOMPARE(foot.playButton()->toolTip(), QStringLiteral("Play/Pause"));
    QCOMPARE(foot.sideButton()->iconName(), QStringLiteral("side_on"));
    foot.playButton()->click();
    foot.sideButton()->click();
    QCOMPARE(play.count(), 1);
    QCOMPARE(side.count(), 1);
    MediaItem item;
    item.durationMs = 100000;
    foot.setMedia(&item);
    foot.seekBar()->setValue(42);
    // A value set on the bar itself counts as the user's and sends one seek, in seconds. The count
    // of 1 also shows that setMedia just before sent none.
    QCOMPARE(seeks.count(), 1);
    QCOMPARE(seeks.first().first().toInt(), 42);

    // The icon shows what a click would do, not the current state: play while stopped, pause while
    // playing.
    QCOMPARE(foot.playButton()->iconName(), QStringLiteral("play"));
    foot.setPlaying(true);
    QCOMPARE(foot.playButton()->iconName(), QStringLiteral("pause"));
    foot.setPlaying(false);
    QCOMPARE(foot.playButton()->iconName(), QStringLiteral("play"));
}

void TestBars::gainStep_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("relative");
    QTest::addColumn<int>("expected");
    QTest::newRow("up") << 50 << 1 << true << 51;
    QTest::newRow("down") << 50 << -1 << true << 49;
    QTest::newRow("top") << 100 << 1 << true << 100;
    QTest::newRow("bottom") << 0 << -1 << true << 0;
    QTest::newRow("absolute") << 50 << 80 << false << 80;
    // Absolute levels are held to the range as well: 150 becomes 100.
    QTest::newRow("absolute, too loud") << 50 << 150 << false << 100;
}

void TestBars::gainStep()
{
    QFETCH(int, start);
    QFETCH(int, n);
    QFETCH(bool, relative);
    QFETCH(int, expected);
    WGain gain;
    QCOMPARE(gain.value(), 50);
    // With false the number is the level itself, with true it is added to the current one. The spy
    // comes after this call so that the starting level is not counted.
    gain.step(start, false);
    QSignalSpy changes(&gain, &WGain::valueChanged);
    gain.step(n, relative);
    QCOMPARE(gain.value(), expected);
    // A step that is stopped at an end changes nothing and sends nothing, as in the rows for 100 +
    // 1 and 0 - 1.
    QCOMPARE(changes.count(), expected == start ? 0 : 1);
}

void TestBars::mute_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("expected");
    QTest::newRow("silent restores 50") << 0 << 50;
    QTest::newRow("quiet mutes") << 1 << 0;
    QTest::newRow("loud mutes") << 100 << 0;
    QTest::newRow("default mutes") << 50 << 0;
}

void TestBars::mute()
{
    QFETCH(int, start);
    QFETCH(int, expected);
    WGain gain;
    gain.step(start, false);
    QCOMPARE(gain.muteButton()->toolTip(), QStringLiteral("Mute/Unmute"));
    gain.muteButton()->click();
    QCOMPARE(gain.value(), expected);
}

// Levels set one after the other (absolute), then mute clicks: the value after each.
void TestBars::muteRestores_data()
{
    QTest::addColumn<QList<int>>("levels");
    QTest::addColumn<QList<int>>("afterClicks");
    QTest::newRow("the level set before") << QList<int>{30} << QList<int>{0, 30, 0, 30};
    QTest::newRow("the latest level") << QList<int>{80, 20} << QList<int>{0, 20};
    // Reaching 0 with the slider counts as muted, so the first click restores 70 instead of muting
    // again.
    QTest::newRow("lowered to 0 by hand") << QList<int>{70, 0} << QList<int>{70, 0, 70};
    QTest::newRow("full") << QList<int>{100} << QList<int>{0, 100};
    // The last level above 0 is the one remembered: 10 takes the place of 60, and the second click
    // brings back 10.
    QTest::newRow("raised after muting") << QList<int>{60, 0, 10} << QList<int>{0, 10};
    // No level above 0 was ever set, so unmuting falls back to 50.
    QTest::newRow("nothing known") << QList<int>{0} << QList<int>{50, 0, 50};
    QTest::newRow("the default is no level set") << QList<int>{} << QList<int>{0, 50};
}

void TestBars::muteRestores()
{
    QFETCH(QList<int>, levels);
    QFETCH(QList<int>, afterClicks);
    WGain gain;
    QSignalSpy values(&gain, &WGain::valueChanged);
    for (int level : levels)
        gain.step(level, false);
    for (int expected : afterClicks) {
        // Cleared before each click so that the count and value below belong to that click alone.
        values.clear();
        gain.muteButton()->click();
        QCOMPARE(gain.value(), expected);
        // The change goes out like any other, so the volume and pgain follow it.
        QCOMPARE(values.count(), 1);
        QCOMPARE(values.first().at(0).toInt(), expected);
    }
}

void TestBars::volumeSvg_data()
{
    QTest::addColumn<int>("v");
    QTest::addColumn<QString>("expected");
    const QString svg = QStringLiteral("<a style=\"opacity: 1;\"/><b style=\"opacity: 0;\"/>");
    // Declared last, so each row must give the drawing last: QTest::newRow fills the columns in
    // the order they were added.
    QTest::addColumn<QString>("svg");
    QTest::newRow("silent") << 0 << "<a style=\"opacity: 0;\"/><b style=\"opacity: -1;\"/>" << svg;
    // The opacity that starts at 1 becomes v / 50 and the one that starts at 0 becomes v / 50 - 1:
    // for 25 that is 0.5 and -0.5. Values below 0 or above 1 are written as they come, and 50
    // gives the drawing back unchanged.
    QTest::newRow("quarter") << 25 << "<a style=\"opacity: 0.5;\"/><b style=\"opacity: -0.5;\"/>" << svg;
    QTest::newRow("half") << 50 << "<a style=\"opacity: 1;\"/><b style=\"opacity: 0;\"/>" << svg;
    QTest::newRow("three quarters") << 75 << "<a style=\"opacity: 1.5;\"/><b style=\"opacity: 0.5;\"/>" << svg;
    QTest::newRow("full") << 100 << "<a style=\"opacity: 2;\"/><b style=\"opacity: 1;\"/>" << svg;
}

void TestBars::volumeSvg()
{
    QFETCH(int, v);
    QFETCH(QString, expected);
    QFETCH(QString, svg);
    QCOMPARE(QString::fromUtf8(WGain::volumeSvg(svg.toUtf8(), v)), expected);
}

void TestBars::gainIconFollowsLevel()
{
    WGain gain;
    QVERIFY(gain.iconSvg().contains("opacity: 1;"));
    gain.step(25, false);
    QVERIFY(gain.iconSvg().contains("opacity: 0.5;"));
    QVERIFY(gain.iconSvg().contains("opacity: -0.5;"));
    const QImage quiet = gain.muteButton()->icon().pixmap(48).toImage();
    gain.step(100, false);
    const QImage loud = gain.muteButton()->icon().pixmap(48).toImage();
    QVERIFY(!quiet.isNull());
    // The drawn images are compared as well, since the SVG text could change without the button
    // getting a new icon.
    QVERIFY(quiet != loud);
}

void TestBars::hover_data()
{
    QTest::addColumn<bool>("rate");
    QTest::newRow("volume") << false;
    QTest::newRow("speed") << true;
}

void TestBars::hover()
{
    QFETCH(bool, rate);
    // Both branches of the conditional need one type, so the first is cast to QWidget and the
    // second converts to it.
    QWidget *control = rate ? static_cast<QWidget *>(new WRate) : new WGain;
    // A failing QCOMPARE returns from the function at once; the owner frees the control in that
    // case too.
    std::unique_ptr<QWidget> owner(control);
    const int collapsed = rate ? WRate::collapsedWidth : WGain::collapsedWidth;
    WSlider *slider = rate ? static_cast<WRate *>(control)->slider() : static_cast<WGain *>(control)->slider();
    QCOMPARE(control->maximumWidth(), collapsed);
    // The control is never shown, so isVisible() would be false throughout. isHidden() tells
    // whether the slider itself was hidden, whatever its parent's state.
    QVERIFY(slider->isHidden());
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(control, &enter);
    QCOMPARE(control->maximumWidth(), 170);
    QVERIFY(!slider->isHidden());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(control, &leave);
    QCOMPARE(control->maximumWidth(), collapsed);
    QVERIFY(slider->isHidden());
}

void TestBars::rateStep_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("relative");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("label");
    QTest::newRow("default") << 5 << 0 << true << 5 << "1.0x";
    QTest::newRow("faster") << 5 << 1 << true << 6 << "1.1x";
    // Speed is (value + 5) / 10, so the slider's 10 is 1.5x, its lowest value 0 is 0.5x and its
    // highest, 35, is 4.0x.
    QTest::newRow("one and a half") << 5 << 10 << false << 10 << "1.5x";
    QTest::newRow("past the top") << 35 << 1 << true << 35 << "4.0x";
    QTest::newRow("far past the top") << 5 << 90 << false << 35 << "4.0x";
    QTest::newRow("past the bottom") << 0 << -1 << true << 0 << "0.5x";
}

void TestBars::rateStep()
{
    QFETCH(int, start);
    QFETCH(int, n);
    QFETCH(bool, relative);
    QFETCH(int, expected);
    QFETCH(QString, label);
    WRate rate;
    QCOMPARE(rate.label()->text(), QStringLiteral("1.0x"));
    rate.step(start, false);
    rate.step(n, relative);
    QCOMPARE(rate.value(), expected);
    QCOMPARE(rate.label()->text(), label);
    QCOMPARE(WRate::speedText(expected), label);
    QCOMPARE(WRate::speed(expected), (expected + 5) / 10.0);
}

void TestBars::windowState_data()
{
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<bool>("restore");
    QTest::addColumn<bool>("maximise");
    QTest::addColumn<bool>("full");
    QTest::newRow("normal") << false << false << false << true << true;
    QTest::newRow("maximised") << true << false << true << false << true;
    QTest::newRow("full screen") << false << true << true << true << false;
    // Restore shows when either state is on, while maximise and full screen each hide only for
    // their own state. With both on, restore is the only one of the three left.
    QTest::newRow("both") << true << true << true << false << false;
}

void TestBars::windowState()
{
    QFETCH(bool, maximised);
    QFETCH(bool, fullScreen);
    QFETCH(bool, restore);
    QFETCH(bool, maximise);
    QFETCH(bool, full);
    WHead head;
    QVERIFY(head.restoreButton()->isHidden());
    head.setWindowState(maximised, fullScreen);
    QCOMPARE(!head.restoreButton()->isHidden(), restore);
    QCOMPARE(!head.maximizeButton()->isHidden(), maximise);
    QCOMPARE(!head.fullScreenButton()->isHidden(), full);
    // The same header goes back to normal, so the buttons must follow changes in both directions.
    head.setWindowState(false, false);
    QVERIFY(head.restoreButton()->isHidden());
}

void TestBars::headButtons()
{
    WHead head;
    QCOMPARE(head.objectName(), QStringLiteral("HEAD"));
    QCOMPARE(head.height(), 70);
    QCOMPARE(head.appButton()->text(), QStringLiteral("Corvanta"));
    const QList<QPair<BButton *, QString>> tips{{head.pinButton(), "Always on Top"},
                                               {head.minimizeButton(), "Minimize"},
                                               {head.maximizeButton(), "Maximize"},
                                               {head.restoreButton(), "Normalize"},
                                               {head.fullScreenButton(), "Full Screen"},
                                               {head.closeButton(), "Exit"}};
    for (const auto &tip : tips) {
        QCOMPARE(tip.first->toolTip(), tip.second);
        QCOMPARE(tip.first->size(), QSize(26, 26));
    }
    QCOMPARE(head.pinButton()->iconName(), QStringLiteral("pin"));
    // The icon follows the state set from outside; no click is involved.
    head.setPinned(true);
    QCOMPARE(head.pinButton()->iconName(), QStringLiteral("pin_on"));
    head.setPinned(false);
    QCOMPARE(head.pinButton()->iconName(), QStringLiteral("pin"));
}

// The title and the chapter are marked right to left, yet an English name keeps its full
// stop at its end and a number in front.
void TestBars::footNamesReadAsWritten()
{
    WFoot foot;
    MediaItem item;
    // The digit, the full stops and the colon are what right-to-left text would move: without the
    // isolate the last full stop would be drawn at the left end.
    item.name = QStringLiteral("1. Lesson one.");
    item.durationMs = 200000;
    item.chapters = {{"Part 2: tuning.", 0}};
    foot.setMedia(&item);
    // Needed for the chapter's half of the loop: its label gets its name only once a position
    // falls inside the chapter.
    foot.setPosition(5);
    for (QLabel *label : {foot.titleLabel(), foot.chapterLabel()}) {
        const QString text = label->text();
        QVERIFY(text.startsWith(QChar(0x200F)));
        const QString name = label == foot.titleLabel() ? item.name : item.chapters.first().name;
        const int at = text.indexOf(name);
        // Strictly above 0, because at least the right-to-left mark stands before the name.
        QVERIFY2(at > 0, qPrintable(text));
        // Walks over neighbouring characters, so that '1' must be drawn left of '.', 'L' left of
        // 'e' and so on to the last full stop. Pairs that include a space are passed over.
        for (int i = at; i + 1 < at + name.size(); ++i) {
            if (text.at(i).isSpace() || text.at(i + 1).isSpace())
                continue;
            QVERIFY2(drawnLeftOf(text, label->font(), i, i + 1),
                     qPrintable(QStringLiteral("'%1' is not left of '%2'").arg(text.at(i)).arg(text.at(i + 1))));
        }
    }
}

// Widgets need a QApplication, which this macro creates; QTEST_GUILESS_MAIN would give only a
// QCoreApplication.
QTEST_MAIN(TestBars)
#include "tst_bars.moc"
