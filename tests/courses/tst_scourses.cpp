// The library page and its cards against a store in a temporary folder: order, search, the
// card menu with its confirmations, the empty library and the package import.
#include "FakeHost.h"

#include "courses/CourseDoc.h"
#include "courses/IconTable.h"
#include "courses/SCourses.h"
#include "courses/WCourse.h"
#include "store/LessonProgress.h"
#include "store/Settings.h"
#include "store/Store.h"
#include "widgets/BButton.h"
#include "widgets/WDialog.h"

#include <QAction>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>
#include <QtTest>

// Twelve copies of one byte make an id: key('1') is 0x31 twelve times, written "3131…31" with 24
// hexadecimal digits. The ids in the JSON texts below are chosen to match such keys.
static QByteArray key(char c)
{
    return QByteArray(12, c);
}

// QVERIFY returns only from the function it stands in, so when the file cannot be opened the
// failure is recorded but the calling test runs on.
static void writeFile(const QString &path, const QByteArray &bytes = "x")
{
    // QFile::open creates no folders, so the missing ones on the way to the file are made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Qt Test runs the private slots in the order declared, with init() and cleanup() around each data
// row. The store and the settings last for the whole run, while the page is made anew for every
// row. A test that changes a lasting table or setting must put it back, since init() empties the
// courses table and nothing else in the store.
class TestSCourses : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void emptyLibrary();
    void failedQuery();
    void order();
    void search();
    void longLibrary_data();
    void longLibrary();
    void card();
    void descriptionTop_data();
    void descriptionTop();
    void longTitle();
    void cardClicks();
    void menuRows();
    void progress_data();
    void progress();
    void showStorage_data();
    void showStorage();
    void changeStorage_data();
    void changeStorage();
    void deleteFiles_data();
    void deleteFiles();
    void deleteCourse_data();
    void deleteCourse();
    void addCourse();
    void addCourseRefused();

private:
    // `last` is a QVariant so that a row can hold NULL, a course never opened. The default data is
    // an empty JSON array, a course without items.
    void addRow(const QByteArray &lid, const QString &name, const QString &desc, const QVariant &last,
                const QString &path = QString(), const QByteArray &data = "[]");
    int rows();
    QTemporaryDir storeDir;
    // The page keeps a pointer to this member, so init() assigns a fresh FakeHost to it and the
    // address stays the same.
    FakeHost host;
    SCourses *page = nullptr;
    // The dialog answers fill this and lastButtons while the dialog is up, so that the checks can
    // run after it has closed.
    QString lastMessage;
    QStringList lastButtons;
};

void TestSCourses::initTestCase()
{
    // When a check fails here Qt Test runs none of the tests, so they can rely on an open store.
    QVERIFY(storeDir.isValid());
    QVERIFY(Store::open(storeDir.path()));
    // The expected texts hold U+200E, the mark for left to right. card() switches this for a
    // moment and sets it back.
    Settings::get().ltr = true;
    Settings::get().helpBase = QStringLiteral("help.test/en");
}

void TestSCourses::init()
{
    // The rows go before the page is built, so no test sees the courses of the one before.
    QSqlQuery().exec(QStringLiteral("DELETE FROM courses"));
    host = FakeHost();
    page = new SCourses(&host);
    // A fixed size gives the layout, the shortened title and the mouse clicks the same geometry in
    // every test.
    page->resize(350, 600);
    lastMessage.clear();
    lastButtons.clear();
}

void TestSCourses::cleanup()
{
    delete page;
    // These hooks outlive a test, and the lambdas set in them capture its local variables by
    // reference. They are cleared here, which Qt Test also reaches after a failed check, so that
    // no later test calls into a stack frame that is gone.
    WDialog::setAnswer({});
    SCourses::setFolderChooser({});
    setExternalOpener({});
}

// Each row gets the same cid, key('c'), so the tests tell courses apart by lid. Name and
// description travel together as compact JSON in the info column.
void TestSCourses::addRow(const QByteArray &lid, const QString &name, const QString &desc, const QVariant &last,
                          const QString &path, const QByteArray &data)
{
    QJsonObject info{{"name", name}, {"desc", desc}};
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO courses (lid, cid, info, data, path, last) VALUES (?, ?, ?, ?, ?, ?)"));
    q.addBindValue(lid);
    q.addBindValue(key('c'));
    q.addBindValue(QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact)));
    q.addBindValue(data);
    q.addBindValue(path);
    q.addBindValue(last);
    // A failed insert is recorded here with the database's own message, but only addRow returns;
    // the test goes on to its later checks.
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
}

