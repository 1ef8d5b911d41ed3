// The thread build's settings (TSAN_OPTIONS and tests/tsan.supp, inherited from ctest) against
// race_canary: a counter two of our threads share without a lock is reported, and the same
// counter under a lock, next to Qt's D-Bus, HTTP and bearer threads, gives no report at all.
#include <QProcess>
#include <QTest>

class TestRaceReports : public QObject
{
    Q_OBJECT
private slots:
    void reports_data();
    void reports();
};

void TestRaceReports::reports_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("race");
    QTest::newRow("counter without a lock") << QStringLiteral("unguarded") << true;
    QTest::newRow("counter under a lock") << QStringLiteral("guarded") << false;
}

void TestRaceReports::reports()
{
    QFETCH(QString, mode);
    QFETCH(bool, race);
    QVERIFY2(qEnvironmentVariable("TSAN_OPTIONS").contains(QLatin1String("suppressions=")),
             "run through ctest, which hands the suite's settings down");
    QProcess canary;
    canary.setProcessChannelMode(QProcess::MergedChannels);
    canary.start(QStringLiteral(RACE_CANARY), {mode});
    QVERIFY(canary.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(canary.readAll());
    QCOMPARE(canary.exitStatus(), QProcess::NormalExit);
    if (race) {
        // ThreadSanitizer's exit code after a report; both sides are named.
        QCOMPARE(canary.exitCode(), 66);
        QVERIFY2(output.count(QLatin1String("WARNING: ThreadSanitizer: data race")) >= 1, qPrintable(output));
        QVERIFY2(output.contains(QLatin1String("raiseCounter")) && output.contains(QLatin1String("readCounter")),
                 qPrintable(output));
    } else {
        QVERIFY2(!output.contains(QLatin1String("ThreadSanitizer")), qPrintable(output));
        QCOMPARE(canary.exitCode(), 0);
    }
}

QTEST_GUILESS_MAIN(TestRaceReports)
#include "tst_racereports.moc"
