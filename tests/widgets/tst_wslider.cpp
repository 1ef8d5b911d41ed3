/*
 * Checks a slider that paints groove, buffered and played parts as coloured layers broken at
 * chapter starts, and that keeps clicks and drags inside the buffered part. QtTest runs a test
 * once for each row of the _data function that shares its name, so a new case is usually just a
 * new row. Each test builds its own slider, so no state passes from one row to the next. Mouse and
 * help events go straight to the widget, and results are read back from its value, tool tip, spans
 * and painted image.
 */
#include <QtTest>

#include <QHelpEvent>
#include <QMouseEvent>
#include <QStyleOptionSlider>

#include "widgets/WSlider.h"

// QTest columns are stored by meta-type, so addColumn and QFETCH need these vector types declared
// first.
Q_DECLARE_METATYPE(QVector<Chapter>)
Q_DECLARE_METATYPE(QVector<WSlider::Span>)

namespace {
// The application's handle rule: no handle until the pointer is over it.
const char *const handleRule = "QSlider::handle {width: 0; height: 0; margin-top: -5px; margin-bottom: -5px}";
// The expected colours come from the widget itself, so recolouring it does not break the tables
// below.
const QColor G = WSlider::grooveColor();
const QColor B = WSlider::bufferedColor();
const QColor P = WSlider::playedColor();

// Delivers one event synchronously, so the slider has already reacted when this returns. The
// caller passes the buttons still held after the event: the left one for a press or a drag, none
// for a release.
void sendMouse(QWidget *w, QEvent::Type type, int x, Qt::MouseButtons buttons)
{
    const QPoint pos(x, w->height() / 2);
    // Qt reports no causing button for a move; the held button shows up in the buttons argument
    // alone.
    QMouseEvent event(type, pos, w->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}
} // namespace

class TestWSlider : public QObject
{
    Q_OBJECT
private slots:
    void spans_data();
    void spans();
    void available_data();
    void available();
    void clickWithinBuffered_data();
    void clickWithinBuffered();
    void dragStopsAtBufferedEnd();
    void tooltip_data();
    void tooltip();
    void tooltipWithoutChapters();
    void clickableHint();
};

void TestWSlider::spans_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<double>("available");
    QTest::addColumn<QVector<Chapter>>("chapters");
    QTest::addColumn<QVector<WSlider::Span>>("expected");

    // Value 20 of 100 over 100 pixels gives played pixels 0 to 19, and half buffered gives 0 to
    // 49. Both ends are inclusive, and spans are listed from the bottom layer to the top.
    QTest::newRow("no chapters") << 100 << 100 << 20 << 0.5 << QVector<Chapter>{}
                                 << QVector<WSlider::Span>{{0, 99, G}, {0, 49, B}, {0, 19, P}};
    // A layer of zero length is left out of the list, not returned as an empty span.
    QTest::newRow("nothing buffered") << 100 << 100 << 0 << 0.0 << QVector<Chapter>{}
                                      << QVector<WSlider::Span>{{0, 99, G}};
    // The chapter at 50 falls on pixel 50, and pixels 49 and 50 stay bare, so the pieces are 0 to
    // 48 and 51 to 99. The played part may run past the buffered one, here to 39 against 29.
    QTest::newRow("one gap") << 100 << 100 << 40 << 0.3 << QVector<Chapter>{{"b", 50}}
                             << QVector<WSlider::Span>{{0, 48, G}, {0, 29, B}, {0, 39, P}, {51, 99, G}};
    // A boundary at the very start leaves pixel 0 bare and produces no empty piece before it.
    QTest::newRow("chapter at zero") << 100 << 100 << 10 << 1.0 << QVector<Chapter>{{"a", 0}}
                                     << QVector<WSlider::Span>{{1, 99, G}, {1, 99, B}, {1, 9, P}};
    // Four pixels per unit put the boundaries at 40 and 120. The played part would end at 39 but
    // is cut to 38 by the gap.
    QTest::newRow("two chapters, scaled") << 200 << 50 << 10 << 1.0 << QVector<Chapter>{{"a", 10}, {"b", 30}}
                                          << QVector<WSlider::Span>{{0, 38, G}, {0, 38, B}, {0, 38, P},
                                                                    {41, 118, G}, {41, 118, B},
                                                                    {121, 199, G}, {121, 199, B}};
    // With a maximum of 1, value 1 must still fill the whole width.
    QTest::newRow("maximum below two") << 100 << 1 << 1 << 1.0 << QVector<Chapter>{}
                                       << QVector<WSlider::Span>{{0, 99, G}, {0, 99, B}, {0, 99, P}};
}

