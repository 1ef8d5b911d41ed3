// The order of a course's items as the next-lesson card and the library card follow it, across
// segments and past types without a row, with the exams that gate them; the done rule of a
// lesson; and how far a learner is: done items per segment, the percentage, the item to go on
// with.
#include "courses/CourseOrder.h"
#include "courses/CourseProgress.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using Range = LessonRecord::Range;
using Ranges = QVector<Range>;

namespace {

// 24 hexadecimal digits: the character's code twelve times ('z' is 7a7a...).
QString hexOf(char c)
{
    return QString::fromLatin1(QByteArray(12, c).toHex());
}

QByteArray idOf(char c)
{
    return QByteArray::fromHex(hexOf(c).toLatin1());
}

QJsonObject element(const char *type, char id, const char *name, QJsonObject extra = {})
{
    extra.insert(QStringLiteral("type"), QLatin1String(type));
    extra.insert(QStringLiteral("_id"), hexOf(id));
    extra.insert(QStringLiteral("name"), QLatin1String(name));
    if (!extra.contains(QStringLiteral("stat")))
        extra.insert(QStringLiteral("stat"), 1);
    if (QLatin1String(type) == QLatin1String("vid") || QLatin1String(type) == QLatin1String("aud"))
        extra.insert(QStringLiteral("cdn"), QJsonArray{1});
    return extra;
}

QJsonObject exam(char id, const char *name, int preq)
{
    return element("exm", id, name, {{"exam", QJsonObject{{"preq", preq}}}});
}

// a: a lesson before any segment; segment 1: b (24 s), c (text), z (gating exam), a pdf without
// a row; segment 2: e, f (gating exam), g (audio), h (not listed), i (text); segment 3: empty.
QJsonArray course()
{
    return QJsonArray{
        element("vid", 'a', "Intro", {{"time", 60000}}),
        element("seg", '1', "First steps"),
        element("vid", 'b', "Scales", {{"time", 24000}}),
        element("txt", 'c', "Notes"),
        exam('z', "Quiz", 1),
        element("pdf", 'x', "Sheet"),
        element("seg", '2', "Going on"),
        element("vid", 'e', "Chords", {{"time", 600000}}),
        exam('f', "Test", 1),
        element("aud", 'g', "Listening", {{"time", 7200000}}),
        element("vid", 'h', "Draft", {{"stat", 0}}),
        element("txt", 'i', "Summary"),
        element("seg", '3', "Later"),
    };
}

LessonRecord record(char id, const Ranges &ranges, bool ended = false)
{
    LessonRecord r;
    r.mid = idOf(id);
    r.ranges = ranges;
    r.ended = ended;
    return r;
}

} // namespace

class TestCourseProgress : public QObject
{
    Q_OBJECT

private slots:
    void orderAcrossSegments();
    void next_data();
    void next();
    void neighbourLessons_data();
    void neighbourLessons();
    void lessonDone_data();
    void lessonDone();
    void itemsDone();
    void segmentsAndPercent();
    void continueWith_data();
    void continueWith();
};

void TestCourseProgress::orderAcrossSegments()
{
    const CourseOrder order(course());
    QStringList names;
    QList<int> numbers, segments, kinds;
    for (const CourseOrder::Item &item : order.items()) {
        names << item.name;
        numbers << item.number;
        segments << item.segment;
        kinds << item.kind;
    }
    // The pdf takes number 5 and no place; the unlisted video takes neither.
    QCOMPARE(names, QStringList({"Intro", "Scales", "Notes", "Quiz", "Chords", "Test", "Listening", "Summary"}));
    QCOMPARE(numbers, QList<int>({1, 2, 3, 4, 6, 7, 8, 9}));
    QCOMPARE(segments, QList<int>({-1, 0, 0, 0, 1, 1, 1, 1}));
    QCOMPARE(kinds, QList<int>({RowKind::Media, RowKind::Media, RowKind::Text, RowKind::Exam, RowKind::Media,
                                RowKind::Exam, RowKind::Media, RowKind::Text}));
    QCOMPARE(order.segmentCount(), 3);
    QCOMPARE(order.at(1).seconds, 24);
    QCOMPARE(order.at(6).seconds, 7200);
}