int TestSCourses::rows()
{
    QSqlQuery q(QStringLiteral("SELECT COUNT(*) FROM courses"));
    // -1 stands for a failed query and can match no expected count.
    return q.next() ? q.value(0).toInt() : -1;
}

void TestSCourses::emptyLibrary()
{
    // Load gives false for an empty library as well as for a failed query. What differs is the
    // page: here it stays shown with the notice, in failedQuery() it is hidden and the host hears
    // of an error.
    QVERIFY(!page->Load());
    QVERIFY(page->cards().isEmpty());
    // The notice with its own "Add Course" button stands in the list, and no stretch.
    QVERIFY(page->notice());
    QCOMPARE(page->list()->layout()->count(), 1);
    QVERIFY(page->notice()->findChild<QPushButton *>(QStringLiteral("add")));
    QCOMPARE(page->notice()->findChild<QLabel *>()->text(), QStringLiteral("No courses yet."));
    QVERIFY(!page->isHidden());
    // Header: title, search, add, downloads and settings, no back button.
    QCOMPARE(page->title()->text(), QStringLiteral("Courses List"));
    QVERIFY(page->backButton()->isHidden());
    QCOMPARE(page->downloadsButton()->toolTip(), QStringLiteral("Scheduled Downloads"));
    QCOMPARE(page->settingsButton()->toolTip(), QStringLiteral("Settings"));
    QCOMPARE(page->addButton()->toolTip(), QStringLiteral("Add Course"));
}

void TestSCourses::failedQuery()
{
    // With the table under another name the page's query has nothing to read from and fails.
    QVERIFY(QSqlQuery().exec(QStringLiteral("ALTER TABLE courses RENAME TO kept")));
    const bool loaded = page->Load();
    // The name is put back before `loaded` is checked. A failing QVERIFY returns at once, and
    // every later test would then find no courses table.
    QVERIFY(QSqlQuery().exec(QStringLiteral("ALTER TABLE kept RENAME TO courses")));
    QVERIFY(!loaded);
    QCOMPARE(host.dbErrors.size(), 1);
    QVERIFY(page->isHidden());
}

void TestSCourses::order()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The rows go in with the oldest first, the reverse of the expected order, so the order of
    // insertion cannot pass for sorting. The course with NULL in `last` must come at the end.
    addRow(key('1'), QStringLiteral("Never"), QString(), QVariant());
    addRow(key('2'), QStringLiteral("Yesterday"), QString(), now - 86400000);
    addRow(key('3'), QStringLiteral("Today"), QString(), now);
    QVERIFY(page->Load());
    QStringList names;
    for (WCourse *card : page->cards())
        names << card->searchName;
    QCOMPARE(names, (QStringList{"today", "yesterday", "never"}));
    QVERIFY(!page->notice());
    // Three cards and the stretch.
    QCOMPARE(page->list()->layout()->count(), 4);
    QCOMPARE(page->cards().first()->lid, key('3'));
}

void TestSCourses::search()
{
    // The `last` values 1, 2 and 3 put the cards in the order drums, guitar, piano lessons.
    addRow(key('1'), QStringLiteral("Piano Lessons"), QString(), 1);
    addRow(key('2'), QStringLiteral("Guitar"), QStringLiteral("<p>For PIANists too</p>"), 2);
    addRow(key('3'), QStringLiteral("Drums"), QStringLiteral("<p>Rhythm</p>"), 3);
    QVERIFY(page->Load());
    page->show();
    page->Filter(QStringLiteral("pia"));
    QStringList shown;
    for (WCourse *card : page->cards()) {
        if (!card->isHidden())
            shown << card->searchName;
    }
    // "pia" is found in one course's name and in the other's description, where it is written
    // "PIA", so case does not count. The matches keep the order of the list.
    QCOMPARE(shown, (QStringList{"guitar", "piano lessons"}));
    // Markup is searched too.
    page->Filter(QStringLiteral("<p>"));
    // Card 2 is "Piano Lessons", the one course with an empty description and so without a "<p>"
    // to find.
    QVERIFY(page->cards().at(2)->isHidden());
    // The search is left open with a text in it, to show that loading again clears the field,
    // hides the row and brings back all three cards.
    page->searchEdit()->setText(QStringLiteral("pia"));
    page->searchRow()->show();
    QVERIFY(page->Load());
    QVERIFY(page->searchEdit()->text().isEmpty());
    QVERIFY(page->searchRow()->isHidden());
    QCOMPARE(page->cards().size(), 3);
    for (WCourse *card : page->cards())
        QVERIFY(card->isVisible());
    // Leaving for a course page closes the search and hides the page.
    page->searchRow()->show();
    page->searchEdit()->setText(QStringLiteral("x"));
    page->Leave();
    QVERIFY(page->isHidden());
    QVERIFY(page->searchEdit()->text().isEmpty());
}

