// The course page: rows and segments from small documents, gates, durations, the current
// row, search and the media row's menu.
#include "FakeHost.h"
#include "common/BidiOrder.h"

#include "courses/CourseDoc.h"
#include "courses/IconTable.h"
#include "courses/SCourse.h"
#include "courses/WCourse.h"
#include "courses/WMedia.h"
#include "courses/WSegment.h"
#include "store/Settings.h"
#include "widgets/LElide.h"
#include "widgets/WDialog.h"

#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

// Loads small JSON course documents into an SCourse page over a FakeHost and checks the widgets
// that result and how they answer clicks, search, scrolling and a second load. init makes a new
// host and page for each test, and Load turns the document into rows and segments. Rows in
// segments and the far end of long pages are built late: builtRowAt only looks, while rowAt builds
// what is asked for, and the tests of late building rest on that difference. Settings are shared
// by the whole process, so tests that switch the language set it back themselves, and init resets
// only vlow. FakeHost keeps what was opened, downloaded or removed for the tests to compare.
static QJsonArray doc(const char *json)
{
    return Doc::parseData(QByteArray(json));
}

// Drags the page's scroll bar to its end, as a learner scrolling down; true once nothing
// more is to come.
bool scrolledToEnd(SCourse *page)
{
    QScrollBar *bar = page->scrollArea()->verticalScrollBar();
    // Reaching the end makes the page build more, which moves the end further down. One call is
    // therefore not enough for a long page, and callers repeat it through QTRY_VERIFY.
    bar->setValue(bar->maximum());
    return !page->building();
}

// Turns the event loop until `made` stops growing (bounded); its last value.
int madeAtRest(const std::function<int()> &made)
{
    // -1 is no possible count, so the first reading never counts as quiet.
    int last = -1;
    // Three readings in a row must equal the one before: 10, 30, 30, 30, 30 ends after the fifth.
    // A hundred turns of 50 ms bound the wait at about five seconds, and then the last reading is
    // returned even if it was still growing.
    for (int quiet = 0, turns = 0; quiet < 3 && turns < 100; ++turns) {
        QTest::qWait(50);
        const int now = made();
        quiet = now == last ? quiet + 1 : 0;
        last = now;
    }
    return last;
}

// host is a value that init overwrites, so the pointer handed to pages and cards stays the same
// while its records start empty. page has no parent and belongs to the test, from init to cleanup.
// folder is shared by all tests, so those that write media files use a temporary folder of their
// own.
class TestSCourse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void placement();
    void gates_data();
    void gates();
    void passedExams();
    void durations_data();
    void durations();
    void mediaRecord();
    void textRecord();
    void currentRow();
    void currentOutsideSegment();
    void segmentClicks();
    void filter_data();
    void filter();
    void collapsedStaysCollapsed();
    void lazyBuilds_data();
    void lazyBuilds();
    void searchReachesUnbuiltRows_data();
    void searchReachesUnbuiltRows();
    void manyRowsOutsideSegments_data();
    void manyRowsOutsideSegments();
    void manySegments_data();
    void manySegments();
    void restAtTheTop_data();
    void restAtTheTop();
    void rowClicks();
    void mediaMenu_data();
    void mediaMenu();
    void deleteConfirmation_data();
    void deleteConfirmation();
    void reloadReplacesRows();
    void englishNamesInFarsi_data();
    void englishNamesInFarsi();
    void namesAsShown_data();
    void namesAsShown();
    void longTitlesFit_data();
    void longTitlesFit();

private:
    FakeHost host;
    SCourse *page = nullptr;
    QTemporaryDir folder;
    void load(const char *json, const QStringList &passed = {});
};

void TestSCourse::initTestCase()
{
    QVERIFY(folder.isValid());
    Settings::get().ltr = true;
    // Filled once, before the first page is made. segmentClicks looks at the arrow's pixmap and
    // allows for an icon that is not in the table.
    fillIconTable();
}

void TestSCourse::init()
{
    host = FakeHost();
    // mediaMenu leaves vlow as its data row set it, so without this line a later test would start
    // with the wrong choice of file.
    Settings::get().vlow = false;
    page = new SCourse(&host);
    // The page is narrow, as longTitlesFit needs, and low, so that a long document reaches far
    // below the first screen.
    page->resize(350, 600);
}

void TestSCourse::cleanup()
{
    delete page;
    page = nullptr;
    // The answer set in deleteConfirmation refers to that test's local variables, so it must not
    // outlive the test. cleanup also runs after a test that ended early.
    WDialog::setAnswer({});
}

// The JSON goes through the same Doc parsers as elsewhere in these tests, under a fixed course
// name. `passed` holds the hex ids of passed exams.
void TestSCourse::load(const char *json, const QStringList &passed)
{
    page->Load(folder.path(), Doc::parseInfo(R"({"name":"Course"})"), doc(json), passed);
}

// The test takes `where` apart: a value starting with "card" builds a card, anything else a page,
// and one ending in "desc" is measured as rich text. New rows have to keep to these words.
void TestSCourse::englishNamesInFarsi_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("name");
    QTest::newRow("row, number first") << "row" << "Welcome";
    QTest::newRow("row, full stop last") << "row" << "What this course shows you.";
    QTest::newRow("card") << "card" << "What this course shows you.";
    QTest::newRow("segment heading") << "segment" << "Part one: the basics.";
    QTest::newRow("row description") << "row desc" << "What this course shows you.";
    QTest::newRow("card description") << "card desc" << "What this course shows you.";
    QTest::newRow("card description in a paragraph") << "card desc" << "<p>What this course shows you.</p>";
}

// In the Farsi interface an English name reads as written: "1. Welcome", its full stop at
// its end; so does a description. The line still runs right to left (the mark before the
// name keeps the label's alignment), and the name is isolated within it.
void TestSCourse::englishNamesInFarsi()
{
    QFETCH(QString, where);
    QFETCH(QString, name);
    Settings::get().ltr = false;
    // Qt does the quoting: the name is written as an array of one string, and the two brackets are
    // cut off. ["Welcome"] becomes "Welcome" with its quotes, ready to stand in a larger document.
    const QByteArray quoted = QJsonDocument(QJsonArray{name}).toJson(QJsonDocument::Compact);
    const QString json = QString::fromUtf8(quoted.mid(1, quoted.size() - 2));
    // Declared outside the branch because label points into the card, which has to live until the
    // last check.
    std::unique_ptr<WCourse> card;
    QLabel *label = nullptr;
    if (where.startsWith(QLatin1String("card"))) {
        card = std::make_unique<WCourse>(&host, QByteArray(12, 'a'), QByteArray(12, 'b'), folder.path(),
                                         QStringLiteral("{\"name\":%1,\"desc\":%1}").arg(json).toUtf8());
        label = where == QLatin1String("card") ? card->nameLabel : card->descLabel;
    } else {
        // arg replaces every %1 at once, so the heading, the row and the row's description all
        // carry the same name.
        load(QStringLiteral("[{\"type\":\"seg\",\"stat\":1,\"name\":%1},"
                            "{\"type\":\"txt\",\"stat\":1,\"_id\":\"01\",\"name\":%1,\"desc\":%1}]")
                 .arg(json).toUtf8().constData());
        QCOMPARE(page->rows().size(), 1);
        label = where == QLatin1String("row")        ? page->rows().first()->titleLabel()
                : where == QLatin1String("row desc") ? page->rows().first()->descLabel()
                                                     : page->segments().first()->head->nameLabel;
    }
    // Set back before the checks below, since a failed check leaves the function at once and the
    // setting would stay for later tests. The texts are already made at this point.
    Settings::get().ltr = true;
    QVERIFY(label);
    // Descriptions are HTML, so their letters are looked up in the text as laid out, without tags.
    // The position found in richBlockText is the one that richGlyphX is asked about.
    const bool rich = where.endsWith(QLatin1String("desc"));
    const QString text = rich ? richBlockText(label->text()) : label->text();
    // The tags are dropped from the expected text, as in "<p>What this course shows you.</p>",
    // because they are not among the visible letters.
    const QString plainName = QString(name).remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    const QString shownName = where == QLatin1String("row") ? QStringLiteral("1. ") + plainName : plainName;
    const int at = text.indexOf(shownName);
    QVERIFY2(at >= 0, qPrintable(text));

    const QFont font = label->font();
    auto x = [&](int i) { return rich ? richGlyphX(label->text(), font, i) : glyphX(text, font, i); };
    // Left to right on screen, letter after letter, the number first and the stop last.
    for (int i = at; i + 1 < at + shownName.size(); ++i) {
        // A pair with a space in it is skipped. In "1. Welcome" the pairs "1." and "We" are
        // compared, while the full stop with the space and the space with the "W" are not.
        if (text.at(i).isSpace() || text.at(i + 1).isSpace())
            continue;
        QVERIFY2(x(i) < x(i + 1), qPrintable(QStringLiteral("'%1' is not left of '%2' in %3")
                                                 .arg(text.at(i)).arg(text.at(i + 1)).arg(shownName)));
    }
    // The name is isolated. Rows and cards keep the interface's direction, and with it
    // their right alignment.
    QVERIFY2(at > 0, qPrintable(text));
    // U+2068 opens an isolate and U+2069 closes it, so the text between them finds its own
    // direction. In a row the isolate holds the number together with the name, which keeps "1." on
    // the left.
    QCOMPARE(text.at(at - 1), QChar(0x2068));
    if (!rich)
        QCOMPARE(text.at(at + shownName.size()), QChar(0x2069));
    // Headings are left out: their text is the isolated name alone, as segmentClicks compares it,
    // with no direction mark in front to make the whole line right to left.
    if (where != QLatin1String("segment"))
        QVERIFY(text.isRightToLeft());
}

