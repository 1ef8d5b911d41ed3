// The downloads page without a network: notices, header buttons, rows and their error
// texts, loading from the store, and the download window against a clock the test sets.
#include "QueueFixture.h"

#include <QDesktopServices>
#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrl>

#include <time.h>

#include "downloads/SDownloader.h"
#include "downloads/SDownloads.h"
#include "downloads/WDownload.h"
#include "widgets/BButton.h"
#include "widgets/WLoad.h"

// QSignalSpy keeps signal arguments as QVariant, so QSqlError has to be a known metatype for
// unreadableQueueIsReported() to read it back.
Q_DECLARE_METATYPE(QSqlError)

// Takes the URLs the page asks the desktop to open.
class UrlSink : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls this by the name given to setUrlHandler(), so it has to stay a slot
    // called open that takes a QUrl.
    void open(const QUrl &url) { urls.append(url); }
};

// The tests share one store but not their rows or page: init() empties the table and sets the
// clock to noon, make() builds the page under test, and cleanup() deletes it. A test that needs
// rows loaded at the start has to insert them before it calls make().
class TestSDownloads : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void emptyNoticeFollowsTheList();
    void noticesWithTheWindowOff();
    void sameVariantQueuedOnce();
    void rowsLoadInQueueOrder();
    void longNameIsElided_data();
    void longNameIsElided();
    void failShowsIconAndText_data();
    void failShowsIconAndText();
    void errorIconIsLastAndSpinnerFirst();
    void resetThenOtherFailure();
    void percentLabel_data();
    void percentLabel();
    void schedule_data();
    void schedule();
    void pauseIcon_data();
    void pauseIcon();
    void timerCrossesTheBoundary();
    void clockChanges_data();
    void clockChanges();
    void entryWithoutCourseFails();
    void resetButtonGoesWithTheLastFailure();
    void helpOpensTheDownloadsPage();
    void deleteButtonRemovesTheRow();
    void unreadableQueueIsReported();

private:
    SDownloads *make();
    // Times on one fixed day, which has no clock change in the zone set by initTestCase(), so the
    // hours in these tests are plain differences.
    static QDateTime at(int h, int m, int s = 0) { return QDateTime(QDate(2026, 3, 10), QTime(h, m, s)); }

    QueueFixture fixture;
    SDownloads *page = nullptr;
    // What the page takes for the current time. It moves when a test assigns to it and at no other
    // moment, so expected timer intervals can be compared to the millisecond.
    QDateTime now;
};

void TestSDownloads::initTestCase()
{
    // A zone with clock changes, for every case: the other cases' days have none.
    qputenv("TZ", "Europe/Berlin");
    // Makes the C library read TZ again, so it has to come after the variable is set.
    tzset();
    QVERIFY(fixture.open());
}

// Runs before each test function and before each of its data rows, so a row starts from an empty
// queue at 12:00 whatever the one before left behind.
void TestSDownloads::init()
{
    QueueFixture::clear();
    now = at(12, 0);
}

void TestSDownloads::cleanup()
{
    delete page;
    // make() deletes the old page before it builds a new one; the null turns that delete into a
    // no-op in the next test.
    page = nullptr;
}

// Deletes an earlier page and builds a new one on the table as it is now. The page belongs to the
// test class, through the page pointer, until cleanup().
SDownloads *TestSDownloads::make()
{
    delete page;
    page = new SDownloads;
    // Captures this, not the value of now, so a test can change the time after the page exists and
    // the page sees it at its next look.
    page->setClock([this] { return now; });
    page->resize(350, 500);
    return page;
}

void TestSDownloads::emptyNoticeFollowsTheList()
{
    make();
    // The page is not shown in these tests, and isVisible() would be false for its children
    // regardless. isHidden() tells whether the widget itself was hidden, which is what is meant
    // here.
    QVERIFY(!page->emptyNotice()->isHidden());
    page->Add(QueueFixture::id(1), QueueFixture::id(2), QueueFixture::id(3), 0, 100, QStringLiteral("One"));
    QVERIFY(page->emptyNotice()->isHidden());
    page->Add(QueueFixture::id(1), QueueFixture::id(2), QueueFixture::id(4), 0, 100, QStringLiteral("Two"));
    // The first removal leaves "Two" in the list and the notice stays hidden; the second empties
    // the list and brings it back. The last check shows that the rows left the store as well.
    page->Remove(page->rows().first());
    QVERIFY(page->emptyNotice()->isHidden());
    page->Remove(page->rows().first());
    QVERIFY(!page->emptyNotice()->isHidden());
    QCOMPARE(QueueFixture::tableRows(), 0);
}

