// What is kept of the items a learner watched: the union of the ranges (merging), the column's
// bytes, the rows per course and item with their end mark and time, the newest row, and an
// older version 1 file that gains the table with everything it held left as it was.
#include "store/LessonProgress.h"
#include "store/FinishedDownloads.h"
#include "store/Store.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using Range = LessonProgress::Range;
using Ranges = QVector<Range>;
// Lets a whole range list travel as one column: QTest::addColumn and QFETCH keep the values in
// QVariant, which needs the type declared before its first use there.
Q_DECLARE_METATYPE(Ranges)

namespace {

// Identifiers of twelve equal bytes. The same letter gives the same key in every test and
// different letters give different ones, so a mixed-up column shows.
QByteArray key(char fill)
{
    return QByteArray(12, fill);
}

} // namespace

// Qt Test runs the private slots in the order declared, with init and cleanup around each one and
// around each row of a data table. A slot ending in _data fills the table for the slot of the same
// name.
class TestLessonProgress : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void merge_data();
    void merge();
    void bytes_data();
    void bytes();
    void recordAddsUp();
    void coursesAndItemsApart();
    void lastIsWhereTheLearnerStopped();
    void rowOfUnsortedRangesReadsMerged();
    void versionOneFileGainsTheTable();
    void missingTableLosesOnlyTheProgress();
    void finishedDownloadsListed();

private:
    QTemporaryDir m_dir;
    // Goes up with every init, so also with every data row. It is what keeps the folders apart,
    // because m_dir is one folder shared by the whole run.
    int m_case = 0;
    QString m_root;
};

void TestLessonProgress::init()
{
    QVERIFY(m_dir.isValid());
    // The first run gets "/case1", the second "/case2", so no test meets rows that another left.
    // This only names the folder: a test that puts a database there before the store opens has to
    // create it itself.
    m_root = m_dir.path() + QStringLiteral("/case") + QString::number(++m_case);
}

void TestLessonProgress::cleanup()
{
    // Runs after a failed check too, so the next test can open its own folder instead of going on
    // with this one.
    Store::close();
}

void TestLessonProgress::merge_data()
{
    // Ranges are half-open: the end is the first unit not watched. The units column is the sum of
    // end minus start over the merged list, so {2, 9} counts 7.
    QTest::addColumn<Ranges>("ranges");
    QTest::addColumn<Ranges>("merged");
    QTest::addColumn<int>("units");
    QTest::newRow("nothing") << Ranges{} << Ranges{} << 0;
    QTest::newRow("one") << Ranges{{2, 9}} << Ranges{{2, 9}} << 7;
    QTest::newRow("one unit long") << Ranges{{3, 4}} << Ranges{{3, 4}} << 1;
    // Unit 4 lies between the two and was not watched, so they must stay apart. The touching rows
    // below differ by just that unit: there the end of one is the start of the next.
    QTest::newRow("two one unit long apart") << Ranges{{3, 4}, {5, 6}} << Ranges{{3, 4}, {5, 6}} << 2;
    QTest::newRow("overlapping") << Ranges{{0, 6}, {2, 10}} << Ranges{{0, 10}} << 10;
    QTest::newRow("one inside another") << Ranges{{0, 6}, {2, 4}} << Ranges{{0, 6}} << 6;
    QTest::newRow("touching") << Ranges{{0, 2}, {2, 5}} << Ranges{{0, 5}} << 5;
    QTest::newRow("touching, one unit each") << Ranges{{7, 8}, {8, 9}, {9, 10}} << Ranges{{7, 10}} << 3;
    QTest::newRow("out of order") << Ranges{{20, 24}, {0, 2}, {10, 12}} << Ranges{{0, 2}, {10, 12}, {20, 24}} << 8;
    // Taken by start the ranges are {0, 4}, {3, 13}, {12, 20}. Each begins before the one so far
    // ends, so the end grows from 4 to 13 to 20 and one range is left.
    QTest::newRow("out of order and overlapping") << Ranges{{12, 20}, {0, 4}, {3, 13}} << Ranges{{0, 20}} << 20;
    QTest::newRow("the same twice") << Ranges{{4, 8}, {4, 8}} << Ranges{{4, 8}} << 4;
    // Joining only neighbours in the order given would miss this one: {1, 7} comes last, yet it
    // connects {0, 2} with {6, 9}.
    QTest::newRow("a later one bridging two") << Ranges{{0, 2}, {6, 9}, {1, 7}} << Ranges{{0, 9}} << 9;
    // {5, 5} has no unit and {9, 3} runs backwards. Neither may add to the count or take away from
    // it, so only {1, 2} with its single unit remains.
    QTest::newRow("empty and reversed left out") << Ranges{{5, 5}, {9, 3}, {1, 2}} << Ranges{{1, 2}} << 1;
    // Bounds beyond one byte: {250, 262} and {260, 280} overlap from 260 to 262 and give 280 - 250
    // = 30 units.
    QTest::newRow("past 255 units") << Ranges{{260, 280}, {250, 262}} << Ranges{{250, 280}} << 30;
}

