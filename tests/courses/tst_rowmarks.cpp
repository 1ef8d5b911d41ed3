// What the course page's rows and segment headings say of the learner's progress, against a
// store in a temporary folder: done marks and watched lines of lessons, exam results with the
// retake wait, locks of gated rows, "n of m done" in headings, the downloaded mark.
#include "FakeHost.h"

#include "courses/CourseDoc.h"
#include "courses/IconTable.h"
#include "courses/ProgressBoard.h"
#include "courses/SCourse.h"
#include "courses/WMedia.h"
#include "courses/WSegment.h"
#include "resources/BuildSettings.h"
#include "store/ItemMetas.h"
#include "store/LessonProgress.h"
#include "store/PassedExams.h"
#include "store/Settings.h"
#include "store/Store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// Segment 1: lessons a and b of 100 s, exam z that gates what follows and waits an hour
// after a failure; segment 2: lesson e of 100 s and text page i.
static const char course[] =
    R"([{"type":"seg","_id":"111111111111111111111111","name":"One","stat":1},)"
    R"({"type":"vid","_id":"aaaaaaaaaaaaaaaaaaaaaaaa","name":"A","stat":1,"cdn":[1],"time":100000,"size":[4]},)"
    R"({"type":"vid","_id":"bbbbbbbbbbbbbbbbbbbbbbbb","name":"B","stat":1,"cdn":[1],"time":100000,"size":[4]},)"
    R"({"type":"exm","_id":"ffffffffffffffffffffffff","name":"Quiz","stat":1,"exam":{"preq":1,"mark":50,"wait":60},)"
    R"("items":[]},)"
    R"({"type":"seg","_id":"222222222222222222222222","name":"Two","stat":1},)"
    R"({"type":"aud","_id":"eeeeeeeeeeeeeeeeeeeeeeee","name":"E","stat":1,"cdn":[1],"time":100000,"size":[4]},)"
    R"({"type":"txt","_id":"cccccccccccccccccccccccc","name":"I","stat":1}])";

static QByteArray id(char c)
{
    return Doc::idBytes(QString(24, QLatin1Char(c)));
}

static const QByteArray lid(12, '1'), cid(12, '2');

class TestRowMarks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void marks_data();
    void marks();
    void liveUpdate();
    void watchedLine_data();
    void watchedLine();
    void downloaded_data();
    void downloaded();
    void formatLeft_data();
    void formatLeft();
    void closedBoardShowsNothing();

private:
    // Records "<item>:<ranges in 5 s units>[:ended]", oldest first.
    void record(const QStringList &records);
    void load();
    WContent *row(char c) const { return page->row(id(c)); }
    QString shownMarks() const;

    QTemporaryDir storeDir;
    QTemporaryDir folder;
    FakeHost host;
    SCourse *page = nullptr;
};

void TestRowMarks::initTestCase()
{
    QVERIFY(storeDir.isValid());
    QVERIFY(Store::open(storeDir.path()));
    Settings::get().ltr = true;
    fillIconTable();
}

void TestRowMarks::init()
{
    for (const char *table : {"watched", "passed", "metas"})
        QSqlQuery().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    host = FakeHost();
    page = new SCourse(&host);
    page->resize(400, 600);
}

void TestRowMarks::cleanup()
{
    delete page;
    page = nullptr;
    ProgressBoard::get()->close();
    Settings::get().ltr = true;
}