// `spoken` is what a screen reader should be given. It equals the name, tags and entity included,
// with the number in front for a row.
void TestSCourse::namesAsShown_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("ltr");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("spoken");
    const QString tags = QStringLiteral("<b>Tags</b> &amp;");
    QTest::newRow("row") << "row" << true << tags << QStringLiteral("1. ") + tags;
    QTest::newRow("row, right to left") << "row" << false << tags << QStringLiteral("1. ") + tags;
    QTest::newRow("card") << "card" << true << tags << tags;
    QTest::newRow("card, right to left") << "card" << false << tags << tags;
    QTest::newRow("segment") << "segment" << false << tags << tags;
    // The U+200C inside the first word belongs to its spelling. Taking the direction marks and
    // isolates out of the spoken name must leave it in place.
    QTest::newRow("Persian row") << "row" << false << QStringLiteral("می\u200Cخواهم <یاد>") << QStringLiteral("1. می\u200Cخواهم <یاد>");
}

// A name that looks like markup is shown as written, and a reader says it as written: the
// row, card or heading and its label carry the same words, without the direction marks and
// isolates around them on screen.
void TestSCourse::namesAsShown()
{
    QFETCH(QString, where);
    QFETCH(bool, ltr);
    QFETCH(QString, name);
    QFETCH(QString, spoken);
    Settings::get().ltr = ltr;
    const QByteArray quoted = QJsonDocument(QJsonArray{name}).toJson(QJsonDocument::Compact);
    const QString json = QString::fromUtf8(quoted.mid(1, quoted.size() - 2));
    std::unique_ptr<WCourse> card;
    QWidget *row = nullptr;
    QLabel *label = nullptr;
    if (where == QLatin1String("card")) {
        card = std::make_unique<WCourse>(&host, QByteArray(12, 'a'), QByteArray(12, 'b'), folder.path(),
                                         QStringLiteral("{\"name\":%1}").arg(json).toUtf8());
        row = card.get();
        label = card->nameLabel;
    } else {
        load(QStringLiteral("[{\"type\":\"seg\",\"stat\":1,\"name\":%1},"
                            "{\"type\":\"txt\",\"stat\":1,\"_id\":\"01\",\"name\":%1}]")
                 .arg(json).toUtf8().constData());
        QCOMPARE(page->rows().size(), 1);
        // The two branches have different pointer types, and the cast gives the conditional
        // expression QWidget as the common one.
        row = where == QLatin1String("row") ? static_cast<QWidget *>(page->rows().first())
                                            : page->segments().first()->head;
        label = where == QLatin1String("row") ? page->rows().first()->titleLabel()
                                              : page->segments().first()->head->nameLabel;
    }
    Settings::get().ltr = true;
    QVERIFY(row && label);
    // The label's text still has the marks around the words, so it is only asked to contain them.
    // The accessible name must match exactly, which shows that the marks were taken out.
    QVERIFY2(label->text().contains(spoken), qPrintable(label->text()));
    // A reader can land on the outer widget or on its label, so both are asked for their
    // accessible name.
    for (QWidget *w : {row, static_cast<QWidget *>(label)}) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(w);
        QVERIFY(face);
        QCOMPARE(face->text(QAccessible::Name), spoken);
    }
}

void TestSCourse::longTitlesFit_data()
{
    QTest::addColumn<bool>("ltr");
    QTest::newRow("left to right") << true;
    QTest::newRow("right to left") << false;
}

// A title of wide letters is cut for the average letter, so it can still be wider than the
// side bar: it gives way, ends in an ellipsis, and the row's time and icon and the segment's
// arrow stay on the page.
void TestSCourse::longTitlesFit()
{
    QFETCH(bool, ltr);
    Settings::get().ltr = ltr;
    // The setting is for the texts; the page's layout direction is set here as well, so that the
    // time, the icon and the arrow really change sides.
    page->setLayoutDirection(ltr ? Qt::LeftToRight : Qt::RightToLeft);
    const QString wide = QStringLiteral("MMMMM WWWWW MMMMM WWWWW MMMMM WWWWW MMMMM WWWWW MMMMM WWWWW");
    load(QStringLiteral("[{\"type\":\"seg\",\"stat\":1,\"name\":\"%1\"},"
                        "{\"type\":\"vid\",\"stat\":1,\"_id\":\"01\",\"name\":\"%1\",\"time\":330000,\"cdn\":[1]}]")
             .arg(wide).toUtf8().constData());
    // The card is used only at the end, but it is built here while the chosen direction is still
    // set.
    std::unique_ptr<WCourse> card = std::make_unique<WCourse>(
        &host, QByteArray(12, 'a'), QByteArray(12, 'b'), folder.path(), QStringLiteral("{\"name\":\"%1\"}").arg(wide).toUtf8());
    Settings::get().ltr = true;
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page));
    WSegment *segment = page->segments().first();
    // Segments start collapsed, and a row in a closed one has no useful geometry, so the heading
    // is clicked first.
    QTest::mouseClick(segment->head, Qt::LeftButton);
    QCOMPARE(page->rows().size(), 1);
    WContent *row = page->rows().first();
    QTRY_VERIFY(row->isVisible());
    // Lets pending layout work finish before positions and widths are read.
    QCoreApplication::processEvents();

    const QRect pageRect = page->rect();
    // The widgets have different parents, so their corners are mapped to the page before being
    // compared with its rectangle.
    auto onPage = [&](QWidget *w) { return QRect(w->mapTo(page, QPoint(0, 0)), w->size()); };
    for (QWidget *w : std::initializer_list<QWidget *>{row->timeLabel(), row->iconLabel(), segment->head->arrow})
        QVERIFY2(pageRect.contains(onPage(w)), qPrintable(QStringLiteral("%1 at %2 outside the page's %3")
                                                              .arg(w->objectName())
                                                              .arg(onPage(w).right())
                                                              .arg(pageRect.right())));
    for (QLabel *label : std::initializer_list<QLabel *>{row->titleLabel(), segment->head->nameLabel}) {
        // LElide keeps two strings: text() is the whole title, and shownText() is what is painted
        // after cutting.
        auto *title = qobject_cast<LElide *>(label);
        QVERIFY(title);
        // The whole title stays the label's text, for readers and search.
        QVERIFY(title->text().contains(QStringLiteral("MMMMM WWWWW MMMMM")));
        QVERIFY2(title->shownText().contains(QChar(0x2026)), qPrintable(title->shownText()));
        QVERIFY(title->fontMetrics().horizontalAdvance(title->shownText()) <= title->contentsRect().width());
        // geometry() is relative to the parent, so each title is compared with a neighbour from
        // its own row or heading.
        QVERIFY(!title->geometry().intersects(title == row->titleLabel() ? row->timeLabel()->geometry()
                                                                         : segment->head->arrow->geometry()));
    }

    // A card in a narrow list keeps the list's width.
    QWidget list;
    auto *column = new QVBoxLayout(&list);
    column->addWidget(card.get());
    list.resize(300, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // A layout keeps a window from being smaller than its contents need. If the card asked for the
    // full width of its title, the list would grow beyond 300.
    QCOMPARE(list.width(), 300);
    QVERIFY(card->width() <= 300);
    auto *cardTitle = qobject_cast<LElide *>(card->nameLabel);
    QVERIFY(cardTitle);
    QVERIFY2(cardTitle->shownText().contains(QChar(0x2026)), qPrintable(cardTitle->shownText()));
    // addWidget made the list the card's parent. The list is declared later and so destroyed
    // first, and it would delete the card that the unique_ptr also deletes, so the card is taken
    // back here.
    column->removeWidget(card.get());
    card->setParent(nullptr);
}