// Among the 150 courses "piano" finds the 15 whose number ends in 3. "guitar 7" finds 7, 70 to 72
// and 74 to 79, as 73 is a piano course. "zzz" finds nothing, so the whole list is hidden. Each
// text runs both during and after the making of the cards.
void TestSCourses::longLibrary_data()
{
    QTest::addColumn<bool>("whileComing"); // search before the last cards are made
    QTest::addColumn<QString>("text");
    for (const bool whileComing : {true, false}) {
        const char *when = whileComing ? ", while cards come" : ", once all came";
        QTest::newRow(qPrintable(QStringLiteral("every tenth") + when)) << whileComing << "piano";
        QTest::newRow(qPrintable(QStringLiteral("one course") + when)) << whileComing << "guitar 7";
        QTest::newRow(qPrintable(QStringLiteral("nothing") + when)) << whileComing << "zzz";
    }
}

// A long library comes in slices; a search made meanwhile holds for the cards made after it,
// and the list keeps its order and its even spacing whichever cards are shown.
void TestSCourses::longLibrary()
{
    QFETCH(bool, whileComing);
    QFETCH(QString, text);
    // This must be more than the page makes before Load returns, or the check of building() right
    // after it fails.
    const int count = 150;
    // One transaction around the inserts spares SQLite a commit to disk for each of the 150 rows.
    QVERIFY(QSqlDatabase::database().transaction());
    for (int i = 0; i < count; ++i) {
        // The last two bytes carry the number, high byte first, so each lid is different: course
        // 149 ends in 0x00 0x95. `last` is the number too, which puts 149 first and 0 last.
        QByteArray lid = key('k');
        lid[10] = char(i / 256);
        lid[11] = char(i % 256);
        addRow(lid, (i % 10 == 3 ? QStringLiteral("Piano %1") : QStringLiteral("Guitar %1")).arg(i), QString(), i);
    }
    QVERIFY(QSqlDatabase::database().commit());
    page->show();
    QVERIFY(page->Load());
    // No events have run since Load, so the remaining cards are still to come. This proves that
    // the rows with whileComing really search a half-made list.
    QVERIFY(page->building());
    // QTRY_VERIFY runs the event loop while it waits, and that lets the remaining slices be made.
    if (!whileComing)
        QTRY_VERIFY(!page->building());
    page->Filter(text);
    QTRY_VERIFY(!page->building());
    QCoreApplication::processEvents();

    // Counting down gives the names in the page's order, newest first. `expected` is worked out by
    // a plain search in the lower-case name, apart from the page's own filter.
    QStringList expected, all, shown;
    for (int i = count - 1; i >= 0; --i) {
        const QString name = (i % 10 == 3 ? QStringLiteral("piano %1") : QStringLiteral("guitar %1")).arg(i);
        all << name;
        if (name.contains(text))
            expected << name;
    }
    // Copied only now that building is over; a copy taken earlier would lack the later cards.
    const QList<WCourse *> cards = page->cards();
    QStringList names;
    for (WCourse *card : cards) {
        names << card->searchName;
        if (!card->isHidden())
            shown << card->searchName;
    }
    QCOMPARE(names, all);
    QCOMPARE(shown, expected);

    // Walks the shown cards from top to bottom and compares each with the one shown before it.
    // Hidden cards are skipped, so a gap left in their place would fail the check. With no card
    // shown there is nothing to compare. A failed QCOMPARE leaves only the lambda.
    auto checkSpacing = [&] {
        // A change of the filter may leave a layout request waiting, so events run before
        // positions are read.
        QCoreApplication::processEvents();
        const WCourse *previous = nullptr;
        for (WCourse *card : cards) {
            if (!card->isVisible())
                continue;
            const QRect at(card->mapTo(page->list(), QPoint(0, 0)), card->size());
            if (previous) {
                const QRect before(previous->mapTo(page->list(), QPoint(0, 0)), previous->size());
                // QRect::bottom() is the last row inside the rectangle, hence the 1 before the gap
                // of 15. A card at top 15 and 100 high has its bottom at 114, and the next one
                // starts at 130.
                QCOMPARE(at.top(), before.bottom() + 1 + 15);
                QCOMPARE(at.left(), before.left());
            } else {
                QCOMPARE(at.top(), 15);
            }
            previous = card;
        }
    };
    checkSpacing();
    page->Filter(QString());
    for (WCourse *card : cards)
        QVERIFY(card->isVisible());
    checkSpacing();
}