void TestSDownloads::noticesWithTheWindowOff()
{
    make();
    // A start of -1 switches the window off. The list is empty too, so both notices show together
    // and their order can be checked.
    page->Window(-1, 0);
    QVERIFY(!page->offNotice()->isHidden());
    QVERIFY(!page->emptyNotice()->isHidden());
    QVERIFY(page->pauseButton()->isHidden());
    // Directly under the header, the off notice above the empty one.
    QCOMPARE(page->outerLayout()->indexOf(page->offNotice()), 1);
    QCOMPARE(page->outerLayout()->indexOf(page->emptyNotice()), 2);
    QVERIFY(!page->timer().isActive());
    QVERIFY(!page->inWindow());

    // It is 12:00, outside 8 to 9, yet the window is on: that alone hides the off notice and
    // brings the pause button back.
    page->Window(8, 9);
    QVERIFY(page->offNotice()->isHidden());
    QVERIFY(!page->pauseButton()->isHidden());
    // Now a timer is armed for the 8 to 9 window, so switching off has to stop it; the first
    // switch-off had no such window before it.
    page->Window(-1, 0);
    QVERIFY(!page->timer().isActive());
    QVERIFY(!page->inWindow());
}

void TestSDownloads::sameVariantQueuedOnce()
{
    make();
    const QByteArray lid = QueueFixture::id(1), cid = QueueFixture::id(2), mid = QueueFixture::id(3);
    page->Add(lid, cid, mid, 0, 100, QStringLiteral("Lesson"));
    // The same lid, cid, mid and low again: neither the list nor the table may grow.
    page->Add(lid, cid, mid, 0, 100, QStringLiteral("Lesson"));
    QCOMPARE(page->rows().size(), 1);
    QCOMPARE(QueueFixture::tableRows(), 1);
    // The other variant is another file.
    page->Add(lid, cid, mid, 1, 50, QStringLiteral("Lesson"));
    QCOMPARE(page->rows().size(), 2);
    QCOMPARE(QueueFixture::tableRows(), 2);
    // low 1 puts an L between the hex of mid and the extension, so the two variants can lie in one
    // folder under different names.
    QCOMPARE(page->rows().at(1)->fileName(), QString::fromLatin1(mid.toHex()) + QStringLiteral("L.tavrel"));
    QCOMPARE(page->rows().at(0)->fileName(), QString::fromLatin1(mid.toHex()) + QStringLiteral(".tavrel"));
}

