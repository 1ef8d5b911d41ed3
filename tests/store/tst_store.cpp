// Opening the store: the schema of a new file, other versions left alone, the take-over
// of an older "qz.db", the side tables (passed exams, watched items, finished downloads),
// deleting the database and the reset.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include "store/PassedExams.h"
#include "store/Store.h"

namespace {

// Runs statements on a file through a private connection, closed on return.
bool runOn(const QString &file, const QStringList &statements)
{
    // False as soon as the open or a statement fails; the fixtures wrap the call in QVERIFY so
    // that a broken fixture isn't mistaken for a fault in the store.
    bool ok = true;
    {
        // The connection and its queries live in this inner block because removeDatabase() below
        // needs them gone; with a handle left, Qt warns that the connection is still in use. The
        // name "fixture" keeps it apart from the default connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(file);
        ok = db.open();
        for (const QString &statement : statements) {
            QSqlQuery query(db);
            // After a failed open or statement, ok is false and the remaining statements are
            // skipped, so the warning names the first one that went wrong.
            if (ok && !query.exec(statement)) {
                qWarning() << statement << query.lastError().text();
                ok = false;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    return ok;
}

// First column of each row as text, read through the default connection, so the store must be
// open. A failed statement gives a single "failed: ..." entry instead of an empty list, and the
// comparison in the test then prints the SQL error.
QStringList column(const QString &statement)
{
    QStringList values;
    QSqlQuery query;
    if (!query.exec(statement))
        return {QStringLiteral("failed: ") + query.lastError().text()};
    while (query.next())
        values << query.value(0).toString();
    return values;
}

// Column names in the order of their declaration, because cid is the position within the table.
// Comparing the list therefore checks the order as well as the names. A table that doesn't exist
// gives an empty list.
QStringList columnsOf(const QString &table)
{
    return column(QStringLiteral("SELECT name FROM pragma_table_info('%1') ORDER BY cid").arg(table));
}

// Tables and indexes as "type name". The filter drops SQLite's internal objects, such as the
// automatic index behind a text or blob primary key. Sorting goes by name and not by type, which
// is why "index uniq" stands between "table passed" and "table uploads" in the expected list.
QStringList schemaObjects()
{
    return column(QStringLiteral("SELECT type || ' ' || name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name"));
}

// A 12-byte identifier, the length that 24 hexadecimal digits decode to. key('a') is twelve times
// 0x61, so different letters give different courses.
QByteArray key(char fill)
{
    return QByteArray(12, fill);
}

// Courses table of the older file: it has "extra" where the new one has sync, star and last. An
// INSERT without a column list needs six values here.
const QString oldSchema = QStringLiteral(
    "CREATE TABLE courses (lid BLOB, cid BLOB, data BLOB, info TEXT, path TEXT, extra INTEGER, PRIMARY KEY (lid, cid))");

} // namespace

// Each test works in a folder of its own, and the store, which is global state, is closed between
// tests.
class TestStore : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and before each row of a data-driven one, giving case1, case2 and so
    // on. The folder is only named here, not created: tests that place files in it first call
    // mkpath(), the others leave its creation to Store::open().
    void init()
    {
        QVERIFY(dir_.isValid());
        root_ = dir_.path() + QStringLiteral("/case") + QString::number(++case_);
    }

    // Runs after a failed test too, so neither an open store nor a folder override reaches the
    // next test.
    void cleanup()
    {
        Store::close();
        Store::setFolder(QString());
    }

    void newUserGetsFolderFileAndSchema()
    {
        // Neither "deeper" nor the folder below it exists yet, so open() has to create the whole
        // path and not just the last level.
        const QString folder = root_ + QStringLiteral("/deeper/Corvanta");
        QVERIFY(!QDir(folder).exists());
        QVERIFY(Store::open(folder));
        QVERIFY(Store::isOpen());
        QVERIFY(QFile::exists(folder + QStringLiteral("/qz5.db")));
        QCOMPARE(Store::version(), 1);
        QCOMPARE(schemaObjects(),
                 QStringList({"table configs", "table courses", "table downloads", "table finished",
                              "table metas", "table passed", "index uniq", "table uploads", "table watched"}));
        // The comparison covers the whole table: a new file holds the version and no other
        // setting.
        QCOMPARE(column(QStringLiteral("SELECT key || '=' || val FROM configs")), QStringList({"ver=1"}));
    }

    // One row for each table of a new file, with its columns in declaration order. A change of the
    // schema has to be repeated here and in the list of schema objects above.
    void newUserColumns_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("courses") << "courses" << QStringList({"lid", "cid", "data", "info", "path", "sync", "star", "last"});
        QTest::newRow("downloads") << "downloads" << QStringList({"id", "lid", "cid", "mid", "low", "size", "name"});
        QTest::newRow("uploads") << "uploads" << QStringList({"id", "body"});
        QTest::newRow("metas") << "metas" << QStringList({"id", "key", "num", "buf"});
        QTest::newRow("configs") << "configs" << QStringList({"key", "val"});
        QTest::newRow("passed") << "passed" << QStringList({"lid", "cid", "eid"});
        QTest::newRow("watched") << "watched" << QStringList({"lid", "cid", "mid", "ranges", "ended", "at"});
        QTest::newRow("finished") << "finished" << QStringList({"id", "lid", "cid", "mid", "low", "name"});
    }

    void newUserColumns()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        // init() has given this row a new folder, so the columns are those of a newly created file
        // and not of one an earlier row left.
        QVERIFY(Store::open(root_));
        QCOMPARE(columnsOf(table), columns);
    }