void TestSCourse::placement()
{
    // The audio's cdn of zeros still gives a row, while the last video's empty cdn does not. The
    // pdf has no row either but uses up a number, so seven elements give two segments and three
    // rows.
    load(R"([{"type":"txt","stat":1,"_id":"01"},{"type":"seg","stat":1,"name":"S1"},)"
         R"({"type":"vid","stat":1,"cdn":[1],"_id":"02"},{"type":"pdf","stat":1},{"type":"seg","stat":1,"name":"S2"},)"
         R"({"type":"aud","stat":1,"cdn":[0,0],"_id":"03"},{"type":"vid","stat":1,"cdn":[],"_id":"04"}])");
    QVERIFY(page->isVisible() || !page->isHidden());
    QCOMPARE(page->title()->text(), QStringLiteral("Course"));
    const QList<WContent *> rows = page->rows();
    QCOMPARE(rows.size(), 3);
    // Numbers: the unknown type took 3, the unlisted video none.
    QCOMPARE(rows.at(0)->number, 1);
    QCOMPARE(rows.at(1)->number, 2);
    QCOMPARE(rows.at(2)->number, 4);
    QCOMPARE(rows.at(0)->segment, nullptr);
    QCOMPARE(rows.at(0)->parentWidget(), page->contentWidget());
    QCOMPARE(page->segments().size(), 2);
    QCOMPARE(rows.at(1)->segment, page->segments().at(0));
    // A row of a segment lives in the segment's body, so hiding the body hides the row; rows
    // before the first segment sit on the page's content widget.
    QCOMPARE(rows.at(1)->parentWidget(), page->segments().at(0)->body);
    QCOMPARE(rows.at(2)->segment, page->segments().at(1));
    // The number and the name as one isolated title after the direction mark.
    QCOMPARE(rows.at(0)->titleLabel()->text(), QString(QChar(0x200E)) + QChar(0x2068) + QStringLiteral("1. ") + QChar(0x2069));
    QCOMPARE(rows.at(2)->titleLabel()->text(), QString(QChar(0x200E)) + QChar(0x2068) + QStringLiteral("4. ") + QChar(0x2069));
    // Segments start collapsed.
    for (WSegment *s : page->segments()) {
        QVERIFY(!s->expanded);
        QVERIFY(s->body->isHidden());
    }
}

// A row's gate is the nearest listed exam before it whose preq is the number 1. Gates reach across
// segment headings, and an exam can itself be gated by an earlier one.
void TestSCourse::gates_data()
{
    QTest::addColumn<QByteArray>("data");
    // Gate of each row by number, 0 = none.
    QTest::addColumn<QList<int>>("gates");
    // The rows are A to E, numbered 1 to 5. D has preq 0 and so gates nothing, which leaves E
    // behind A, and the heading between B and C changes nothing.
    QTest::newRow("A to E")
        << QByteArray(R"([{"type":"exm","stat":1,"name":"A","exam":{"preq":1}},{"type":"vid","stat":1,"cdn":[1],"name":"B"},)"
                      R"({"type":"seg","stat":1,"name":"S"},{"type":"vid","stat":1,"cdn":[1],"name":"C"},)"
                      R"({"type":"exm","stat":1,"name":"D","exam":{"preq":0}},{"type":"vid","stat":1,"cdn":[1],"name":"E"}])")
        << QList<int>{0, 1, 1, 1, 1};
    // G points only to F, the nearest gate. A is reached through F's own gate and is not listed on
    // G.
    QTest::newRow("A F G")
        << QByteArray(R"([{"type":"exm","stat":1,"name":"A","exam":{"preq":1}},{"type":"exm","stat":1,"name":"F","exam":{"preq":1}},)"
                      R"({"type":"vid","stat":1,"cdn":[1],"name":"G"}])")
        << QList<int>{0, 1, 2};
    // The boolean true is not taken for 1, so the text after this exam stays open.
    QTest::newRow("preq true is no gate")
        << QByteArray(R"([{"type":"exm","stat":1,"exam":{"preq":true}},{"type":"txt","stat":1}])") << QList<int>{0, 0};
    // An exam that is not listed has no row and gates nothing, so the list has a single entry, the
    // text's.
    QTest::newRow("unlisted exam is no gate")
        << QByteArray(R"([{"type":"exm","stat":0,"exam":{"preq":1}},{"type":"txt","stat":1}])") << QList<int>{0};
    QTest::newRow("no exam") << QByteArray(R"([{"type":"txt","stat":1},{"type":"dls","stat":1}])") << QList<int>{0, 0};
}

void TestSCourse::gates()
{
    QFETCH(QByteArray, data);
    QFETCH(QList<int>, gates);
    page->Load(folder.path(), QJsonObject(), Doc::parseData(data), {});
    QList<int> got;
    for (WContent *row : page->rows())
        got << (row->gate ? row->gate->number : 0);
    QCOMPARE(got, gates);
}

// The first exam's id is in capitals in the document and in small letters in the passed list, and
// it still counts as passed: ids are matched without regard to case.
void TestSCourse::passedExams()
{
    load(R"([{"type":"exm","stat":1,"_id":"AAAAAAAAAAAAAAAAAAAAAAAA"},{"type":"exm","stat":1,"_id":"bbbbbbbbbbbbbbbbbbbbbbbb"},)"
         R"({"type":"exm","stat":1,"_id":"cccccccccccccccccccccccc"}])",
         {QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaa"), QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbb")});
    QList<bool> passed;
    // The cast is unchecked and holds only because all elements of this document are exams.
    for (WContent *row : page->rows())
        passed << static_cast<WExam *>(row)->passed;
    QCOMPARE(passed, (QList<bool>{true, true, false}));
}

// The unit depends on the type: media give milliseconds, texts and exams minutes. `seconds` is the
// row's own field and `shown` the label's text; a time that comes to zero gives no label at all.
void TestSCourse::durations_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<bool>("hasLabel");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("seconds");
    QTest::newRow("45 s") << QByteArray(R"({"type":"vid","time":45000})") << true << "0:45" << 45;
    QTest::newRow("5:30") << QByteArray(R"({"type":"vid","time":330000})") << true << "5:30" << 330;
    QTest::newRow("15:30") << QByteArray(R"({"type":"aud","time":930000})") << true << "15:30" << 930;
    QTest::newRow("1:05:30") << QByteArray(R"({"type":"vid","time":3930000})") << true << "1:05:30" << 3930;
    QTest::newRow("one hour") << QByteArray(R"({"type":"vid","time":3600000})") << true << "1:00:00" << 3600;
    // 999 ms is cut down to 0 seconds rather than rounded up to one, so there is no label.
    QTest::newRow("under a second") << QByteArray(R"({"type":"vid","time":999})") << false << QString() << 0;
    // 90500 ms becomes 90 whole seconds, shown as 1:30; the half second is dropped.
    QTest::newRow("truncated") << QByteArray(R"({"type":"vid","time":90500})") << true << "1:30" << 90;
    QTest::newRow("no time") << QByteArray(R"({"type":"vid"})") << false << QString() << 0;
    // From 24 hours on the label exists but its text is empty, while seconds still holds the full
    // 86400.
    QTest::newRow("a day") << QByteArray(R"({"type":"vid","time":86400000})") << true << QString() << 86400;
    QTest::newRow("text minutes") << QByteArray(R"({"type":"txt","time":5})") << true << "5:00" << 300;
    // The limit comes from exam.time, not from the element's own time of 7. It is shown as 90
    // minutes, and the row's seconds field keeps the plain 90.
    QTest::newRow("exam minutes") << QByteArray(R"({"type":"exm","time":7,"exam":{"time":90}})") << true
                                  << "1:30:00" << 90;
    QTest::newRow("exam without limit") << QByteArray(R"({"type":"exm","exam":{"time":0}})") << false << QString()
                                        << 0;
    QTest::newRow("string time") << QByteArray(R"({"type":"vid","time":"45000"})") << false << QString() << 0;
    // 2000000000 minutes would be 120000000000 seconds, far above what an int holds, so the value
    // stops at INT_MAX. The label is there with no text, as for a whole day.
    QTest::newRow("huge text time") << QByteArray(R"({"type":"txt","time":2000000000})") << true << QString()
                                    << INT_MAX;
}

