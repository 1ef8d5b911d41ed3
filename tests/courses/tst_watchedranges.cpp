// Watched ranges from position reports.
#include "courses/WatchedRanges.h"

#include <QtTest>

using Range = WatchedRanges::Range;
// addColumn and QFETCH carry values through Qt's meta-type system, which needs this declaration
// for a QVector<Range>.
Q_DECLARE_METATYPE(QVector<Range>)

class TestWatchedRanges : public QObject
{
    Q_OBJECT

private slots:
    void ranges_data();
    void ranges();
    void units_data();
    void units();
    void takeStartsOver();
};

// Each step: a second, with a trailing "s" for a report made after a seek.
void TestWatchedRanges::ranges_data()
{
    QTest::addColumn<QStringList>("steps");
    // Each expected pair is a start and an end in rounded five-second units: playing from 60 to 66
    // gives 60 / 5 = 12 and 66 / 5 = 13.2, so {12, 13}.
    QTest::addColumn<QVector<Range>>("expected");
    QStringList zeroToTwelve;
    for (int s = 0; s <= 12; ++s)
        zeroToTwelve << QString::number(s);
    QTest::newRow("0 to 12, seek 60, on to 66")
        << (zeroToTwelve + QStringList{"60s", "61", "62", "63", "64", "65", "66"})
        << QVector<Range>{{0, 2}, {12, 13}};
    // 60 to 63 is 3 seconds: too short to keep.
    QTest::newRow("0 to 12, seek 60, on to 63") << (zeroToTwelve + QStringList{"60s", "61", "62", "63"})
                                                << QVector<Range>{{0, 2}};
    QTest::newRow("five seconds") << QStringList{"0", "1", "2", "3", "4", "5"} << QVector<Range>{};
    // Six seconds are kept where the five of the row above are dropped. One report may jump the
    // whole way: 6 / 5 = 1.2 gives the end 1.
    QTest::newRow("six seconds") << QStringList{"0", "6"} << QVector<Range>{{0, 1}};
    QTest::newRow("nothing") << QStringList{} << QVector<Range>{};
    QTest::newRow("resumed at 100") << QStringList{"100s", "101", "120"} << QVector<Range>{{20, 24}};
    // A seek ends the running range and starts another, even backwards. Overlapping ranges stay
    // separate, in the order played: 10 to 22 gives {2, 4} although {0, 6} covers it.
    QTest::newRow("seek back") << QStringList{"0", "30", "10s", "22"} << QVector<Range>{{0, 6}, {2, 4}};
    QTest::newRow("two seeks") << QStringList{"12s", "22", "37s", "47"}
                                     << QVector<Range>{{2, 4}, {7, 9}};
    QTest::newRow("negative reports ignored") << QStringList{"0", "-1", "12", "-2"} << QVector<Range>{{0, 2}};
}

void TestWatchedRanges::ranges()
{
    QFETCH(QStringList, steps);
    QFETCH(QVector<Range>, expected);
    WatchedRanges watched;
    for (QString step : steps) {
        const bool seeked = step.endsWith(QLatin1Char('s'));
        if (seeked)
            step.chop(1);
        watched.report(step.toInt(), seeked);
    }
    QCOMPARE(watched.take(), expected);
}

void TestWatchedRanges::units_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("units");
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("12") << 12 << 2;
    QTest::newRow("12.6 -> 13") << 63 << 13;
    QTest::newRow("1.6 -> 2") << 8 << 2;
    QTest::newRow("0.6 -> 1") << 3 << 1;
    QTest::newRow("0.4 -> 0") << 2 << 0;
    QTest::newRow("negative") << -8 << -2;
    // 1000000 / 5 = 200000 does not fit a signed 16-bit number, so the result stops at 32767
    // instead of wrapping.
    QTest::newRow("beyond 16 bits") << 1000000 << 32767;
}

void TestWatchedRanges::units()
{
    QFETCH(int, seconds);
    QFETCH(int, units);
    QCOMPARE(int(WatchedRanges::units(seconds)), units);
}

void TestWatchedRanges::takeStartsOver()
{
    WatchedRanges watched;
    watched.report(40, true);
    watched.report(50, false);
    QCOMPARE(watched.lastPosition(), 50);
    QCOMPARE(watched.take().size(), 1);
    // Taking the ranges also clears the position and the range start, so one item's seconds cannot
    // run into the next.
    QCOMPARE(watched.lastPosition(), 0);
    QCOMPARE(watched.rangeStart(), 0);
    QVERIFY(watched.take().isEmpty());
    // A new item without a seek starts at 0.
    watched.report(7, false);
    // From 0 to 7 gives 7 / 5 = 1.4, so the end is 1. The outer parentheses keep the comma inside
    // the braces from splitting the macro's arguments.
    QCOMPARE(watched.take(), (QVector<Range>{{0, 1}}));
}

QTEST_GUILESS_MAIN(TestWatchedRanges)
#include "tst_watchedranges.moc"