// The rows are written straight into the table, since Add() would hand out ids in rising order.
// Ids 30, 20 and 10 go to b, a and c, so the queue order c, a, b differs both from the order of
// insertion and from that of the alphabet.
void TestSDownloads::rowsLoadInQueueOrder()
{
    const QStringList names{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")};
    for (int i = 0; i < names.size(); ++i) {
        QSqlQuery query;
        query.prepare(QStringLiteral("INSERT INTO downloads (id, lid, cid, mid, low, size, name) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        query.addBindValue(30 - 10 * i); // inserted in falling order of id
        query.addBindValue(QueueFixture::id(1));
        query.addBindValue(QueueFixture::id(2));
        query.addBindValue(QueueFixture::id(char(10 + i)));
        query.addBindValue(i % 2);
        query.addBindValue(1000 * (i + 1));
        query.addBindValue(names.at(i));
        QVERIFY(query.exec());
    }
    // Built after the inserts, so the rows come from loading the store and not from Add().
    make();
    QCOMPARE(page->rows().size(), 3);
    QVERIFY(page->emptyNotice()->isHidden());
    // Row 0 is the last one inserted, i = 2: id 30 - 20 = 10, name c, size 1000 * 3 = 3000, low 2
    // % 2 = 0 and mid built from 10 + 2 = 12.
    QCOMPARE(page->rows().at(0)->id, 10);
    QCOMPARE(page->rows().at(0)->name, QStringLiteral("c"));
    QCOMPARE(page->rows().at(0)->size, 3000);
    QCOMPARE(page->rows().at(0)->low, 0);
    QCOMPARE(page->rows().at(0)->mid, QueueFixture::id(12));
    QCOMPARE(page->rows().at(1)->id, 20);
    QCOMPARE(page->rows().at(1)->low, 1);
    QCOMPARE(page->rows().at(2)->name, QStringLiteral("b"));
    for (WDownload *row : page->rows())
        QCOMPARE(row->error, 0);
}

void TestSDownloads::longNameIsElided_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("cut");
    QTest::newRow("short") << QStringLiteral("Lesson 1") << false;
    QTest::newRow("long")
        << QStringLiteral("A very long lesson title that cannot possibly fit into two hundred pixels")
                          << true;
    // Eighty right-to-left letters: the ellipsis has to be at the end of the string, which is at
    // the left on the screen.
    QTest::newRow("farsi long") << QString(80, QChar(0x0633)) << true;
    // This and the next name are short enough to fit as written, so they must come through uncut
    // with their tags as plain characters.
    QTest::newRow("markup shown as text") << QStringLiteral("<b>B</b>") << false;
    QTest::newRow("picture shown as text") << QStringLiteral("<img src=\"/dev/zero\">") << false;
}

void TestSDownloads::longNameIsElided()
{
    QFETCH(QString, name);
    QFETCH(bool, cut);
    WDownload row(1, QueueFixture::id(1), QueueFixture::id(2), QueueFixture::id(3), 0, 10, name);
    const QString shown = row.nameLabel()->text();
    // The tooltip shows the whole name as written; a name that looks like markup is escaped,
    // so a tooltip never loads what a hostile name refers to.
    const QString tip = row.nameLabel()->toolTip();
    // Qt shows a tooltip as rich text if this function says so. For such a name the tooltip must
    // hold escaped text that turns back into the name; any other name must be there unchanged, as
    // escaping would show up in plain text.
    if (Qt::mightBeRichText(name))
        QCOMPARE(QTextDocumentFragment::fromHtml(tip).toPlainText(), name);
    else
        QCOMPARE(tip, name);
    QCOMPARE(row.nameLabel()->textFormat(), Qt::PlainText);
    // The name, in its own direction: isolated whole, the ellipsis inside.
    QVERIFY(shown.startsWith(QChar(0x2068)) && shown.endsWith(QChar(0x2069)));
    // Drops the two isolate characters, one at each end, to leave the name or its shortened form.
    const QString inner = shown.mid(1, shown.size() - 2);
    QCOMPARE(inner != name, cut);
    // Measures the text with its isolates and ellipsis, since the whole of it has to fit the
    // width.
    QVERIFY(QFontMetrics(row.nameLabel()->font()).horizontalAdvance(shown) <= WDownload::nameWidth);
    if (cut)
        QVERIFY(inner.endsWith(QChar(0x2026)));
}

void TestSDownloads::failShowsIconAndText_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("fileError");
    QTest::addColumn<bool>("icon");
    QTest::addColumn<QString>("text");
    // -1 stops the spinner but leaves no icon; the text column is not compared in that case.
    QTest::newRow("interrupted") << -1 << 0 << false << QString();
    QTest::newRow("space") << 1 << 0 << true << QStringLiteral("There was not enough disk space to save the file.");
    // For errors 2 and 3 the second number goes into the message; here file error 5 gives "Error 5
    // occurred". The other rows pass 0.
    QTest::newRow("open") << 2 << 5 << true << QStringLiteral("Error 5 occurred while opening the file.");
    QTest::newRow("write") << 3 << 7 << true << QStringLiteral("Error 7 occurred while writing the file.");
    QTest::newRow("no course") << int(QueueError::CourseMissing) << 0 << true
                               << QStringLiteral("The course of this file is no longer in the library.");
    QTest::newRow("no progress") << 15 << 0 << true
                                 << QStringLiteral("The server sent nothing more of this file after many tries.");
    QTest::newRow("not the publisher's file") << 16 << 0 << true
                                              << QStringLiteral("The file does not match the publisher's copy.");
    // 400 and 404 show the icon with an empty tooltip, so a missing text is expected here and not
    // an oversight in the table.
    QTest::newRow("400") << 400 << 0 << true << QString();
    QTest::newRow("404") << 404 << 0 << true << QString();
}

void TestSDownloads::failShowsIconAndText()
{
    QFETCH(int, error);
    QFETCH(int, fileError);
    QFETCH(bool, icon);
    QFETCH(QString, text);
    WDownload row(1, QueueFixture::id(1), QueueFixture::id(2), QueueFixture::id(3), 0, 10, QStringLiteral("x"));
    // isVisible() needs the whole chain of widgets on screen, so this row is really shown, unlike
    // the page in the other tests.
    row.show();
    row.Busy();
    QVERIFY(row.spinner()->isVisible());
    QVERIFY(row.spinner()->animating());
    row.Fail(error, fileError);
    QCOMPARE(row.error, error);
    QVERIFY(!row.spinner()->isVisible());
    QVERIFY(!row.spinner()->animating());
    // The icon is not made before it is needed and the pointer may be null; the left side keeps
    // the comparison from using it then.
    QCOMPARE(row.errorIcon() && row.errorIcon()->isVisible(), icon);
    if (icon) {
        QCOMPARE(row.errorIcon()->toolTip(), text);
        QVERIFY(!row.errorIcon()->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(row.errorIcon()->pixmap(Qt::ReturnByValue).size(), QSize(16, 16));
    }
    // A new start hides the icon again.
    row.Busy();
    QVERIFY(!row.errorIcon() || !row.errorIcon()->isVisible());
    QVERIFY(row.spinner()->isVisible());
}

void TestSDownloads::errorIconIsLastAndSpinnerFirst()
{
    WDownload row(1, QueueFixture::id(1), QueueFixture::id(2), QueueFixture::id(3), 0, 10, QStringLiteral("x"));
    // Neither widget exists in a new row, so a long queue does not pay for spinners and icons that
    // are not in use.
    QVERIFY(!row.spinner());
    QVERIFY(!row.errorIcon());
    row.Fail(404, 0); // the first call of either makes the spinner
    QVERIFY(row.spinner());
    QVERIFY(row.errorIcon());
    QLayout *layout = row.layout();
    // Positions are counted from the end of the layout, so the test holds however many items lie
    // between the delete button and the spinner.
    QCOMPARE(layout->itemAt(layout->count() - 1)->widget(), static_cast<QWidget *>(row.errorIcon()));
    QCOMPARE(layout->itemAt(layout->count() - 2)->widget(), static_cast<QWidget *>(row.spinner()));
    QCOMPARE(layout->itemAt(0)->widget(), static_cast<QWidget *>(row.deleteButton()));
    QCOMPARE(row.deleteButton()->toolTip(), QStringLiteral("Download Delete"));
    QCOMPARE(row.deleteButton()->iconName(), QStringLiteral("close"));
    QCOMPARE(row.deleteButton()->size(), QSize(14, 14));
}

void TestSDownloads::resetThenOtherFailure()
{
    make();
    page->Add(QueueFixture::id(1), QueueFixture::id(2), QueueFixture::id(3), 0, 100, QStringLiteral("One"));
    WDownload *row = page->rows().first();
    row->Fail(1, 0);
    QCOMPARE(row->errorIcon()->toolTip(), QStringLiteral("There was not enough disk space to save the file."));
    // The row was made to fail directly, behind the page's back, so the button is shown by hand to
    // give ResetErrors() something to hide.
    page->resetButton()->show();
    page->ResetErrors();
    QCOMPARE(row->error, 0);
    QVERIFY(row->errorIcon()->isHidden());
    QVERIFY(page->resetButton()->isHidden());
    // 404 has no text of its own, so an empty tooltip proves that the disk space message of the
    // first failure is gone.
    row->Fail(404, 0);
    QVERIFY(!row->errorIcon()->isHidden());
    QCOMPARE(row->errorIcon()->toolTip(), QString());
}

void TestSDownloads::percentLabel_data()
{
    QTest::addColumn<double>("fraction");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0%");
    // The percentage is cut off, not rounded: 0.429 gives 42 and 0.9999 gives 99, so 100% does not
    // appear before the file is complete.
    QTest::newRow("truncated") << 0.429 << QStringLiteral("42%");
    QTest::newRow("almost") << 0.9999 << QStringLiteral("99%");
    QTest::newRow("half") << 0.5 << QStringLiteral("50%");
}

void TestSDownloads::percentLabel()
{
    QFETCH(double, fraction);
    QFETCH(QString, text);
    WDownload row(1, QueueFixture::id(1), QueueFixture::id(2), QueueFixture::id(3), 0, 10, QStringLiteral("x"));
    // Until the first SetPercent() the label is empty, which tells a waiting row from one that has
    // started and stands at 0%.
    QCOMPARE(row.percentLabel()->text(), QString());
    row.SetPercent(fraction);
    QCOMPARE(row.percentLabel()->text(), text);
}

// Each row gives a window in whole hours, the time on the clock, whether that lies inside, and
// when the timer should fire. That moment is one second past the next boundary, so that the
// evaluation it triggers falls clearly on the other side.
void TestSDownloads::schedule_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("till");
    QTest::addColumn<QDateTime>("clock");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<QDateTime>("fires");
    const QDate day(2026, 3, 10), next = day.addDays(1);
    auto t = [](const QDate &d, int h, int m, int s = 0) { return QDateTime(d, QTime(h, m, s)); };
    QTest::newRow("22-24 at 21:30") << 22 << 24 << t(day, 21, 30) << false << t(day, 22, 0, 1);
    // A till of 24 means midnight at the end of the day, so the timer runs into the next date.
    QTest::newRow("22-24 at 23:00") << 22 << 24 << t(day, 23, 0) << true << t(next, 0, 0, 1);
    // One second after that midnight the window is over, and the next start is 22:00 of the day
    // that has just begun.
    QTest::newRow("22-24 at 00:00:01") << 22 << 24 << t(day, 0, 0, 1) << false << t(day, 22, 0, 1);
    QTest::newRow("1-5 at 06:00") << 1 << 5 << t(day, 6, 0) << false << t(next, 1, 0, 1);
    // The exact start still counts as outside, with a wait of one second; together with the
    // 05:00:00 row this shows that neither boundary belongs to the window.
    QTest::newRow("1-5 at 01:00:00") << 1 << 5 << t(day, 1, 0) << false << t(day, 1, 0, 1);
    QTest::newRow("1-5 at 04:59:59") << 1 << 5 << t(day, 4, 59, 59) << true << t(day, 5, 0, 1);
    QTest::newRow("1-5 at 05:00:00") << 1 << 5 << t(day, 5, 0) << false << t(next, 1, 0, 1);
    // Even a window that spans the whole day has a boundary at midnight, where the timer fires and
    // the page works out the next day.
    QTest::newRow("0-24 at noon") << 0 << 24 << t(day, 12, 0) << true << t(next, 0, 0, 1);
    QTest::newRow("0-1 at 00:30") << 0 << 1 << t(day, 0, 30) << true << t(day, 1, 0, 1);
}

void TestSDownloads::schedule()
{
    QFETCH(int, from);
    QFETCH(int, till);
    QFETCH(QDateTime, clock);
    QFETCH(bool, inside);
    QFETCH(QDateTime, fires);
    make();
    // Set after make() and before Window(), which is the call that reads the clock and arms the
    // timer.
    now = clock;
    page->Window(from, till);
    QCOMPARE(page->from(), from);
    QCOMPARE(page->till(), till);
    QCOMPARE(page->inWindow(), inside);
    QVERIFY(page->timer().isActive());
    QVERIFY(page->timer().isSingleShot());
    // From 21:30 to 22:00:01 is 30 minutes and 1 second, so the first row expects 1,801,000 ms.
    QCOMPARE(qint64(page->timer().interval()), clock.msecsTo(fires));
    QCOMPARE(page->pauseButton()->iconName(), inside ? QStringLiteral("pause_on") : QStringLiteral("pause"));
}

void TestSDownloads::pauseIcon_data()
{
    QTest::addColumn<bool>("inside");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<QString>("icon");
    // The icon name has two independent parts: pause or play for the user's switch, and _on when
    // the clock is inside the window.
    QTest::newRow("running outside") << false << false << QStringLiteral("pause");
    QTest::newRow("running inside") << true << false << QStringLiteral("pause_on");
    QTest::newRow("paused outside") << false << true << QStringLiteral("play");
    QTest::newRow("paused inside") << true << true << QStringLiteral("play_on");
}

void TestSDownloads::pauseIcon()
{
    QFETCH(bool, inside);
    QFETCH(bool, paused);
    QFETCH(QString, icon);
    make();
    // 10:00 lies inside the 9 to 11 window and 20:00 outside it.
    now = at(inside ? 10 : 20, 0);
    page->Window(9, 11);
    QCOMPARE(page->inWindow(), inside);
    if (paused)
        page->pauseButton()->click(); // the button toggles the pause state
    QCOMPARE(page->paused(), paused);
    QCOMPARE(page->pauseButton()->iconName(), icon);
    // The window boundary keeps the user's pause.
    page->Schedule();
    QCOMPARE(page->paused(), paused);
    QCOMPARE(page->pauseButton()->iconName(), icon);
    QCOMPARE(page->pauseButton()->toolTip(), QStringLiteral("Pause/Download"));
}

// The one test here that lets the boundary timer run out by itself; the others read its interval
// or call Schedule() directly. 21:59:59 to 22:00:01 is 2000 ms, short enough to wait for.
void TestSDownloads::timerCrossesTheBoundary()
{
    make();
    now = at(21, 59, 59);
    page->Window(22, 24);
    QVERIFY(!page->inWindow());
    QCOMPARE(page->timer().interval(), 2000);
    // The test's clock does not advance while the real timer runs, so it is moved ahead before the
    // wait. With the old time the evaluation would still find itself outside.
    now = at(22, 0, 1); // what the clock says when the timer fires
    QTRY_VERIFY_WITH_TIMEOUT(page->inWindow(), 10000);
    QCOMPARE(page->pauseButton()->iconName(), QStringLiteral("pause_on"));
    // The window ends at midnight, so the timer is set again for 00:00:01, two hours ahead.
    QCOMPARE(qint64(page->timer().interval()), now.msecsTo(QDateTime(QDate(2026, 3, 11), QTime(0, 0, 1))));
}

// Berlin's clocks jump from 02:00 to 03:00 on 2027-03-28 and fall back from 03:00 to 02:00
// on 2027-10-31. A window boundary the clocks skip is the moment they jump to; one they show
// twice is the first time they show it.
void TestSDownloads::clockChanges_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("till");
    QTest::addColumn<QDateTime>("clock");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<QDateTime>("fires");
    QTest::addColumn<bool>("then"); // inside the window when the timer has fired
    const QDate spring(2027, 3, 28), autumn(2027, 10, 31);
    // Local time given with its offset, so the repeated hour can be named twice.
    auto winter = [](const QDate &d, int h, int m, int s = 0) {
        return QDateTime(d, QTime(h, m, s), Qt::OffsetFromUTC, 3600).toLocalTime();
    };
    // Summer time is two hours ahead of UTC and winter time one. On the autumn day summer 02:30 is
    // 00:30 UTC and winter 02:30 is 01:30 UTC: the same reading on the clock, an hour apart.
    auto summer = [](const QDate &d, int h, int m, int s = 0) {
        return QDateTime(d, QTime(h, m, s), Qt::OffsetFromUTC, 7200).toLocalTime();
    };
    // 02:00 does not exist on this day, so the window starts at 03:00 summer time. From 01:30 that
    // is half an hour away, and the timer is set for 1,801,000 ms although the clock readings
    // differ by an hour and a half.
    QTest::newRow("2-4 at 01:30, start skipped")
        << 2 << 4 << winter(spring, 1, 30) << false << summer(spring, 3, 0, 1) << true;
    QTest::newRow("2-4 at 03:30, start skipped")
        << 2 << 4 << summer(spring, 3, 30) << true << summer(spring, 4, 0, 1) << false;
    // The end is moved in the same way: the window runs from 00:00 to the jump, so one second
    // after it the page is outside.
    QTest::newRow("0-2 at 01:30, end skipped")
        << 0 << 2 << winter(spring, 1, 30) << true << summer(spring, 3, 0, 1) << false;
    QTest::newRow("0-2 at 03:00:01, end skipped")
        << 0 << 2 << summer(spring, 3, 0, 1) << false << summer(spring.addDays(1), 0, 0, 1) << true;
    // Start and end both move to 03:00, which leaves nothing between them. The timer still fires
    // after the jump, finds itself outside, and the next row shows it waiting for 02:00 of the
    // following day.
    QTest::newRow("2-3 at 01:00, whole window skipped")
        << 2 << 3 << winter(spring, 1, 0) << false << summer(spring, 3, 0, 1) << false;
    QTest::newRow("2-3 at 03:00:01, whole window skipped")
        << 2 << 3 << summer(spring, 3, 0, 1) << false << summer(spring.addDays(1), 2, 0, 1) << true;
    // The skipped start belongs to tomorrow's date here, so the shift has to work for the
    // following day as well: from 12:00 the wait is 14 hours and 1 second.
    QTest::newRow("2-4 the day before, tomorrow's start skipped")
        << 2 << 4 << winter(spring.addDays(-1), 12, 0) << false << summer(spring, 3, 0, 1) << true;
    // The window opens when 02:00 first shows and closes at 03:00, which comes once, in winter
    // time. It lasts two real hours, and both readings of 02:30 are inside.
    QTest::newRow("2-3 at 02:30 first time")
        << 2 << 3 << summer(autumn, 2, 30) << true << winter(autumn, 3, 0, 1) << false;
    QTest::newRow("2-3 at 02:30 second time")
        << 2 << 3 << winter(autumn, 2, 30) << true << winter(autumn, 3, 0, 1) << false;
    QTest::newRow("2-4 at 01:30, start repeated")
        << 2 << 4 << summer(autumn, 1, 30) << false << summer(autumn, 2, 0, 1) << true;
    // An end at a repeated hour is taken at its first showing, so the window closes at 02:00
    // summer time and does not open again when the clock goes back, as the next row checks.
    QTest::newRow("0-2 at 01:30, end repeated")
        << 0 << 2 << summer(autumn, 1, 30) << true << summer(autumn, 2, 0, 1) << false;
    QTest::newRow("0-2 at 02:30 second time, end repeated")
        << 0 << 2 << winter(autumn, 2, 30) << false << winter(autumn.addDays(1), 0, 0, 1) << true;
}

