// The main window offscreen: the layout switch, the wheel, the speed warning, refused
// openings and the gate, a course gone from the store, the window's own exam and text
// overlays, and the close sequence.
#include "app/CourseController.h"
#include "app/PlaybackSession.h"
#include "app/Win.h"
#include "app/WindowPlace.h"
#include "platform/AlwaysOnTop.h"

#include "courses/CourseDoc.h"
#include "courses/MError.h"
#include "courses/SCourse.h"
#include "courses/SCourses.h"
#include "courses/WCourse.h"
#include "courses/WMedia.h"
#include "courses/WSegment.h"
#include "engine/audio/NullSoundDevice.h"
#include "exams/BLoad.h"
#include "exams/ExamFixture.h"
#include "exams/MExam.h"
#include "exams/MText.h"
#include "exams/WQuestion.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/WHead.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "resources/Codes.h"
#include "store/HomeServer.h"
#include "store/HomeTestServer.h"
#include "store/Outbox.h"
#include "store/PassedExams.h"
#include "store/Settings.h"
#include "store/Store.h"
#include "widgets/BButton.h"
#include "widgets/WDialog.h"
#include "widgets/WSide.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QAbstractScrollArea>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// Both ids are twelve bytes, written as 24 hex digits. Together they name the one course row the
// tests use: addCourse stores it under them, and Course() and PassedExams are asked with the same
// pair, so a change in only one of those places would turn an opened course into a missing one.
static const QByteArray lidBytes = QByteArray::fromHex("0a0a0a0a0a0a0a0a0a0a0a0a");
static const QByteArray cidBytes = QByteArray::fromHex("0b0b0b0b0b0b0b0b0b0b0b0b");

// Each test drives a fresh Win made in init() over one store that initTestCase opens for the whole
// run. Store tables and Settings outlive a single test, so init() clears the courses and settings
// before it builds the window. Dialogs go to a handler that counts them and keeps their text,
// which lets tests check a warning without a person answering it. A restart is played by deleting
// the window and making another over the same store.
class TestWin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void layout_data();
    void layout();
    void wheel_data();
    void wheel();
    void rateWarningOnce();
    void volumeAndRateReachSettings();
    void gateAndCurrentRow();
    void gateChain();
    void openInUnopenedSegment();
    void courseGone();
    void courseOpens();
    void downloadsAndFiles();
    void pin();
    void fullScreenHidesTheSide_data();
    void fullScreenHidesTheSide();
    void closeWritesSettings();
    void placeKeptForTheNextStart();
    void maximisedKept();
    void placeFittedToASmallerScreen_data();
    void placeFittedToASmallerScreen();
    void closeRefusedDuringExam();
    void overlaysAreTheWindows();
    void examClearsTheFloatingBars();
    void titleBarOverTheCard_data();
    void titleBarOverTheCard();

private:
    // Stores one course under the fixed ids, with the given JSON array as its item list. The
    // window is not told: a test must open the course or reload the library afterwards.
    void addCourse(const QByteArray &data);
    // Reads a setting from the table itself, not from Settings, so a test can tell a value that is
    // saved from one that is only in memory. A missing row and a failed query both give a null
    // string.
    QString configValue(const QString &key);
    // The directories are removed when the test object is destroyed. They are shared by the whole
    // run, so files a test leaves in courseDir are still there for the next one.
    QTemporaryDir storeDir, courseDir, certDir;
    QString cert, key;
    HomeTestServer home;
    // Owned by hand. Tests that play a restart delete it and store a new one here, so cleanup()
    // deletes whichever window came last.
    Win *win = nullptr;
    // Dialogs raised since init(), counted by the answer handler, not the number still open.
    int dialogs = 0;
    QString lastMessage;
};

void TestWin::initTestCase()
{
    QVERIFY(storeDir.isValid());
    // The store must be open before init() runs, since its queries use the default database
    // connection.
    QVERIFY(Store::open(storeDir.path()));
    // Nothing may leave the machine: every server is a closed loopback port.
    qputenv("CORVANTA_HOME_HOST", "127.0.0.1:9");
    qputenv("CORVANTA_DOWNLOAD_HOSTS", "127.0.0.%1:9");
    // A loopback home server for the test that needs one answering; trusted from the start,
    // since the window's client reads the extra authorities when it is made.
    QString error;
    QVERIFY2(HomeTestServer::makeCertificate(certDir.path(), "home", &cert, &key, &error), qPrintable(error));
    // Set before the call below, which takes the authorities from it, and before the first window
    // is made in init().
    qputenv("CORVANTA_CA_CERTS", cert.toLocal8Bit());
    QCOMPARE(HomeServer::trustExtraAuthorities(), QString());
    QVERIFY(home.start(cert, key));
}

void TestWin::init()
{
    // These queries run before the window is built, so it cannot start from a course or setting
    // that an earlier test left.
    QSqlQuery().exec(QStringLiteral("DELETE FROM courses"));
    // The 'ver' row stays; the other settings go, so configValue() later finds only what the
    // current test caused to be written.
    QSqlQuery().exec(QStringLiteral("DELETE FROM configs WHERE key <> 'ver'"));
    // Follows the deletes, so Settings is read from the emptied table, and precedes the window,
    // which takes its volume and rate from Settings when it is built.
    Store::loadSettings();
    Settings::get().helpBase = QStringLiteral("help.test/en");
    dialogs = 0;
    lastMessage.clear();
    // The handler only records; it presses no button. That is why rateWarningOnce can still find
    // the dialog afterwards and click in it. The text is read as a property, so the body need not
    // be cast to a label class.
    WDialog::setAnswer([this](WDialog *dialog) {
        ++dialogs;
        lastMessage = dialog->body()->property("text").toString();
    });
    // Built last, so that dialogs raised during construction are counted too.
    win = new Win(std::make_unique<NullSoundDevice>());
}