void TestSCourse::durations()
{
    QFETCH(QByteArray, element);
    QFETCH(bool, hasLabel);
    QFETCH(QString, shown);
    QFETCH(int, seconds);
    // stat and cdn are added to every element so that each type is listed, and a video is not left
    // out for want of a cdn.
    QJsonObject o = QJsonDocument::fromJson(element).object();
    o.insert(QStringLiteral("stat"), 1);
    o.insert(QStringLiteral("cdn"), QJsonArray{1});
    page->Load(folder.path(), QJsonObject(), QJsonArray{o}, {});
    QCOMPARE(page->rows().size(), 1);
    WContent *row = page->rows().first();
    // A row without a duration has no time label, so callers have to expect null from timeLabel().
    QCOMPARE(row->timeLabel() != nullptr, hasLabel);
    if (hasLabel) {
        QCOMPARE(row->timeLabel()->text(), shown);
        // The style sheet of the current row addresses the label as #time, so the object name is
        // part of how it gets its colour.
        QCOMPARE(row->timeLabel()->objectName(), QStringLiteral("time"));
    }
    QCOMPARE(row->seconds, seconds);
}

// The first element has all its fields filled and the second has short or wrong ones, so the test
// shows both how values are read and what they fall back to.
void TestSCourse::mediaRecord()
{
    load(R"([{"type":"aud","stat":1,"_id":"0123456789ABCDEF01234567","name":"Piano Scales","img":"p.png",)"
         R"("size":[1000,400],"cdn":[6,2],"time":61000,"items":[{"name":"Intro","time":0},{"name":"Scales","time":30.5},{"time":40}]},)"
         R"({"type":"vid","stat":1,"_id":"aa","size":[1000],"cdn":[0],"items":"none","img":"../../secret.png"}])");
    auto *audio = qobject_cast<WMedia *>(page->rows().at(0));
    QVERIFY(audio);
    QVERIFY(audio->audio());
    QCOMPARE(audio->name, QStringLiteral("Piano Scales"));
    QCOMPARE(audio->searchName, QStringLiteral("piano scales"));
    QCOMPARE(audio->picture, QStringLiteral("p.png"));
    // The scope is needed because the widget has a size() of its own. The first entries of size
    // and cdn are for the normal file, the second ones for the low file.
    QCOMPARE(audio->MediaItem::size, 1000);
    QCOMPARE(audio->lowSize, 400);
    QCOMPARE(audio->hostMask, 6);
    QCOMPARE(audio->lowHostMask, 2);
    QCOMPARE(audio->durationMs, 61000);
    QCOMPARE(audio->kind, 0);
    QCOMPARE(audio->page, page);
    QCOMPARE(audio->folder, folder.path());
    // File names use the id in small letters, whatever the document has. The low file gets an L
    // before the extension, so the two can lie side by side.
    QCOMPARE(audio->fileName(false), QStringLiteral("0123456789abcdef01234567.tavrel"));
    QCOMPARE(audio->filePath(true), QDir(folder.path()).filePath(QStringLiteral("0123456789abcdef01234567L.tavrel")));
    QCOMPARE(audio->chapters.size(), 3);
    QCOMPARE(audio->chapters.at(1).name, QStringLiteral("Scales"));
    // A start of 30.5 is not a whole number and reads as 0; it is not cut down to 30.
    QCOMPARE(audio->chapters.at(1).start, 0);
    // A chapter without a name is kept, with an empty name, so chapter positions match the
    // document's.
    QCOMPARE(audio->chapters.at(2).name, QString());
    QCOMPARE(audio->chapters.at(2).start, 40);
    auto *video = qobject_cast<WMedia *>(page->rows().at(1));
    QVERIFY(video && !video->audio());
    // The size array has a single entry, so the low size is 0, which stands for no low file.
    QCOMPARE(video->lowSize, 0);
    // The picture name climbs out of the folder, so the row is left with no picture.
    QCOMPARE(video->picture, QString());
    // An items value that is a string gives no chapters.
    QVERIFY(video->chapters.isEmpty());
    // useLow needs both the setting and a low size.
    Settings::get().vlow = true;
    QVERIFY(audio->useLow());
    QVERIFY(!video->useLow());
    Settings::get().vlow = false;
    QVERIFY(!audio->useLow());
}

// Addresses starting with /img/ in a text are turned into paths in the course's data folder, so
// the pictures are read from disk. The match minds the case: /IMG/ stays as written.
void TestSCourse::textRecord()
{
    load(R"([{"type":"dls","stat":1,"text":"<img src='/img/a.png'><img src='/IMG/b.png'>","time":2}])");
    auto *text = qobject_cast<WText *>(page->rows().at(0));
    QVERIFY(text);
    QCOMPARE(text->kind, 1);
    const QString pictures = QDir(folder.path()).filePath(QStringLiteral("data"));
    QCOMPARE(text->text, QStringLiteral("<img src='") + pictures + QStringLiteral("/a.png'><img src='/IMG/b.png'>"));
}

void TestSCourse::currentRow()
{
    load(R"([{"type":"seg","stat":1,"name":"S"},{"type":"txt","stat":1,"name":"T","desc":"<p>About <a href='https://x'>it</a></p>"},)"
         R"({"type":"txt","stat":1,"name":"Blank","desc":"<p> &nbsp;</p>"}])");
    page->show();
    WSegment *segment = page->segments().first();
    WContent *row = page->rows().at(0);
    QVERIFY(row->descLabel());
    // This description holds only spaces and a non-breaking space, so the row gets no description
    // label at all.
    QVERIFY(!page->rows().at(1)->descLabel());
    QVERIFY(row->descLabel()->text().startsWith(QStringLiteral("<style>a {color: #FF0}</style><div style='line-height: 1.1;'>")
                                                + QChar(0x200E)));
    QVERIFY(row->descLabel()->isHidden());

    // Making a row current does more than colour it: its description appears, its segment opens,
    // and the heading stops taking clicks, so the current row cannot be folded away.
    row->SetCurrent(true);
    QCOMPARE(row->styleSheet(), QStringLiteral("WContent {background: #fa9d25} #name {font-weight: bold} "
                                               "#desc, #time, #name {color: #FFF}"));
    QVERIFY(!row->descLabel()->isHidden());
    QVERIFY(segment->expanded);
    QVERIFY(!segment->body->isHidden());
    QVERIFY(segment->holdsCurrent);
    QVERIFY(!segment->head->clickable);
    // The faint arrow goes with the locked heading. The opacity returns to 0.999 once no row of
    // the segment is current.
    QCOMPARE(segment->head->arrowOpacity->opacity(), 0.3);
    // The heading does nothing while its segment holds the current row.
    QTest::mouseClick(segment->head, Qt::LeftButton);
    QVERIFY(segment->expanded);

    // Giving up the row undoes the colours and hides the description, but the segment stays open
    // until its heading is clicked.
    row->SetCurrent(false);
    QCOMPARE(row->styleSheet(), QString());
    QVERIFY(row->descLabel()->isHidden());
    QVERIFY(segment->expanded);
    QVERIFY(segment->head->clickable);
    QVERIFY(!segment->holdsCurrent);
    QCOMPARE(segment->head->arrowOpacity->opacity(), 0.999);
    QTest::mouseClick(segment->head, Qt::LeftButton);
    QVERIFY(!segment->expanded);
    QVERIFY(segment->body->isHidden());
}

// This row has no segment, so SetCurrent must cope with a null one and must not open the segment
// that follows it.
void TestSCourse::currentOutsideSegment()
{
    load(R"([{"type":"txt","stat":1,"name":"T","desc":"x"},{"type":"seg","stat":1}])");
    WContent *row = page->rows().at(0);
    row->SetCurrent(true);
    QVERIFY(row->isCurrent());
    QVERIFY(!page->segments().first()->expanded);
}

void TestSCourse::segmentClicks()
{
    load(R"([{"type":"seg","stat":1,"name":"S","desc":"Segment text"},{"type":"txt","stat":1}])");
    page->show();
    WSegment *segment = page->segments().first();
    QCOMPARE(segment->head->nameLabel->text(), QChar(0x2068) + QStringLiteral("S") + QChar(0x2069));
    // A segment's description is part of its body, so it folds away together with the rows.
    QVERIFY(segment->body->findChild<QLabel *>(QStringLiteral("desc")));
    // The cache key identifies a pixmap's content, so a different key after the click means that
    // the arrow was changed.
    const qint64 collapsed = segment->head->arrow->pixmap(Qt::ReturnByValue).cacheKey();
    QTest::mouseClick(segment->head, Qt::LeftButton);
    QVERIFY(segment->expanded);
    QVERIFY(segment->body->isVisible());
    QVERIFY(segment->head->arrow->pixmap(Qt::ReturnByValue).cacheKey() != collapsed
            || iconTable().value(QStringLiteral("uw")).isNull());
    // A right click does not fold.
    QTest::mouseClick(segment->head, Qt::RightButton);
    QVERIFY(segment->expanded);
    QTest::mouseClick(segment->head, Qt::LeftButton);
    QVERIFY(!segment->expanded);
}