    void keysAndIndexesHold()
    {
        QVERIFY(Store::open(root_));
        QSqlQuery query;
        // The id is left out, so the second run of the same statement can only clash on the file's
        // own values.
        const QString insertDownload = QStringLiteral(
            "INSERT INTO downloads (lid, cid, mid, low, size, name) VALUES (x'01', x'02', x'03', 0, 10, 'a')");
        QVERIFY(query.exec(insertDownload));
        QVERIFY2(!query.exec(insertDownload), "the unique index lets a second entry of one file in");
        const QString insertCourse = QStringLiteral("INSERT INTO courses (lid, cid, path) VALUES (x'01', x'02', '/a')");
        // Run twice as well: lid and cid together are the key, and the repeat must be refused.
        QVERIFY(query.exec(insertCourse));
        QVERIFY2(!query.exec(insertCourse), "the course key is not unique");
    }

    void defaultFolderIsTheOverride()
    {
        // With an override set, folder(), path() and open() without an argument all have to agree
        // on the same place.
        Store::setFolder(root_);
        QCOMPARE(Store::folder(), root_);
        QCOMPARE(Store::path(), root_ + QStringLiteral("/qz5.db"));
        QVERIFY(Store::open());
        QVERIFY(QFile::exists(root_ + QStringLiteral("/qz5.db")));
        // An empty string lifts the override; folder() must then fall back to some other,
        // non-empty default.
        Store::setFolder(QString());
        QVERIFY(Store::folder() != root_);
        QVERIFY(!Store::folder().isEmpty());
    }