// QtTest runs this after a failed test as well, so what a test changes for the whole process is
// put back here and not at the end of the test.
void TestWin::cleanup()
{
    // The window goes before the handler is removed, so a dialog raised while it closes down still
    // reaches the handler.
    delete win;
    win = nullptr;
    WDialog::setAnswer({});
    // overlaysAreTheWindows points this at the live loopback server; the next window must find the
    // closed port again.
    qputenv("CORVANTA_HOME_HOST", "127.0.0.1:9");
    home.clearRequests();
}

void TestWin::addCourse(const QByteArray &data)
{
    QSqlQuery q;
    // The values are bound by position, so the bind calls below must keep the order of the column
    // list.
    q.prepare(QStringLiteral("INSERT INTO courses (lid, cid, info, data, path) VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(lidBytes);
    q.addBindValue(cidBytes);
    q.addBindValue(QStringLiteral(R"({"name":"Piano"})"));
    q.addBindValue(data);
    q.addBindValue(courseDir.path());
    // A failed QVERIFY in a helper leaves only the helper: the test is marked as failed, but its
    // caller carries on without the course.
    QVERIFY(q.exec());
}

QString TestWin::configValue(const QString &key)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT val FROM configs WHERE key = ?"));
    q.addBindValue(key);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

void TestWin::layout_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("narrow");
    QTest::newRow("600") << 600 << 1;
    QTest::newRow("650 is narrow") << 650 << 1;
    // 650 and 651 pin the threshold from both sides: 650 still counts as narrow, 651 is the first
    // wide width.
    QTest::newRow("651 is wide") << 651 << 0;
    QTest::newRow("700") << 700 << 0;
}

void TestWin::layout()
{
    QFETCH(int, width);
    QFETCH(int, narrow);
    // Start from the other side of the threshold so the switch happens.
    win->resize(narrow ? 900 : 500, 600);
    // Waits for the first switch to be done. For width 650 the window goes to 900 and must report
    // 0 before it is resized to 650 and must report 1.
    QTRY_COMPARE(win->narrow(), narrow ? 0 : 1);
    win->resize(width, 600);
    QTRY_COMPARE(win->narrow(), narrow);
    // If the side bar were not in the grid, indexOf() would give -1 and getItemPosition() would
    // leave these as they are, so a row of -1 fails the check below.
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    win->grid()->getItemPosition(win->grid()->indexOf(win->side()), &row, &column, &rowSpan, &columnSpan);
    // Narrow puts the side bar under the media area, at row 1, column 0; wide puts it to the
    // right, at row 0, column 1.
    QCOMPARE(row, narrow ? 1 : 0);
    QCOMPARE(column, narrow ? 0 : 1);
    if (narrow) {
        // Both limits must be lifted again: left at 350, they would keep the side bar from filling
        // a narrow window's width.
        QCOMPARE(win->side()->minimumWidth(), 0);
        QCOMPARE(win->side()->maximumWidth(), QWIDGETSIZE_MAX);
    } else {
        // Equal minimum and maximum fix the width at 350, so the media area takes up the rest of a
        // wide window.
        QCOMPARE(win->side()->minimumWidth(), 350);
        QCOMPARE(win->side()->maximumWidth(), 350);
    }
}

void TestWin::wheel_data()
{
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<int>("change");
    QTest::newRow("up") << QPoint(0, 120) << 1;
    QTest::newRow("down") << QPoint(0, -120) << -1;
    // With no vertical part the event counts as a step down, whichever way the wheel moved
    // sideways: only a positive vertical delta raises the volume.
    QTest::newRow("horizontal lowers") << QPoint(120, 0) << -1;
    QTest::newRow("horizontal back lowers") << QPoint(-120, 0) << -1;
}

void TestWin::wheel()
{
    QFETCH(QPoint, delta);
    QFETCH(int, change);
    WGain *gain = win->media()->foot()->gain();
    // The start value with an emptied settings table; the expected results below, 51 or 49, are
    // counted from it.
    QCOMPARE(gain->value(), 50);
    const QPointF at(10, 10);
    // The empty point is the pixel delta and the one after it the angle delta, so the handler has
    // only the angle to go by, as with a plain mouse wheel. 120 is one notch.
    QWheelEvent event(at, win->media()->mapToGlobal(at.toPoint()), QPoint(), delta, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // sendEvent() delivers the event before it returns, so the volume can be checked at once.
    QVERIFY(QApplication::sendEvent(win->media(), &event));
    QCOMPARE(gain->value(), 50 + change);
    QCOMPARE(Settings::get().pgain, 50 + change);
}

void TestWin::rateWarningOnce()
{
    WRate *rate = win->media()->foot()->rate();
    // 5 is the highest rate that brings no warning.
    rate->step(5, false);
    QCOMPARE(dialogs, 0);
    // Stepping above 5 warns; a warning still open is not repeated.
    rate->step(6, false);
    QCOMPARE(dialogs, 1);
    QCOMPARE(lastMessage, QStringLiteral("<div>Rate Computation.</div>"));
    rate->step(7, false);
    QCOMPARE(dialogs, 1);
    // "Understand" stores the acknowledgement; no warning after it.
    WDialog *warning = win->findChild<WDialog *>();
    // The dialog is a child of the window and still open, since the handler did not answer it.
    QVERIFY(warning);
    QVERIFY(warning->clickButton(QStringLiteral("Understand")));
    QVERIFY(Settings::get().pratea);
    // Read from the table while the window is still open: the acknowledgement is saved at once and
    // does not wait for the close, as volume and rate do.
    QCOMPARE(configValue(QStringLiteral("pratea")), QStringLiteral("1"));
    // Up to 8, down to 3 and up to 9 crosses the limit again, which would show a warning that came
    // back after the rate had dropped.
    rate->step(8, false);
    rate->step(3, false);
    rate->step(9, false);
    QCOMPARE(dialogs, 1);
    // Step 9 reads 1.4x here and step 2 reads 0.7x in the next test: seven steps apart and 0.7
    // apart, or 0.1 a step.
    QCOMPARE(rate->label()->text(), QStringLiteral("1.4x"));
}

void TestWin::volumeAndRateReachSettings()
{
    // The old window goes first, so the values set here are read by the new one and not changed by
    // the old one in between.
    delete win;
    Settings::get().pgain = 33;
    Settings::get().prate = 2;
    win = new Win(std::make_unique<NullSoundDevice>());
    QCOMPARE(win->media()->foot()->gain()->value(), 33);
    QCOMPARE(win->media()->foot()->rate()->value(), 2);
    QCOMPARE(win->media()->foot()->rate()->label()->text(), QStringLiteral("0.7x"));
    QCOMPARE(dialogs, 0);
    // Keys step the controls.
    QTest::keyClick(win, Qt::Key_Up);
    // One step up takes the volume from 33 to 34, and two brackets take the rate from 2 to 4. The
    // rate stays at 5 or below throughout, so no speed warning comes in.
    QTest::keyClick(win, Qt::Key_BracketRight);
    QTest::keyClick(win, Qt::Key_BracketRight);
    QCOMPARE(Settings::get().pgain, 34);
    QCOMPARE(Settings::get().prate, 4);
    // Each opposite key undoes one step: the volume returns to 33 and the rate falls from 4 to 3.
    QTest::keyClick(win, Qt::Key_Down);
    QTest::keyClick(win, Qt::Key_BracketLeft);
    QCOMPARE(Settings::get().pgain, 33);
    QCOMPARE(Settings::get().prate, 3);
}

void TestWin::gateAndCurrentRow()
{
    // Three elements but two rows: the segment is a heading, not an item. "preq":1 makes exam A a
    // gate for the text that comes after it in the list, although a segment starts between them.
    addCourse(R"([{"type":"exm","stat":1,"_id":"aaaaaaaaaaaaaaaaaaaaaaaa","name":"A","exam":{"preq":1}},)"
              R"({"type":"seg","stat":1,"name":"S"},{"type":"txt","stat":1,"_id":"bbbbbbbbbbbbbbbbbbbbbbbb","name":"B"}])");
    win->controller()->Course(lidBytes, cidBytes);
    QVERIFY(win->controller()->isCourseOpen());
    QVERIFY(win->coursePage()->isVisible());
    const QList<WContent *> rows = win->coursePage()->rows();
    QCOMPARE(rows.size(), 2);
    auto *exam = qobject_cast<WExam *>(rows.at(0));
    WContent *text = rows.at(1);
    // The spies are set up before the first opening, so their counts take in every request from
    // here on.
    QSignalSpy texts(win->media(), &WMain::textRequested);
    QSignalSpy exams(win->media(), &WMain::examRequested);
    QSignalSpy errors(win->media(), &WMain::errorRequested);

    // The gate is not passed: kind 5, nothing current, the gate remembered.
    win->controller()->OpenItem(text);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.last().at(0).toInt(), 5);
    QVERIFY(win->errorOverlay()->isVisible());
    QCOMPARE(win->errorOverlay()->messageLabel()->text(), QStringLiteral("App Exam."));
    QCOMPARE(win->controller()->current(), nullptr);
    // The refused opening leaves the gate exam here, and the card's exam button relies on it to
    // know which row to open.
    QCOMPARE(win->controller()->gateExam(), exam);
    QVERIFY(!text->isCurrent());

    // "Go to Exam" opens the gate.
    win->errorOverlay()->examButton()->click();
    QCOMPARE(win->controller()->current(), exam);
    QVERIFY(exam->isCurrent());
    QCOMPARE(exams.count(), 1);

    // Opening the current row again does nothing.
    win->controller()->OpenItem(exam);
    QCOMPARE(exams.count(), 1);
    QVERIFY(exam->isCurrent());

    // Once passed, the text opens; its segment expands and holds it.
    exam->passed = true;
    win->controller()->OpenItem(text);
    QCOMPARE(win->controller()->current(), text);
    QVERIFY(!exam->isCurrent());
    QCOMPARE(texts.count(), 1);
    QVERIFY(text->segment->expanded);
    // A count still at 1 shows that opening the current text again sends no second request, which
    // would otherwise load the lesson anew.
    win->controller()->OpenItem(text);
    QCOMPARE(texts.count(), 1);
}

void TestWin::gateChain()
{
    addCourse(R"([{"type":"exm","stat":1,"_id":"aaaaaaaaaaaaaaaaaaaaaaaa","exam":{"preq":1}},)"
              R"({"type":"exm","stat":1,"_id":"ffffffffffffffffffffffff","exam":{"preq":1}},)"
              R"({"type":"txt","stat":1,"_id":"cccccccccccccccccccccccc"}])");
    // F is passed, A is not: G opens, F stays closed behind A.
    QVERIFY(!PassedExams::add(lidBytes, cidBytes, QStringLiteral("ffffffffffffffffffffffff")).isValid());
    win->controller()->Course(lidBytes, cidBytes);
    const QList<WContent *> rows = win->coursePage()->rows();
    // The last row depends on the exam just before it, F, and not on A: it opens although A has
    // not been passed.
    win->controller()->OpenItem(rows.at(2));
    QCOMPARE(win->controller()->current(), rows.at(2));
    win->controller()->OpenItem(rows.at(1));
    // A refused opening also ends the row that was current, so nothing is highlighted behind the
    // error card.
    QCOMPARE(win->controller()->current(), nullptr);
    QCOMPARE(win->controller()->gateExam(), rows.at(0));
    QCOMPARE(win->errorOverlay()->messageLabel()->text(), QStringLiteral("App Exam."));
}

// The window opens rows of segments that were never opened, asked for by their id: the gate
// of another segment, "Go to Exam", the highlight and the forced expansion all reach them.
void TestWin::openInUnopenedSegment()
{
    addCourse(R"([{"type":"seg","stat":1,"name":"S1"},{"type":"txt","stat":1,"_id":"000000000000000000000001","name":"X"},)"
              R"({"type":"exm","stat":1,"_id":"aaaaaaaaaaaaaaaaaaaaaaaa","name":"A","exam":{"preq":1}},)"
              R"({"type":"txt","stat":1,"_id":"000000000000000000000002","name":"Y"},)"
              R"({"type":"seg","stat":1,"name":"S2"},{"type":"txt","stat":1,"_id":"bbbbbbbbbbbbbbbbbbbbbbbb","name":"B"},)"
              R"({"type":"txt","stat":1,"_id":"cccccccccccccccccccccccc","name":"C"}])");
    win->controller()->Course(lidBytes, cidBytes);
    SCourse *page = win->coursePage();
    // X, A, Y, B and C are counted without being built: rowCount() comes from the course data,
    // while builtRowAt() stays null until a row is needed.
    QCOMPARE(page->rowCount(), 5);
    for (int i = 0; i < page->rowCount(); ++i)
        QVERIFY(!page->builtRowAt(i));
    WSegment *s1 = page->segments().at(0);
    WSegment *s2 = page->segments().at(1);

    // B, asked for by its id, comes with its gate A from the other segment.
    WContent *b = page->row(Doc::idBytes(QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbb")));
    QVERIFY(b);
    // Numbers start at 1 and run on through the segments without counting the headings: X 1, A 2,
    // Y 3, B 4, C 5.
    QCOMPARE(b->number, 4);
    QCOMPARE(b->segment, s2);
    QVERIFY(b->gate);
    QCOMPARE(b->gate->number, 2);
    QCOMPARE(b->gate->segment, s1);
    QVERIFY(!s1->expanded && !s2->expanded);

    win->controller()->OpenItem(b);
    QCOMPARE(win->errorOverlay()->messageLabel()->text(), QStringLiteral("App Exam."));
    QCOMPARE(win->controller()->current(), nullptr);
    QCOMPARE(win->controller()->gateExam(), b->gate);
    QVERIFY(!b->isCurrent());

    // "Go to Exam" highlights A and opens its segment, with every row in its place.
    win->errorOverlay()->examButton()->click();
    WExam *a = b->gate;
    QCOMPARE(win->controller()->current(), a);
    QVERIFY(a->isCurrent());
    QVERIFY(!a->styleSheet().isEmpty());
    QVERIFY(s1->expanded);
    QVERIFY(!s1->body->isHidden());
    QVERIFY(s1->holdsCurrent);
    // The segment holding the current row cannot be folded away, so its head stops taking clicks
    // and its arrow is dimmed.
    QVERIFY(!s1->head->clickable);
    QCOMPARE(s1->head->arrowOpacity->opacity(), 0.3);
    QList<int> numbers;
    // A was built before its neighbours. X and Y came only with the expansion and must be put on
    // either side of it, not after it, hence the check of the whole order.
    for (WContent *row : s1->rows())
        numbers << row->number;
    QCOMPARE(numbers, (QList<int>{1, 2, 3}));
    QVERIFY(!s2->expanded);

    // Once A is passed, B opens and its segment opens with it: C is built after B.
    a->passed = true;
    win->controller()->OpenItem(b);
    QCOMPARE(win->controller()->current(), b);
    QVERIFY(b->isCurrent());
    QVERIFY(!a->isCurrent());
    QVERIFY(s2->expanded);
    QVERIFY(s2->holdsCurrent);
    // The segment that was left stays expanded, but its head takes clicks again now that it no
    // longer holds the current row.
    QVERIFY(s1->expanded);
    QVERIFY(s1->head->clickable);
    numbers.clear();
    for (WContent *row : s2->rows())
        numbers << row->number;
    QCOMPARE(numbers, (QList<int>{4, 5}));
    // The lookup must return the row already shown in the segment. A second object for the same
    // item would keep its own highlight and passed flag.
    QCOMPARE(page->row(Doc::idBytes(QStringLiteral("cccccccccccccccccccccccc"))), s2->rows().at(1));
}

void TestWin::courseGone()
{
    // No course was added in this test, so the lookup in the store finds nothing.
    win->controller()->Course(lidBytes, cidBytes);
    QVERIFY(!win->controller()->isCourseOpen());
    QVERIFY(win->errorOverlay()->isVisible());
    QCOMPARE(win->errorOverlay()->messageLabel()->text(), QStringLiteral("This course is no longer in the library."));
    QVERIFY(!win->errorOverlay()->foot()->isVisible());
    QVERIFY(win->side()->isEnabled());
    // The library was listed again: empty, with its notice.
    QVERIFY(win->coursesPage()->isVisible());
    QVERIFY(win->coursesPage()->notice());
}

void TestWin::courseOpens()
{
    addCourse(R"([{"type":"txt","stat":1,"name":"T"}])");
    // The window was built before the row was inserted, so the library has to be loaded again to
    // show a card.
    QVERIFY(win->coursesPage()->Load());
    QCOMPARE(win->coursesPage()->cards().size(), 1);
    QTest::mouseClick(win->coursesPage()->cards().first(), Qt::LeftButton);
    QVERIFY(win->controller()->isCourseOpen());
    QCOMPARE(win->controller()->lid(), lidBytes);
    QCOMPARE(win->controller()->courseFolder(), courseDir.path());
    // Opening the course creates its picture folder, which nothing in the test does itself.
    QVERIFY(QFileInfo(Doc::pictureFolder(courseDir.path())).isDir());
    QVERIFY(win->coursePage()->isVisible());
    QVERIFY(win->coursesPage()->isHidden());
    QCOMPARE(win->coursePage()->title()->text(), QStringLiteral("Piano"));
    // Opening stamps the row with the current time in milliseconds. The check allows 60000, one
    // minute, for a slow machine.
    QSqlQuery q(QStringLiteral("SELECT last FROM courses"));
    QVERIFY(q.next());
    QVERIFY(qAbs(q.value(0).toLongLong() - QDateTime::currentMSecsSinceEpoch()) < 60000);
    // A second open while one is open does nothing; the back button closes it.
    win->coursePage()->backButton()->click();
    QVERIFY(!win->controller()->isCourseOpen());
    // The course closes at once, but the library page may appear a little later, so this check
    // waits.
    QTRY_VERIFY(win->coursesPage()->isVisible());
}

void TestWin::downloadsAndFiles()
{
    // The two sizes belong to the full and the low variant, in that order; the queued row below
    // must carry 300 for the low one.
    addCourse(R"([{"type":"vid","stat":1,"cdn":[1],"_id":"cccccccccccccccccccccccc","name":"Scales","size":[900,300]}])");
    win->controller()->Course(lidBytes, cidBytes);
    auto *media = qobject_cast<WMedia *>(win->coursePage()->rows().first());
    QVERIFY(media);
    // init() does not clear this table, so rows from elsewhere are removed before the count
    // matters.
    QSqlQuery().exec(QStringLiteral("DELETE FROM downloads"));
    win->controller()->AddDownload(media, true);
    win->controller()->AddDownload(media, true); // already queued
    QSqlQuery q(QStringLiteral("SELECT lid, cid, mid, low, size, name FROM downloads"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toByteArray(), lidBytes);
    QCOMPARE(q.value(1).toByteArray(), cidBytes);
    QCOMPARE(q.value(2).toByteArray(), media->itemId);
    QCOMPARE(q.value(3).toInt(), 1);
    QCOMPARE(q.value(4).toLongLong(), 300LL);
    QCOMPARE(q.value(5).toString(), QStringLiteral("Scales"));
    // The second AddDownload() must not have added a row for the same item and variant.
    QVERIFY(!q.next());

    // Both variants go, nothing else.
    for (const QString &name : {media->fileName(false), media->fileName(true), QStringLiteral("notes.txt")}) {
        // Each QFile closes when its turn of the loop ends, so no file is still open when
        // RemoveFiles() deletes it.
        QFile f(QDir(courseDir.path()).filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    win->controller()->RemoveFiles(media);
    QVERIFY(!QFile::exists(media->filePath(false)));
    QVERIFY(!QFile::exists(media->filePath(true)));
    QVERIFY(QFile::exists(QDir(courseDir.path()).filePath(QStringLiteral("notes.txt"))));
    // The course folder is shared by the tests, so the extra file is taken away again.
    QFile::remove(QDir(courseDir.path()).filePath(QStringLiteral("notes.txt")));
}

void TestWin::pin()
{
    // Offscreen there is no window manager to ask: the state still follows the button and
    // the window neither moves nor resizes.
    const QRect before = win->geometry();
    WHead *head = win->media()->head();
    head->pinButton()->click();
    QVERIFY(win->isPinned());
    QVERIFY(head->pinned());
    // Returns false here because the platform cannot do it. The pinned state checked above
    // therefore comes from the window's own record, not from this call succeeding.
    QVERIFY(!Platform::setAlwaysOnTop(win, true));
    head->pinButton()->click();
    QVERIFY(!win->isPinned());
    QVERIFY(!head->pinned());
    QCOMPARE(win->geometry(), before);
}

void TestWin::fullScreenHidesTheSide_data()
{
    QTest::addColumn<bool>("shownBefore");
    QTest::addColumn<bool>("toggledInside"); // the side button pressed while in full screen
    QTest::addColumn<bool>("openingInside"); // a lesson's opening asks for the side bar
    QTest::newRow("shown") << true << false << false;
    QTest::newRow("hidden") << false << false << false;
    QTest::newRow("shown, opened in full screen") << true << true << false;
    QTest::newRow("hidden, opened in full screen") << false << true << false;
    QTest::newRow("a lesson opens in full screen") << true << false << true;
    // The request made in full screen must also not be remembered: a side bar hidden before is
    // hidden again afterwards.
    QTest::newRow("hidden, a lesson opens in full screen") << false << false << true;
}

void TestWin::fullScreenHidesTheSide()
{
    QFETCH(bool, shownBefore);
    QFETCH(bool, toggledInside);
    QFETCH(bool, openingInside);
    // isVisible() is true only while the window itself is shown, so the checks of the side bar
    // need this.
    win->show();
    if (!shownBefore)
        win->media()->foot()->sideButton()->click();
    QCOMPARE(win->side()->isVisible(), shownBefore);
    QTest::keyClick(win, Qt::Key_F);
    QVERIFY(win->isFullScreen());
    QVERIFY(win->side()->isHidden());
    QCOMPARE(win->media()->sideIcon(), QStringLiteral("side"));
    // Showing the side bar inside full screen lasts only until it ends: the state from before, not
    // this click, decides what comes back.
    if (toggledInside) {
        win->media()->foot()->sideButton()->click();
        QVERIFY(win->side()->isVisible());
    }
    if (openingInside) {
        // The session's signal is sent directly, in place of opening a real lesson. Full screen
        // ignores it.
        emit win->controller()->session()->sideWanted();
        QVERIFY(win->side()->isHidden());
    }
    QTest::keyClick(win, Qt::Key_Escape);
    QVERIFY(!win->isFullScreen());
    QCOMPARE(win->side()->isVisible(), shownBefore);
    QCOMPARE(win->media()->sideIcon(), shownBefore ? QStringLiteral("side_on") : QStringLiteral("side"));
    // Outside full screen an opening shows it as always.
    emit win->controller()->session()->sideWanted();
    QVERIFY(win->side()->isVisible());
}

void TestWin::closeWritesSettings()
{
    // Acknowledged beforehand, so that the step to 7 raises no speed warning.
    Settings::get().pratea = true;
    win->media()->foot()->gain()->step(27, false);
    win->media()->foot()->rate()->step(7, false);
    // Volume and rate are still only in memory; the table gets them at the close.
    QCOMPARE(configValue(QStringLiteral("pgain")), QString());
    // close() returns false because the window does not accept the close event. It hides instead,
    // and its settings are already written when the call returns.
    QVERIFY(!win->close());
    QVERIFY(win->isHidden());
    QCOMPARE(configValue(QStringLiteral("pgain")), QStringLiteral("27"));
    QCOMPARE(configValue(QStringLiteral("prate")), QStringLiteral("7"));
}

void TestWin::placeKeptForTheNextStart()
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Taken from the screen's own origin, so the place lies inside the usable area wherever that
    // begins.
    const QRect place(screen.x() + 40, screen.y() + 50, 700, 480);
    win->setGeometry(place);
    QTRY_COMPARE(win->geometry(), place);
    win->media()->head()->pinButton()->click();
    emit win->media()->foot()->sideClicked();
    QVERIFY(win->side()->isHidden());
    // The learner's choices are kept at once, the place when the window closes.
    QCOMPARE(configValue(QStringLiteral("wpin")), QStringLiteral("1"));
    QCOMPARE(configValue(QStringLiteral("wside")), QStringLiteral("0"));
    QCOMPARE(configValue(QStringLiteral("wrect")), QString());
    QVERIFY(!win->close());
    // The stored form is x, y, width and height, joined by commas.
    QCOMPARE(configValue(QStringLiteral("wrect")),
             QStringLiteral("%1,%2,700,480").arg(place.x()).arg(place.y()));
    QCOMPARE(configValue(QStringLiteral("wmax")), QStringLiteral("0"));

    // A restart in small: the old window goes, Settings is read back from the table, and a new
    // window is built from it. Without the reload the test would show only that memory was kept.
    delete win;
    Store::loadSettings();
    win = new Win(std::make_unique<NullSoundDevice>());
    QCOMPARE(win->geometry(), place);
    QVERIFY(!win->isMaximized());
    QVERIFY(win->isPinned());
    QVERIFY(win->media()->head()->pinned());
    QVERIFY(win->side()->isHidden());
    QCOMPARE(win->media()->sideIcon(), QStringLiteral("side"));

    // Shown again, it stays shown at the start after.
    emit win->media()->foot()->sideClicked();
    QVERIFY(!win->side()->isHidden());
    win->media()->head()->pinButton()->click();
    QVERIFY(!win->close());
    delete win;
    Store::loadSettings();
    win = new Win(std::make_unique<NullSoundDevice>());
    // The second restart proves that the opposite choices are stored too, and that shown and
    // unpinned are not merely the defaults of an empty table.
    QVERIFY(!win->side()->isHidden());
    QVERIFY(!win->isPinned());
}

void TestWin::maximisedKept()
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect place(screen.x() + 20, screen.y() + 30, 600, 400);
    win->setGeometry(place);
    QTRY_COMPARE(win->geometry(), place);
    win->media()->head()->maximizeButton()->click();
    QTRY_VERIFY(win->isMaximized());
    QVERIFY(!win->close());
    // The normal place is the one kept, to come back to from the maximised window.
    QCOMPARE(configValue(QStringLiteral("wmax")), QStringLiteral("1"));
    // Saving the maximised geometry instead would leave the restore button nothing smaller to go
    // back to after a restart.
    QCOMPARE(configValue(QStringLiteral("wrect")),
             QStringLiteral("%1,%2,600,400").arg(place.x()).arg(place.y()));
    delete win;
    Store::loadSettings();
    win = new Win(std::make_unique<NullSoundDevice>());
    QVERIFY(win->isMaximized());
    win->media()->head()->restoreButton()->click();
    QTRY_COMPARE(win->geometry(), place);
}

void TestWin::placeFittedToASmallerScreen_data()
{
    // The offscreen screen stands for the smaller screen the window now starts on.
    QTest::addColumn<QString>("stored");
    // The left edge is at 2500 and the right one at 4300, so both position and size have to
    // change.
    QTest::newRow("larger than the screen, off to its right") << "2500,40,1800,1000";
    // Its right edge is at -1500 + 700 = -800, so no part of it reaches a screen that begins at 0.
    QTest::newRow("on a screen left of it that is gone") << "-1500,100,700,500";
    // The lower edge is at 400 + 500 = 900. Where the size fits the screen, only the position has
    // to change.
    QTest::newRow("half below it") << "10,400,700,500";
}

void TestWin::placeFittedToASmallerScreen()
{
    QFETCH(QString, stored);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect was = WindowPlace::fromText(stored);
    delete win;
    // Settings is not loaded again here, unlike in the other restarts: writeSetting() alone has to
    // bring the value to the new window.
    Store::writeSetting(QStringLiteral("wrect"), stored);
    win = new Win(std::make_unique<NullSoundDevice>());
    const QRect placed = win->geometry();
    QVERIFY2(screen.contains(placed), qPrintable(WindowPlace::toText(placed) + " on " + WindowPlace::toText(screen)));
    // The size shrinks only where it exceeds the screen: a stored width of 1800 becomes the
    // screen's width, while 700 stays 700 on a screen at least that wide.
    QCOMPARE(placed.width(), qMin(was.width(), screen.width()));
    QCOMPARE(placed.height(), qMin(was.height(), screen.height()));
    QCOMPARE(placed, WindowPlace::fit(was, {screen}, win->minimumSize()));
}

void TestWin::closeRefusedDuringExam()
{
    addCourse(R"([{"type":"exm","stat":1,"_id":"aaaaaaaaaaaaaaaaaaaaaaaa"},{"type":"txt","stat":1}])");
    win->controller()->Course(lidBytes, cidBytes);
    auto *exam = qobject_cast<WExam *>(win->coursePage()->rows().first());
    win->controller()->OpenItem(exam);
    // The flag alone marks the exam as running; no questions are needed for the refusals below.
    exam->active = true;
    win->close();
    QVERIFY(win->isVisible());
    QCOMPARE(dialogs, 1);
    QCOMPARE(lastMessage, QStringLiteral("<div>Exam Active.</div>"));
    // Neither another item nor the back button leaves the exam.
    win->controller()->OpenItem(win->coursePage()->rows().at(1));
    QCOMPARE(win->controller()->current(), exam);
    win->controller()->CloseCourse(0, 0, QString());
    QVERIFY(win->controller()->isCourseOpen());
    // One dialog from the close, one from OpenItem() and one from CloseCourse(): each refusal
    // tells the learner again.
    QCOMPARE(dialogs, 3);
    // The refused close must stop before the settings are written.
    QCOMPARE(configValue(QStringLiteral("pgain")), QString());
}

void TestWin::overlaysAreTheWindows()
{
    // The overlays the window placed itself: an online exam asks the home server before it
    // starts, its result goes to the server and to the course's passed exams, and a text row
    // reaches the text overlay.
    const QString examId = QStringLiteral("0a0b0c0d0e0f101112131415");
    ExamShape shape;
    shape.questions = 2;
    shape.online = 1;
    const QJsonArray data{examElement(shape, examId),
                          QJsonObject{{"type", "txt"}, {"stat", 1}, {"_id", "bbbbbbbbbbbbbbbbbbbbbbbb"}, {"name", "Notes"}}};
    addCourse(QJsonDocument(data).toJson(QJsonDocument::Compact));
    home.setReplier([](const HomeTestServer::Request &) { return HomeTestServer::Reply(); });
    // The window was already built in init() with the closed port, so its client has to look up
    // the host after that for the request to arrive here.
    qputenv("CORVANTA_HOME_HOST", home.host().toLatin1());
    // Takes a new copy of the bodies at each call, so the waiting checks see requests that arrive
    // meanwhile.
    auto bodies = [this] {
        QList<QByteArray> list;
        for (const HomeTestServer::Request &request : home.requests())
            list << request.body;
        return list;
    };

    QVERIFY(!PassedExams::list(lidBytes, cidBytes).contains(examId));
    win->controller()->Course(lidBytes, cidBytes);
    const QList<WContent *> rows = win->coursePage()->rows();
    QCOMPARE(rows.size(), 2);
    auto *exam = qobject_cast<WExam *>(rows.at(0));
    QVERIFY(exam);
    auto *exams = qobject_cast<MExam *>(win->media()->overlay(WMain::Exam));
    QVERIFY(exams);
    // The folder reaches the overlay some time after the course opens, and the exam is opened only
    // once it is there.
    QTRY_COMPARE(exams->folder(), Doc::pictureFolder(courseDir.path()));
    win->controller()->OpenItem(exam);
    QCOMPARE(exams->current(), exam);
    QVERIFY(exams->isVisible());

    emit exams->startButton()->Clicked();
    // Pressing start only sends the question to the server; the exam becomes active when the reply
    // has come.
    QTRY_VERIFY(exam->active);
    QByteArray check;
    // The expected body is 26 bytes: two leading bytes, the twelve of lidBytes and the twelve of
    // the exam id. The course id is not part of it.
    check.append(char(50)).append(char(1)).append(lidBytes).append(QByteArray::fromHex(examId.toLatin1()));
    QCOMPARE(bodies().count(check), 1);

    QCOMPARE(exams->questions().size(), 2);
    // Picks the first answer to each question, which is enough to pass the exam the fixture
    // builds.
    for (WQuestion *question : exams->questions())
        question->group()->button(0)->click();
    emit exams->endButton()->Clicked();
    QVERIFY(exam->passed);
    // The pass is stored locally as soon as the exam ends, without waiting for the server to take
    // the result.
    QVERIFY(PassedExams::list(lidBytes, cidBytes).contains(examId));
    // Built from the same question widgets after they were answered, so it must be made after the
    // end button and before the overlay moves on to other content.
    const QByteArray result =
        Outbox::message(Outbox::ExamResult, lidBytes, cidBytes,
                        MExam::resultMessage(QByteArray::fromHex(examId.toLatin1()), exams->questions()));
    // The count is exactly one, so a result sent twice would fail as surely as one never sent.
    QTRY_COMPARE(bodies().count(result), 1);

    auto *text = qobject_cast<MText *>(win->media()->overlay(WMain::Text));
    QVERIFY(text);
    win->controller()->OpenItem(rows.at(1));
    QVERIFY(text->isVisible());
    QVERIFY2(text->toPlainText().contains(QStringLiteral("notes")), qPrintable(text->toPlainText()));
}

// The window's exam scrolls between its title bar and its side-bar toggle: what scrolls
// into view is never under either.
void TestWin::examClearsTheFloatingBars()
{
    addCourse(R"([{"type":"exm","stat":1,"_id":"aaaaaaaaaaaaaaaaaaaaaaaa"}])");
    win->controller()->Course(lidBytes, cidBytes);
    win->controller()->OpenItem(win->coursePage()->rows().first());
    auto *exam = qobject_cast<QAbstractScrollArea *>(win->media()->overlay(WMain::Exam));
    QVERIFY(exam);
    QVERIFY(exam->isVisible());
    QWidget *viewport = exam->viewport();
    // The viewport's rectangle is moved into the media area's coordinates, because the geometry of
    // the head and the toggle is compared with it directly below.
    const QRect shown(viewport->mapTo(win->media(), QPoint(0, 0)), viewport->size());
    // An empty rectangle intersects nothing, so the two checks at the end would pass without
    // proving anything.
    QVERIFY(!shown.isEmpty());
    QVERIFY(win->media()->head()->isVisible());
    QVERIFY(win->media()->sideToggle()->isVisible());
    QVERIFY2(!shown.intersects(win->media()->head()->geometry()), qPrintable(QString::number(shown.top())));
    QVERIFY2(!shown.intersects(win->media()->sideToggle()->geometry()), qPrintable(QString::number(shown.bottom())));
}

enum class Card { None, NewVersion, CourseGone };
enum class HeadButton { Pin, Minimise, Maximise, FullScreen, Close };
// QtTest keeps table values as metatypes, so both enums must be declared before they can be used
// in addColumn() and QFETCH.
Q_DECLARE_METATYPE(Card)
Q_DECLARE_METATYPE(HeadButton)

void TestWin::titleBarOverTheCard_data()
{
    QTest::addColumn<Card>("card");
    QTest::addColumn<HeadButton>("button");
    const QList<QPair<const char *, Card>> cards{
        {"no card", Card::None}, {"new-version card", Card::NewVersion}, {"course-gone card", Card::CourseGone}};
    const QList<QPair<const char *, HeadButton>> buttons{{"pin", HeadButton::Pin},
                                                         {"minimise", HeadButton::Minimise},
                                                         {"maximise", HeadButton::Maximise},
                                                         {"full screen", HeadButton::FullScreen},
                                                         {"close", HeadButton::Close}};
    // Three cards with five buttons give fifteen rows, each named after its pair, such as "no
    // card, pin".
    for (const auto &card : cards) {
        for (const auto &button : buttons)
            QTest::addRow("%s, %s", card.first, button.first) << card.second << button.second;
    }
}

// The title bar's buttons answer a click made where the learner sees them, also while the
// error card covers the media area; the card itself stays in sight.
void TestWin::titleBarOverTheCard()
{
    QFETCH(Card, card);
    QFETCH(HeadButton, button);
    // The click further down needs a native window that is already on screen.
    QVERIFY(QTest::qWaitForWindowExposed(win));
    MError *error = win->errorOverlay();
    switch (card) {
    case Card::None:
        break;
    case Card::NewVersion:
        // The notice is sent as a signal, so the card appears without a server reply.
        emit win->controller()->homeServer()->versionNotice(ErrorKind::NewVersion);
        break;
    case Card::CourseGone:
        // The course was never stored in this test, so opening it brings up the card.
        win->controller()->Course(lidBytes, cidBytes);
        break;
    }
    QCOMPARE(error->isVisible(), card != Card::None);
    if (card != Card::None) {
        // What the learner sees in the middle of the media area is the card.
        WMain *media = win->media();
        // childAt() returns the deepest visible widget at that point, which may be a label inside
        // the card, so an ancestor check goes with the direct comparison.
        QWidget *middle = media->childAt(media->rect().center());
        QVERIFY(middle);
        QVERIFY2(middle == error || error->isAncestorOf(middle), middle->metaObject()->className());
    }

    WHead *head = win->media()->head();
    QWidget *target = nullptr;
    switch (button) {
    case HeadButton::Pin: target = head->pinButton(); break;
    case HeadButton::Minimise: target = head->minimizeButton(); break;
    case HeadButton::Maximise: target = head->maximizeButton(); break;
    case HeadButton::FullScreen: target = head->fullScreenButton(); break;
    case HeadButton::Close: target = head->closeButton(); break;
    }
    QVERIFY(target->isVisible());
    // Through the window, as the window system delivers a click: to what lies on top there.
    const QPoint at = target->mapTo(win, target->rect().center());
    // Sent to the native window and not to the button, so Qt itself finds the widget under the
    // point. A card lying over the title bar would take the click, and the checks below would
    // fail.
    QTest::mouseClick(win->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);

    switch (button) {
    case HeadButton::Pin:
        QVERIFY(win->isPinned());
        QVERIFY(head->pinned());
        break;
    case HeadButton::Minimise:
        // Changes of window state may arrive through later events, hence the waiting checks here;
        // the pin and close results are there at once.
        QTRY_VERIFY(win->isMinimized());
        break;
    case HeadButton::Maximise:
        QTRY_VERIFY(win->isMaximized());
        break;
    case HeadButton::FullScreen:
        QTRY_VERIFY(win->isFullScreen());
        break;
    case HeadButton::Close:
        QVERIFY(win->isHidden());
        // 50 is the untouched default volume. Finding it in the table shows that the button went
        // through the full close, with its saving, and did not just hide the window.
        QCOMPARE(configValue(QStringLiteral("pgain")), QStringLiteral("50"));
        break;
    }
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestWin)
#include "tst_win.moc"