// A row matches by its name or its description, markup included. A heading shows when its own name
// or description matches or when one of its rows does, but a match on the heading alone does not
// bring its rows up.
void TestSCourse::filter_data()
{
    QTest::addColumn<QString>("text");
    // Visibility of: row 1 (outside), segment "Piano", its rows 2 and 3, segment "Theory", its row 4.
    QTest::addColumn<QList<bool>>("visible");
    QTest::newRow("empty") << QString() << QList<bool>{true, true, true, true, true, true};
    QTest::newRow("row title") << QStringLiteral("scales") << QList<bool>{false, true, true, false, false, false};
    // The description is "<b>Start</b> here", and the search runs over it as written, so the tag
    // itself is found.
    QTest::newRow("description markup") << QStringLiteral("<b>") << QList<bool>{true, false, false, false, false, false};
    QTest::newRow("segment name only") << QStringLiteral("piano") << QList<bool>{false, true, false, false, false, false};
    QTest::newRow("segment description") << QStringLiteral("harmony") << QList<bool>{false, false, false, false, true, false};
    QTest::newRow("nothing") << QStringLiteral("zzz") << QList<bool>{false, false, false, false, false, false};
    // "o" is in Welcome, Piano, Chords, Theory and "Quiz, go" but not in Scales, so one row is
    // hidden while its segment stays.
    QTest::newRow("several") << QStringLiteral("o") << QList<bool>{true, true, false, true, true, true};
}

void TestSCourse::filter()
{
    QFETCH(QString, text);
    QFETCH(QList<bool>, visible);
    load(R"([{"type":"txt","stat":1,"name":"Welcome","desc":"<b>Start</b> here"},)"
         R"({"type":"seg","stat":1,"name":"Piano"},{"type":"vid","stat":1,"cdn":[1],"name":"Scales"},)"
         R"({"type":"vid","stat":1,"cdn":[1],"name":"Chords"},)"
         R"({"type":"seg","stat":1,"name":"Theory","desc":"Harmony"},{"type":"exm","stat":1,"name":"Quiz, go"}])");
    const QList<WContent *> rows = page->rows();
    const QList<WSegment *> segments = page->segments();
    page->Filter(text);
    const QList<bool> got{!rows.at(0)->isHidden(),     !segments.at(0)->isHidden(), !rows.at(1)->isHidden(),
                          !rows.at(2)->isHidden(),     !segments.at(1)->isHidden(), !rows.at(3)->isHidden()};
    QCOMPARE(got, visible);
    // These direct calls come after the visibilities were read, because Filter may change what is
    // shown.
    QVERIFY(!rows.at(0)->Filter(QStringLiteral("zzz")));
    QVERIFY(rows.at(0)->Filter(QStringLiteral("welcome")));
    // A segment's Filter answers false even for its own name; whether it matched is seen from its
    // visibility.
    QVERIFY(!segments.at(0)->Filter(QStringLiteral("piano")));
}

// A match inside a closed segment brings up its heading but does not open it, so the row found
// stays folded.
void TestSCourse::collapsedStaysCollapsed()
{
    load(R"([{"type":"seg","stat":1,"name":"S"},{"type":"txt","stat":1,"name":"Find me"}])");
    page->Filter(QStringLiteral("find"));
    QVERIFY(!page->segments().first()->isHidden());
    QVERIFY(!page->segments().first()->expanded);
    QVERIFY(page->segments().first()->body->isHidden());
}

// The segments of a page and the rows of each, in the order they stand in their layouts.
static QList<QList<WContent *>> placedRows(SCourse *page)
{
    QList<QList<WContent *>> placed;
    for (WSegment *segment : page->segments()) {
        QList<WContent *> rows;
        for (int i = 0; i < segment->bodyLayout->count(); ++i) {
            // The body's layout may hold a description label or items without a widget. The cast
            // gives null for those, and they are left out.
            if (auto *row = qobject_cast<WContent *>(segment->bodyLayout->itemAt(i)->widget()))
                rows << row;
        }
        placed << rows;
    }
    return placed;
}

void TestSCourse::lazyBuilds_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("way");
    // By row in page order: its number, the number of its gate (0 = none), its segment (-1 = none).
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QList<int>>("gates");
    QTest::addColumn<QList<int>>("segments");
    // Exam A (preq) and text T before the segments; S1: video B, exam F (preq), a pdf, text C;
    // S2: video D, exam E (no preq); S3 (unlisted), then S4: text G, video H with an empty cdn.
    const QByteArray course(
        R"([{"type":"exm","stat":1,"_id":"a1","name":"A","exam":{"preq":1}},{"type":"txt","stat":1,"_id":"a2","name":"T"},)"
        R"({"type":"seg","stat":1,"name":"S1"},{"type":"vid","stat":1,"cdn":[1],"_id":"b1","name":"B"},)"
        R"({"type":"exm","stat":1,"_id":"f1","name":"F","exam":{"preq":1}},{"type":"pdf","stat":1,"_id":"99"},)"
        R"({"type":"txt","stat":1,"_id":"c1","name":"C"},)"
        R"({"type":"seg","stat":1,"name":"S2"},{"type":"vid","stat":1,"cdn":[0],"_id":"d1","name":"D"},)"
        R"({"type":"exm","stat":1,"_id":"e1","name":"E","exam":{"preq":0}},)"
        R"({"type":"seg","stat":0,"name":"S3"},{"type":"seg","stat":1,"name":"S4"},{"type":"txt","stat":1,"_id":"0a","name":"G"},)"
        R"({"type":"vid","stat":1,"cdn":[],"_id":"0b","name":"H"}])");
    // 5 is missing because the pdf takes a number without getting a row. H has an empty cdn, so it
    // has neither number nor row.
    const QList<int> numbers{1, 2, 3, 4, 6, 7, 8, 9};
    // From C on the gate is 4, the exam F. F itself is behind A, and E with its preq of 0 gates
    // nothing.
    const QList<int> gates{0, 1, 1, 1, 4, 4, 4, 4};
    // S3 is not listed and counts for nothing, so G in S4 belongs to the segment at index 2.
    const QList<int> segments{-1, -1, 0, 0, 0, 1, 1, 2};
    // lazyBuilds compares these strings to choose what to do, so a way added here needs a branch
    // there.
    for (const char *way : {"rows from the last", "segments opened from the last", "rows by id from the last",
                            "last row made current", "gate of the last row first"})
        QTest::newRow(way) << course << QString::fromLatin1(way) << numbers << gates << segments;
    // Every exam gates the next: building the last row builds the chain before it.
    QTest::newRow("chain across segments")
        << QByteArray(R"([{"type":"seg","stat":1},{"type":"exm","stat":1,"_id":"01","exam":{"preq":1}},)"
                      R"({"type":"seg","stat":1},{"type":"exm","stat":1,"_id":"02","exam":{"preq":1}},)"
                      R"({"type":"seg","stat":1},{"type":"exm","stat":1,"_id":"03","exam":{"preq":1}},)"
                      R"({"type":"txt","stat":1,"_id":"04"}])")
        << QStringLiteral("rows from the last") << QList<int>{1, 2, 3, 4} << QList<int>{0, 1, 2, 3}
        << QList<int>{0, 1, 2, 2};
}