void TestSCourses::card()
{
    addRow(key('1'), QStringLiteral("Piano"), QStringLiteral("<b>Keys</b>"), 1, QStringLiteral("/store"));
    QVERIFY(page->Load());
    WCourse *card = page->cards().first();
    QCOMPARE(card->objectName(), QStringLiteral("course"));
    QCOMPARE(card->nameLabel->objectName(), QStringLiteral("name"));
    // The name stands between U+2068 and U+2069, which isolate its direction from the text around
    // it, after a mark for the interface's direction. The tooltip has the lower-case name without
    // these characters.
    QCOMPARE(card->nameLabel->text(), QString(QChar(0x200E)) + QChar(0x2068) + QStringLiteral("Piano") + QChar(0x2069));
    QCOMPARE(card->nameLabel->toolTip(), QStringLiteral("piano"));
    QCOMPARE(card->descLabel->text(), QStringLiteral("<div style='line-height: 1.1;'>") + QChar(0x200E)
                                          + QChar(0x2068) + QStringLiteral("<b>Keys</b>") + QChar(0x2069)
                                          + QStringLiteral("</div>"));
    // With no text interaction QLabel leaves mouse presses unhandled, and they go on to its
    // parent.
    QCOMPARE(card->descLabel->textInteractionFlags(), Qt::NoTextInteraction);
    QCOMPARE(card->path, QStringLiteral("/store"));
    // The 24 zeros are twelve pairs "00", each replaced by "31", which gives the hexadecimal form
    // of key('1'). The address is the help base, then the lid, then the cid.
    QCOMPARE(card->supportAddress(), QStringLiteral("https://help.test/en/") + QString(24, QLatin1Char('0')).replace(
                                         QLatin1String("00"), QLatin1String("31"))
                                         + QLatin1Char('/') + QString::fromLatin1(key('c').toHex()));
    // The direction mark is part of the label's text, so the page is loaded again and the card
    // fetched anew to see U+200F in it.
    Settings::get().ltr = false;
    QVERIFY(page->Load());
    QCOMPARE(page->cards().first()->nameLabel->text(),
             QString(QChar(0x200F)) + QChar(0x2068) + QStringLiteral("Piano") + QChar(0x2069));
    Settings::get().ltr = true;
}

// The descriptions differ in how they open: bare inline text, a paragraph, a tag in capitals with
// an attribute, white space before a styled paragraph, and a division. Each must put the word
// "Keys" on the very first line.
void TestSCourses::descriptionTop_data()
{
    QTest::addColumn<QString>("desc");
    QTest::newRow("inline") << QStringLiteral("<b>Keys</b> and more");
    QTest::newRow("paragraph") << QStringLiteral("<p>Keys</p>");
    QTest::newRow("paragraphs, capitals") << QStringLiteral("<P class='x'>Keys</P><p>More</p>");
    QTest::newRow("space, styled paragraph") << QStringLiteral("\n  <p style='color: red'>Keys</p>");
    QTest::newRow("division") << QStringLiteral("<div>Keys</div>");
}

void TestSCourses::descriptionTop()
{
    QFETCH(QString, desc);
    addRow(key('1'), QStringLiteral("Piano"), desc, 1, QStringLiteral("/store"));
    QVERIFY(page->Load());
    const QString markup = page->cards().first()->descLabel->text();
    QTextDocument doc;
    // QTextDocument has a margin by default, which would move the first block down and spoil the
    // comparison with 0.
    doc.setDocumentMargin(0);
    doc.setHtml(markup);
    doc.setTextWidth(300);
    // The first line with text starts the label, with the direction mark at its head.
    QTextBlock first = doc.begin();
    // A block holding only the direction mark counts as empty and is passed over. If the mark were
    // in a block of its own above the paragraph, the loop would stop at the paragraph, which then
    // would not start with the mark.
    while (first.isValid() && first.text().remove(QChar(0x200E)).trimmed().isEmpty())
        first = first.next();
    QVERIFY(first.isValid());
    QVERIFY2(first.text().startsWith(QChar(0x200E)), qPrintable(markup));
    QVERIFY2(first.text().contains(QStringLiteral("Keys")), qPrintable(markup));
    // A blank block above or a top margin on the paragraph would make this greater than 0.
    QCOMPARE(doc.documentLayout()->blockBoundingRect(first).top(), 0.0);
}

