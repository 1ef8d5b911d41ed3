// tools/corvanta-import run as a process against a library in a temporary data folder.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

class TestImportTool : public QObject
{
    Q_OBJECT

private slots:
    void runs_data();
    void runs();
    void damagedLibrary_data();
    void damagedLibrary();

private:
    int run(const QString &dataHome, const QStringList &args, QByteArray *out = nullptr);
};

// Gives -1 when the tool does not start, does not end within 30 s or crashes, so none of these can
// pass for the 0 or 1 the tests expect. In the first two cases out is left as it was.
int TestImportTool::run(const QString &dataHome, const QStringList &args, QByteArray *out)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The rest of the environment is inherited; only the data folder is redirected, which keeps
    // the test away from the library of whoever runs it.
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(CORVANTA_BINARY_DIR "/tools/corvanta-import"), args);
    if (!p.waitForFinished(30000))
        return -1;
    // Standard output always comes first here, whatever order the tool wrote in, so a check with
    // startsWith looks at standard output if there is any.
    if (out)
        *out = p.readAllStandardOutput() + p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Must return void, because QVERIFY leaves the function with a plain return. A failure here marks
// the test as failed but ends only this helper, not its caller.
static void writePackage(const QString &folder, const QByteArray &json)
{
    QDir().mkpath(folder);
    QFile f(QDir(folder).filePath(QStringLiteral("course.json")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(json);
}

void TestImportTool::runs_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("rows");
    QTest::newRow("package") << QByteArray(R"({"lid":"aaaaaaaaaaaaaaaaaaaaaaaa","cid":"bbbbbbbbbbbbbbbbbbbbbbbb",)"
                                           R"("info":{"name":"Tool"},"data":[]})")
                             << 0 << 1;
    // A refused package still leaves a library with a courses table, only without rows: the test
    // opens it and counts 0.
    QTest::newRow("bad key") << QByteArray(R"({"lid":"aa","cid":"bb","info":{},"data":[]})") << 1 << 0;
    QTest::newRow("no package") << QByteArray() << 1 << 0;
}

void TestImportTool::runs()
{
    QFETCH(QByteArray, json);
    QFETCH(int, exitCode);
    QFETCH(int, rows);
    QTemporaryDir home, package;
    // Empty JSON means no course.json is written, so the tool is given a folder that exists but
    // holds no package.
    if (!json.isEmpty())
        writePackage(package.path(), json);
    QByteArray out;
    QCOMPARE(run(home.path(), {package.path()}, &out), exitCode);
    if (exitCode == 0)
        QVERIFY2(out.startsWith("added "), out.constData());
    else
        QVERIFY2(out.contains(package.path().toUtf8()), out.constData());
    // Run twice: the second run updates instead of adding.
    if (exitCode == 0) {
        QCOMPARE(run(home.path(), {package.path()}, &out), 0);
        QVERIFY2(out.startsWith("updated "), out.constData());
    }
    const QString db = QDir(home.path()).filePath(QStringLiteral("Corvanta/qz5.db"));
    // Checked before opening, since SQLite would create a missing file and hide that the tool made
    // none.
    QVERIFY(QFile::exists(db));
    {
        // The block ends the life of the connection and the query before removeDatabase, which
        // otherwise warns that the connection is still in use.
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        c.setDatabaseName(db);
        QVERIFY(c.open());
        // An aggregate without GROUP BY yields one row even for an empty table, so next() succeeds
        // with a count of 0. MAX(path) is null then, hence the path is compared only when rows is
        // not 0. After the second import the count must still be 1.
        QSqlQuery q(QStringLiteral("SELECT COUNT(*), MAX(path) FROM courses"), c);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), rows);
        if (rows)
            QCOMPARE(q.value(1).toString(), QFileInfo(package.path()).absoluteFilePath());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
}