// Rows of segments are built when first needed, in whatever order they are asked for;
// numbers, gates, segments and the order of rows in each segment stay those of the document.
void TestSCourse::lazyBuilds()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, way);
    QFETCH(QList<int>, numbers);
    QFETCH(QList<int>, gates);
    QFETCH(QList<int>, segments);
    page->Load(folder.path(), QJsonObject(), Doc::parseData(data), {});
    page->show();
    const int count = page->rowCount();
    QCOMPARE(count, numbers.size());
    // Before anything asks: the rows outside segments stand, those of segments do not.
    for (int i = 0; i < count; ++i)
        QCOMPARE(page->builtRowAt(i) != nullptr, segments.at(i) < 0);

    const QJsonArray elements = Doc::parseData(data);
    // Goes from a row's number to its id through the document's own listing, so the page is not
    // used to check itself. An unknown number gives an empty id.
    auto idOf = [&](int number) {
        int n = 0;
        for (const Doc::Listed &listed : Doc::listElements(elements)) {
            if (listed.number == number && ++n)
                return Doc::idBytes(Doc::stringAt(listed.element, "_id"));
        }
        return QByteArray();
    };
    if (way == QLatin1String("rows from the last")) {
        // Going backwards asks for a row before those that precede it, so its gate has to be found
        // or built out of turn.
        for (int i = count - 1; i >= 0; --i)
            QVERIFY(page->rowAt(i));
    } else if (way == QLatin1String("segments opened from the last")) {
        for (int s = page->segments().size() - 1; s >= 0; --s)
            QTest::mouseClick(page->segments().at(s)->head, Qt::LeftButton);
    } else if (way == QLatin1String("rows by id from the last")) {
        for (int i = count - 1; i >= 0; --i) {
            WContent *row = page->row(idOf(numbers.at(i)));
            QVERIFY(row);
            QCOMPARE(row->number, numbers.at(i));
        }
    } else if (way == QLatin1String("last row made current")) {
        // Making the row current opens its segment by itself. The loop afterwards asks for the
        // remaining rows, so the checks at the end hold for all the ways.
        WContent *last = page->rowAt(count - 1);
        last->SetCurrent(true);
        QVERIFY(last->segment->expanded);
        for (int i = 0; i < count; ++i)
            page->rowAt(i);
    } else if (way == QLatin1String("gate of the last row first")) {
        // For this document the last row is G and its gate is F in S1, a segment nobody has opened
        // yet. Opening S1 afterwards must put B before F and C after it.
        WContent *last = page->rowAt(count - 1);
        QVERIFY(last->gate);
        QTest::mouseClick(last->gate->segment->head, Qt::LeftButton);
        for (int i = 0; i < count; ++i)
            page->rowAt(i);
    }

    QList<int> gotNumbers, gotGates, gotSegments;
    QList<QList<WContent *>> expectedPlaces;
    // Each segment gets an empty list first, so its index exists before rows are added to it.
    for (int s = 0; s < page->segments().size(); ++s)
        expectedPlaces << QList<WContent *>();
    for (int i = 0; i < count; ++i) {
        // builtRowAt does not build, so the row must already stand because of the way taken. rowAt
        // must then return the same object and not a second one.
        WContent *row = page->builtRowAt(i);
        QVERIFY(row);
        QCOMPARE(page->rowAt(i), row);
        QCOMPARE(page->indexOf(row), i);
        gotNumbers << row->number;
        gotGates << (row->gate ? row->gate->number : 0);
        // indexOf gives -1 for a null segment, the value the data uses for rows outside segments.
        const int s = page->segments().indexOf(row->segment);
        gotSegments << s;
        if (s >= 0) {
            QCOMPARE(row->parentWidget(), row->segment->body);
            expectedPlaces[s] << row;
        } else {
            QCOMPARE(row->parentWidget(), page->contentWidget());
        }
    }
    QCOMPARE(gotNumbers, numbers);
    QCOMPARE(gotGates, gates);
    QCOMPARE(gotSegments, segments);
    // Compares the order in the layouts with the document's, which fails if a row built late was
    // simply added at the end.
    QCOMPARE(placedRows(page), expectedPlaces);
    QCOMPARE(page->rows(), [&] {
        QList<WContent *> all;
        for (int i = 0; i < count; ++i)
            all << page->builtRowAt(i);
        return all;
    }());
}

void TestSCourse::searchReachesUnbuiltRows_data()
{
    QTest::addColumn<QString>("text");
    // Segments "Piano" and "Theory" after the search; then, once both are opened, the rows
    // Scales, Chords (in Piano) and Quiz (in Theory).
    QTest::addColumn<QList<bool>>("segments");
    QTest::addColumn<QList<bool>>("rows");
    QTest::newRow("a row's title") << "chords" << QList<bool>{true, false} << QList<bool>{false, true, false};
    QTest::newRow("a row's description markup") << "<i>" << QList<bool>{true, false}
                                                   << QList<bool>{false, true, false};
    QTest::newRow("a segment's name only") << "theory" << QList<bool>{false, true}
                                             << QList<bool>{false, false, false};
    // Piano shows through Chords, whose description has "<i>minor</i>", and Theory through "Quiz,
    // go". Scales has no "i" and stays hidden.
    QTest::newRow("rows of both") << "i" << QList<bool>{true, true} << QList<bool>{false, true, true};
    QTest::newRow("one segment's rows") << "s" << QList<bool>{true, false} << QList<bool>{true, true, false};
    QTest::newRow("nothing") << "zzz" << QList<bool>{false, false} << QList<bool>{false, false, false};
    QTest::newRow("empty") << QString() << QList<bool>{true, true} << QList<bool>{true, true, true};
}

// A search finds rows of segments that were never opened; the segments stay collapsed, and
// the rows built when they open show as the search left them.
void TestSCourse::searchReachesUnbuiltRows()
{
    QFETCH(QString, text);
    QFETCH(QList<bool>, segments);
    QFETCH(QList<bool>, rows);
    load(R"([{"type":"seg","stat":1,"name":"Piano"},{"type":"vid","stat":1,"cdn":[1],"name":"Scales"},)"
         R"({"type":"vid","stat":1,"cdn":[1],"name":"Chords","desc":"<i>minor</i> ones"},)"
         R"({"type":"seg","stat":1,"name":"Theory"},{"type":"exm","stat":1,"name":"Quiz, go","desc":"Harmony"}])");
    page->show();
    for (int i = 0; i < page->rowCount(); ++i)
        QVERIFY(!page->builtRowAt(i));
    // The first search must leave no trace: the second one replaces it and does not narrow it, or
    // "theory" and the empty text would come out wrong.
    page->Filter(QStringLiteral("o"));
    page->Filter(text);
    QList<bool> shown;
    for (WSegment *segment : page->segments()) {
        shown << !segment->isHidden();
        QVERIFY(!segment->expanded);
        QVERIFY(segment->body->isHidden());
        QVERIFY(!segment->Filter(text));
    }
    QCOMPARE(shown, segments);
    // Opening a segment builds its rows, and only then can it be seen whether they took over the
    // search made before they existed.
    for (WSegment *segment : page->segments())
        segment->setExpanded(true);
    QList<bool> rowsShown;
    // isHidden tells a row's own state. isVisible would also be false for rows whose segment is
    // hidden, and so would say nothing about the row.
    for (int i = 0; i < page->rowCount(); ++i)
        rowsShown << !page->rowAt(i)->isHidden();
    QCOMPARE(rowsShown, rows);
    // Clearing the search must also show rows that were built hidden. All segments are open now,
    // so isVisible can be asked.
    page->Filter(QString());
    for (int i = 0; i < page->rowCount(); ++i)
        QVERIFY(page->rowAt(i)->isVisible());
}

// With `whileComing` the search is made while rows are still to be built; otherwise the page is
// first scrolled until nothing more is to come. Both must give the same rows.
void TestSCourse::manyRowsOutsideSegments_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("whileComing"); // search before the last rows are built
    QTest::newRow("every seventh, while rows come") << "needle" << true;
    QTest::newRow("every seventh, once all came") << "needle" << false;
    QTest::newRow("the last row, while rows come") << "row 120" << true;
    QTest::newRow("the segment only, once all came") << "tail" << false;
}