void TestLessonProgress::merge()
{
    QFETCH(Ranges, ranges);
    QFETCH(Ranges, merged);
    QFETCH(int, units);
    QCOMPARE(LessonProgress::merge(ranges), merged);
    QCOMPARE(LessonProgress::units(LessonProgress::merge(ranges)), units);
    // A union of a union changes nothing.
    QCOMPARE(LessonProgress::merge(merged), merged);
}

void TestLessonProgress::bytes_data()
{
    QTest::addColumn<Ranges>("ranges");
    QTest::addColumn<QByteArray>("hex");
    QTest::newRow("none") << Ranges{} << QByteArray("");
    // Big-endian, as the outbox writes them.
    QTest::newRow("two") << Ranges{{0, 2}, {260, 280}} << QByteArray("00000002" "01040118");
    // Bounds are signed 16-bit numbers in two's complement, so -1 is written as ffff and must come
    // back as -1, not as 65535.
    QTest::newRow("negative") << Ranges{{-1, 1}} << QByteArray("ffff0001");
}

void TestLessonProgress::bytes()
{
    QFETCH(Ranges, ranges);
    QFETCH(QByteArray, hex);
    QCOMPARE(LessonProgress::encode(ranges).toHex(), hex);
    // A range takes four bytes, two for each bound. In the row without ranges, the two extra bytes
    // of the check after this one are the whole input and still have to give an empty list.
    QCOMPARE(LessonProgress::decode(QByteArray::fromHex(hex)), ranges);
    // A cut-off piece at the end is no range.
    QCOMPARE(LessonProgress::decode(QByteArray::fromHex(hex) + QByteArray::fromHex("0102")), ranges);
}

void TestLessonProgress::recordAddsUp()
{
    QVERIFY(Store::open(m_root));
    const QByteArray lid = key('l'), cid = key('c'), mid = key('m');
    QVERIFY(LessonProgress::course(lid, cid).isEmpty());

    LessonProgress::record(lid, cid, mid, {{0, 2}, {12, 14}}, false, 1000);
    LessonProgress::record(lid, cid, mid, {{2, 6}}, false, 2000);
    // value() gives a default record when the item has no row, so the check of kept.mid is what
    // shows that a row was found at all.
    LessonRecord kept = LessonProgress::course(lid, cid).value(mid);
    QCOMPARE(kept.mid, mid);
    // The second call brought {2, 6}, which touches the stored {0, 2} and joins it to {0, 6}. {12,
    // 14} stays apart because units 6 to 11 were not watched.
    QCOMPARE(kept.ranges, (Ranges{{0, 6}, {12, 14}}));
    QVERIFY(!kept.ended);
    QCOMPARE(kept.at, qint64(2000));

    // Seen to its end once, it stays so; a stop with nothing new only moves the time.
    LessonProgress::record(lid, cid, mid, {}, true, 3000);
    LessonProgress::record(lid, cid, mid, {}, false, 4000);
    kept = LessonProgress::course(lid, cid).value(mid);
    QCOMPARE(kept.ranges, (Ranges{{0, 6}, {12, 14}}));
    QVERIFY(kept.ended);
    QCOMPARE(kept.at, qint64(4000));

    // And after a restart.
    Store::close();
    // Opening the same folder again makes the ranges come from the file and not from anything held
    // since the calls above.
    QVERIFY(Store::open(m_root));
    QCOMPARE(LessonProgress::course(lid, cid).value(mid).ranges, (Ranges{{0, 6}, {12, 14}}));
}