void TestCourseProgress::next_data()
{
    QTest::addColumn<char>("from");
    QTest::addColumn<int>("next");    // index, -1 for none
    QTest::addColumn<int>("gate");    // index of the next item's gate, -1 for none

    QTest::newRow("into the first segment") << 'a' << 1 << -1;
    QTest::newRow("lesson to text") << 'b' << 2 << -1;
    QTest::newRow("text to exam") << 'c' << 3 << -1;
    // Past the pdf and across the segment's end, to a lesson the exam gates.
    QTest::newRow("exam to the next segment") << 'z' << 4 << 3;
    QTest::newRow("to an exam gated by the one before") << 'e' << 5 << 3;
    QTest::newRow("to a lesson gated by the later exam") << 'f' << 6 << 5;
    QTest::newRow("past the unlisted lesson") << 'g' << 7 << 5;
    QTest::newRow("after the last") << 'i' << -1 << -1;
    QTest::newRow("an item not listed") << 'h' << -1 << -1;
    QTest::newRow("an item without a row") << 'x' << -1 << -1;
}

void TestCourseProgress::next()
{
    QFETCH(char, from);
    QFETCH(int, next);
    QFETCH(int, gate);
    const CourseOrder order(course());
    QCOMPARE(order.next(idOf(from)), next);
    if (next >= 0)
        QCOMPARE(order.at(next).gate, gate);
}

void TestCourseProgress::neighbourLessons_data()
{
    QTest::addColumn<char>("from");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("lesson");
    QTest::newRow("a next") << 'a' << 1 << 1;
    QTest::newRow("a previous") << 'a' << -1 << -1;
    QTest::newRow("b next, past text and exam") << 'b' << 1 << 4;
    QTest::newRow("e previous, past text and exam") << 'e' << -1 << 1;
    QTest::newRow("g next") << 'g' << 1 << -1;
    QTest::newRow("from a text") << 'c' << 1 << 4;
}

void TestCourseProgress::neighbourLessons()
{
    QFETCH(char, from);
    QFETCH(int, step);
    QFETCH(int, lesson);
    QCOMPARE(CourseOrder(course()).neighbourLesson(idOf(from), step), lesson);
}

void TestCourseProgress::lessonDone_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<Ranges>("ranges");
    QTest::addColumn<bool>("ended");
    QTest::addColumn<bool>("done");
    QTest::addColumn<double>("share");

    // 10 min: 90 % is 540 s, 108 units.
    QTest::newRow("10 min, 540 s") << 600 << Ranges{{0, 108}} << false << true << 0.9;
    QTest::newRow("10 min, 535 s") << 600 << Ranges{{0, 107}} << false << false << 535.0 / 600;
    QTest::newRow("10 min, in two parts") << 600 << Ranges{{0, 60}, {62, 110}} << false << true << 540.0 / 600;
    // Watched twice, counted once: 500 s.
    QTest::newRow("10 min, overlapping") << 600 << Ranges{{0, 60}, {50, 100}} << false << false << 500.0 / 600;
    QTest::newRow("10 min, nothing, ended") << 600 << Ranges{} << true << true << 0.0;
    QTest::newRow("10 min, nothing") << 600 << Ranges{} << false << false << 0.0;
    // 24 s: the last unit rounds up to 25 s.
    QTest::newRow("24 s, all of it") << 24 << Ranges{{0, 5}} << false << true << 1.0;
    QTest::newRow("24 s, 20 s") << 24 << Ranges{{0, 4}} << false << false << 20.0 / 24;
    QTest::newRow("24 s, one unit") << 24 << Ranges{{2, 3}} << false << false << 5.0 / 24;
    // 2 h: 6480 s are 1296 units.
    QTest::newRow("2 h, 90 %") << 7200 << Ranges{{0, 1000}, {1100, 1396}} << false << true << 0.9;
    QTest::newRow("2 h, just under") << 7200 << Ranges{{0, 1295}} << false << false << 6475.0 / 7200;
    QTest::newRow("unknown length") << 0 << Ranges{{0, 100}} << false << false << 0.0;
    QTest::newRow("unknown length, ended") << 0 << Ranges{} << true << true << 0.0;
}

void TestCourseProgress::lessonDone()
{
    QFETCH(int, seconds);
    QFETCH(Ranges, ranges);
    QFETCH(bool, ended);
    QFETCH(bool, done);
    QFETCH(double, share);
    QCOMPARE(CourseProgress::lessonDone(record('a', ranges, ended), seconds), done);
    QVERIFY2(qAbs(CourseProgress::watchedShare(ranges, seconds) - share) < 1e-9,
             qPrintable(QString::number(CourseProgress::watchedShare(ranges, seconds))));
}