void TestRowMarks::record(const QStringList &records)
{
    qint64 at = 1000;
    for (const QString &record : records) {
        const QStringList parts = record.split(QLatin1Char(':'));
        QVector<LessonProgress::Range> ranges;
        for (const QString &range : parts.at(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            ranges.append({qint16(range.section(QLatin1Char('-'), 0, 0).toInt()),
                           qint16(range.section(QLatin1Char('-'), 1, 1).toInt())});
        LessonProgress::record(lid, cid, id(parts.at(0).at(0).toLatin1()), ranges, parts.size() > 2, at++);
    }
}

void TestRowMarks::load()
{
    const QJsonArray data = Doc::parseData(QByteArray(course));
    // As the controller does: the board first, so that rows read it as they are made.
    ProgressBoard::get()->open(lid, cid, CourseOrder(data));
    page->Load(folder.path(), Doc::parseInfo(R"({"name":"Course"})"), data, PassedExams::list(lid, cid));
}

// The letters of rows with a visible done mark, then those with a visible lock.
QString TestRowMarks::shownMarks() const
{
    QString done, locked;
    for (char c : {'a', 'b', 'f', 'e', 'c'}) {
        WContent *r = row(c);
        if (auto *media = qobject_cast<WMedia *>(r); media && !media->doneMark()->isHidden())
            done += QLatin1Char(c);
        if (!r->lockMark()->isHidden())
            locked += QLatin1Char(c);
    }
    return done + QLatin1Char('|') + locked;
}

void TestRowMarks::marks_data()
{
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<bool>("passed");      // exam z passed
    QTest::addColumn<int>("failedAgo");   // seconds since z was failed, -1 for never
    QTest::addColumn<QString>("marks");   // done rows | locked rows
    QTest::addColumn<QString>("exam");    // z's state, a pattern
    QTest::addColumn<QString>("headings");
    QTest::newRow("nothing yet") << QStringList() << false << -1 << "|ec" << "^Not taken$"
                                 << "0 of 3 done, 0 of 2 done";
    QTest::newRow("90 % and half") << QStringList{"a:0-9,9-18", "b:0-10"} << false << -1 << "a|ec"
                                   << "^Not taken$" << "1 of 3 done, 0 of 2 done";
    QTest::newRow("played to the end") << QStringList{"b:0-1:ended"} << false << -1 << "b|ec" << "^Not taken$"
                                       << "1 of 3 done, 0 of 2 done";
    QTest::newRow("failed a minute ago") << QStringList() << false << 60 << "|ec"
                                         << "^Failed, retake in (59:00|58:59)$" << "0 of 3 done, 0 of 2 done";
    QTest::newRow("failed two hours ago") << QStringList() << false << 7200 << "|ec" << "^Failed$"
                                          << "0 of 3 done, 0 of 2 done";
    QTest::newRow("passed") << QStringList{"a:0-20"} << true << -1 << "a|" << "^Passed$"
                            << "2 of 3 done, 0 of 2 done";
    QTest::newRow("everything") << QStringList{"a::ended", "b::ended", "e:0-20", "c::ended"} << true << -1
                                << "abe|" << "^Passed$" << "3 of 3 done, 2 of 2 done";
}

void TestRowMarks::marks()
{
    QFETCH(QStringList, records);
    QFETCH(bool, passed);
    QFETCH(int, failedAgo);
    QFETCH(QString, marks);
    QFETCH(QString, exam);
    QFETCH(QString, headings);
    record(records);
    if (passed)
        QVERIFY(!PassedExams::add(lid, cid, Doc::hexId(id('f'))).isValid());
    if (failedAgo >= 0)
        ItemMetas::storeExamFailure(id('f'), QDateTime::currentSecsSinceEpoch() - failedAgo);
    load();

    QCOMPARE(shownMarks(), marks);
    QLabel *state = row('f')->stateLabel();
    QVERIFY(!state->isHidden());
    QVERIFY2(QRegularExpression(exam).match(state->text()).hasMatch(), qPrintable(state->text()));
    // Only a running wait keeps a clock going.
    QCOMPARE(row('f')->findChild<QTimer *>() && row('f')->findChild<QTimer *>()->isActive(), failedAgo == 60);
    QStringList counts;
    for (WSegment *segment : page->segments()) {
        QVERIFY(!segment->head->countLabel->isHidden());
        counts << segment->head->countLabel->text();
    }
    QCOMPARE(counts.join(QStringLiteral(", ")), headings);
    // Lessons and texts carry no state of their own.
    QVERIFY(row('a')->stateLabel()->isHidden());
    QVERIFY(row('c')->stateLabel()->isHidden());
    if (!row('e')->lockMark()->isHidden())
        QVERIFY(row('e')->lockMark()->toolTip().contains(QStringLiteral("Quiz")));
}

// The page is not built again as the learner goes on: the board's reload changes the marks.
void TestRowMarks::liveUpdate()
{
    load();
    QCOMPARE(shownMarks(), QStringLiteral("|ec"));
    record({"a:0-20"});
    ProgressBoard::get()->reload();
    QCOMPARE(shownMarks(), QStringLiteral("a|ec"));
    QCOMPARE(page->segments().first()->head->countLabel->text(), QStringLiteral("1 of 3 done"));

    // A pass opens the locks as the exam row says so.
    static_cast<WExam *>(row('f'))->passed = true;
    QVERIFY(!PassedExams::add(lid, cid, Doc::hexId(id('f'))).isValid());
    ProgressBoard::get()->reload();
    QCOMPARE(shownMarks(), QStringLiteral("a|"));
    QCOMPARE(row('f')->stateLabel()->text(), QStringLiteral("Passed"));
    QCOMPARE(page->segments().first()->head->countLabel->text(), QStringLiteral("2 of 3 done"));
}

void TestRowMarks::watchedLine_data()
{
    QTest::addColumn<QString>("ranges");
    QTest::addColumn<bool>("ltr");
    QTest::addColumn<double>("share");
    QTest::newRow("nothing") << "" << true << 0.0;
    QTest::newRow("a quarter") << "0-5" << true << 0.25;
    QTest::newRow("a quarter, right to left") << "0-5" << false << 0.25;
    QTest::newRow("the same part twice counts once") << "0-5,2-5" << true << 0.25;
    QTest::newRow("done shows full") << "0-18" << true << 1.0;
}

// The line along the row's bottom: the watched part in the accent colour from the reading
// side, the rest as a faint track.
void TestRowMarks::watchedLine()
{
    QFETCH(QString, ranges);
    QFETCH(bool, ltr);
    QFETCH(double, share);
    record({QStringLiteral("a:") + ranges});
    load();
    auto *media = qobject_cast<WMedia *>(row('a'));
    QVERIFY(media);
    QCOMPARE(media->watchedShare(), share);
    page->show();
    page->segments().first()->setExpanded(true);
    media->setLayoutDirection(ltr ? Qt::LeftToRight : Qt::RightToLeft);
    const QImage image = media->grab().toImage();
    const int y = image.height() - WMedia::lineHeight;
    const QMargins margins = media->layout()->contentsMargins();
    const int left = margins.left(), width = image.width() - margins.left() - margins.right();
    const QColor accent(QLatin1String(Build::accentColor));
    // Sample a little inside both ends of the line.
    const QColor start(image.pixel(ltr ? left + 2 : left + width - 3, y));
    const QColor end(image.pixel(ltr ? left + width - 3 : left + 2, y));
    QCOMPARE(start == accent, share > 0);
    QCOMPARE(end == accent, share >= 1.0);
    if (share > 0 && share < 1) {
        // The filled part ends where the share says, within a pixel.
        const int edge = left + int(width * share);
        QCOMPARE(QColor(image.pixel(ltr ? edge - 2 : left + width - int(width * share) + 1, y)), accent);
        QVERIFY(QColor(image.pixel(ltr ? edge + 2 : left + width - int(width * share) - 3, y)) != accent);
    }
}

void TestRowMarks::downloaded_data()
{
    QTest::addColumn<int>("bytes"); // of lesson a's file (the document says 4); -1 for none
    QTest::addColumn<bool>("shown");
    QTest::newRow("no file") << -1 << false;
    QTest::newRow("part of it") << 3 << false;
    QTest::newRow("complete") << 4 << true;
}

void TestRowMarks::downloaded()
{
    QFETCH(int, bytes);
    QFETCH(bool, shown);
    const QString path = Doc::mediaFilePath(folder.path(), id('a'), false);
    QFile::remove(path);
    if (bytes >= 0) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, 'x'));
    }
    load();
    QCOMPARE(!qobject_cast<WMedia *>(row('a'))->downloadedMark()->isHidden(), shown);
    QVERIFY(qobject_cast<WMedia *>(row('b'))->downloadedMark()->isHidden());
    QFile::remove(path);
}

