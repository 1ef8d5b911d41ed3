/*
 * Checks the shared widgets one at a time: each test builds a widget, drives it with clicks, keys
 * or direct calls, and reads the result from accessors, signals, grabbed pixels or the
 * accessibility interface. Qt Test calls initTestCase() first, then runs each test once for every
 * row its _data slot adds. The interface direction lives in the shared UiContext, so tests set it
 * just before building a widget and put it back right after, ahead of any check that could return
 * early. Small subclasses record calls to protected virtual methods, and the search tests run a
 * real event loop to let the typing delay pass.
 */
#include <QtTest>

#include <QHBoxLayout>
#include <QImage>
#include <QAccessible>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTextDocument>

#include "resources/BuildSettings.h"
#include "resources/Resources.h"
#include "widgets/Accessible.h"
#include "widgets/BButton.h"
#include "widgets/MLoad.h"
#include "widgets/SVGIconEngine.h"
#include "widgets/UiContext.h"
#include "widgets/WDialog.h"
#include "widgets/WLoad.h"
#include "widgets/WPane.h"
#include "widgets/WSPane.h"
#include "widgets/WSide.h"

namespace {
// A search page that records what it was asked to filter.
class SearchPage : public WSPane
{
public:
    // Kept in call order, so a test can check both how often filtering ran and with what; an empty
    // entry is a request for the unfiltered list.
    QStringList filtered;

protected:
    void Filter(const QString &text) override { filtered << text; }
};

// Counts exact matches only, so blended pixels at smoothed edges are left out. The mask drops the
// alpha byte: 0xFFFF0000 and 0x00FF0000 both count as red.
int countColour(const QImage &image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}
} // namespace

class TestWidgets : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test knows this name and the _data suffix, so renaming one of a pair cuts a test off from
    // its rows.
    void initTestCase();

    void button_data();
    void button();

    void ringArc_data();
    void ringArc();
    void ringProgress_data();
    void ringProgress();
    void ringDrawsPercent();

    void loadOverlay_data();
    void loadOverlay();
    void loadOverlaySecondDismiss();
    void loadOverlayButtons();
    void loadOverlayDirection_data();
    void loadOverlayDirection();
    void loadOverlayFits_data();
    void loadOverlayFits();
    void loadOverlayWraps_data();
    void loadOverlayWraps();
    void loadHelpAddress();

    void paneDirection_data();
    void paneDirection();
    void paneTitleElided_data();
    void paneTitleElided();
    void searchDelay();
    void searchButtons();
    void closeSearchDropsPendingFilter();
    void clearingRestoresAtOnce_data();
    void clearingRestoresAtOnce();

    void sidePages();
    void sideCourse();
    void sideReplacesPage();
    void sideDirection_data();
    void sideDirection();

    void dialogDeletedAfterButton_data();
    void dialogDeletedAfterButton();

    void iconEngine();

    void accessiblePlainText_data();
    void accessiblePlainText();
    void accessibleClickable();
    void accessibleButtonName();
};

void TestWidgets::initTestCase()
{
    // Runs before any widget is built, because button() expects an icon looked up by name to give
    // a real pixmap.
    corvantaInitResources();
}

void TestWidgets::button_data()
{
    QTest::addColumn<int>("iconSize");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("bottom");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("style");
    // A height of 0 means square: width 30 gives 30 by 30. A bottom padding of 0 sets no style
    // sheet at all.
    QTest::newRow("square") << 18 << 30 << 0 << 0 << QSize(30, 30) << QString();
    QTest::newRow("bar button") << 20 << 42 << 0 << 14 << QSize(42, 42) << "QPushButton {padding-bottom: 14}";
    QTest::newRow("window button") << 16 << 26 << 0 << 0 << QSize(26, 26) << QString();
    // A height other than 0 is taken as it is, giving 34 by 20.
    QTest::newRow("wide") << 22 << 34 << 20 << 3 << QSize(34, 20) << "QPushButton {padding-bottom: 3}";
}

void TestWidgets::button()
{
    QFETCH(int, iconSize);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, bottom);
    QFETCH(QSize, size);
    QFETCH(QString, style);
    BButton b(QStringLiteral("search"), QStringLiteral("Find"), iconSize, w, h, bottom);
    QCOMPARE(b.minimumSize(), size);
    // Minimum and maximum are the same, so a layout can neither stretch nor squeeze the button.
    QCOMPARE(b.maximumSize(), size);
    QCOMPARE(b.iconSize(), QSize(iconSize, iconSize));
    QCOMPARE(b.toolTip(), QStringLiteral("Find"));
    QCOMPARE(b.styleSheet(), style);
    QCOMPARE(b.focusPolicy(), Qt::NoFocus);
    QCOMPARE(b.cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(b.isFlat());
    QCOMPARE(b.iconName(), QStringLiteral("search"));
    // A name that matched no icon would give a null pixmap here, while iconName() would still look
    // right.
    QVERIFY(!b.icon().pixmap(iconSize).isNull());
}