void TestSDownloads::clockChanges()
{
    QFETCH(int, from);
    QFETCH(int, till);
    QFETCH(QDateTime, clock);
    QFETCH(bool, inside);
    QFETCH(QDateTime, fires);
    QFETCH(bool, then);
    // The zone must really have the change, or every row would prove nothing.
    QVERIFY2(!QDateTime(QDate(2027, 3, 28), QTime(2, 30)).isValid(), "Europe/Berlin time zone data missing");
    QVERIFY(clock.isValid() && fires.isValid());
    make();
    now = clock;
    page->Window(from, till);
    QCOMPARE(page->inWindow(), inside);
    QVERIFY(page->timer().isActive());
    // msecsTo() counts the time that really passes, not the difference between clock readings, so
    // it is right across a change too.
    QCOMPARE(qint64(page->timer().interval()), clock.msecsTo(fires));

    // When the timer fires, the next evaluation lies on the far side of the boundary and
    // waits for the next one: the timer never comes back a second later.
    now = fires;
    // Stands in for the timer firing: the clock is at the expected moment and the evaluation is
    // called directly, as nobody can wait hours for it.
    page->Schedule();
    QCOMPARE(page->inWindow(), then);
    // One second past a boundary, the next one in these rows is an hour or more away, so a wait of
    // a minute or less means the same boundary was found again.
    QVERIFY2(page->timer().interval() > 60 * 1000, qPrintable(QString::number(page->timer().interval())));
}