// Many rows before the first segment come in slices; a search made meanwhile holds for the
// rows built after it; a row asked for is built at once with those before it; the page keeps
// its order, numbers and gates, the segment after all those rows.
void TestSCourse::manyRowsOutsideSegments()
{
    QFETCH(QString, text);
    QFETCH(bool, whileComing);
    const int count = 120;
    QJsonArray data;
    data.append(QJsonObject{{"type", "exm"}, {"stat", 1}, {"name", "Row 1"}, {"exam", QJsonObject{{"preq", 1}}}});
    // Every seventh name is a needle, from 7 to 119, which makes 17 of them. 120 is not a multiple
    // of 7, so the last row keeps the name "Row 120".
    for (int i = 2; i <= count; ++i)
        data.append(QJsonObject{{"type", "txt"}, {"stat", 1},
                                {"name", (i % 7 ? QStringLiteral("Row %1") : QStringLiteral("Needle %1")).arg(i)}});
    data.append(QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", "Tail"}});
    data.append(QJsonObject{{"type", "txt"}, {"stat", 1}, {"name", "Last"}});
    page->Load(folder.path(), QJsonObject(), data, {});
    page->show();
    QVERIFY(!page->builtRowAt(count - 1));

    // Asked for, a row comes at once, with its gate and every row before it.
    WContent *asked = page->rowAt(100);
    QVERIFY(asked);
    // Indexes start at 0 and numbers at 1, so index 100 is number 101.
    QCOMPARE(asked->number, 101);
    QCOMPARE(asked->gate, page->builtRowAt(0));
    for (int i = 0; i <= 100; ++i)
        QVERIFY(page->builtRowAt(i));

    if (!whileComing)
        QTRY_VERIFY(scrolledToEnd(page));
    page->Filter(text);
    // Building goes on only as the page is scrolled, so the page is taken to its end before the
    // result of the search is read.
    QTRY_VERIFY(scrolledToEnd(page));
    QCoreApplication::processEvents();
    QStringList shown, expected;
    for (int i = 0; i < count; ++i) {
        WContent *row = page->builtRowAt(i);
        QCOMPARE(row->number, i + 1);
        QCOMPARE(row->segment, nullptr);
        // Asks only for an ancestor, not for the direct parent, so the rows may sit in containers
        // between them and the content widget.
        QVERIFY(page->contentWidget()->isAncestorOf(row));
        if (row->isVisible())
            shown << row->searchName;
        // Works the searched name out again in small letters: index 6 gives "needle 7" and index 7
        // gives "row 8".
        const QString name = (i == 0 || (i + 1) % 7 ? QStringLiteral("row %1") : QStringLiteral("needle %1")).arg(i + 1);
        if (name.contains(text))
            expected << name;
    }
    QCOMPARE(shown, expected);
    // Of the texts used, only "tail" is part of the heading's name, and the row below it, "Last",
    // matches none of them.
    QCOMPARE(page->segments().first()->isVisible(), QStringLiteral("tail").contains(text));

    page->Filter(QString());
    QCoreApplication::processEvents();
    const QList<WContent *> rows = page->rows();
    QCOMPARE(rows.size(), count + 1);
    // QRect::bottom() is the last line inside the rectangle, so touching rows satisfy top ==
    // bottom + 1, and starting from -1 asks the first row to begin at 0. A gap or an overlap where
    // two slices meet would fail.
    int bottom = -1;
    for (int i = 0; i < count; ++i) {
        QVERIFY(rows.at(i)->isVisible());
        const QRect at(rows.at(i)->mapTo(page->contentWidget(), QPoint(0, 0)), rows.at(i)->size());
        QCOMPARE(at.top(), bottom + 1);
        bottom = at.bottom();
    }
    QCOMPARE(page->segments().first()->mapTo(page->contentWidget(), QPoint(0, 0)).y(), bottom + 1);
    // rows() also gives the row in the Tail segment, number 121, and its gate is still the exam at
    // the very top.
    QCOMPARE(rows.last()->number, count + 1);
    QCOMPARE(rows.last()->gate, rows.first());
}

void TestSCourse::manySegments_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("whileComing"); // search before the last headings are made
    QTest::newRow("no search") << QString() << true;
    QTest::newRow("every fifth heading, while they come") << "fifth" << true;
    QTest::newRow("every fifth heading, once all came") << "fifth" << false;
    QTest::newRow("a row of the last segment, while they come") << "row of 60" << true;
}

// Many segment headings come in slices after the first screen; a search made meanwhile holds
// for those made after it; a row asked for makes its segment and those before it at once;
// the headings stand in document order after the rows outside segments.
void TestSCourse::manySegments()
{
    QFETCH(QString, text);
    QFETCH(bool, whileComing);
    const int count = 60;
    QJsonArray data;
    data.append(QJsonObject{{"type", "exm"}, {"stat", 1}, {"name", "Gate"}, {"exam", QJsonObject{{"preq", 1}}}});
    // Every fifth heading is named "Fifth", from 5 to 60, twelve in all. Each segment has one row,
    // named after the segment's number.
    for (int s = 1; s <= count; ++s) {
        data.append(QJsonObject{{"type", "seg"}, {"stat", 1},
                                {"name", (s % 5 ? QStringLiteral("Unit %1") : QStringLiteral("Fifth %1")).arg(s)}});
        data.append(QJsonObject{{"type", "txt"}, {"stat", 1}, {"name", QStringLiteral("Row of %1").arg(s)}});
    }
    page->Load(folder.path(), QJsonObject(), data, {});
    page->show();
    // segmentCount knows all sixty from the document, while findChildren counts the headings that
    // exist as widgets so far.
    QCOMPARE(page->segmentCount(), count);
    QVERIFY(page->contentWidget()->findChildren<WSegment *>().size() < count);

    // Asked for, a row of segment 40 comes with its segment, the segments before it and its gate.
    WContent *asked = page->rowAt(40);
    QVERIFY(asked);
    // Index 0 is the gate exam, so index 40 is the row of segment 40 and has number 41. 40 is a
    // multiple of 5, hence the name "Fifth 40".
    QCOMPARE(asked->number, 41);
    QCOMPARE(asked->gate, page->builtRowAt(0));
    QCOMPARE(asked->segment->name, QStringLiteral("Fifth 40"));
    QVERIFY(page->contentWidget()->findChildren<WSegment *>().size() >= 40);

    if (!whileComing)
        QTRY_VERIFY(!page->building());
    if (!text.isEmpty())
        page->Filter(text);
    QTRY_VERIFY(!page->building());
    QCoreApplication::processEvents();
    const QList<WSegment *> segments = page->contentWidget()->findChildren<WSegment *>();
    QCOMPARE(segments.size(), count);
    QStringList shown, expected;
    WContent *gate = page->builtRowAt(0);
    // The headings must lie below the gate row. If the search hid that row, its position means
    // nothing, and -1 lets the first heading stand anywhere from 0 down.
    int top = gate->isVisible() ? gate->mapTo(page->contentWidget(), QPoint(0, 0)).y() : -1;
    for (int s = 0; s < count; ++s) {
        WSegment *segment = page->segmentAt(s);
        // firstRow and rowEnd bound the segment's rows with the end excluded. Index 0 is the gate,
        // so segment 0 covers 1 up to 2, which is its single row.
        QCOMPARE(segment->firstRow, s + 1);
        QCOMPARE(segment->rowEnd, s + 2);
        if (segment->isVisible()) {
            shown << segment->name;
            // Shown headings stand in order, one below the other.
            const int y = segment->mapTo(page->contentWidget(), QPoint(0, 0)).y();
            QVERIFY2(y > top, qPrintable(segment->name));
            top = y;
        }
        const QString name = (s + 1) % 5 ? QStringLiteral("Unit %1").arg(s + 1) : QStringLiteral("Fifth %1").arg(s + 1);
        // A heading is expected when its own name or that of its only row has the text. "row of
        // 60" is found in segment 60 alone, whose heading does not contain it.
        if (text.isEmpty() || name.toLower().contains(text) || QStringLiteral("row of %1").arg(s + 1).contains(text))
            expected << name;
    }
    QCOMPARE(shown, expected);
    QCOMPARE(page->segments().size(), count);

    page->Filter(QString());
    QCoreApplication::processEvents();
    for (WSegment *segment : page->segments())
        QVERIFY(segment->isVisible());
}

// The flat case puts 400 rows before a single segment, and the other case has 401 headings, so
// both kinds of late building are covered.
void TestSCourse::restAtTheTop_data()
{
    QTest::addColumn<bool>("flat"); // rows outside segments, or one row in each segment
    QTest::newRow("rows outside segments") << true;
    QTest::newRow("segments") << false;
}

// At rest at the top of a long page, only a few screens of it are made; scrolling down makes
// the rest, in order, and the page grows under the learner's scroll.
void TestSCourse::restAtTheTop()
{
    QFETCH(bool, flat);
    const int count = 400;
    QJsonArray data;
    for (int i = 1; i <= count; ++i) {
        if (!flat)
            data.append(QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", QStringLiteral("Unit %1").arg(i)}});
        data.append(QJsonObject{{"type", "txt"}, {"stat", 1}, {"name", QStringLiteral("Row %1").arg(i)}});
    }
    data.append(QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", "Tail"}});
    page->Load(folder.path(), QJsonObject(), data, {});
    page->show();
    // Counts all widgets below the content at any depth, so headings, rows and their labels all
    // add to the measure.
    auto made = [this] { return page->contentWidget()->findChildren<QWidget *>(QString(), Qt::FindChildrenRecursively).size(); };
    const int resting = madeAtRest(made);
    // building() stays true while the page rests: it means that more is to come, not that work is
    // going on.
    QVERIFY(page->building());
    if (flat)
        QVERIFY(!page->builtRowAt(count - 1));
    QTRY_VERIFY(scrolledToEnd(page));
    // With 400 entries the finished page must hold more than twice the widgets it had at rest; a
    // page built whole at the start would have nearly the same number.
    QVERIFY2(made() > 2 * resting, qPrintable(QStringLiteral("%1 at rest, %2 at the end").arg(resting).arg(made())));
    if (flat) {
        for (int i = 0; i < count; ++i)
            QVERIFY(page->builtRowAt(i));
    }
    // Asks for strictly growing positions, so two headings at the same height fail, as headings
    // out of order do.
    int top = -1;
    for (int s = 0; s < page->segmentCount(); ++s) {
        const int y = page->segmentAt(s)->mapTo(page->contentWidget(), QPoint(0, 0)).y();
        QVERIFY(y > top);
        top = y;
    }
    if (flat)
        QVERIFY(top > page->builtRowAt(count - 1)->mapTo(page->contentWidget(), QPoint(0, 0)).y());
}

void TestSCourse::rowClicks()
{
    load(R"([{"type":"txt","stat":1},{"type":"vid","stat":1,"cdn":[1]},{"type":"exm","stat":1}])");
    page->show();
    for (WContent *row : page->rows())
        QTest::mouseClick(row, Qt::LeftButton);
    // Compares the widgets themselves and their order, so each click must open its own row, once.
    QCOMPARE(host.opened, page->rows());
    // A disabled media row ignores clicks.
    page->rows().at(1)->setEnabled(false);
    // The list is not cleared, so the size staying at 3 shows that this click and the next opened
    // nothing.
    QTest::mouseClick(page->rows().at(1), Qt::LeftButton);
    QCOMPARE(host.opened.size(), 3);
    // Other buttons open nothing.
    QTest::mouseClick(page->rows().at(0), Qt::MiddleButton);
    QCOMPARE(host.opened.size(), 3);
}

// The file closes when f goes out of scope, so the full length is on disk on return. A length of 0
// makes an empty file, which the menu treats differently from none. A failed QVERIFY leaves only
// this helper, and the calling test goes on.
static void writeBytes(const QString &path, int length)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(length, 'x'));
}