void TestRowMarks::formatLeft_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("seconds") << qint64(45) << "0:45";
    QTest::newRow("minutes") << qint64(330) << "5:30";
    QTest::newRow("hours") << qint64(3930) << "1:05:30";
    QTest::newRow("just under a day") << qint64(86399) << "23:59:59";
    QTest::newRow("a day") << qint64(86400) << "1 d 0:00:00";
    QTest::newRow("days") << qint64(2 * 86400 + 3 * 3600 + 4 * 60 + 5) << "2 d 3:04:05";
}

void TestRowMarks::formatLeft()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(WExam::formatLeft(seconds), text);
}

// A page built while no course is open on the board (or for another course) shows no
// progress, whatever the store holds.
void TestRowMarks::closedBoardShowsNothing()
{
    record({"a::ended"});
    page->Load(folder.path(), Doc::parseInfo(R"({"name":"Course"})"), Doc::parseData(QByteArray(course)), {});
    QVERIFY(qobject_cast<WMedia *>(row('a'))->doneMark()->isHidden());
    QCOMPARE(qobject_cast<WMedia *>(row('a'))->watchedShare(), 0.0);
    for (WSegment *segment : page->segments())
        QVERIFY(segment->head->countLabel->isHidden());
    // The gate row's own state still locks what it gates.
    QVERIFY(!row('e')->lockMark()->isHidden());
}

QTEST_MAIN(TestRowMarks)
#include "tst_rowmarks.moc"