void TestLessonProgress::coursesAndItemsApart()
{
    QVERIFY(Store::open(m_root));
    LessonProgress::record(key('l'), key('c'), key('1'), {{0, 4}}, false, 10);
    LessonProgress::record(key('l'), key('c'), key('2'), {{1, 3}}, true, 20);
    // The same item identifier in another course is another row.
    LessonProgress::record(key('l'), key('d'), key('1'), {{8, 9}}, false, 30);

    // Must hold exactly the two items of course 'c'. If rows were keyed by item alone, the third
    // call would have changed the ranges of item '1' to include {8, 9}.
    const QHash<QByteArray, LessonRecord> first = LessonProgress::course(key('l'), key('c'));
    QCOMPARE(first.size(), 2);
    QCOMPARE(first.value(key('1')).ranges, (Ranges{{0, 4}}));
    QCOMPARE(first.value(key('2')).ranges, (Ranges{{1, 3}}));
    QVERIFY(first.value(key('2')).ended);
    const QHash<QByteArray, LessonRecord> second = LessonProgress::course(key('l'), key('d'));
    QCOMPARE(second.size(), 1);
    QCOMPARE(second.value(key('1')).ranges, (Ranges{{8, 9}}));
    QVERIFY(LessonProgress::course(key('x'), key('c')).isEmpty());
}

void TestLessonProgress::lastIsWhereTheLearnerStopped()
{
    QVERIFY(Store::open(m_root));
    // With no row for the course the answer is a record with an empty mid, which is how a caller
    // tells that nothing was started yet.
    QVERIFY(LessonProgress::last(key('l'), key('c')).mid.isEmpty());
    LessonProgress::record(key('l'), key('c'), key('1'), {{0, 4}}, false, 100);
    LessonProgress::record(key('l'), key('c'), key('2'), {{0, 1}}, false, 200);
    LessonProgress::record(key('l'), key('d'), key('3'), {{0, 1}}, false, 900);
    // Item '3' has the newest time of all, 900, but belongs to course 'd'. Within course 'c' the
    // newest is 200, so item '2' is expected.
    QCOMPARE(LessonProgress::last(key('l'), key('c')).mid, key('2'));
    // Going back to the first lesson makes it the newest again.
    LessonProgress::record(key('l'), key('c'), key('1'), {}, false, 300);
    QCOMPARE(LessonProgress::last(key('l'), key('c')).mid, key('1'));
    // Within one millisecond the later write wins.
    LessonProgress::record(key('l'), key('c'), key('2'), {}, false, 300);
    // Both rows now carry the time 300, so the time alone can't decide. The order of writing has
    // to break the tie, although item '2' already had a row before item '1' was written again.
    QCOMPARE(LessonProgress::last(key('l'), key('c')).mid, key('2'));
}

void TestLessonProgress::rowOfUnsortedRangesReadsMerged()
{
    QVERIFY(Store::open(m_root));
    // Writes the row directly on the default connection, past record(), to get a column that
    // record() would have merged first.
    QSqlQuery insert;
    insert.prepare(QStringLiteral("INSERT INTO watched (lid, cid, mid, ranges, ended, at) VALUES (?, ?, ?, ?, 0, 5)"));
    insert.addBindValue(key('l'));
    insert.addBindValue(key('c'));
    insert.addBindValue(key('m'));
    // These bytes are {8, 12}, {0, 4}, {3, 9} and one stray byte. Reading has to drop the stray
    // byte and sort and join the rest: 0 to 4, on to 9, on to 12, so {0, 12}.
    insert.addBindValue(QByteArray::fromHex("0008000c" "00000004" "00030009" "05"));
    QVERIFY(insert.exec());
    QCOMPARE(LessonProgress::course(key('l'), key('c')).value(key('m')).ranges, (Ranges{{0, 12}}));
    LessonProgress::record(key('l'), key('c'), key('m'), {{20, 21}}, false, 6);
    QSqlQuery read(QStringLiteral("SELECT hex(ranges) FROM watched"));
    QVERIFY(read.next());
    // Recording {20, 21} rewrites the whole column in merged form: 12 is 000C, 20 is 0014 and 21
    // is 0015. The stray byte is gone as well.
    QCOMPARE(read.value(0).toString(), QStringLiteral("0000000C00140015"));
}

