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

private:
    int run(const QString &dataHome, const QStringList &args, QByteArray *out = nullptr);
};

int TestImportTool::run(const QString &dataHome, const QStringList &args, QByteArray *out)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(CORVANTA_BINARY_DIR "/tools/corvanta-import"), args);
    if (!p.waitForFinished(30000))
        return -1;
    if (out)
        *out = p.readAllStandardOutput() + p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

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
    QTest::newRow("bad key") << QByteArray(R"({"lid":"aa","cid":"bb","info":{},"data":[]})") << 1 << 0;
    QTest::newRow("no package") << QByteArray() << 1 << 0;
}

void TestImportTool::runs()
{
    QFETCH(QByteArray, json);
    QFETCH(int, exitCode);
    QFETCH(int, rows);
    QTemporaryDir home, package;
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
    QVERIFY(QFile::exists(db));
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        c.setDatabaseName(db);
        QVERIFY(c.open());
        QSqlQuery q(QStringLiteral("SELECT COUNT(*), MAX(path) FROM courses"), c);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), rows);
        if (rows)
            QCOMPARE(q.value(1).toString(), QFileInfo(package.path()).absoluteFilePath());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
}

QTEST_GUILESS_MAIN(TestImportTool)
#include "tst_importtool.moc"