void TestWidgets::ringArc_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("span");
    // The animation value runs from 0 to 2. Up to 1 the start is 225a and the span 45 + 270a, so
    // 0.5 gives 112.5 and 180.
    QTest::newRow("begin") << 0.0 << 0.0 << 45.0;
    QTest::newRow("quarter") << 0.5 << 112.5 << 180.0;
    QTest::newRow("widest") << 1.0 << 225.0 << 315.0;
    // Past 1 the start speeds up to 225 + 495(a - 1) while the span shrinks as 315 - 270(a - 1):
    // 1.5 gives 472.5 and 180.
    QTest::newRow("shrinking") << 1.5 << 472.5 << 180.0;
    // 720 degrees are two whole turns and the span is back at 45, so the end looks like the
    // beginning and the loop has no jump.
    QTest::newRow("end") << 2.0 << 720.0 << 45.0;
}

void TestWidgets::ringArc()
{
    QFETCH(double, a);
    QFETCH(double, start);
    QFETCH(double, span);
    QCOMPARE(WLoad::arcStart(a), start);
    QCOMPARE(WLoad::arcSpan(a), span);
}

void TestWidgets::ringProgress_data()
{
    QTest::addColumn<double>("p");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("text");
    // Zero means nothing has arrived yet: the ring turns, but without a figure.
    QTest::newRow("waiting") << 0.0 << true << QString();
    QTest::newRow("46%") << 0.456 << true << "46%";
    QTest::newRow("half") << 0.5 << true << "50%";
    // Rounding gives 100% while the ring still shows; what hides it is the progress reaching 1,
    // not the text.
    QTest::newRow("almost") << 0.999 << true << "100%";
    QTest::newRow("done") << 1.0 << false << "100%";
    QTest::newRow("past") << 1.5 << false << "150%";
}

void TestWidgets::ringProgress()
{
    QFETCH(double, p);
    QFETCH(bool, shown);
    QFETCH(QString, text);
    QWidget parent;
    WLoad ring(&parent, 80, 9, 14, QColor(Qt::red));
    // The widget is larger than the diameter passed in: 80 + 9 + 2 = 91 on each side.
    QCOMPARE(ring.size(), QSize(80 + 9 + 2, 80 + 9 + 2));
    QVERIFY(ring.isHidden());
    ring.setProgress(p);
    QCOMPARE(!ring.isHidden(), shown);
    // The animation must run only while the ring shows, so that a hidden ring causes no repaints.
    QCOMPARE(ring.animating(), shown);
    QCOMPARE(ring.text(), text);
    ring.hideRing();
    QVERIFY(ring.isHidden());
    QVERIFY(!ring.animating());
}

void TestWidgets::ringDrawsPercent()
{
    // The percentage is drawn in white; the ring itself is red, on a blue background.
    WLoad ring(nullptr, 80, 9, 14, QColor(Qt::red), QColor(Qt::blue));
    ring.setProgress(0);
    // grab() renders the widget into a pixmap without it being on screen, so no window has to be
    // shown or waited for.
    const QImage waiting = ring.grab().toImage();
    QCOMPARE(countColour(waiting, qRgb(255, 255, 255)), 0);
    QVERIFY(countColour(waiting, qRgb(255, 0, 0)) > 0);
    ring.setProgress(0.456);
    const QImage percent = ring.grab().toImage();
    // Only some white is asked for, since the number of fully white pixels depends on the font and
    // its smoothing.
    QVERIFY(countColour(percent, qRgb(255, 255, 255)) > 0);
    ring.setProgress(1.0);
    QVERIFY(ring.isHidden());
}

void TestWidgets::loadOverlay_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("labelShown");
    QTest::newRow("half, no text") << 0.5 << QString() << true << false;
    QTest::newRow("start with status") << 0.0 << "Error 404 while downloading from dl1" << true << true;
    QTest::newRow("done") << 1.0 << QString() << false << false;
    // Being done wins over a status text: the overlay goes away and the text is not shown.
    QTest::newRow("done with text") << 1.0 << "ignored" << false << false;
}

void TestWidgets::loadOverlay()
{
    QFETCH(double, x);
    QFETCH(QString, text);
    QFETCH(bool, shown);
    QFETCH(bool, labelShown);
    QWidget parent;
    MLoad load(&parent);
    QVERIFY(load.isHidden());
    // A new overlay counts as dismissed, so nothing covers the parent until the first progress
    // below 1.
    QVERIFY(load.dismissed());
    load.setProgress(x, text);
    QCOMPARE(!load.isHidden(), shown);
    QCOMPARE(load.dismissed(), !shown);
    QCOMPARE(!load.ring()->isHidden(), shown);
    // isHidden() is used throughout because the parent is never shown, which would make
    // isVisible() false for every part.
    QCOMPARE(!load.message()->isHidden(), labelShown);
    QCOMPARE(!load.helpButton()->isHidden(), labelShown);
    // A status text is a failing download: the card offers to open the item again or stop it.
    QCOMPARE(!load.retryButton()->isHidden(), labelShown);
    QCOMPARE(!load.closeButton()->isHidden(), labelShown);
    // Once progress has reached 1 the ring and label are out of sight, so their contents are
    // checked only for the rows that show them.
    if (shown) {
        QCOMPARE(load.ring()->progress(), x);
        QCOMPARE(load.message()->text(), text);
    }
    QCOMPARE(load.helpButton()->text(), QStringLiteral("Network Help"));
    QCOMPARE(load.retryButton()->text(), QStringLiteral("Retry"));
    QCOMPARE(load.closeButton()->text(), QStringLiteral("Close"));
}