void TestLessonProgress::versionOneFileGainsTheTable()
{
    // A file of version 1 from before the table, with a position and a stored message.
    QVERIFY(QDir().mkpath(m_root));
    {
        // A connection with its own name leaves the default one to the store. The block ends the
        // life of the handle and the query, which must be gone before removeDatabase is called.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(m_root + QStringLiteral("/qz5.db"));
        QVERIFY(db.open());
        QSqlQuery q(db);
        // The list has no table named watched, so it must be the store that adds it on opening.
        // Tables come before the rows put into them.
        for (const char *statement :
             {"CREATE TABLE courses (lid BLOB, cid BLOB, data BLOB, info TEXT, path TEXT, sync INTEGER, star INTEGER, "
              "last INTEGER, PRIMARY KEY (lid, cid))",
              "CREATE TABLE uploads (id INTEGER PRIMARY KEY AUTOINCREMENT, body BLOB)",
              "CREATE TABLE metas (id BLOB, key INTEGER, num INTEGER, buf BLOB, PRIMARY KEY (id, key))",
              "CREATE TABLE configs (key TEXT PRIMARY KEY, val BLOB)",
              "CREATE TABLE passed (lid BLOB, cid BLOB, eid TEXT, PRIMARY KEY (lid, cid, eid))",
              "INSERT INTO configs (key, val) VALUES ('ver', '1')",
              "INSERT INTO metas (id, key, num) VALUES (x'0102', 0, 77)",
              "INSERT INTO uploads (body) VALUES (x'6e01')",
              "INSERT INTO passed (lid, cid, eid) VALUES (x'01', x'02', 'abc')"})
            QVERIFY2(q.exec(QString::fromLatin1(statement)), statement);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));

    QVERIFY(Store::open(m_root));
    // The table is added without raising the version number, so the file still counts as version 1
    // afterwards.
    QCOMPARE(Store::version(), 1);
    LessonProgress::record(key('l'), key('c'), key('m'), {{0, 3}}, false, 1);
    QCOMPARE(LessonProgress::course(key('l'), key('c')).value(key('m')).ranges, (Ranges{{0, 3}}));
    QSqlQuery q;
    // group_concat joins all rows of configs into one text, so a setting added or changed by
    // opening the file would make it differ from "ver=1".
    QVERIFY(q.exec(QStringLiteral("SELECT (SELECT group_concat(key || '=' || val) FROM configs), "
                                  "(SELECT num FROM metas), (SELECT hex(body) FROM uploads), (SELECT eid FROM passed)")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("ver=1"));
    QCOMPARE(q.value(1).toInt(), 77);
    QCOMPARE(q.value(2).toString(), QStringLiteral("6E01"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("abc"));
}

void TestLessonProgress::missingTableLosesOnlyTheProgress()
{
    // A file of another version is left alone, without the table: nothing is kept, nothing fails.
    QVERIFY(QDir().mkpath(m_root));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(m_root + QStringLiteral("/qz5.db"));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE configs (key TEXT PRIMARY KEY, val BLOB)")));
        // The version is the only thing the store can go by here. With '2' it must not add the
        // table, and opening must succeed all the same.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO configs (key, val) VALUES ('ver', '2')")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    QVERIFY(Store::open(m_root));
    LessonProgress::record(key('l'), key('c'), key('m'), {{0, 3}}, true, 1);
    QVERIFY(LessonProgress::course(key('l'), key('c')).isEmpty());
    QVERIFY(LessonProgress::last(key('l'), key('c')).mid.isEmpty());
}

void TestLessonProgress::finishedDownloadsListed()
{
    QVERIFY(Store::open(m_root));
    QVERIFY(FinishedDownloads::all().isEmpty());
    FinishedDownload a;
    a.lid = key('l');
    a.cid = key('c');
    a.mid = key('1');
    a.name = QStringLiteral("Scales");
    // Copies the keys of the first entry, so the two differ only in item, low and name.
    FinishedDownload b = a;
    b.mid = key('2');
    b.low = 1;
    b.name = QStringLiteral("Chords");
    QVERIFY(FinishedDownloads::add(a) >= 0);
    QVERIFY(FinishedDownloads::add(b) >= 0);
    // Closing and opening again makes the list come from the file. It is expected in the order the
    // entries were added.
    Store::close();
    QVERIFY(Store::open(m_root));
    const QVector<FinishedDownload> listed = FinishedDownloads::all();
    QCOMPARE(listed.size(), 2);
    QCOMPARE(listed.at(0).name, QStringLiteral("Scales"));
    QCOMPARE(listed.at(0).mid, key('1'));
    QCOMPARE(listed.at(1).name, QStringLiteral("Chords"));
    QCOMPARE(listed.at(1).low, 1);
    QCOMPARE(listed.at(1).lid, key('l'));
    FinishedDownloads::clear();
    QVERIFY(FinishedDownloads::all().isEmpty());
}

QTEST_MAIN(TestLessonProgress)
#include "tst_lessonprogress.moc"