void TestSDownloads::entryWithoutCourseFails()
{
    make();
    now = at(12, 0);
    page->Window(0, 24);
    // No course was added for ids 7 and 8. The window is open, so the entry gets its turn within
    // Add() and the results can be checked without waiting.
    page->Add(QueueFixture::id(7), QueueFixture::id(8), QueueFixture::id(3), 0, 100, QStringLiteral("Orphan"));
    QCOMPARE(page->rows().size(), 1);
    WDownload *row = page->rows().first();
    QCOMPARE(row->error, int(QueueError::CourseMissing));
    QVERIFY(!row->errorIcon()->isHidden());
    QVERIFY(!page->resetButton()->isHidden());
    // -1 stands for no entry in progress: the failed one must not hold the place, or the queue
    // would stop at it.
    QCOMPARE(page->currentId(), -1);
    QVERIFY(!page->worker()->busy);
    // It stays in the queue and in the store, for when the course comes back.
    QCOMPARE(QueueFixture::tableRows(), 1);
}

void TestSDownloads::resetButtonGoesWithTheLastFailure()
{
    make();
    page->Add(QueueFixture::id(7), QueueFixture::id(8), QueueFixture::id(3), 0, 100, QStringLiteral("A"));
    page->Add(QueueFixture::id(7), QueueFixture::id(8), QueueFixture::id(4), 0, 100, QStringLiteral("B"));
    // One call carries the queue through both rows: the failure of A has to lead on to B for the
    // second check to hold.
    page->Window(0, 24); // no course row: both fail at their turn
    QCOMPARE(page->rows().at(0)->error, int(QueueError::CourseMissing));
    QCOMPARE(page->rows().at(1)->error, int(QueueError::CourseMissing));
    QVERIFY(!page->resetButton()->isHidden());
    page->Remove(page->rows().first());
    // B is still in error, so the button has to stay; removing a failed row may hide it only when
    // no other failure is left.
    QVERIFY(!page->resetButton()->isHidden());
    page->Remove(page->rows().first());
    QVERIFY(page->resetButton()->isHidden());
}