void TestSCourses::longTitle()
{
    // 16 characters repeated 80 times make 1280, far more than a card of this page can show.
    const QString title = QStringLiteral("Very Long Title ").repeated(80);
    addRow(key('1'), title, QString(), 1);
    QVERIFY(page->Load());
    WCourse *card = page->cards().first();
    // The ellipsis comes before U+2069, so shortening the name keeps the isolate closed. The
    // tooltip still has the full title.
    QVERIFY(card->nameLabel->text().endsWith(QString(QChar(0x2026)) + QChar(0x2069)));
    QVERIFY(card->nameLabel->text().size() < title.size());
    QCOMPARE(card->nameLabel->toolTip(), title.toLower());
}

void TestSCourses::cardClicks()
{
    addRow(key('1'), QStringLiteral("A"), QString(), 1);
    QVERIFY(page->Load());
    page->show();
    WCourse *card = page->cards().first();
    QTest::mouseClick(card, Qt::LeftButton);
    QCOMPARE(host.courses.size(), 1);
    QCOMPARE(host.courses.first().first, key('1'));
    QCOMPARE(host.courses.first().second, key('c'));
    // Neither a middle click nor a left click on a disabled card may open the course. The one
    // count at the end covers both, as it must still be 1 from the first click.
    QTest::mouseClick(card, Qt::MiddleButton);
    card->setEnabled(false);
    QTest::mouseClick(card, Qt::LeftButton);
    QCOMPARE(host.courses.size(), 1);
}

void TestSCourses::menuRows()
{
    addRow(key('1'), QStringLiteral("A"), QString(), 1);
    QVERIFY(page->Load());
    // The menu belongs to the caller, who deletes it at the end of the test.
    QMenu *menu = page->cards().first()->BuildMenu();
    QStringList keys, texts;
    // Each action carries a key in its data beside the text shown, and both lists are compared in
    // order. The triggers below go by position, so 3 is "whole" and the first is "support".
    for (QAction *a : menu->actions()) {
        keys << a->data().toString();
        texts << a->text();
    }
    QCOMPARE(keys, (QStringList{"support", "show", "change", "whole", "files", "course"}));
    QCOMPARE(texts, (QStringList{"Support Page", "Show Storage Location", "Change Storage Location",
                                 "Download Whole Course", "Delete Files", "Delete Course"}));
    menu->actions().at(3)->trigger();
    QCOMPARE(host.wholeCourses.size(), 1);
    QCOMPARE(host.wholeCourses.first().first, key('1'));
    QCOMPARE(host.wholeCourses.first().second, key('c'));
    QList<QUrl> opened;
    // The opener stands in for the desktop: it notes the address and answers true, as if a program
    // had opened it.
    setExternalOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    menu->actions().first()->trigger();
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().toString(), page->cards().first()->supportAddress());
    delete menu;
}

void TestSCourses::progress_data()
{
    // Lessons A and B of 100 s, then a text page C. A record is "<item>:<ranges in 5 s
    // units>[:ended]"; the last one is where the learner stopped.
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QString>("percent");  // empty: no label
    QTest::addColumn<QString>("continues"); // empty: no button
    // The percentage counts finished items out of three and not time watched. Ranges 0-10 are 50 s
    // of the first lesson's 100 s, which does not finish it, so the label reads 0%.
    QTest::newRow("not begun") << QStringList() << "" << "";
    QTest::newRow("half of the first") << QStringList{"a:0-10"} << "0% done" << "A";
    // Two ranges that meet add up: 9 and 9 units of 5 s are 90 s of 100 s, enough to finish the
    // lesson. One item of three gives 33%, and the button moves on to B.
    QTest::newRow("first at 90 %") << QStringList{"a:0-9,9-18"} << "33% done" << "B";
    QTest::newRow("first played to its end") << QStringList{"a:0-4:ended"} << "33% done" << "B";
    // B is finished, but the last record is 10 s into A, so the button goes back to A.
    QTest::newRow("back in the first") << QStringList{"b:0-20:ended", "a:0-2"} << "33% done" << "A";
    // Two of three is 66.67%, shown as 66% with the fraction dropped. The last item is finished
    // and nothing follows it, so the button offers B, the one still open.
    QTest::newRow("text opened last") << QStringList{"a::ended", "c::ended"} << "66% done" << "B";
    QTest::newRow("all done") << QStringList{"a::ended", "b:0-20", "c::ended"} << "100% done" << "";
}