void TestWSlider::spans()
{
    QFETCH(int, width);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(double, available);
    QFETCH(QVector<Chapter>, chapters);
    QFETCH(QVector<WSlider::Span>, expected);
    WSlider slider;
    slider.setRange(0, maximum);
    slider.setValue(value);
    slider.setAvailableFraction(available);
    slider.setChapters(chapters);
    const QVector<WSlider::Span> got = slider.spans(width);
    // Comparing sizes first keeps the indexing below in range, because a failed QCOMPARE leaves
    // the function.
    QCOMPARE(got.size(), expected.size());
    for (int i = 0; i < got.size(); ++i) {
        QCOMPARE(got[i].left, expected[i].left);
        QCOMPARE(got[i].right, expected[i].right);
        QCOMPARE(got[i].color, expected[i].color);
    }

    // The painted bar shows the same layers in its two middle rows.
    slider.setStyleSheet(QString::fromLatin1(handleRule));
    slider.resize(width, 12);
    const QImage image = slider.grab().toImage();
    // At height 12 this is row 6, and the row above it is 5.
    const int row = image.height() / 2;
    QStyleOptionSlider option;
    // QSlider keeps its own option setup protected, so the fields the style needs to place the
    // handle are filled in here.
    option.initFrom(&slider);
    option.orientation = Qt::Horizontal;
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = option.sliderValue = slider.value();
    const QRect handle = slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
    // Columns under the handle are skipped below, so a wide handle would leave little of the bar
    // tested.
    QVERIFY(handle.width() < width / 4);
    for (int x = 0; x < width; ++x) {
        // The style draws the handle over the bar.
        if (x >= handle.left() - 1 && x <= handle.right() + 1)
            continue;
        // Starts out invalid. The last span covering x wins because later spans lie on top; if
        // none does, x is in a gap and the window colour must show.
        QColor top;
        for (const WSlider::Span &s : expected)
            if (x >= s.left && x <= s.right)
                top = s.color;
        if (!top.isValid())
            top = slider.palette().color(QPalette::Window);
        QVERIFY2(QColor(image.pixel(x, row)) == top, qPrintable(QString("x=%1 got %2 want %3").arg(x).arg(QColor(image.pixel(x, row)).name(), top.name())));
        QCOMPARE(QColor(image.pixel(x, row - 1)), top);
    }
}

void TestWSlider::available_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<double>("fraction");
    QTest::newRow("quarter") << 200 << 50 << 0.25;
    QTest::newRow("all") << 60 << 60 << 1.0;
    // A maximum of 0 must give a fraction of 0, not a division by zero.
    QTest::newRow("no duration") << 0 << 50 << 0.0;
}

void TestWSlider::available()
{
    QFETCH(int, maximum);
    QFETCH(int, seconds);
    QFETCH(double, fraction);
    WSlider slider;
    // Until told otherwise, a slider counts as fully buffered.
    QCOMPARE(slider.availableFraction(), 1.0);
    slider.setRange(0, maximum);
    slider.setAvailable(seconds);
    QCOMPARE(slider.availableFraction(), fraction);
}

void TestWSlider::clickWithinBuffered_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<bool>("moves");
    QTest::addColumn<bool>("styled");
    // Each position runs with and without the handle rule, since the style's handle size affects
    // how a click maps to a value.
    for (bool styled : {false, true}) {
        const char *s = styled ? ", styled" : "";
        QTest::addRow("inside the buffered part%s", s) << 40 << true << styled;
        QTest::addRow("just before its end%s", s) << 58 << true << styled;
        // At two pixels per unit, 30 buffered units cover pixels 0 to 59, so 60 is the first one
        // refused.
        QTest::addRow("at its end%s", s) << 60 << false << styled;
        QTest::addRow("half way%s", s) << 100 << false << styled;
        QTest::addRow("far end%s", s) << 199 << false << styled;
    }
}