void TestSDownloads::helpOpensTheDownloadsPage()
{
    UrlSink sink;
    // Sends https links to the sink instead of a browser, so the click can be checked without
    // leaving the test.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &sink, "open");
    make();
    QCOMPARE(page->helpButton()->toolTip(), QStringLiteral("Download Help"));
    page->helpButton()->click();
    // Taken back before the checks, because a failing QCOMPARE returns at once and the handler
    // would be left pointing at sink, which is gone by then.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(sink.urls, QList<QUrl>{QUrl(QStringLiteral("https://help.test/en/player/help/downloads"))});
    QCOMPARE(page->title()->text(), QStringLiteral("Download List"));
    QCOMPARE(page->resetButton()->toolTip(), QStringLiteral("Reset Errors"));
    QVERIFY(page->resetButton()->isHidden());
}

void TestSDownloads::deleteButtonRemovesTheRow()
{
    make();
    page->Add(QueueFixture::id(1), QueueFixture::id(2), QueueFixture::id(3), 0, 100, QStringLiteral("One"));
    page->Add(QueueFixture::id(1), QueueFixture::id(2), QueueFixture::id(4), 0, 100, QStringLiteral("Two"));
    // A QPointer turns null when its object is destroyed, which the last check of this test relies
    // on.
    QPointer<WDownload> first = page->rows().first();
    first->deleteButton()->click();
    QCOMPARE(page->rows().size(), 1);
    QCOMPARE(page->rows().first()->name, QStringLiteral("Two"));
    QCOMPARE(QueueFixture::tableRows(), 1);
    // The list and the table change at once, but the widget may go a little later: the click comes
    // from the row's own button, so it may have to outlive the call. Waiting runs the event loop
    // that completes the deletion.
    QTRY_VERIFY(first.isNull());
}