void TestCourseProgress::itemsDone()
{
    const CourseOrder order(course());
    QHash<QByteArray, LessonRecord> records;
    records.insert(idOf('a'), record('a', {{0, 11}}));         // 55 of 60 s: 91.7 %
    records.insert(idOf('b'), record('b', {{0, 2}}, true));   // ended
    records.insert(idOf('c'), record('c', {}, true));         // the text was opened
    records.insert(idOf('e'), record('e', {{0, 60}}));        // half
    records.insert(idOf('i'), record('i', {}, false));        // a row without the end mark
    // Passed as the store lists it, in lower case, while the document writes capitals.
    QJsonArray data = course();
    QJsonObject quiz = data.at(4).toObject();
    quiz.insert(QStringLiteral("_id"), hexOf('z').toUpper());
    data.replace(4, quiz);
    const CourseProgress progress(CourseOrder(data), records, {hexOf('z')});

    QList<bool> done, locked;
    for (int i = 0; i < order.size(); ++i) {
        done << progress.done(i);
        locked << progress.locked(i);
    }
    QCOMPARE(done, QList<bool>({true, true, true, true, false, false, false, false}));
    // z passed opens e and f; f not passed keeps g and i shut.
    QCOMPARE(locked, QList<bool>({false, false, false, false, false, false, true, true}));
    QCOMPARE(progress.share(0), 55.0 / 60);
    QCOMPARE(progress.share(1), 1.0);
    QCOMPARE(progress.share(4), 0.5);
    QCOMPARE(progress.share(2), 0.0);
    QVERIFY(progress.passed(3));
    QVERIFY(!progress.passed(5));
}

void TestCourseProgress::segmentsAndPercent()
{
    QHash<QByteArray, LessonRecord> records;
    records.insert(idOf('b'), record('b', {}, true));
    records.insert(idOf('c'), record('c', {}, true));
    records.insert(idOf('g'), record('g', {{0, 1440}}));
    const CourseProgress progress(CourseOrder(course()), records, {hexOf('z')});
    QCOMPARE(progress.segmentItems(-1), 1);
    QCOMPARE(progress.segmentDone(-1), 0);
    QCOMPARE(progress.segmentItems(0), 3);
    QCOMPARE(progress.segmentDone(0), 3);
    QCOMPARE(progress.segmentItems(1), 4);
    QCOMPARE(progress.segmentDone(1), 1);
    QCOMPARE(progress.segmentItems(2), 0);
    QCOMPARE(progress.doneCount(), 4);
    QCOMPARE(progress.percent(), 50);

    // 7 of 8 rounds down: 100 % means everything.
    for (char id : {'a', 'e', 'i'})
        records.insert(idOf(id), record(id, {}, true));
    QCOMPARE(CourseProgress(CourseOrder(course()), records, {hexOf('z')}).percent(), 87);
    QCOMPARE(CourseProgress(CourseOrder(course()), records, {hexOf('z'), hexOf('f')}).percent(), 100);
    QCOMPARE(CourseProgress(CourseOrder(QJsonArray()), {}, {}).percent(), 0);
}

void TestCourseProgress::continueWith_data()
{
    QTest::addColumn<QString>("done");   // items done, by letter
    QTest::addColumn<char>("last");      // the item touched last, '-' for none
    QTest::addColumn<int>("index");
    QTest::newRow("nothing begun") << "" << '-' << -1;
    QTest::newRow("stopped in a lesson") << "" << 'b' << 1;
    QTest::newRow("stopped after a lesson") << "ab" << 'b' << 2;
    QTest::newRow("done ones after it are passed over") << "bcz" << 'b' << 4;
    QTest::newRow("went back to an earlier one") << "abce" << 'a' << 3;
    QTest::newRow("the rest is done: back to what was left out") << "efgi" << 'e' << 0;
    QTest::newRow("the rest is done, the start too") << "abefgi" << 'g' << 2;
    QTest::newRow("everything done") << "abczefgi" << 'e' << -1;
    QTest::newRow("no longer in the course") << "" << 'h' << -1;
}

void TestCourseProgress::continueWith()
{
    QFETCH(QString, done);
    QFETCH(char, last);
    QFETCH(int, index);
    QHash<QByteArray, LessonRecord> records;
    QStringList passed;
    for (QChar c : done) {
        const char id = c.toLatin1();
        if (id == 'z' || id == 'f')
            passed << hexOf(id);
        else
            records.insert(idOf(id), record(id, {}, true));
    }
    const CourseProgress progress(CourseOrder(course()), records, passed);
    QCOMPARE(progress.continueIndex(last == '-' ? QByteArray() : idOf(last)), index);
}

QTEST_MAIN(TestCourseProgress)
#include "tst_courseprogress.moc"