// The normal size is 1000 in all rows. The menu looks at one file, the low one if vlow is on and a
// low size exists, otherwise the normal one: "download" is there while that file is missing or too
// short, "delete" when it exists.
void TestSCourse::mediaMenu_data()
{
    QTest::addColumn<bool>("vlow");
    QTest::addColumn<int>("lowSize");
    QTest::addColumn<int>("normalLength"); // -1 = no file
    QTest::addColumn<int>("lowLength");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("downloadLow");
    QTest::newRow("nothing on disk") << false << 0 << -1 << -1 << QStringList{"download"} << false;
    QTest::newRow("partial") << false << 0 << 500 << -1 << QStringList{"download", "delete"} << false;
    QTest::newRow("complete") << false << 0 << 1000 << -1 << QStringList{"delete"} << false;
    // 1200 bytes against a size of 1000 count as complete, so the test is for at least the size,
    // not for equality.
    QTest::newRow("longer than size") << false << 0 << 1200 << -1 << QStringList{"delete"} << false;
    // The normal file is complete, but the low one is wanted and missing, so only the download is
    // offered and the normal file cannot be deleted from here.
    QTest::newRow("low wanted, low missing") << true << 400 << 1000 << -1 << QStringList{"download"} << true;
    QTest::newRow("low off, low missing") << false << 400 << 1000 << -1 << QStringList{"delete"} << false;
    QTest::newRow("low complete") << true << 400 << -1 << 400 << QStringList{"delete"} << true;
    QTest::newRow("low partial") << true << 400 << 1000 << 10 << QStringList{"download", "delete"} << true;
    // vlow is on but the low size is 0, so the normal file counts: 300 of 1000 bytes are there.
    // The 400 bytes of the low file are ignored.
    QTest::newRow("vlow without low size") << true << 0 << 300 << 400 << QStringList{"download", "delete"} << false;
    // A file of no bytes still exists, so it can be deleted as well as downloaded.
    QTest::newRow("empty file") << false << 0 << 0 << -1 << QStringList{"download", "delete"} << false;
}

void TestSCourse::mediaMenu()
{
    QFETCH(bool, vlow);
    QFETCH(int, lowSize);
    QFETCH(int, normalLength);
    QFETCH(int, lowLength);
    QFETCH(QStringList, rows);
    QFETCH(bool, downloadLow);
    // A new folder for each data row, so files written for one row cannot change the menu of the
    // next.
    QTemporaryDir dir;
    const QString json = QStringLiteral(R"([{"type":"vid","stat":1,"cdn":[1],"_id":"abababababababababababab",)"
                                        R"("name":"Lesson","size":[1000,%1]}])")
                             .arg(lowSize);
    page->Load(dir.path(), QJsonObject(), Doc::parseData(json.toUtf8()), {});
    auto *media = qobject_cast<WMedia *>(page->rows().first());
    if (normalLength >= 0)
        writeBytes(media->filePath(false), normalLength);
    if (lowLength >= 0)
        writeBytes(media->filePath(true), lowLength);
    // Set after the page is loaded: the menu goes by the setting as it is when BuildMenu is
    // called.
    Settings::get().vlow = vlow;

    QMenu *menu = media->BuildMenu();
    QStringList got;
    // An action's data holds a fixed key, so the rows are compared without their display texts;
    // the text is checked for the first action only.
    for (QAction *a : menu->actions())
        got << a->data().toString();
    QCOMPARE(got, rows);
    QCOMPARE(menu->actions().first()->text(),
             rows.first() == QLatin1String("download") ? QStringLiteral("Add to Download List")
                                                       : QStringLiteral("Delete File"));
    if (rows.contains(QStringLiteral("download"))) {
        // "download" comes first whenever it is there, so the first action is the one to trigger.
        // The host must be handed this row and the choice of the low or the normal file.
        menu->actions().first()->trigger();
        QCOMPARE(host.downloads.size(), 1);
        QCOMPARE(host.downloads.first().first, media);
        QCOMPARE(host.downloads.first().second, downloadLow);
    }
    delete menu;
}

void TestSCourse::deleteConfirmation_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("removed");
    QTest::newRow("cancel") << QStringLiteral("Cancel") << 0;
    QTest::newRow("delete") << QStringLiteral("Delete File") << 1;
}

void TestSCourse::deleteConfirmation()
{
    QFETCH(QString, answer);
    QFETCH(int, removed);
    QTemporaryDir dir;
    // The angle brackets in the name would be taken for markup in the dialog's HTML text, so they
    // show whether the name is escaped.
    page->Load(dir.path(), QJsonObject(),
               doc(R"([{"type":"vid","stat":1,"cdn":[1],"_id":"cdcdcdcdcdcdcdcdcdcdcdcd","name":"Scales <1>","size":[10]}])"), {});
    auto *media = qobject_cast<WMedia *>(page->rows().first());
    // The file has its full 10 bytes, so the menu offers only the deletion.
    writeBytes(media->filePath(false), 10);
    QString message;
    QStringList buttons;
    // Answers the dialog in place of a user. It has to be set before the action is triggered,
    // because the dialog opens from there, and it notes the text and the buttons before it clicks.
    WDialog::setAnswer([&](WDialog *dialog) {
        message = dialog->body()->property("text").toString();
        for (QPushButton *b : dialog->buttons())
            buttons << b->text();
        dialog->clickButton(answer);
    });
    QMenu *menu = media->BuildMenu();
    QCOMPARE(menu->actions().size(), 1);
    menu->actions().first()->trigger();
    delete menu;
    QCOMPARE(buttons, (QStringList{"Cancel", "Delete File"}));
    // The name stands escaped and between isolate marks, so a name in another script does not
    // disturb the words around it.
    QCOMPARE(message, QStringLiteral("<div>Delete \u2068Scales &lt;1&gt;\u2069 File?</div>"));
    // After "Cancel" the host must not be asked at all. The row does not remove the file itself;
    // it passes the request to the host.
    QCOMPARE(host.removed.size(), removed);
    if (removed)
        QCOMPARE(host.removed.first(), media);
}

void TestSCourse::reloadReplacesRows()
{
    load(R"([{"type":"txt","stat":1,"name":"One"}])");
    // A QPointer turns null when its object is deleted, so the end of the old widgets can be
    // watched without touching freed memory.
    QPointer<WContent> old = page->rows().first();
    QPointer<QWidget> oldContent = page->contentWidget();
    page->show();
    load(R"([{"type":"txt","stat":1,"name":"Two"},{"type":"txt","stat":1}])");
    QCOMPARE(page->rows().size(), 2);
    // Reloading a page that is already shown shows the new rows.
    QVERIFY(page->contentWidget()->isVisible());
    QVERIFY(page->rows().first()->isVisible());
    QCOMPARE(page->scrollArea()->widget(), page->contentWidget());
    // The old build goes at the next turn of the event loop, not at once.
    QVERIFY(old);
    // QTRY_VERIFY turns the event loop until the old content is gone. The row was inside it and
    // goes with it, so it needs no wait of its own.
    QTRY_VERIFY(!oldContent);
    QVERIFY(!old);
}

// Widgets need a full QApplication, which this macro creates before the tests run.
QTEST_MAIN(TestSCourse)
#include "tst_scourse.moc"
