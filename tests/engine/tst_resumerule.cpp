// The resume rule for lessons of every length: a stored position is used when it is more than
// 5 s in and more than the smaller of 30 s and a tenth of the lesson before its end.
#include "engine/ResumeRule.h"

#include <QtTest>

class TestResumeRule : public QObject
{
    Q_OBJECT

private slots:
    void worthResuming_data();
    void worthResuming();
};

void TestResumeRule::worthResuming_data()
{
    QTest::addColumn<int>("duration");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("resumed");

    // 24 s: 2.4 s are kept in hand at the end.
    QTest::newRow("24 s at 0") << 24 << 0 << false;
    QTest::newRow("24 s at 5") << 24 << 5 << false;
    QTest::newRow("24 s at 6") << 24 << 6 << true;
    QTest::newRow("24 s at 12") << 24 << 12 << true;
    QTest::newRow("24 s at 21") << 24 << 21 << true;
    QTest::newRow("24 s at 22") << 24 << 22 << false;
    QTest::newRow("24 s at 24") << 24 << 24 << false;
    QTest::newRow("24 s past the end") << 24 << 30 << false;
    // 10 min: a tenth is 60 s, so the 30 s rule holds.
    QTest::newRow("10 min at 5") << 600 << 5 << false;
    QTest::newRow("10 min at 6") << 600 << 6 << true;
    QTest::newRow("10 min at 300") << 600 << 300 << true;
    QTest::newRow("10 min at 569") << 600 << 569 << true;
    QTest::newRow("10 min at 570") << 600 << 570 << false;
    QTest::newRow("10 min at 590") << 600 << 590 << false;
    // 2 h: still 30 s.
    QTest::newRow("2 h at 5") << 7200 << 5 << false;
    QTest::newRow("2 h at 60") << 7200 << 60 << true;
    QTest::newRow("2 h at 3600") << 7200 << 3600 << true;
    QTest::newRow("2 h at 7169") << 7200 << 7169 << true;
    QTest::newRow("2 h at 7170") << 7200 << 7170 << false;
    QTest::newRow("2 h at 7199") << 7200 << 7199 << false;
    // Where the two margins meet: a 300 s lesson keeps exactly 30 s either way.
    QTest::newRow("5 min at 269") << 300 << 269 << true;
    QTest::newRow("5 min at 270") << 300 << 270 << false;
    // A 100 s lesson keeps 10 s.
    QTest::newRow("100 s at 89") << 100 << 89 << true;
    QTest::newRow("100 s at 90") << 100 << 90 << false;
    // Too short to leave anything between the start and the end.
    QTest::newRow("6 s at 6") << 6 << 6 << false;
    QTest::newRow("unknown length") << 0 << 12 << false;
    QTest::newRow("negative position") << 600 << -20 << false;
}

void TestResumeRule::worthResuming()
{
    QFETCH(int, duration);
    QFETCH(int, position);
    QFETCH(bool, resumed);
    QCOMPARE(ResumeRule::worthResuming(position, duration), resumed);
}

QTEST_MAIN(TestResumeRule)
#include "tst_resumerule.moc"
