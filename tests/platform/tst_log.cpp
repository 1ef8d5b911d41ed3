// The log's categories: one per subsystem under the names the README gives, quiet until
// the rules ask for more; and addresses written without what may be a secret.
#include "platform/Log.h"

#include "common/LogCapture.h"

#include <QUrl>
#include <QtTest>

using CategoryOf = const QLoggingCategory &(*)();
Q_DECLARE_METATYPE(CategoryOf)

class TestLog : public QObject
{
    Q_OBJECT

private slots:
    void categories_data();
    void categories();
    void address_data();
    void address();
};

void TestLog::categories_data()
{
    QTest::addColumn<CategoryOf>("category");
    QTest::addColumn<QString>("name");
    QTest::newRow("app") << CategoryOf(&logApp) << "corvanta.app";
    QTest::newRow("engine") << CategoryOf(&logEngine) << "corvanta.engine";
    QTest::newRow("reader") << CategoryOf(&logReader) << "corvanta.reader";
    QTest::newRow("net") << CategoryOf(&logNet) << "corvanta.net";
    QTest::newRow("store") << CategoryOf(&logStore) << "corvanta.store";
    QTest::newRow("downloads") << CategoryOf(&logDownloads) << "corvanta.downloads";
    QTest::newRow("exams") << CategoryOf(&logExams) << "corvanta.exams";
}

// Quiet by default; the README's rules open one category or all of them.
void TestLog::categories()
{
    QFETCH(CategoryOf, category);
    QFETCH(QString, name);
    const QLoggingCategory &c = category();
    QCOMPARE(QString::fromLatin1(c.categoryName()), name);
    {
        LogCapture capture;
        QVERIFY(!c.isDebugEnabled());
        QVERIFY(!c.isInfoEnabled());
        QVERIFY(c.isWarningEnabled());
        QVERIFY(c.isCriticalEnabled());
        qCDebug(category) << "hidden";
        qCWarning(category) << "shown";
        QCOMPARE(capture.lines().size(), 1);
        QCOMPARE(capture.lines().at(0).category, name);
        QCOMPARE(capture.lines().at(0).type, QtWarningMsg);
    }
    {
        LogCapture capture(QStringLiteral("corvanta.*.debug=true"));
        QVERIFY(c.isDebugEnabled());
        QVERIFY(!c.isInfoEnabled());
    }
    {
        LogCapture capture(QStringLiteral("corvanta.*=true"));
        QVERIFY(c.isDebugEnabled());
        QVERIFY(c.isInfoEnabled());
    }
    {
        LogCapture capture(name + QStringLiteral(".info=true"));
        QVERIFY(c.isInfoEnabled());
        QVERIFY(!c.isDebugEnabled());
    }
    {
        // Another category's rule leaves this one as it was.
        LogCapture capture(QStringLiteral("corvanta.elsewhere.debug=true"));
        QVERIFY(!c.isDebugEnabled());
    }
}

void TestLog::address_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("logged");
    QTest::newRow("plain") << "http://dl3.example/a/b.tavrel" << "http://dl3.example/a/b.tavrel";
    QTest::newRow("port kept") << "https://home.example:8443/player/" << "https://home.example:8443/player/";
    QTest::newRow("query") << "http://dl3.example/a.tavrel?bytes=0&key=s3cr3t" << "http://dl3.example/a.tavrel";
    QTest::newRow("user and password") << "https://learner:s3cr3t@home.example/x" << "https://home.example/x";
    QTest::newRow("user only") << "https://s3cr3t@home.example/x" << "https://home.example/x";
    QTest::newRow("fragment") << "https://help.example/p#s3cr3t" << "https://help.example/p";
    QTest::newRow("encoded path") << "http://dl.example/a%20b/c" << "http://dl.example/a%20b/c";
    QTest::newRow("not an address") << "http://[::1" << "(invalid address)";
}

void TestLog::address()
{
    QFETCH(QString, url);
    QFETCH(QString, logged);
    QCOMPARE(Log::address(url), logged);
    QCOMPARE(Log::address(QUrl(url)), logged);
    QVERIFY(!Log::address(url).contains(QLatin1String("s3cr3t")));
}

QTEST_GUILESS_MAIN(TestLog)
#include "tst_log.moc"
