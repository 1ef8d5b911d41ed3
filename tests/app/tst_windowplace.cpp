// Where the main window comes back: the stored text of its place, and the place fitted to the
// screens there are now (kept, moved in, shrunk to a smaller screen, moved to the primary from
// a screen that is gone).
#include "app/WindowPlace.h"

#include <QtTest>

using Areas = QVector<QRect>;
Q_DECLARE_METATYPE(Areas)

class TestWindowPlace : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs slots by name: it calls text_data() first and then runs text() once for each
    // row, and likewise fit_data() and fit().
    void text_data();
    void text();
    void fit_data();
    void fit();
};

void TestWindowPlace::text_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QRect>("rect");
    QTest::newRow("a place") << "10,20,900,600" << QRect(10, 20, 900, 600);
    QTest::newRow("left of the primary") << "-1200,-30,800,500" << QRect(-1200, -30, 800, 500);
    QTest::newRow("spaces") << " 1, 2 ,3,4" << QRect(1, 2, 3, 4);
    QTest::newRow("nothing yet") << "" << QRect();
    QTest::newRow("three numbers") << "1,2,3" << QRect();
    QTest::newRow("five numbers") << "1,2,3,4,5" << QRect();
    QTest::newRow("a word") << "1,2,wide,4" << QRect();
    // A negative x or y is a normal place, but a width of 0 must give QRect() and not QRect(1, 2,
    // 0, 4): the position goes as well.
    QTest::newRow("no width") << "1,2,0,4" << QRect();
    QTest::newRow("negative height") << "1,2,3,-4" << QRect();
}

void TestWindowPlace::text()
{
    QFETCH(QString, stored);
    QFETCH(QRect, rect);
    QCOMPARE(WindowPlace::fromText(stored), rect);
    // Only a valid rect makes the round trip; the other rows expect QRect() for text that holds no
    // usable place.
    if (rect.isValid())
        QCOMPARE(WindowPlace::fromText(WindowPlace::toText(rect)), rect);
}

void TestWindowPlace::fit_data()
{
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<Areas>("screens");
    QTest::addColumn<QRect>("placed");

    const QRect full(0, 0, 1920, 1040);      // a 1080p screen without its panel
    const QRect small(0, 0, 1280, 680);      // a smaller one
    const QRect right(1920, 0, 1280, 1024);  // a second screen to the right of the first

    QTest::newRow("inside: kept") << QRect(100, 80, 900, 600) << Areas{full} << QRect(100, 80, 900, 600);
    QTest::newRow("the same screen smaller: shrunk and moved in")
        << QRect(300, 200, 1600, 900) << Areas{small} << QRect(0, 0, 1280, 680);
    // The size stays and the far edges decide the place: 1280 - 900 = 380 and 680 - 600 = 80.
    QTest::newRow("smaller screen, size fits: moved in")
        << QRect(900, 400, 900, 600) << Areas{small} << QRect(380, 80, 900, 600);
    QTest::newRow("sticking out left and above") << QRect(-50, -20, 900, 600) << Areas{full} << QRect(0, 0, 900, 600);
    QTest::newRow("on the second screen: stays there")
        << QRect(2000, 100, 900, 600) << Areas{full, right} << QRect(2000, 100, 900, 600);
    // 1920 - 900 = 1020 is the last x that fits; y stays 100, as 100 + 600 is within 1040.
    QTest::newRow("the second screen unplugged: on the primary")
        << QRect(2000, 100, 900, 600) << Areas{full} << QRect(1020, 100, 900, 600);
    // From x 1700 the window has 220 columns on the first screen and 680 on the second, so it
    // moves right to 1920.
    QTest::newRow("over both: on the one it covers most")
        << QRect(1700, 100, 900, 600) << Areas{full, right} << QRect(1920, 100, 900, 600);
    // The first area in the list is the primary: y becomes 1040 - 600 = 440, where the second
    // screen would give 1024 - 600 = 424.
    QTest::newRow("below every screen: on the primary")
        << QRect(100, 5000, 900, 600) << Areas{full, right} << QRect(100, 440, 900, 600);
    QTest::newRow("a screen with a panel on top") << QRect(10, 0, 900, 600) << Areas{QRect(0, 32, 1920, 1048)}
                                                  << QRect(10, 32, 900, 600);
    // The minimum wins over the screen: the size stops at 352 by 198 though the area is 320 by
    // 180.
    QTest::newRow("a screen below the window's minimum")
        << QRect(0, 0, 900, 600) << Areas{QRect(0, 0, 320, 180)} << QRect(0, 0, 352, 198);
    QTest::newRow("no screens: kept") << QRect(5000, 5000, 900, 600) << Areas{} << QRect(5000, 5000, 900, 600);
}

void TestWindowPlace::fit()
{
    QFETCH(QRect, stored);
    QFETCH(Areas, screens);
    QFETCH(QRect, placed);
    QCOMPARE(WindowPlace::fit(stored, screens, QSize(352, 198)), placed);
}

QTEST_MAIN(TestWindowPlace)
#include "tst_windowplace.moc"
