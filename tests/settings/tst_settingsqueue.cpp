// The settings page wired to the real download queue, as the main window wires them: the
// night-download section hands its window to the queue at start-up and on every change.
#include <QtTest>

#include <QComboBox>
#include <QLabel>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "downloads/SDownloads.h"
#include "engine/audio/CaptureSoundDevice.h"
#include "settings/SSettings.h"
#include "store/Settings.h"
#include "store/Store.h"

// Feeds night-download hours from the store and from the page's two combo boxes into a real queue,
// then checks that page, record and queue agree. Each data row opens a store folder of its own,
// writes its raw rows, loads them, and builds the queue before the page, because the page reports
// its window through a callback while it is being constructed. The queue runs on a fixed clock, so
// the expected in-window answer doesn't depend on when the test runs. After each row cleanup()
// closes the store and resets the folder, which the next row relies on.
class TestSettingsQueue : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void window_data();
    void window();

private:
    QTemporaryDir m_dir;
    int m_case = 0;
};

void TestSettingsQueue::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestSettingsQueue::cleanup()
{
    Store::close();
    Store::setFolder(QString());
}

void TestSettingsQueue::window_data()
{
    QTest::addColumn<QString>("dlfrom"); // stored before start; "" = no row, "<empty>" = an empty row
    QTest::addColumn<QString>("dltill");
    QTest::addColumn<QString>("clock");  // local time of day
    QTest::addColumn<QStringList>("steps"); // "5" chooses From, "T9" chooses Till 9
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("till");
    QTest::addColumn<bool>("inWindow");
    QTest::addColumn<bool>("offNotice");

    QTest::newRow("off at start") << "" << "" << "12:00" << QStringList{} << -1 << 0 << false << true;
    QTest::newRow("stored window, inside") << "22" << "23" << "22:30" << QStringList{} << 22 << 23 << true << false;
    QTest::newRow("stored window, outside") << "22" << "23" << "21:59" << QStringList{} << 22 << 23 << false << false;
    // Choosing 23 leaves 24 as the one possible end, so 23:10 lies in a window that runs up to
    // midnight.
    QTest::newRow("23 until midnight") << "" << "" << "23:10" << QStringList{"23"} << 23 << 24 << true << false;
    QTest::newRow("1 at noon") << "" << "" << "12:00" << QStringList{"1"} << 1 << 2 << false << false;
    // Choosing 7 gives 7 till 8, which leaves 08:30 outside; moving the end to 9 must bring the
    // queue into the window without a restart.
    QTest::newRow("till widened over now") << "" << "" << "08:30" << QStringList{"7", "T9"} << 7 << 9 << true << false;
    QTest::newRow("switched off") << "4" << "6" << "05:00" << QStringList{"Off"} << -1 << 0 << false << true;
    // Empty or unreadable rows are the defaults: off, not a window from midnight.
    QTest::newRow("empty rows at 00:30") << "<empty>" << "<empty>" << "00:30" << QStringList{} << -1 << 0 << false << true;
    QTest::newRow("unreadable rows at 00:30") << "x" << "y" << "00:30" << QStringList{} << -1 << 0 << false << true;
    // Without a usable end the window closes one hour after its start: 4 becomes 4 till 5, and
    // 04:30 is inside.
    QTest::newRow("empty till") << "4" << "<empty>" << "04:30" << QStringList{} << 4 << 5 << true << false;
}

void TestSettingsQueue::window()
{
    QFETCH(QString, dlfrom);
    QFETCH(QString, dltill);
    QFETCH(QString, clock);
    QFETCH(QStringList, steps);
    QFETCH(int, from);
    QFETCH(int, till);
    QFETCH(bool, inWindow);
    QFETCH(bool, offNotice);

    const QString folder = m_dir.filePath(QStringLiteral("store%1").arg(++m_case));
    Store::setFolder(folder);
    QVERIFY(Store::open(folder));
    for (const auto &[key, value] : {std::pair{QStringLiteral("dlfrom"), dlfrom}, std::pair{QStringLiteral("dltill"), dltill}}) {
        if (value.isEmpty())
            continue;
        QSqlQuery query;
        query.prepare(QStringLiteral("REPLACE INTO configs (key, val) VALUES (?, ?)"));
        query.addBindValue(key);
        // QByteArray("") is empty but not null, so the row holds an empty value; a null array
        // would be bound as SQL NULL.
        query.addBindValue(value == QLatin1String("<empty>") ? QByteArray("") : value.toUtf8());
        QVERIFY(query.exec());
    }
    Store::loadSettings();

    const QDateTime now(QDate(2026, 3, 14), QTime::fromString(clock, QStringLiteral("hh:mm")));
    SDownloads downloads;
    // Set before the page exists, since the page's constructor already calls Window() and the
    // queue must judge that call by the test's time.
    downloads.setClock([now] { return now; });
    CaptureSoundDevice sound;
    // Declared after the queue it captures by reference, so it is destroyed first.
    SSettings settings([&downloads](int f, int t) { downloads.Window(f, t); }, &sound);

    auto *fromBox = settings.findChild<QComboBox *>(QStringLiteral("dlfrom"));
    auto *tillBox = settings.findChild<QComboBox *>(QStringLiteral("dltill"));
    for (const QString &step : steps) {
        QComboBox *box = step.startsWith(QLatin1Char('T')) ? tillBox : fromBox;
        const int index = box->findText(box == tillBox ? step.mid(1) : step);
        QVERIFY2(index >= 0, qPrintable(step));
        box->setCurrentIndex(index);
    }

    QCOMPARE(downloads.from(), from);
    QCOMPARE(downloads.till(), till);
    QCOMPARE(downloads.inWindow(), inWindow);
    // isHidden() reads the notice's own flag; isVisible() would be false throughout, because the
    // queue is never shown.
    QCOMPARE(!downloads.offNotice()->isHidden(), offNotice);
    // While on, the queue always waits for its next boundary.
    QCOMPARE(downloads.timer().isActive(), from != -1);
    QCOMPARE(settings.from(), from);
    QCOMPARE(Settings::get().dlfrom, from);
}

QTEST_MAIN(TestSettingsQueue)
#include "tst_settingsqueue.moc"