    void defaultFolderIsTheUsersDataFolder()
    {
        // Remembered apart from the value, because writing back an empty value would leave the
        // variable set where there was none before. The environment belongs to the process, so
        // later tests would see the change.
        const bool wasSet = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(root_ + QStringLiteral("/share")));
        // The application name forms the last part of the default folder, as the expected path
        // shows.
        QCoreApplication::setApplicationName(QStringLiteral("Corvanta"));
        QCOMPARE(Store::folder(), root_ + QStringLiteral("/share/Corvanta"));
        QVERIFY(Store::open());
        QVERIFY(QFile::exists(root_ + QStringLiteral("/share/Corvanta/qz5.db")));
        Store::close();
        if (wasSet)
            qputenv("XDG_DATA_HOME", saved);
        else
            qunsetenv("XDG_DATA_HOME");
    }

    // The first row asks for a folder inside a regular file, the second for a folder where that
    // file already stands. Neither can be created.
    void unusableFolderFails_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::newRow("below a file") << "file/Corvanta";
        QTest::newRow("the file itself") << "file";
    }

    void unusableFolderFails()
    {
        QFETCH(QString, relative);
        QVERIFY(QDir().mkpath(root_));
        // Opening for writing creates the empty file that stands in the way.
        QFile blocker(root_ + QStringLiteral("/file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(!Store::open(root_ + QLatin1Char('/') + relative));
        QVERIFY(!Store::isOpen());
        // The failed open must leave the blocking file alone and add neither a folder nor a
        // database beside it.
        QCOMPARE(QDir(root_).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList({"file"}));
    }

    // Numbers above and below the current version 1; a negative one must not be taken for an old
    // or new file either.
    void otherVersionsOpenUnchanged_data()
    {
        QTest::addColumn<QString>("version");
        QTest::newRow("2") << "2";
        QTest::newRow("7") << "7";
        QTest::newRow("-1") << "-1";
    }

    void otherVersionsOpenUnchanged()
    {
        QFETCH(QString, version);
        QVERIFY(QDir().mkpath(root_));
        // The smallest file that states a version: the settings table with its "ver" row and
        // nothing else.
        QVERIFY(runOn(root_ + QStringLiteral("/qz5.db"),
                      {QStringLiteral("CREATE TABLE configs (key TEXT PRIMARY KEY, val BLOB)"),
                       QStringLiteral("INSERT INTO configs (key, val) VALUES ('ver', '%1')").arg(version)}));
        // An older file with a course lies beside it, to show that the take-over doesn't run for a
        // foreign version.
        QVERIFY(runOn(root_ + QStringLiteral("/qz.db"),
                      {oldSchema, QStringLiteral("INSERT INTO courses (lid, cid, path) VALUES (x'01', x'02', '/old')")}));

        QVERIFY(Store::open(root_));
        QCOMPARE(Store::version(), version.toInt());
        // Still the settings table alone: no courses, no side tables. The file names below show
        // that the old file wasn't renamed.
        QCOMPARE(schemaObjects(), QStringList({"table configs"}));
        QCOMPARE(QDir(root_).entryList(QDir::Files, QDir::Name), QStringList({"qz.db", "qz5.db"}));
    }

    // The fixture leaves out downloads, uploads and metas on purpose. Opening adds finished,
    // passed and watched but doesn't fill in the other missing tables, and the existing rows stay
    // as they were.
    void versionOneGainsOnlyTheSideTables()
    {
        QVERIFY(QDir().mkpath(root_));
        QVERIFY(runOn(root_ + QStringLiteral("/qz5.db"),
                      {QStringLiteral("CREATE TABLE courses (lid BLOB, cid BLOB, data BLOB, info TEXT, path TEXT, sync INTEGER, star INTEGER, last INTEGER, PRIMARY KEY (lid, cid))"),
                       QStringLiteral("CREATE TABLE configs (key TEXT PRIMARY KEY, val BLOB)"),
                       QStringLiteral("INSERT INTO configs (key, val) VALUES ('ver', '1')"),
                       QStringLiteral("INSERT INTO configs (key, val) VALUES ('plang', 'Farsi')"),
                       QStringLiteral("INSERT INTO courses (lid, cid, path) VALUES (x'0a', x'0b', '/kept')")}));
        QVERIFY(Store::open(root_));
        QCOMPARE(schemaObjects(), QStringList({"table configs", "table courses", "table finished", "table passed",
                                               "table watched"}));
        QCOMPARE(column(QStringLiteral("SELECT key || '=' || val FROM configs ORDER BY key")),
                 QStringList({"plang=Farsi", "ver=1"}));
        QCOMPARE(column(QStringLiteral("SELECT path FROM courses")), QStringList({"/kept"}));
    }

    void takeOverHappensOnce()
    {
        QVERIFY(QDir().mkpath(root_));
        const QString old = root_ + QStringLiteral("/qz.db");
        // Both rows carry a document, 'data1' and 'data2', so that a NULL in the new table proves
        // it was left out and not merely absent from the start.
        QVERIFY(runOn(old, {oldSchema,
                            QStringLiteral("INSERT INTO courses VALUES (x'010101010101010101010101', x'020202020202020202020202', 'data1', '{\"n\":1}', '/one', 5)"),
                            QStringLiteral("INSERT INTO courses VALUES (x'030303030303030303030303', x'040404040404040404040404', 'data2', '{\"n\":2}', '/two', 6)")}));

        // Taken on both sides of the open, so that the time in the new file name can be checked
        // against them.
        const QDateTime before = QDateTime::currentDateTime();
        QVERIFY(Store::open(root_));
        const QDateTime after = QDateTime::currentDateTime();

        // The old rows came over with their key, info and path; the documents stay behind.
        QCOMPARE(column(QStringLiteral("SELECT hex(lid) || ' ' || hex(cid) || ' ' || info || ' ' || path || ' ' || ifnull(data, '-') FROM courses ORDER BY path")),
                 QStringList({"010101010101010101010101 020202020202020202020202 {\"n\":1} /one -",
                              "030303030303030303030303 040404040404040404040404 {\"n\":2} /two -"}));
        QVERIFY(!QFile::exists(old));
        const QStringList renamed = QDir(root_).entryList({QStringLiteral("qz4@*")}, QDir::Files);
        QCOMPARE(renamed.size(), 1);
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("^qz4@(\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d)\\.db$")).match(renamed.first());
        QVERIFY2(match.hasMatch(), qPrintable(renamed.first()));
        const QDateTime stamp = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd-hh-mm"));
        // The pattern accepts digits only by count, so a month 13 would pass it; parsing the
        // captured text rules that out.
        QVERIFY(stamp.isValid());
        // The name has no seconds, so the stamp can lie up to a minute before the open. Opened at
        // 10:07:42, the stamp reads 10:07:00: with 60 seconds added it is past "before", and as it
        // is cut down it can't be later than "after".
        QVERIFY(stamp.addSecs(60) > before);
        QVERIFY(stamp <= after);
        QVERIFY2(!QSqlDatabase::contains(QStringLiteral("qz4")), "the second connection stays registered");

        // Second start: nothing more happens.
        Store::close();
        QVERIFY(Store::open(root_));
        // Still two courses, and the listing below shows no second renamed file. With qz.db gone,
        // there is nothing left to take over.
        QCOMPARE(column(QStringLiteral("SELECT count(*) FROM courses")), QStringList({"2"}));
        QCOMPARE(QDir(root_).entryList(QDir::Files, QDir::Name), QStringList({renamed.first(), "qz5.db"}));
    }

    void takeOverKeepsExistingCourses()
    {
        QVERIFY(Store::open(root_));
        // Uses the same key as a row of the old file below, with another path, so the two compete.
        QVERIFY(QSqlQuery().exec(QStringLiteral("INSERT INTO courses (lid, cid, path) VALUES (x'01', x'02', '/new')")));
        Store::close();
        QVERIFY(runOn(root_ + QStringLiteral("/qz.db"),
                      {oldSchema,
                       QStringLiteral("INSERT INTO courses (lid, cid, path) VALUES (x'01', x'02', '/old')"),
                       QStringLiteral("INSERT INTO courses (lid, cid, path) VALUES (x'03', x'04', '/other')")}));
        // The new file already exists at version 1 here, so the take-over must also work on a
        // start that creates nothing. The row with the shared key keeps "/new", and the course
        // known only to the old file is added.
        QVERIFY(Store::open(root_));
        QCOMPARE(column(QStringLiteral("SELECT hex(lid) || ' ' || path FROM courses ORDER BY lid")),
                 QStringList({"01 /new", "03 /other"}));
        QVERIFY(!QFile::exists(root_ + QStringLiteral("/qz.db")));
    }

    // A row fills either the statements, for a real database of the wrong shape, or the bytes, for
    // a file that isn't a database. The two rows without a full key matter because a course is
    // stored under lid and cid together.
    void takeOverOfUnusableFile_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not a database") << QStringList() << QByteArray("only some bytes that look like nothing at all");
        QTest::newRow("no courses table")
            << QStringList({"CREATE TABLE other (lid BLOB, cid BLOB)", "INSERT INTO other VALUES (x'01', x'02')"}) << QByteArray();
        QTest::newRow("courses without a key")
            << QStringList({"CREATE TABLE courses (id INTEGER, info TEXT, path TEXT)",
                            "INSERT INTO courses VALUES (1, '{}', '/keyless')"})
            << QByteArray();
        QTest::newRow("courses without cid")
            << QStringList({"CREATE TABLE courses (lid BLOB, info TEXT, path TEXT)",
                            "INSERT INTO courses VALUES (x'01', '{}', '/half')"})
            << QByteArray();
    }

    // Nothing is copied, the old file is still set aside (kept, renamed) and the start goes on.
    void takeOverOfUnusableFile()
    {
        QFETCH(QStringList, statements);
        QFETCH(QByteArray, bytes);
        QVERIFY(QDir().mkpath(root_));
        const QString old = root_ + QStringLiteral("/qz.db");
        // Without statements the raw bytes are written as they are.
        if (!statements.isEmpty()) {
            QVERIFY(runOn(old, statements));
        } else {
            QFile junk(old);
            QVERIFY(junk.open(QIODevice::WriteOnly));
            junk.write(bytes);
            junk.close();
        }
        // Measured before the open, since the file has another name afterwards. The same size
        // under the new name is the sign that it was moved and not rewritten.
        const qint64 size = QFileInfo(old).size();
        QVERIFY(Store::open(root_));
        QCOMPARE(column(QStringLiteral("SELECT count(*) FROM courses")), QStringList({"0"}));
        const QStringList renamed = QDir(root_).entryList({QStringLiteral("qz4@*")}, QDir::Files);
        QCOMPARE(renamed.size(), 1);
        QCOMPARE(QFileInfo(root_ + QLatin1Char('/') + renamed.first()).size(), size);
    }

    void passedExamsPerCourse()
    {
        QVERIFY(Store::open(root_));
        const QString first = QStringLiteral("5f1a2b3c4d5e6f708192a3b4");
        const QString second = QStringLiteral("aaaabbbbccccddddeeeeffff");
        QSqlError error;
        // An empty list and no error: nothing passed yet must be distinguishable from a failed
        // query, which also gives an empty list.
        QCOMPARE(PassedExams::list(key('a'), key('b'), &error), QStringList());
        QVERIFY(!error.isValid());

        QVERIFY(!PassedExams::add(key('a'), key('b'), first).isValid());
        // Added in upper case but expected back in lower case, so an exam's identifier doesn't
        // depend on how it was spelled.
        QVERIFY(!PassedExams::add(key('a'), key('b'), second.toUpper()).isValid());
        // A repeat is no error and leaves no second entry, as the list below shows.
        QVERIFY(!PassedExams::add(key('a'), key('b'), first).isValid());
        QVERIFY(!PassedExams::add(key('a'), key('c'), second).isValid());

        QCOMPARE(PassedExams::list(key('a'), key('b')), QStringList({first, second}));
        QCOMPARE(PassedExams::list(key('a'), key('c')), QStringList({second}));
        // The cid alone matches an entry here; with another lid it is another course and the list
        // must be empty.
        QCOMPARE(PassedExams::list(key('c'), key('b')), QStringList());

        // Survives a restart.
        Store::close();
        QVERIFY(Store::open(root_));
        QCOMPARE(PassedExams::list(key('a'), key('b')), QStringList({first, second}));
    }

    void passedExamsReportFailures()
    {
        // A version 2 file is left as it is, so the table is missing.
        QVERIFY(QDir().mkpath(root_));
        QVERIFY(runOn(root_ + QStringLiteral("/qz5.db"),
                      {QStringLiteral("CREATE TABLE configs (key TEXT PRIMARY KEY, val BLOB)"),
                       QStringLiteral("INSERT INTO configs (key, val) VALUES ('ver', '2')")}));
        QVERIFY(Store::open(root_));
        QSqlError error;
        // The list alone looks like that of a course without passed exams; the error argument
        // tells the difference, while add() reports through its return value.
        QCOMPARE(PassedExams::list(key('a'), key('b'), &error), QStringList());
        QVERIFY(error.isValid());
        QVERIFY(PassedExams::add(key('a'), key('b'), QStringLiteral("00")).isValid());
    }

    void removeDatabaseKeepsCourseFolders()
    {
        Store::setFolder(root_);
        QVERIFY(Store::open());
        // The course lies in the same folder as the database, so removing that whole folder, or
        // everything in it, would fail the checks below.
        const QString course = root_ + QStringLiteral("/course");
        QVERIFY(QDir().mkpath(course + QStringLiteral("/data")));
        QFile media(course + QStringLiteral("/00112233445566778899aabb.tavrel"));
        QVERIFY(media.open(QIODevice::WriteOnly));
        media.write("media");
        media.close();

        QVERIFY(Store::removeDatabase());
        QVERIFY(!Store::isOpen());
        QVERIFY(!QFile::exists(root_ + QStringLiteral("/qz5.db")));
        QVERIFY(QFile::exists(media.fileName()));
        // Empty folders have to survive too, not only those with files in them.
        QVERIFY(QDir(course + QStringLiteral("/data")).exists());
    }

    void resetRelaunchesAndStartsAfresh()
    {
        Store::setFolder(root_);
        QVERIFY(Store::open());
        // Written so that its absence after the reset shows the new file holds nothing of the old
        // one.
        Store::writeSetting(QStringLiteral("plang"), QStringLiteral("English"));
        int launches = 0;
        // The relaunch is passed in as a function, so the test can count the call instead of
        // starting another process.
        Store::reset([&launches] {
            ++launches;
            return true;
        });
        QCOMPARE(launches, 1);
        QVERIFY(!Store::isOpen());
        QVERIFY(!QFile::exists(root_ + QStringLiteral("/qz5.db")));

        // The next start is a new user's.
        QVERIFY(Store::open());
        QCOMPARE(Store::loadSettings().plang, QString());
        QCOMPARE(Store::version(), 1);
    }

private:
    // Shared by all the tests and deleted with its contents when the test object goes.
    QTemporaryDir dir_;
    // Folder of the current test, set by init().
    QString root_;
    int case_ = 0;
};

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