void TestWidgets::loadOverlayButtons()
{
    QWidget parent;
    parent.resize(600, 400);
    MLoad load(&parent);
    // The overlay is in no layout here, so the test gives it the parent's area by hand; without it
    // the buttons would have no proper place to be clicked.
    load.setGeometry(parent.rect());
    QSignalSpy retry(&load, &MLoad::retryRequested);
    QSignalSpy close(&load, &MLoad::closeRequested);
    load.setProgress(0, QStringLiteral("Error 5 while downloading from dl1"));
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QTest::mouseClick(load.retryButton(), Qt::LeftButton);
    QCOMPARE(retry.count(), 1);
    // Each button must raise its own signal only, so both counters are checked after both clicks.
    QCOMPARE(close.count(), 0);
    QTest::mouseClick(load.closeButton(), Qt::LeftButton);
    QCOMPARE(retry.count(), 1);
    QCOMPARE(close.count(), 1);
    // The download came back: the status goes and the buttons with it.
    load.setProgress(0.4);
    QVERIFY(load.retryButton()->isHidden());
    QVERIFY(load.closeButton()->isHidden());
    QVERIFY(load.message()->isHidden());
}

// The card reads in the interface's direction, inside a media area that is always left to
// right: Retry comes first, on the left or on the right.
void TestWidgets::loadOverlayDirection_data()
{
    QTest::addColumn<bool>("ltr");
    QTest::newRow("left to right") << true;
    QTest::newRow("right to left") << false;
}

void TestWidgets::loadOverlayDirection()
{
    QFETCH(bool, ltr);
    // Set before the overlay is built and put back straight after, so the checks below hold only
    // if the overlay took its direction when it was constructed.
    UiContext::get().ltr = ltr;
    QWidget parent;
    // The parent is fixed to left to right, so a mirrored card can only have got its direction
    // from the interface setting.
    parent.setLayoutDirection(Qt::LeftToRight);
    parent.resize(600, 400);
    MLoad load(&parent);
    UiContext::get().ltr = true;
    load.setGeometry(parent.rect());
    load.setProgress(0, QStringLiteral("Error 5 while downloading from dl1"));
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QTRY_VERIFY(load.retryButton()->isVisible());
    // Both buttons are mapped to the same ancestor, so their x positions can be compared whatever
    // widgets lie between.
    const int retry = load.retryButton()->mapTo(&parent, QPoint(0, 0)).x();
    const int close = load.closeButton()->mapTo(&parent, QPoint(0, 0)).x();
    QCOMPARE(retry < close, ltr);
    QCOMPARE(load.message()->layoutDirection(), ltr ? Qt::LeftToRight : Qt::RightToLeft);
}

// However small the media area, the ring, the text and the buttons each keep their own
// place, and the text fits its label.
void TestWidgets::loadOverlayFits_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("ring");
    QTest::newRow("large") << QSize(960, 540) << true;
    QTest::newRow("medium") << QSize(480, 330) << true;
    QTest::newRow("smallest media area") << QSize(250, 197) << false;
    // Plenty of width does not bring the ring back: at 197 pixels high it is left out, just as in
    // the narrow row.
    QTest::newRow("wide and low") << QSize(900, 197) << false;
}