void TestSCourses::progress()
{
    QFETCH(QStringList, records);
    QFETCH(QString, percent);
    QFETCH(QString, continues);
    // init() does not clear this table, and every data row uses the same course, so records of the
    // row before would count here.
    QSqlQuery().exec(QStringLiteral("DELETE FROM watched"));
    // Each id is one letter repeated 24 times, which lets a record name its item by that letter
    // alone.
    addRow(key('1'), QStringLiteral("Course"), QString(), 1, QString(),
           R"([{"type":"vid","_id":"aaaaaaaaaaaaaaaaaaaaaaaa","name":"A","stat":1,"cdn":[1],"time":100000},)"
           R"({"type":"vid","_id":"bbbbbbbbbbbbbbbbbbbbbbbb","name":"B","stat":1,"cdn":[1],"time":100000},)"
           R"({"type":"txt","_id":"cccccccccccccccccccccccc","name":"C","stat":1}])");
    // The time grows with each record, so the last in the list is also the latest.
    qint64 at = 1000;
    for (const QString &record : records) {
        // Empty parts are kept here: "a::ended" gives "a", "" and "ended", three parts with no
        // ranges. "a:0-10" gives two, and the size alone tells whether the item was played to its
        // end.
        const QStringList parts = record.split(QLatin1Char(':'));
        QVector<LessonProgress::Range> ranges;
        for (const QString &range : parts.at(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            ranges.append({qint16(range.section(QLatin1Char('-'), 0, 0).toInt()),
                           qint16(range.section(QLatin1Char('-'), 1, 1).toInt())});
        LessonProgress::record(key('1'), key('c'), Doc::idBytes(QString(24, parts.at(0).at(0))), ranges,
                               parts.size() > 2, at++);
    }
    // The records are written before this, so that the cards are made with the progress already in
    // the store.
    QVERIFY(page->Load());
    WCourse *card = page->cards().first();
    // A missing label gives a null QString, which compares equal to the empty text in the data
    // rows.
    QCOMPARE(card->percentLabel() ? card->percentLabel()->text() : QString(), percent);
    QCOMPARE(card->continueButton() != nullptr, !continues.isEmpty());
    if (continues.isEmpty())
        return;
    // The title is isolated in the sentence, which reads in the interface's direction.
    QCOMPARE(card->continueLabel()->text(),
             QStringLiteral("\u200EContinue: \u2068%1\u2069").arg(continues));
    QCOMPARE(card->continueButton()->accessibleName(), QStringLiteral("Continue: %1").arg(continues));
    page->show();
    QTest::mouseClick(card->continueButton(), Qt::LeftButton);
    // The button's own click: the card does not open the course at its start too.
    QVERIFY(host.courses.isEmpty());
    QCOMPARE(host.continued.size(), 1);
    QCOMPARE(host.continued.first(),
             (QList<QByteArray>{key('1'), key('c'), Doc::idBytes(QString(24, continues.at(0).toLower()))}));
}

// The two rows are the opener's answers. On true no dialog may appear; on false the path is
// offered in a dialog for copying.
void TestSCourses::showStorage_data()
{
    QTest::addColumn<bool>("opens");
    QTest::newRow("file manager opens it") << true;
    QTest::newRow("nothing can open it") << false;
}

void TestSCourses::showStorage()
{
    QFETCH(bool, opens);
    // The ampersand and the spaces show where the path is escaped: in the dialog's markup it reads
    // "&amp;", while the address and the clipboard hold the plain path.
    addRow(key('1'), QStringLiteral("A"), QString(), 1, QStringLiteral("/courses/piano & more"));
    QVERIFY(page->Load());
    QList<QUrl> opened;
    setExternalOpener([&](const QUrl &url) {
        opened << url;
        return opens;
    });
    int dialogs = 0;
    // The answer runs while the dialog is up, so it reads the text and the buttons first and then
    // clicks. The count shows whether there was a dialog at all.
    WDialog::setAnswer([&](WDialog *dialog) {
        ++dialogs;
        lastMessage = dialog->body()->property("text").toString();
        for (QPushButton *b : dialog->buttons())
            lastButtons << b->text();
        dialog->clickButton(QStringLiteral("Copy"));
    });
    // Emptied first, so that a path copied earlier cannot satisfy the check.
    QApplication::clipboard()->clear();
    page->cards().first()->ShowStorage();
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first(), QUrl::fromLocalFile(QStringLiteral("/courses/piano & more")));
    QCOMPARE(dialogs, opens ? 0 : 1);
    if (!opens) {
        QCOMPARE(lastMessage, QStringLiteral("<div>/courses/piano &amp; more</div>"));
        QCOMPARE(lastButtons, QStringList{"Copy"});
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("/courses/piano & more"));
    }
}