// A library file the tool cannot use: it says which file and why, how to reset it when it
// is damaged, stops, and leaves the file as it was.
void TestImportTool::damagedLibrary_data()
{
    QTest::addColumn<QString>("library"); // how the library file is spoilt
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QString>("notSaid");
    const QStringList damaged{"is damaged", "delete that file", "Reset the Program"};
    QTest::newRow("not a database") << "bytes" << (damaged + QStringList{"file is not a database"}) << "in use";
    QTest::newRow("courses of another shape") << "shape" << (damaged + QStringList{"no such column: lid"}) << "in use";
    QTest::newRow("no courses table") << "no table" << (damaged + QStringList{"no such table: courses"}) << "in use";
    // Held by another program (the player): no damage, and no advice to delete it.
    QTest::newRow("in use") << "locked" << QStringList{"is in use", "close the player"} << "delete";
}

// Prepares the library file in one of four ways, keeps its bytes, runs the tool with two packages
// and checks what it said and what became of the file.
void TestImportTool::damagedLibrary()
{
    QFETCH(QString, library);
    QFETCH(QStringList, said);
    QFETCH(QString, notSaid);
    QTemporaryDir home, package, other;
    writePackage(package.path(), R"({"lid":"aaaaaaaaaaaaaaaaaaaaaaaa","cid":"bbbbbbbbbbbbbbbbbbbbbbbb","info":{},"data":[]})");
    writePackage(other.path(), R"({"lid":"cccccccccccccccccccccccc","cid":"bbbbbbbbbbbbbbbbbbbbbbbb","info":{},"data":[]})");
    const QString db = QDir(home.path()).filePath(QStringLiteral("Corvanta/qz5.db"));
    // Neither QFile nor SQLite creates missing folders.
    QVERIFY(QDir().mkpath(QFileInfo(db).absolutePath()));
    if (library == QLatin1String("bytes")) {
        QFile f(db);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The first byte is 11 and the next 48, so the file does not begin with the text that
        // marks an SQLite database.
        for (int i = 0; i < 4096; ++i)
            f.putChar(char(i * 37 + 11));
    } else if (library == QLatin1String("locked")) {
        // Here the library is sound, made by the tool itself; only the lock taken later stands in
        // the way.
        QCOMPARE(run(home.path(), {other.path()}), 0);
    } else {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("spoil"));
        c.setDatabaseName(db);
        QVERIFY(c.open());
        QSqlQuery q(c);
        // Both remaining cases get a configs table with a version; "shape" adds a courses table
        // lacking the lid column, "no table" adds none.
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE configs (key TEXT PRIMARY KEY, val BLOB)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO configs (key, val) VALUES ('ver', '1')")));
        if (library == QLatin1String("shape"))
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE courses (name TEXT)")));
        c.close();
    }
    // For the cases that never added this connection the call does nothing.
    QSqlDatabase::removeDatabase(QStringLiteral("spoil"));
    QFile before(db);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();

    QByteArray out;
    int status;
    {
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        if (library == QLatin1String("locked")) {
            holder.setDatabaseName(db);
            QVERIFY(holder.open());
            // A writer's lock, as the player holds it while it stores something.
            QVERIFY(QSqlQuery(QStringLiteral("BEGIN IMMEDIATE"), holder).isActive());
        }
        // The holder must stay open until the tool has ended, as closing it gives up the lock.
        status = run(home.path(), {package.path(), other.path()}, &out);
        holder.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    QCOMPARE(status, 1);
    for (const QString &part : said)
        QVERIFY2(out.contains(part.toUtf8()), out.constData());
    QVERIFY2(out.contains(db.toUtf8()), out.constData());
    QVERIFY2(!out.contains(notSaid.toUtf8()), out.constData());
    // Qt reports this when values are bound to a statement that failed to prepare; it would hide
    // the real cause, such as the missing column.
    QVERIFY2(!out.contains("Parameter count mismatch"), out.constData());
    // It stops at the library: the second package is not tried.
    QVERIFY2(!out.contains(other.path().toUtf8()), out.constData());
    // Nothing is removed; a file that is no database is not touched at all.
    QFile after(db);
    QVERIFY(after.open(QIODevice::ReadOnly));
    // Only the file of plain bytes is compared exactly; the others may grow but not shrink.
    if (library == QLatin1String("bytes"))
        QCOMPARE(after.readAll(), bytes);
    else
        QVERIFY(after.size() >= bytes.size());
}

// No window is needed, so the test also runs without a display.
QTEST_GUILESS_MAIN(TestImportTool)
#include "tst_importtool.moc"