void TestWidgets::loadOverlayFits()
{
    QFETCH(QSize, size);
    QFETCH(bool, ring);
    QWidget parent;
    parent.resize(size);
    MLoad load(&parent);
    load.setGeometry(parent.rect());
    // The address has no spaces, which makes it the hard case for fitting text into a narrow
    // label.
    const QString text = QStringLiteral("Error 5 while downloading from http://127.0.1.3:43210/"
                                        "0a0b0c0d0e0f101112131415/0a0b0c0d0e0f101112131415L.tavrel");
    load.setProgress(0.3, text);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QTRY_VERIFY(load.message()->isVisible());
    QCOMPARE(!load.ringBox()->isHidden(), ring);
    // The buttons are checked as one block through the widget that holds them. Each part's
    // geometry is read in the card's coordinates.
    QList<QWidget *> parts{load.message(), load.retryButton()->parentWidget(), load.helpButton()};
    if (ring)
        parts.prepend(load.ringBox());
    QWidget *card = load.card();
    for (int i = 0; i < parts.size(); ++i) {
        const QRect a = parts[i]->geometry();
        QVERIFY2(card->rect().contains(a), qPrintable(parts[i]->metaObject()->className()));
        // Starting at i + 1 tests each pair once: four parts give six pairs, and three parts,
        // without the ring, give three.
        for (int j = i + 1; j < parts.size(); ++j)
            QVERIFY2(!a.intersects(parts[j]->geometry()), qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
    }
    // Parts inside the card are not enough; the card itself could still stick out of a low media
    // area.
    QVERIFY(load.rect().contains(card->geometry()));
    QLabel *label = load.message();
    // A wrapped label cuts off what does not fit, so the height its text needs at the present
    // width must not exceed the height it got.
    QVERIFY2(label->heightForWidth(label->width()) <= label->height(),
             qPrintable(QStringLiteral("%1 > %2").arg(label->heightForWidth(label->width())).arg(label->height())));
    // Growing back gives the ring its place again.
    parent.resize(960, 540);
    // Resizing the parent does not resize the overlay in this test, so its geometry is set again.
    load.setGeometry(parent.rect());
    QTRY_VERIFY(load.ringBox()->isVisible());
    QVERIFY(!load.ringBox()->geometry().intersects(load.message()->geometry()));
}

void TestWidgets::loadOverlayWraps_data()
{
    QTest::addColumn<QString>("text");
    // Built once and used in three rows: after a sentence, alone, and after right-to-left text.
    const QString address = QStringLiteral("http://127.0.1.3:43210/0a0b0c0d0e0f101112131415/"
                                           "0a0b0c0d0e0f101112131415L.tavrel");
    QTest::newRow("long address") << QStringLiteral("Error 5 while downloading from ") + address;
    QTest::newRow("address alone") << address;
    // Ordinary words already have places to break, so this row checks that plain wrapping still
    // works.
    QTest::newRow("words") << QStringLiteral("Error 5 while downloading from the second download server again");
    QTest::newRow("persian and address")
        << QStringLiteral("خطای ۵ هنگام دریافت از ") + address;
}

void TestWidgets::loadOverlayWraps()
{
    QFETCH(QString, text);
    QWidget parent;
    parent.resize(800, 450);
    MLoad load(&parent);
    load.setGeometry(parent.rect());
    load.setProgress(0.3, text);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QLabel *label = load.message();
    QWidget *card = label->parentWidget();
    QVERIFY(label->wordWrap());
    // Nothing of the text is lost, only break chances are added.
    QCOMPARE(label->text().remove(QChar(0x200B)), text);
    QVERIFY(card->rect().contains(label->geometry()));
    // Laid out as the label lays it out, the text keeps inside the label.
    QTextDocument doc;
    // The document's default margin would add to its measured size and make fitting text look too
    // large.
    doc.setDocumentMargin(0);
    doc.setDefaultFont(label->font());
    QTextOption option(label->alignment());
    // Breaks only at word boundaries, so a long stretch without a break chance shows up as an
    // ideal width beyond the label. A mode that breaks anywhere would hide that.
    option.setWrapMode(QTextOption::WordWrap);
    doc.setDefaultTextOption(option);
    doc.setPlainText(label->text());
    // Must come before the measurements: it is the width at which the lines are broken, and the
    // height follows from it.
    doc.setTextWidth(label->contentsRect().width());
    QVERIFY2(doc.idealWidth() <= label->contentsRect().width(),
             qPrintable(QStringLiteral("%1 > %2").arg(doc.idealWidth()).arg(label->contentsRect().width())));
    QVERIFY2(doc.size().height() <= label->contentsRect().height(),
             qPrintable(QStringLiteral("%1 > %2").arg(doc.size().height()).arg(label->contentsRect().height())));
}

void TestWidgets::loadOverlaySecondDismiss()
{
    QWidget parent;
    MLoad load(&parent);
    load.setProgress(0.5);
    load.setProgress(1.0);
    QVERIFY(load.isHidden());
    // Once dismissed, another dismissal leaves everything as it is.
    load.ring()->show();
    load.dismiss();
    // isHidden() looks at the ring's own state, so it can be false although the overlay around it
    // is hidden.
    QVERIFY(!load.ring()->isHidden());
    // A new progress shows it again.
    load.setProgress(0.2);
    QVERIFY(!load.isHidden());
    QVERIFY(!load.dismissed());
}

void TestWidgets::loadHelpAddress()
{
    UiContext::get().helpBase = QStringLiteral("help.example/fa");
    QCOMPARE(MLoad::helpUrl(), QUrl(QStringLiteral("https://help.example/fa/player/")));
}

void TestWidgets::paneDirection_data()
{
    QTest::addColumn<bool>("ltr");
    QTest::addColumn<QString>("icon");
    QTest::newRow("left to right") << true << "a1l";
    QTest::newRow("right to left") << false << "a1r";
}

void TestWidgets::paneDirection()
{
    QFETCH(bool, ltr);
    QFETCH(QString, icon);
    // The back button's arrow is chosen while the pane is being built, so the direction has to be
    // set by then and can be put back on the next line.
    UiContext::get().ltr = ltr;
    WPane pane;
    UiContext::get().ltr = true;
    QVERIFY(pane.isHidden());
    QCOMPARE(pane.backButton()->iconName(), icon);
    QCOMPARE(pane.backButton()->toolTip(), QStringLiteral("Back to Courses"));
    QCOMPARE(pane.header()->objectName(), QStringLiteral("SHead"));
    QCOMPARE(pane.headerLayout()->contentsMargins(), QMargins(10, 14, 10, 16));
    QCOMPARE(pane.scrollArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(pane.scrollArea()->widget(), pane.content());
}

void TestWidgets::paneTitleElided_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("rtl");
    QTest::addColumn<bool>("fits");
    QTest::newRow("short") << QStringLiteral("Courses List") << false << true;
    QTest::newRow("long") << QStringLiteral("A Short Tour of Picture and Sound, Second Edition") << false << false;
    QTest::newRow("long, right to left") << QStringLiteral("گشتی کوتاه در تصویر و صدا، ویرایش دوم با درس‌های تازه")
                                         << true << false;
    // The direction of the page and that of the text are separate matters; here they differ, and
    // the title must still be cut as Qt would cut it.
    QTest::newRow("long, in a right-to-left page")
        << QStringLiteral("A Short Tour of Picture and Sound, Second Edition") << true << false;
}

void TestWidgets::paneTitleElided()
{
    QFETCH(QString, text);
    QFETCH(bool, rtl);
    QFETCH(bool, fits);
    WPane pane;
    pane.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // Set on the pane so that it reaches both the title and the comparison label made later;
    // different fonts would spoil the pixel comparison.
    pane.setStyleSheet(QStringLiteral("QLabel {font-size: 17px; font-weight: bold}"));
    auto *button = new QWidget;
    // Takes a fixed share of the header row, so a long title has to give way to it.
    button->setFixedSize(30, 30);
    pane.headerRow()->addWidget(button);
    pane.title()->setText(text);
    // The side bar's pages have a fixed width; the header row cannot widen them.
    pane.setFixedSize(300, 200);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QLabel *title = pane.title();
    // The label keeps the full text; only what it draws is shortened.
    QCOMPARE(title->text(), text);
    const QRect titleArea(title->mapTo(&pane, QPoint(0, 0)), title->size());
    const QRect buttonArea(button->mapTo(&pane, QPoint(0, 0)), button->size());
    QVERIFY(!titleArea.intersects(buttonArea));
    const int room = title->contentsRect().width();
    // Confirms the row's premise with the font really in use. A "long" text that happened to fit
    // would otherwise pass without testing elision.
    QCOMPARE(title->fontMetrics().horizontalAdvance(text) <= room, fits);

    // What the title shows is what Qt's own elision leaves of it in the room it has.
    // A plain label beside it, styled by the same sheet.
    QLabel expected(title->parentWidget());
    expected.setAlignment(title->alignment());
    expected.setText(title->fontMetrics().elidedText(text, Qt::ElideRight, room));
    expected.resize(title->size());
    expected.show();
    QCOMPARE(expected.font(), title->font());
    // U+2026 is the ellipsis that elidedText() puts at the cut, so it must be there exactly when
    // the text does not fit.
    QCOMPARE(expected.text().endsWith(QChar(0x2026)), !fits);
    // Both images are brought to one format first, so that the comparison is about pixels and not
    // about how they are stored.
    QCOMPARE(title->grab().toImage().convertToFormat(QImage::Format_ARGB32),
             expected.grab().toImage().convertToFormat(QImage::Format_ARGB32));
}

void TestWidgets::searchDelay()
{
    SearchPage page;
    page.show();
    page.searchButton()->click();
    QVERIFY(!page.searchRow()->isHidden());
    QVERIFY(page.headerRowWidget()->isHidden());

    QElapsedTimer clock;
    // Started before the first key, so the time measured covers the typing as well as the delay
    // and cannot come out shorter than the delay itself.
    clock.start();
    QTest::keyClicks(page.searchEdit(), QStringLiteral("Ab"));
    // From the first key the ring stands in for the list, which would otherwise show results that
    // no longer match the text.
    QVERIFY(page.scrollArea()->isHidden());
    QVERIFY(!page.ring()->isHidden());
    // Another key while the delay is running: it must lead to one call with all three letters, not
    // one call for each burst.
    QTest::keyClicks(page.searchEdit(), QStringLiteral("c"));
    QVERIFY(page.filtered.isEmpty());

    QTRY_COMPARE_WITH_TIMEOUT(page.filtered.size(), 1, 10000);
    // The timer cannot fire before the delay after the last key.
    QVERIFY(clock.elapsed() >= WSPane::delayMs - 50);
    // "Ab" and then "c" were typed, so the text reaches Filter() in lower case.
    QCOMPARE(page.filtered.first(), QStringLiteral("abc"));
    QVERIFY(page.ring()->isHidden());
    QVERIFY(!page.scrollArea()->isHidden());
    // No second call follows.
    QTest::qWait(WSPane::delayMs + 300);
    QCOMPARE(page.filtered.size(), 1);
}

void TestWidgets::searchButtons()
{
    SearchPage page;
    QCOMPARE(page.searchEdit()->placeholderText(), QStringLiteral("Search"));
    QCOMPARE(page.closeButton()->toolTip(), QStringLiteral("Close Search"));
    QCOMPARE(page.searchRow()->objectName(), QStringLiteral("search"));
    QVERIFY(page.searchRow()->isHidden());
    page.searchButton()->click();
    page.searchEdit()->setText(QStringLiteral("x"));
    page.closeButton()->click();
    // Closing with the button calls Filter() with an empty text at once, which gives the full list
    // back.
    QCOMPARE(page.filtered, QStringList{QString()});
    QVERIFY(page.searchEdit()->text().isEmpty());
    QVERIFY(page.searchRow()->isHidden());
    QVERIFY(!page.headerRowWidget()->isHidden());

    page.searchButton()->click();
    page.searchEdit()->setText(QStringLiteral("y"));
    page.closeSearch();
    // closeSearch() clears and hides the row like the button does but does not call Filter(), so
    // the count stays at 1. A caller that needs the full list has to restore it.
    QCOMPARE(page.filtered.size(), 1);
    QVERIFY(page.searchEdit()->text().isEmpty());
    QVERIFY(page.searchRow()->isHidden());
}

void TestWidgets::closeSearchDropsPendingFilter()
{
    SearchPage page;
    page.show();
    page.searchButton()->click();
    QTest::keyClicks(page.searchEdit(), QStringLiteral("ab"));
    // Called while the typing delay is still running, with "ab" waiting to be filtered.
    page.closeSearch();
    QVERIFY(!page.scrollArea()->isHidden());
    QVERIFY(page.ring()->isHidden());
    // Without a wait longer than the delay, a timer left running would go unnoticed and the check
    // below would prove nothing.
    QTest::qWait(WSPane::delayMs + 300);
    QVERIFY(page.filtered.isEmpty());
}

void TestWidgets::clearingRestoresAtOnce_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("selectAll"); // select the text and delete it, or delete key by key
    QTest::newRow("one letter, deleted") << "a" << false;
    QTest::newRow("a word, deleted key by key") << "abc" << false;
    // Deleting a selection empties the edit in a single change, with no shorter text in between.
    QTest::newRow("a word, selected and deleted") << "abc" << true;
}