void TestSCourses::changeStorage_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::newRow("chosen") << QStringLiteral("/new/place");
    // The chooser gives an empty path when the user cancels; card and store must then keep the old
    // one.
    QTest::newRow("cancelled") << QString();
}

void TestSCourses::changeStorage()
{
    QFETCH(QString, chosen);
    addRow(key('1'), QStringLiteral("A"), QString(), 1, QStringLiteral("/old/place"));
    QVERIFY(page->Load());
    QString askedTitle, askedStart;
    // Stands in for the folder dialog. It notes the title and the folder the dialog would start
    // in, which must be the course's present path.
    SCourses::setFolderChooser([&](QWidget *, const QString &title, const QString &start) {
        askedTitle = title;
        askedStart = start;
        return chosen;
    });
    page->cards().first()->ChangeStorage();
    QCOMPARE(askedTitle, QStringLiteral("Choose New Location"));
    QCOMPARE(askedStart, QStringLiteral("/old/place"));
    const QString expected = chosen.isEmpty() ? QStringLiteral("/old/place") : chosen;
    QCOMPARE(page->cards().first()->path, expected);
    // The card's own field is checked above; this reads the row, so that the two cannot drift
    // apart.
    QSqlQuery q(QStringLiteral("SELECT path FROM courses"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), expected);
}

void TestSCourses::deleteFiles_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("cancel") << QStringLiteral("Cancel") << false;
    QTest::newRow("delete") << QStringLiteral("Delete Files") << true;
}

void TestSCourses::deleteFiles()
{
    QFETCH(QString, answer);
    QFETCH(bool, deleted);
    QTemporaryDir storage;
    // key('\x11') is the byte form of the "_id" in the course data, 24 times the digit 1, so this
    // is the path of that lesson's file. The folder also gets a file that no lesson names.
    const QString media = Doc::mediaFilePath(storage.path(), key('\x11'), false);
    const QString own = storage.filePath(QStringLiteral("my notes.txt"));
    writeFile(media);
    writeFile(own);
    const QByteArray data = R"([{"type":"vid","stat":1,"cdn":[1],"_id":"111111111111111111111111"}])";
    addRow(key('1'), QStringLiteral("Piano"), QString(), 1, storage.path(), data);
    QVERIFY(page->Load());
    WDialog::setAnswer([&](WDialog *dialog) {
        lastMessage = dialog->body()->property("text").toString();
        for (QPushButton *b : dialog->buttons())
            lastButtons << b->text();
        dialog->clickButton(answer);
    });
    page->cards().first()->ConfirmDeleteFiles();
    // The name in the question is in lower case and isolated, so a title in another direction
    // cannot reorder the sentence.
    QCOMPARE(lastButtons, (QStringList{"Cancel", "Delete Files"}));
    QCOMPARE(lastMessage, QStringLiteral("<div>Delete \u2068piano\u2069 Files?</div>"));
    QCOMPARE(QFile::exists(media), !deleted);
    // The user's own file and the course stay either way.
    QVERIFY(QFile::exists(own));
    QCOMPARE(rows(), 1);
    QCOMPARE(page->cards().size(), 1);
}

void TestSCourses::deleteCourse_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("cancel") << QStringLiteral("Cancel") << false;
    QTest::newRow("delete") << QStringLiteral("Delete Course") << true;
}