void TestWSlider::clickWithinBuffered()
{
    QFETCH(int, x);
    QFETCH(bool, moves);
    QFETCH(bool, styled);
    WSlider slider;
    if (styled)
        slider.setStyleSheet(QString::fromLatin1(handleRule));
    slider.setRange(0, 100);
    slider.resize(200, 12);
    slider.show();
    slider.setAvailable(30);
    // Created after the setup, so it records changes caused by the click alone.
    QSignalSpy changed(&slider, &QSlider::valueChanged);
    sendMouse(&slider, QEvent::MouseButtonPress, x, Qt::LeftButton);
    sendMouse(&slider, QEvent::MouseButtonRelease, x, Qt::NoButton);
    QCOMPARE(!changed.isEmpty(), moves);
    if (moves) {
        // The click jumps to the value under the pointer at once.
        QVERIFY2(qAbs(slider.value() - x / 2) <= 4, qPrintable(QString::number(slider.value())));
    } else {
        QCOMPARE(slider.value(), 0);
    }
}

void TestWSlider::dragStopsAtBufferedEnd()
{
    WSlider slider;
    slider.setRange(0, 100);
    slider.resize(200, 12);
    slider.show();
    slider.setAvailable(30);
    sendMouse(&slider, QEvent::MouseButtonPress, 20, Qt::LeftButton);
    // The moves below count as a drag only while the slider is held down.
    QVERIFY(slider.isSliderDown());
    sendMouse(&slider, QEvent::MouseMove, 160, Qt::LeftButton);
    // Pixel 160 would mean about 80, so the value must stop at the buffered end, 30, with some
    // slack below it.
    QVERIFY2(slider.value() <= 30 && slider.value() >= 26, qPrintable(QString::number(slider.value())));
    sendMouse(&slider, QEvent::MouseMove, 199, Qt::LeftButton);
    QVERIFY(slider.value() <= 30);
    // Having hit the limit, the drag must still follow the pointer back, here to about 15.
    sendMouse(&slider, QEvent::MouseMove, 30, Qt::LeftButton);
    QVERIFY(slider.value() < 20);
    sendMouse(&slider, QEvent::MouseButtonRelease, 30, Qt::NoButton);
    QVERIFY(!slider.isSliderDown());
}

void TestWSlider::tooltip_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<QString>("tip");
    // Width 202, maximum 100: boundaries at 0, 100 and 160.
    QTest::newRow("start") << 0 << "Intro";
    QTest::newRow("before middle") << 99 << "Intro";
    QTest::newRow("middle") << 100 << "Middle";
    QTest::newRow("end") << 170 << "End";
}

void TestWSlider::tooltip()
{
    QFETCH(int, x);
    QFETCH(QString, tip);
    WSlider slider;
    slider.setRange(0, 100);
    slider.resize(202, 12);
    slider.setChapters({{"Intro", 0}, {"Middle", 50}, {"End", 80}});
    // An old text that the help event must replace with the chapter name.
    slider.setToolTip(QStringLiteral("stale"));
    QHelpEvent event(QEvent::ToolTip, QPoint(x, 6), slider.mapToGlobal(QPoint(x, 6)));
    QApplication::sendEvent(&slider, &event);
    QCOMPARE(slider.toolTip(), tip);
    QCOMPARE(slider.chapterAt(x), tip);
}

void TestWSlider::tooltipWithoutChapters()
{
    WSlider slider;
    slider.setRange(0, 100);
    slider.resize(200, 12);
    slider.setToolTip(QStringLiteral("plain"));
    // Without chapters the same event must leave the widget's own tool tip alone.
    QHelpEvent event(QEvent::ToolTip, QPoint(50, 6), slider.mapToGlobal(QPoint(50, 6)));
    QApplication::sendEvent(&slider, &event);
    QCOMPARE(slider.toolTip(), QStringLiteral("plain"));
    QVERIFY(slider.chapterAt(50).isEmpty());
}

void TestWSlider::clickableHint()
{
    SClickable style;
    // This hint makes QSlider jump to the clicked spot; the page-step hint must stay as the base
    // style has it.
    QCOMPARE(style.styleHint(QStyle::SH_Slider_AbsoluteSetButtons), int(Qt::LeftButton));
    QCOMPARE(style.styleHint(QStyle::SH_Slider_PageSetButtons),
             style.baseStyle()->styleHint(QStyle::SH_Slider_PageSetButtons));
}

// Supplies a main with a QApplication, which widgets need. The moc include follows because the
// Q_OBJECT class lives in this source file.
QTEST_MAIN(TestWSlider)
#include "tst_wslider.moc"