// An emptied search edit restores the list without the typing delay; the search typed
// before it is dropped, and narrowing again waits as before.
void TestWidgets::clearingRestoresAtOnce()
{
    QFETCH(QString, typed);
    QFETCH(bool, selectAll);
    SearchPage page;
    page.show();
    page.searchButton()->click();
    QTest::keyClicks(page.searchEdit(), typed);
    if (selectAll) {
        QTest::keyClick(page.searchEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(page.searchEdit(), Qt::Key_Backspace);
    } else {
        for (int i = 0; i < typed.size(); ++i) {
            // Every key that leaves text waits; only the last one empties the edit.
            QCOMPARE(page.filtered.size(), 0);
            QTest::keyClick(page.searchEdit(), Qt::Key_Backspace);
        }
    }
    QVERIFY(page.searchEdit()->text().isEmpty());
    // No event loop has waited since the last key, so the call must have come directly from the
    // change to empty text.
    QCOMPARE(page.filtered, QStringList{QString()});
    QVERIFY(page.ring()->isHidden());
    QVERIFY(!page.scrollArea()->isHidden());
    // The search row stays open for the next search.
    QVERIFY(!page.searchRow()->isHidden());
    // Lets the delay started by the earlier letters run out: a search for them must not replace
    // the restored list.
    QTest::qWait(WSPane::delayMs + 300);
    QCOMPARE(page.filtered, QStringList{QString()});

    QTest::keyClicks(page.searchEdit(), QStringLiteral("x"));
    QVERIFY(page.scrollArea()->isHidden());
    QCOMPARE(page.filtered.size(), 1);
    // The second call comes only after the delay, so emptying the edit has not switched waiting
    // off.
    QTRY_COMPARE_WITH_TIMEOUT(page.filtered.size(), 2, 10000);
    QCOMPARE(page.filtered.last(), QStringLiteral("x"));
}

void TestWidgets::sidePages()
{
    WSide side;
    QCOMPARE(side.objectName(), QStringLiteral("side"));
    QCOMPARE(side.maximumWidth(), 350);
    // PageCount closes the enumeration and serves as the array size, so a new page must be added
    // before it.
    QWidget *pages[WSide::PageCount];
    for (int i = 0; i < WSide::PageCount; ++i) {
        pages[i] = new QWidget;
        side.setPage(WSide::Page(i), pages[i]);
        QCOMPARE(pages[i]->parentWidget(), &side);
        // setPage() takes the page over as a child and hides it; which page is seen is decided
        // later by the open methods.
        QVERIFY(pages[i]->isHidden());
    }
    QSignalSpy idle(&side, &WSide::idleRequested);
    QSignalSpy load(&side, &WSide::coursesRequested);
    QSignalSpy close(&side, &WSide::closeCourseRequested);
    // Turns the state of all pages into one string in enumeration order, so a single comparison
    // shows both the page that is open and that the others are closed. "-+--" means only
    // Downloads.
    const auto shown = [&] {
        QString s;
        for (QWidget *p : pages)
            s += p->isHidden() ? '-' : '+';
        return s; // Courses, Downloads, Settings, Course
    };

    side.openCoursesPage();
    QCOMPARE(shown(), QStringLiteral("+---"));
    side.openDownloads();
    QCOMPARE(shown(), QStringLiteral("-+--"));
    // Opening Downloads asks for idling once; going back to the courses and on to Settings adds
    // only one more.
    QCOMPARE(idle.count(), 1);
    side.openCoursesPage();
    QCOMPARE(shown(), QStringLiteral("+---"));
    side.openSettings();
    QCOMPARE(shown(), QStringLiteral("--+-"));
    QCOMPARE(idle.count(), 2);
    side.openCoursesPage();
    QCOMPARE(shown(), QStringLiteral("+---"));

    // Shown directly, so that showCourses() has something to hide.
    pages[WSide::Course]->show();
    side.showCourses();
    // showCourses() only clears the side bar and asks for the courses by signal. The page appears
    // later, through openCoursesPage().
    QCOMPARE(shown(), QStringLiteral("----"));
    QCOMPARE(load.count(), 1);
    // Only the request is checked: the side bar passes it on by signal.
    side.closeCourse();
    QCOMPARE(close.count(), 1);
}

void TestWidgets::sideCourse()
{
    WSide side;
    auto *settings = new QWidget;
    side.setPage(WSide::Settings, settings);
    // Put on show first, so the handler can tell whether it was hidden before the course was
    // requested.
    settings->show();
    QStringList order;
    connect(&side, &WSide::leavingCourses, this, [&] { order << "leave"; });
    connect(&side, &WSide::courseRequested, this,
            [&](const QString &folder, const QJsonObject &info, const QJsonArray &data, const QStringList &passed) {
                // The two-string arg() fills %1 and %2 in one pass; the calls after it fill %3
                // with the number of data entries and %4 with the passed list.
                order << QStringLiteral("load %1 %2 %3 %4")
                             .arg(folder, info.value("name").toString())
                             .arg(data.size())
                             .arg(passed.join(','));
                // QVERIFY returns from the lambda only, but the failure is still recorded against
                // the test.
                QVERIFY(settings->isHidden());
            });
    side.showCourse(QStringLiteral("/c"), QJsonObject{{"name", "Course"}}, QJsonArray{1, 2},
                    QStringList{"aa", "bb"});
    // Leaving must be announced before the new course is asked for, or the old page could clear
    // what was just loaded. The extra parentheses keep the macro from splitting the list at its
    // comma.
    QCOMPARE(order, (QStringList{"leave", "load /c Course 2 aa,bb"}));
}

void TestWidgets::sideReplacesPage()
{
    WSide side;
    QPointer<QWidget> first = new QWidget;
    side.setPage(WSide::Downloads, first);
    auto *second = new QWidget;
    side.setPage(WSide::Downloads, second);
    // The replaced page is gone as soon as setPage() returns, so pointers to it must not be kept.
    QVERIFY(first.isNull());
    QCOMPARE(side.page(WSide::Downloads), second);
}

void TestWidgets::sideDirection_data()
{
    QTest::addColumn<bool>("ltr");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("English") << true << Qt::LeftToRight;
    QTest::newRow("Farsi") << false << Qt::RightToLeft;
}

void TestWidgets::sideDirection()
{
    QFETCH(bool, ltr);
    QFETCH(Qt::LayoutDirection, direction);
    UiContext::get().ltr = ltr;
    WSide side;
    // Built while the direction is still set: the layout direction is inherited from the side bar,
    // but the arrow icon is chosen in the pane's own constructor.
    auto *page = new WPane;
    side.setPage(WSide::Downloads, page);
    UiContext::get().ltr = true;
    QCOMPARE(side.layoutDirection(), direction);
    // Pages inherit the mirroring from the side bar.
    QCOMPARE(page->layoutDirection(), direction);
    QCOMPARE(page->backButton()->iconName(), ltr ? QStringLiteral("a1l") : QStringLiteral("a1r"));
}

void TestWidgets::dialogDeletedAfterButton_data()
{
    QTest::addColumn<bool>("withAction");
    QTest::newRow("empty action") << false;
    QTest::newRow("counting action") << true;
}

void TestWidgets::dialogDeletedAfterButton()
{
    QFETCH(bool, withAction);
    int runs = 0;
    QPointer<WDialog> dialog = new WDialog;
    QPushButton *button = withAction ? dialog->addButton(QStringLiteral("OK"), [&] { ++runs; })
                                     : dialog->addButton(QStringLiteral("OK"));
    dialog->show();
    QTest::mouseClick(button, Qt::LeftButton);
    // Runs the event loop until the deferred deletion is carried out. The button goes with the
    // dialog, so it must not be used after this.
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(runs, withAction ? 1 : 0);
}

void TestWidgets::iconEngine()
{
    // A red left half on a transparent square.
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8' viewBox='0 0 8 8'>"
                           "<rect x='0' y='0' width='4' height='8' fill='#ff0000'/></svg>";
    // The drawing is 8 units wide and painted at 16 pixels, so the red half covers x from 0 to 7
    // and the rest stays transparent.
    SVGIconEngine engine(svg);
    const QPixmap pixmap = engine.pixmap(QSize(16, 16), QIcon::Normal, QIcon::Off);
    QCOMPARE(pixmap.size(), QSize(16, 16));
    const QImage image = pixmap.toImage();
    QVERIFY(image.hasAlphaChannel());
    // Column 2 lies well inside the red half and column 13 well inside the empty one, away from
    // the smoothed edge between them.
    QCOMPARE(QColor(image.pixel(2, 8)), QColor(Qt::red));
    QCOMPARE(qAlpha(image.pixel(13, 8)), 0);

    // clone() hands over a new engine that the caller owns, hence the unique_ptr.
    std::unique_ptr<QIconEngine> copy(engine.clone());
    QCOMPARE(static_cast<SVGIconEngine *>(copy.get())->svg(), svg);
    const QImage again = copy->pixmap(QSize(16, 16), QIcon::Normal, QIcon::Off).toImage();
    QCOMPARE(again, image);

    // QIcon takes ownership of the engine, so it is created with new and not deleted here.
    QIcon icon(new SVGIconEngine(svg));
    QCOMPARE(QColor(icon.pixmap(QSize(8, 8)).toImage().pixel(1, 1)), QColor(Qt::red));
}

void TestWidgets::accessiblePlainText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("plain");
    // Direction marks such as U+200F guide the layout only, so they are dropped together with the
    // tags.
    QTest::newRow("markup") << QStringLiteral("<div>\u200F<b>Hi</b> there</div>") << QStringLiteral("Hi there");
    // U+2068 and U+2069 isolate the title from the text around it; a reader should get neither.
    QTest::newRow("isolated title") << QStringLiteral("\u200E\u20681. Welcome\u2069") << QStringLiteral("1. Welcome");
    // A paragraph break becomes a space, so that the last and first words do not run together.
    QTest::newRow("paragraphs") << QStringLiteral("<p>One</p><p>Two</p>") << QStringLiteral("One Two");
    QTest::newRow("picture") << QStringLiteral("<p><img src='x.png'>Wave</p>") << QStringLiteral("Wave");
    QTest::newRow("break chances") << QStringLiteral("http://a\u200Bb\u200Bc") << QStringLiteral("http://abc");
    // Persian's zero-width non-joiner is part of the word.
    QTest::newRow("non-joiner kept") << QStringLiteral("\u200Fمی\u200Cکند") << QStringLiteral("می\u200Cکند");
    // A lone bracket does not make a text markup; reading it as HTML could lose what follows.
    QTest::newRow("plain with a bracket") << QStringLiteral("a < b") << QStringLiteral("a < b");
    QTest::newRow("entities") << QStringLiteral("<div>Tom &amp; Jerry</div>") << QStringLiteral("Tom & Jerry");
}