void TestSCourses::deleteCourse()
{
    QFETCH(QString, answer);
    QFETCH(bool, deleted);
    QTemporaryDir storage;
    const QString media = Doc::mediaFilePath(storage.path(), key('\x11'), false);
    writeFile(media);
    addRow(key('1'), QStringLiteral("Piano"), QString(), 1, storage.path(),
           R"([{"type":"vid","stat":1,"cdn":[1],"_id":"111111111111111111111111"}])");
    // Its `last` of 0 is below Piano's 1, so cards().first() is the course to be deleted and this
    // one must remain.
    addRow(key('2'), QStringLiteral("Other"), QString(), 0);
    QVERIFY(page->Load());
    WDialog::setAnswer([&](WDialog *dialog) {
        lastMessage = dialog->body()->property("text").toString();
        for (QPushButton *b : dialog->buttons())
            lastButtons << b->text();
        dialog->clickButton(answer);
    });
    page->cards().first()->ConfirmDeleteCourse();
    QCOMPARE(lastButtons, (QStringList{"Cancel", "Delete Course"}));
    QCOMPARE(lastMessage, QStringLiteral("<div>Delete \u2068piano\u2069 Course?</div>"));
    QCOMPARE(rows(), deleted ? 1 : 2);
    // The host is told to show the courses possibly only after the call has returned, so the test
    // waits for it. On cancel the count must still be 0.
    if (deleted)
        QTRY_COMPARE(host.showCourses, 1);
    else
        QCOMPARE(host.showCourses, 0);
    // Deleting a course takes its row from the store and leaves the downloaded files in place,
    // whichever button was pressed.
    QVERIFY(QFile::exists(media));
}

void TestSCourses::addCourse()
{
    QTemporaryDir package;
    // The ids are the hexadecimal forms of key('1') and key('c').
    writeFile(package.filePath(QStringLiteral("course.json")),
              R"({"lid":"313131313131313131313131","cid":"636363636363636363636363",)"
              R"("info":{"name":"Imported"},"data":[]})");
    // Loading the empty library puts up the notice whose button is clicked below.
    QVERIFY(!page->Load());
    SCourses::setFolderChooser([&](QWidget *, const QString &, const QString &) { return package.path(); });
    QSignalSpy imported(page, &SCourses::imported);
    // The notice's button imports as the header's does.
    page->notice()->findChild<QPushButton *>(QStringLiteral("add"))->click();
    QCOMPARE(imported.count(), 1);
    QCOMPARE(page->cards().size(), 1);
    QCOMPARE(page->cards().first()->searchName, QStringLiteral("imported"));
    // The course is kept where it was found: its path is the chosen folder itself.
    QCOMPARE(page->cards().first()->path, QFileInfo(package.path()).absoluteFilePath());
    QCOMPARE(page->cards().first()->lid, key('1'));
    // Cancelling the chooser changes nothing.
    SCourses::setFolderChooser([&](QWidget *, const QString &, const QString &) { return QString(); });
    page->addButton()->click();
    QCOMPARE(imported.count(), 1);
    QCOMPARE(rows(), 1);
}

void TestSCourses::addCourseRefused()
{
    QTemporaryDir package;
    // The lid and the cid have two digits each instead of 24, so the import must refuse the
    // package.
    writeFile(package.filePath(QStringLiteral("course.json")), R"({"lid":"31","cid":"63","info":{},"data":[]})");
    // A course already there shows that a refused import leaves both the store and the list as
    // they were.
    addRow(key('1'), QStringLiteral("Kept"), QString(), 1);
    QVERIFY(page->Load());
    SCourses::setFolderChooser([&](QWidget *, const QString &, const QString &) { return package.path(); });
    int dialogs = 0;
    WDialog::setAnswer([&](WDialog *dialog) {
        ++dialogs;
        lastMessage = dialog->body()->property("text").toString();
        for (QPushButton *b : dialog->buttons())
            lastButtons << b->text();
        dialog->clickButton(QStringLiteral("Close"));
    });
    QSignalSpy imported(page, &SCourses::imported);
    page->addButton()->click();
    QCOMPARE(dialogs, 1);
    QVERIFY(lastMessage.contains(QStringLiteral("24 hexadecimal digits")));
    QCOMPARE(lastButtons, QStringList{"Close"});
    QCOMPARE(imported.count(), 0);
    QCOMPARE(rows(), 1);
    QCOMPARE(page->cards().size(), 1);
}

// Makes the application object the widgets need and runs the slots. The include after it brings in
// the moc output, needed because the class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestSCourses)
#include "tst_scourses.moc"