void TestSDownloads::unreadableQueueIsReported()
{
    // Without its table the query that loads the queue fails, while the database itself stays
    // open.
    QSqlQuery().exec(QStringLiteral("ALTER TABLE downloads RENAME TO gone"));
    make();
    qRegisterMetaType<QSqlError>();
    QSignalSpy spy(page, &SDownloads::dbError);
    // The spy is connected after the page was built, so the error has to be reported from the
    // event loop. A signal sent from the constructor would reach no one, and this wait would time
    // out.
    QVERIFY(spy.wait(5000));
    QCOMPARE(spy.count(), 1);
    QVERIFY(spy.first().first().value<QSqlError>().type() != QSqlError::NoError);
    // After a failed load the page is usable and looks like one with an empty queue.
    QVERIFY(page->rows().isEmpty());
    QVERIFY(!page->emptyNotice()->isHidden());
    // Deleted here and not left to cleanup(), so the page is gone before the table gets its name
    // back; the null keeps cleanup() from deleting it twice.
    delete page;
    page = nullptr;
    // The store is shared by the whole run, and init() clears this table, so the name has to be
    // restored.
    QVERIFY(QSqlQuery().exec(QStringLiteral("ALTER TABLE gone RENAME TO downloads")));
}

QTEST_MAIN(TestSDownloads)
#include "tst_sdownloads.moc"