void TestWidgets::accessiblePlainText()
{
    QFETCH(QString, text);
    QFETCH(QString, plain);
    QCOMPARE(Accessible::plainText(text), plain);
}

namespace {
// Stands in for a clickable row that acts when the mouse button is released.
class ClickCounter : public QFrame
{
public:
    int clicks = 0;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Counts a left release inside the widget only, so the accessibility press action has to
        // supply just such an event to be counted.
        if (event->button() == Qt::LeftButton && rect().contains(event->pos()))
            ++clicks;
    }
};
} // namespace

// A clickable row is a button to readers, their press action clicks it, and a row that
// opens and closes says so; a row that only shows something has no press action.
void TestWidgets::accessibleClickable()
{
    QWidget parent;
    auto *row = new ClickCounter;
    row->setParent(&parent);
    row->resize(200, 30);
    Accessible::markClickable(row);
    row->setAccessibleName(QStringLiteral("1. Welcome"));
    auto *shown = new QFrame(&parent);
    // Has a role but is not marked clickable, which makes it the counterpart to the row.
    Accessible::setRole(shown, QAccessible::ListItem);
    QVERIFY(Accessible::isClickable(row));
    QVERIFY(!Accessible::isClickable(shown));

    // Qt keeps the interface and removes it with its widget, so the test must not delete it.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(row);
    QVERIFY(face);
    QCOMPARE(face->role(), QAccessible::Button);
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("1. Welcome"));
    QVERIFY(face->actionInterface());
    QVERIFY(face->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The press is delivered directly, with no event loop in between, and must count as exactly
    // one click.
    QCOMPARE(row->clicks, 1);
    // A row says nothing about opening and closing until setExpanded() has been called on it.
    QVERIFY(!face->state().expandable);

    // Passing false does more than clear a flag: from here on the row is expandable and reports
    // itself as collapsed.
    Accessible::setExpanded(row, false);
    QVERIFY(face->state().expandable);
    QVERIFY(face->state().collapsed);
    QVERIFY(!face->state().expanded);
    Accessible::setExpanded(row, true);
    QVERIFY(face->state().expanded);
    QVERIFY(!face->state().collapsed);

    QAccessibleInterface *shownFace = QAccessible::queryAccessibleInterface(shown);
    QCOMPARE(shownFace->role(), QAccessible::ListItem);
    QVERIFY(!shownFace->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // Asking for an action that is not offered must do nothing, and in particular must not reach
    // the row beside it.
    shownFace->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(row->clicks, 1);
}

// An icon button is named by its tooltip, and follows it.
void TestWidgets::accessibleButtonName()
{
    BButton button(QStringLiteral("search"), QStringLiteral("Search"), 18, 30);
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&button);
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Search"));
    button.setToolTip(QStringLiteral("Close Search"));
    // The same interface is asked again, so the name must be read from the tooltip on each request
    // and not kept from the first one.
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Close Search"));
}

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
