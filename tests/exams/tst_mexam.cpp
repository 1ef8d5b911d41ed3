// The exam overlay: scoring and the pass mark, the attempt's clock, the retake wait kept
// in metas, the online start check, what is handed to the main window and the layout.
// The overlay's texts come from the translation tables: the Farsi table is installed for
// every test, and the tests of the texts and the layout also run in the other languages.
#include "ExamFixture.h"
#include "common/InterfaceLanguage.h"

#include "exams/BLoad.h"
#include "exams/MExam.h"
#include "exams/WQuestion.h"
#include "resources/Resources.h"
#include "store/Store.h"
#include "widgets/WLoad.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <limits>
#include <memory>

// Drives the exam overlay through whole attempts: a test builds an exam row, shows it, emits the
// start button's signal, clicks options, ends the attempt and then reads the labels, the row, the
// ExamDone signal and the stored failure time. Time is simulated, as the overlay reads its clock
// from m_now and the tests call the tick methods by hand instead of waiting for the timers. The
// tests share the open Store, the installed language and m_now, which init() sets up and cleanup()
// takes down around each data row. An overlay gets its clock from attach() before Show(), and
// Show() has to come before any button is used.
Q_DECLARE_METATYPE(QVector<int>)

namespace {
// How an attempt left the overlay: never ended (the program went away), failed or passed.
enum class Ending { Unfinished, Failed, Passed };
}
// Needed for the column of this type in attemptRecord_data(). The declaration has to stand outside
// the unnamed namespace, since it specialises a Qt template.
Q_DECLARE_METATYPE(Ending)

static const qint64 startTime = 1700000000;

// Groups the tests with the few helpers they share. QTest calls init() and cleanup() around every
// data row, so a failure stored by one row cannot make the next one wait.
class TestMExam : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void percent_data();
    void percent();
    void scoring_data();
    void scoring();
    void resultMessage();
    void reporting_data();
    void reporting();
    void prerequisitePassed();
    void clock_data();
    void clock();
    void endButtonStopsClock();
    void noLimit_data();
    void noLimit();
    void formatWait_data();
    void formatWait();
    void retakeText_data();
    void retakeText();
    void rules_data();
    void rules();
    void retakeFromStore_data();
    void retakeFromStore();
    void failureStartsWait();
    void attemptRecord_data();
    void attemptRecord();
    void waitPastTheEpoch();
    void withoutStore();
    void startCheck_data();
    void startCheck();
    void checkWhileBusy();
    void lateCheckDropped();
    void checkAnsweredWhileHidden();
    void passedExamSkipsCheck();
    void reshowClearsAnswers();
    void otherExamReplacesContent();
    void layout_data();
    void layout();
    void windowClicks();
    void tabStops_data();
    void tabStops();
    void texts_data();
    void texts();

private:
    // The interface's language for the rest of the test.
    void useLanguage(const QString &language);
    void attach(MExam &overlay);
    static void answer(MExam &overlay, const QVector<int> &answers);
    static qint64 storedFailure(const QByteArray &id);

    // Made in init() and deleted in cleanup(), so each data row gets an empty folder and with it a
    // new database.
    QTemporaryDir *m_dir = nullptr;
    // The present time in seconds as the overlays see it. It stands still unless a test moves it,
    // so stored times can be compared exactly.
    qint64 m_now = startTime;
    // Holds the installed language. Replacing or resetting it through useLanguage() and cleanup()
    // ends the old one.
    std::unique_ptr<InterfaceLanguage> m_language;
};

void TestMExam::initTestCase()
{
    // QSignalSpy can record an argument only if its type is known to Qt's type system; ExamDone
    // carries a WExam pointer.
    qRegisterMetaType<WExam *>();
    corvantaInitResources();
}

void TestMExam::useLanguage(const QString &language)
{
    // The old language goes first. A plain assignment would build the new object before destroying
    // the old one, so both would exist for a moment and the old one would be taken down last.
    m_language.reset();
    m_language = std::make_unique<InterfaceLanguage>(language);
    QVERIFY(m_language->loaded);
}

// Runs before each data row. Tests with a language column replace the Farsi table set here by
// calling useLanguage() themselves before they build an overlay.
void TestMExam::init()
{
    useLanguage(QStringLiteral("Farsi"));
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    QVERIFY(Store::open(m_dir->path()));
    m_now = startTime;
}

void TestMExam::cleanup()
{
    m_language.reset();
    // The database is closed before its folder is deleted, so no open file is left in a folder
    // that is being removed.
    Store::close();
    delete m_dir;
    m_dir = nullptr;
}

void TestMExam::attach(MExam &overlay)
{
    overlay.resize(700, 500);
    // The function reads m_now at each call, so a test that changes m_now moves the time of
    // overlays that already exist.
    overlay.setClock([this] { return m_now; });
}

// Clicks one option for each question, by option number and not by place on the screen. The number
// is the button's id in its group, so the shuffle does not matter. A negative entry leaves that
// question alone.
void TestMExam::answer(MExam &overlay, const QVector<int> &answers)
{
    QCOMPARE(overlay.questions().size(), answers.size());
    for (int i = 0; i < answers.size(); ++i) {
        if (answers[i] < 0)
            continue;
        QAbstractButton *button = overlay.questions()[i]->group()->button(answers[i]);
        QVERIFY(button);
        button->click();
    }
}

// Reads the failure time kept for an exam under key 0 in metas. The result is -1 both when there
// is no row and when the query fails, so no stored time may be negative.
qint64 TestMExam::storedFailure(const QByteArray &id)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT num FROM metas WHERE id=? AND key=0"));
    query.addBindValue(id);
    if (!query.exec() || !query.next())
        return -1;
    return query.value(0).toLongLong();
}

void TestMExam::percent_data()
{
    QTest::addColumn<int>("correct");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("expected");
    QTest::newRow("3 of 7 rounds up") << 3 << 7 << 43;
    // 3 of 8 is 37.5, which goes up to 38. Scoring relies on this rounding at the pass mark.
    QTest::newRow("3 of 8 half rounds up") << 3 << 8 << 38;
    QTest::newRow("1 of 3 rounds down") << 1 << 3 << 33;
    QTest::newRow("2 of 3") << 2 << 3 << 67;
    QTest::newRow("none") << 0 << 5 << 0;
    QTest::newRow("all") << 9 << 9 << 100;
    // 1 of 200 is 0.5 percent; the half goes up here as well, so one right answer does not show as
    // 0.
    QTest::newRow("1 of 200 half") << 1 << 200 << 1;
    // There is nothing to divide by, so an exam without questions counts as fully correct. The
    // empty exam in layout() passes because of it.
    QTest::newRow("no questions") << 0 << 0 << 100;
}

void TestMExam::percent()
{
    QFETCH(int, correct);
    QFETCH(int, count);
    QFETCH(int, expected);
    QCOMPARE(MExam::percent(correct, count), expected);
}

void TestMExam::scoring_data()
{
    QTest::addColumn<int>("mark");
    QTest::addColumn<QVector<int>>("answers");
    QTest::addColumn<int>("correct");
    QTest::addColumn<bool>("passed");
    // -1 leaves a question unanswered; 0 is the correct option.
    QTest::newRow("3 of 7 at 43") << 43 << QVector<int>{0, 0, 0, 1, 2, 3, 1} << 3 << true;
    // The pair of rows around 43 shows that the rounded percentage is what meets the mark: 3 of 7
    // is 42.86, enough for 43 and too little for 44.
    QTest::newRow("3 of 7 at 44") << 44 << QVector<int>{0, 0, 0, 1, 2, 3, 1} << 3 << false;
    QTest::newRow("3 of 8 at 38") << 38 << QVector<int>{0, 1, 0, 1, 0, 3, 1, 2} << 3 << true;
    QTest::newRow("3 of 8 at 39") << 39 << QVector<int>{0, 1, 0, 1, 0, 3, 1, 2} << 3 << false;
    // Unanswered questions stay in the total: 1 right of 4 is 25 percent, not 1 of 1.
    QTest::newRow("unanswered are wrong") << 50 << QVector<int>{0, -1, -1, -1} << 1 << false;
    QTest::newRow("half unanswered at 50") << 50 << QVector<int>{0, 0, -1, -1} << 2 << true;
    // A mark of 0 is reached by 0 percent, so even an untouched exam passes.
    QTest::newRow("nothing answered, mark 0") << 0 << QVector<int>{-1, -1} << 0 << true;
    QTest::newRow("all correct at 100") << 100 << QVector<int>{0, 0, 0} << 3 << true;
    QTest::newRow("one wrong at 100") << 100 << QVector<int>{0, 0, 2} << 2 << false;
}

void TestMExam::scoring()
{
    QFETCH(int, mark);
    QFETCH(QVector<int>, answers);
    QFETCH(int, correct);
    QFETCH(bool, passed);

    ExamShape shape;
    shape.questions = answers.size();
    shape.mark = mark;
    auto row = examRow(shape);
    MExam overlay;
    attach(overlay);
    QSignalSpy done(&overlay, &MExam::ExamDone);
    overlay.Show(row.get());
    QVERIFY(overlay.startButton()->isVisible());
    // Emits the signal directly, which leaves out the button's own mouse handling; windowClicks()
    // covers that way in.
    emit overlay.startButton()->Clicked();
    QVERIFY(row->active);
    QVERIFY(overlay.questionBox()->isVisible());
    answer(overlay, answers);
    emit overlay.endButton()->Clicked();

    QVERIFY(!row->active);
    QVERIFY(overlay.resultLabel()->isVisible());
    QVERIFY(!overlay.endButton()->isVisible());
    const QString counts = QStringLiteral("%1 از %2 سوال").arg(correct).arg(answers.size());
    QVERIFY2(overlay.resultLabel()->text().contains(counts), qPrintable(overlay.resultLabel()->text()));
    // The text of a failure has a different verb form that does not contain this phrase, so the
    // search tells the two results apart.
    QCOMPARE(overlay.resultLabel()->text().contains(QStringLiteral("نمره کسب شد")), passed);
    QCOMPARE(overlay.resultLabel()->text().contains(QStringLiteral("#098")), passed);
    QCOMPARE(row->passed, passed);
    // A pass is reviewed with the questions; a failure hides them and offers a new attempt.
    QCOMPARE(overlay.questionBox()->isVisible(), passed);
    // The rule matches the label named "answer", which is the correct option of each question. It
    // is set after a pass only, so a failed learner is not shown the answers before trying again.
    QCOMPARE(overlay.questionBox()->styleSheet(), passed ? QStringLiteral("#answer {color: #098}") : QString());
    QCOMPARE(overlay.startButton()->isVisible(), !passed);
    // An offline exam reports its first pass only.
    QCOMPARE(done.count(), passed ? 1 : 0);
}

void TestMExam::resultMessage()
{
    ExamShape shape;
    shape.questions = 4;
    auto row = examRow(shape, false, QStringLiteral("A0A1A2A3A4A5A6A7A8A9AAAB"));
    MExam overlay;
    attach(overlay);
    QSignalSpy done(&overlay, &MExam::ExamDone);
    overlay.Show(row.get());
    emit overlay.startButton()->Clicked();
    // Question 3 stays unanswered; answers 0 (right), 2, -, 0.
    answer(overlay, {0, 2, -1, 0});
    // Two of the four answers are right; the unanswered question counts as wrong but leaves no
    // entry in the message.
    emit overlay.endButton()->Clicked();

    QCOMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(0).value<WExam *>(), row.get());
    const QByteArray message = done.at(0).at(1).toByteArray();
    // The message starts with the exam's id as 12 raw bytes, half the length of the hexadecimal
    // text.
    QByteArray expected = QByteArray::fromHex("a0a1a2a3a4a5a6a7a8a9aaab");
    // The byte after the id is the number of correct answers, not a pass flag: it is 2 here, 1 for
    // the passed exam in windowClicks() and 0 for the empty one in layout().
    expected += char(2);
    // Each answered question adds its 12-byte id and one byte for the chosen option. The option is
    // numbered as in the course data, not by its shuffled cell.
    expected += QByteArray::fromHex("000000000000000000000001") + char(0);
    expected += QByteArray::fromHex("000000000000000000000002") + char(2);
    expected += QByteArray::fromHex("000000000000000000000004") + char(0);
    QCOMPARE(message.toHex(), expected.toHex());
    // 12 + 1 + 39 makes 52 bytes; an entry for the unanswered question would make it 65.
    QCOMPARE(message.size(), 12 + 1 + 3 * 13);
}

// Crosses the kind of exam with its earlier state and the new result. An exam that was passed
// before keeps its pass, reports nothing more and starts no wait, whatever the new attempt brings.
void TestMExam::reporting_data()
{
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("passedBefore");
    QTest::addColumn<bool>("passNow");
    QTest::addColumn<int>("wait");
    QTest::addColumn<bool>("reported");
    QTest::addColumn<bool>("passedAfter");
    QTest::addColumn<bool>("retakeRow");
    QTest::newRow("offline first pass") << false << false << true << 5 << true << true << false;
    QTest::newRow("offline failure") << false << false << false << 5 << false << false << true;
    // With no wait set there is nothing to count down, so the failure is not stored and the Start
    // button comes back at once.
    QTest::newRow("offline failure without wait") << false << false << false << 0 << false << false << false;
    QTest::newRow("online failure") << true << false << false << 5 << true << false << true;
    QTest::newRow("online pass") << true << false << true << 5 << true << true << false;
    QTest::newRow("passed, failed again") << false << true << false << 5 << false << true << false;
    QTest::newRow("online passed, failed again") << true << true << false << 5 << false << true << false;
    QTest::newRow("online passed, passed again") << true << true << true << 5 << false << true << false;
}

// With two questions and a mark of 100, one wrong answer is enough to fail, which makes passNow a
// matter of the second answer alone.
void TestMExam::reporting()
{
    QFETCH(bool, online);
    QFETCH(bool, passedBefore);
    QFETCH(bool, passNow);
    QFETCH(int, wait);
    QFETCH(bool, reported);
    QFETCH(bool, passedAfter);
    QFETCH(bool, retakeRow);

    ExamShape shape;
    shape.questions = 2;
    shape.mark = 100;
    shape.wait = wait;
    shape.online = online;
    auto row = examRow(shape, passedBefore);
    MExam overlay;
    attach(overlay);
    int checks = 0;
    // This check answers within the call, error 0 and wait 0, so an online attempt has already
    // begun when the signal's emit returns.
    overlay.setStartCheck([&checks](const QByteArray &, MExam::CheckDone done) {
        ++checks;
        done(0, 0);
    });
    QSignalSpy done(&overlay, &MExam::ExamDone);
    overlay.Show(row.get());
    emit overlay.startButton()->Clicked();
    QVERIFY(row->active);
    // Only an online exam that is not passed asks the server.
    QCOMPARE(checks, online && !passedBefore ? 1 : 0);
    answer(overlay, {0, passNow ? 0 : 1});
    emit overlay.endButton()->Clicked();

    QCOMPARE(done.count(), reported ? 1 : 0);
    // Byte 12 counts the correct answers: two in a passing attempt, one in a failing one.
    if (reported)
        QCOMPARE(done.at(0).at(1).toByteArray().at(12), char(passNow ? 2 : 1));
    QCOMPARE(row->passed, passedAfter);
    // m_now does not move in this test, so the stored time equals it when a failure was recorded.
    // Without a record the helper returns -1, which never equals it here.
    QCOMPARE(storedFailure(row->itemId) == m_now, retakeRow);
    if (retakeRow) {
        QVERIFY(overlay.countdownLabel()->isVisible());
        QVERIFY(!overlay.startButton()->isVisible());
    } else {
        QVERIFY(!overlay.countdownLabel()->isVisible());
        // No countdown does not mean a new attempt is offered: after a pass in this attempt the
        // Start button stays hidden.
        QCOMPARE(overlay.startButton()->isVisible(), !passNow);
    }
}

void TestMExam::prerequisitePassed()
{
    ExamShape shape;
    shape.questions = 3;
    shape.mark = 60;
    shape.preq = 1;
    auto exam = examRow(shape);
    QVERIFY(exam->preq);
    // An item behind the gate, as the course page links it.
    const QJsonObject text{{QStringLiteral("_id"), QStringLiteral("ffffffffffffffffffffff01")},
                           {QStringLiteral("type"), QStringLiteral("txt")},
                           {QStringLiteral("name"), QStringLiteral("After the exam")},
                           {QStringLiteral("stat"), 1}};
    // The text item is built once, before any attempt, and is not touched again. It has to learn
    // of the pass through its gate pointer to the exam.
    WText gated(2, text, nullptr, exam.get(), QStringLiteral("/nowhere"), nullptr);
    QVERIFY(!gated.gate->passed);

    MExam overlay;
    attach(overlay);
    QSignalSpy done(&overlay, &MExam::ExamDone);
    overlay.Show(exam.get());
    QVERIFY(overlay.rulesLabel());
    // The glyph U+E001 marks the rule that later items depend on this exam.
    QVERIFY(overlay.rulesLabel()->text().contains(QChar(0xE001)));

    // A failure keeps the gate closed and reports nothing for an offline exam.
    emit overlay.startButton()->Clicked();
    // 1 of 3 is 33 percent, under the mark of 60.
    answer(overlay, {0, 1, 1});
    emit overlay.endButton()->Clicked();
    QCOMPARE(done.count(), 0);
    QVERIFY(!gated.gate->passed);

    emit overlay.startButton()->Clicked();
    // 2 of 3 rounds to 67 percent, which is enough for the mark of 60.
    answer(overlay, {0, 0, 1});
    emit overlay.endButton()->Clicked();
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(0).value<WExam *>(), exam.get());
    QVERIFY(gated.gate->passed);
    QVERIFY(!overlay.startButton()->isVisible());
}

void TestMExam::clock_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one minute") << 1 << QStringLiteral("00:01:00");
    QTest::newRow("two minutes") << 2 << QStringLiteral("00:02:00");
    QTest::newRow("ninety minutes") << 90 << QStringLiteral("01:30:00");
}

// Plays a timed attempt to its end with calls to clockTick(). The event loop does not run
// meanwhile, so the real timer adds no ticks of its own.
void TestMExam::clock()
{
    QFETCH(int, minutes);
    QFETCH(QString, shown);

    ExamShape shape;
    shape.questions = 2;
    shape.time = minutes;
    shape.mark = 50;
    auto row = examRow(shape);
    MExam overlay;
    attach(overlay);
    QSignalSpy done(&overlay, &MExam::ExamDone);
    overlay.Show(row.get());
    QVERIFY(!overlay.clockLabel()->isVisible());
    emit overlay.startButton()->Clicked();
    QVERIFY(overlay.clockLabel()->isVisible());
    QCOMPARE(overlay.clockLabel()->text(), shown);
    QVERIFY(overlay.clockTimer()->isActive());
    QCOMPARE(overlay.clockTimer()->interval(), 1000);
    // Answered before the ticks begin, so the attempt that the clock ends has something to be
    // scored on.
    answer(overlay, {0, 0});

    // The first second still shows the full time; t minutes last t * 60 + 1 ticks.
    overlay.clockTick();
    QCOMPARE(overlay.clockLabel()->text(), shown);
    // For one minute that is 61 ticks: the first shows 00:01:00 again, the 60th shows 00:00:01 and
    // the 61st ends the attempt.
    const int ticks = minutes * 60 + 1;
    // Starts at 2 because one tick was already made above, and stops one short of the tick that
    // ends the exam.
    for (int i = 2; i < ticks; ++i)
        overlay.clockTick();
    QCOMPARE(overlay.clockLabel()->text(), QStringLiteral("00:00:01"));
    QVERIFY(row->active);
    QVERIFY(!overlay.timeUpLabel()->isVisible());

    overlay.clockTick();
    QVERIFY(!row->active);
    QVERIFY(overlay.timeUpLabel()->isVisible());
    QVERIFY(!overlay.clockLabel()->isVisible());
    QVERIFY(!overlay.clockTimer()->isActive());
    QVERIFY(!overlay.endButton()->isVisible());
    // The answers given before the time ran out count.
    QCOMPARE(done.count(), 1);
    // The end by the clock goes through the same scoring as the end button: two right answers pass
    // and are reported.
    QVERIFY(row->passed);

    // A late tick after the end changes nothing.
    overlay.clockTick();
    // A second ending would score the attempt again and send a second report.
    QCOMPARE(done.count(), 1);
}

void TestMExam::endButtonStopsClock()
{
    ExamShape shape;
    shape.questions = 1;
    shape.time = 5;
    auto row = examRow(shape);
    MExam overlay;
    attach(overlay);
    overlay.Show(row.get());
    emit overlay.startButton()->Clicked();
    overlay.clockTick();
    overlay.clockTick();
    // Two ticks take off one second only, since the first one repeats the full time.
    QCOMPARE(overlay.clockLabel()->text(), QStringLiteral("00:04:59"));
    emit overlay.endButton()->Clicked();
    QVERIFY(!overlay.clockTimer()->isActive());
    QVERIFY(!overlay.clockLabel()->isVisible());
    QVERIFY(!overlay.timeUpLabel()->isVisible());

    // A new attempt starts the clock from the full time again.
    emit overlay.startButton()->Clicked();
    // The remaining 4:59 of the ended attempt must not carry over, and the result label of that
    // attempt goes away.
    QCOMPARE(overlay.clockLabel()->text(), QStringLiteral("00:05:00"));
    QVERIFY(overlay.clockTimer()->isActive());
    QVERIFY(!overlay.resultLabel()->isVisible());
}

// The parts are not padded with zeros, and units above the largest one in use are left out. From a
// full day on, hours, minutes and seconds are all written, even when they are 0.
void TestMExam::formatWait_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("59") << qint64(59) << QStringLiteral("59");
    QTest::newRow("60") << qint64(60) << QStringLiteral("1:0");
    QTest::newRow("3600") << qint64(3600) << QStringLiteral("1:0:0");
    // 3725 is 3600 + 2 * 60 + 5, hence one hour, two minutes and five seconds.
    QTest::newRow("3725") << qint64(3725) << QStringLiteral("1:2:5");
    QTest::newRow("5400") << qint64(5400) << QStringLiteral("1:30:0");
    QTest::newRow("86400") << qint64(86400) << QStringLiteral("1d/0:0:0");
    // 90061 is 86400 + 3600 + 60 + 1, one of each unit, so a mixed-up order or a unit not carried
    // over would show.
    QTest::newRow("90061") << qint64(90061) << QStringLiteral("1d/1:1:1");
    QTest::newRow("1") << qint64(1) << QStringLiteral("1");
}

void TestMExam::formatWait()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(MExam::formatWait(seconds), text);
}

// A wait is given in one unit, rounded to the nearest whole number with halves going up. The rows
// sit around the limits where the unit changes.
void TestMExam::retakeText_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("wait");
    QTest::addColumn<QString>("text");
    QTest::newRow("30 minutes") << "Farsi" << 30 << QStringLiteral("30 دقیقه");
    QTest::newRow("60 minutes") << "Farsi" << 60 << QStringLiteral("60 دقیقه");
    // 60 minutes are still written as minutes; 61 is the first value in hours, and 61 / 60 rounds
    // down to 1.
    QTest::newRow("61 minutes") << "Farsi" << 61 << QStringLiteral("1 ساعت");
    // 90 minutes are 1.5 hours, and the half goes up to 2.
    QTest::newRow("90 minutes") << "Farsi" << 90 << QStringLiteral("2 ساعت");
    QTest::newRow("150 minutes") << "Farsi" << 150 << QStringLiteral("3 ساعت");
    // A day of 1440 minutes is still given in hours, so the unit changes only beyond it.
    QTest::newRow("a day") << "Farsi" << 1440 << QStringLiteral("24 ساعت");
    // 2000 / 1440 is 1.39, so the text says one day although the wait is about nine hours longer.
    QTest::newRow("2000 minutes") << "Farsi" << 2000 << QStringLiteral("1 روز");
    QTest::newRow("a day and a half") << "Farsi" << 2160 << QStringLiteral("2 روز");
    // English counts one and more.
    QTest::newRow("en a minute") << "English" << 1 << QStringLiteral("1 minute");
    QTest::newRow("en 60 minutes") << "English" << 60 << QStringLiteral("60 minutes");
    QTest::newRow("en 61 minutes") << "English" << 61 << QStringLiteral("1 hour");
    QTest::newRow("en 90 minutes") << "English" << 90 << QStringLiteral("2 hours");
    QTest::newRow("en 2000 minutes") << "English" << 2000 << QStringLiteral("1 day");
    QTest::newRow("en a day and a half") << "English" << 2160 << QStringLiteral("2 days");
    // Arabic has a form for two, one for three to ten and one for eleven and more.
    QTest::newRow("ar two minutes") << "Arabic" << 2 << QStringLiteral("2 دقيقتان");
    QTest::newRow("ar five minutes") << "Arabic" << 5 << QStringLiteral("5 دقائق");
    QTest::newRow("ar 45 minutes") << "Arabic" << 45 << QStringLiteral("45 دقيقة");
    // The plural form follows the rounded number that is shown: 150 minutes become 3 hours and
    // take the form for three to ten.
    QTest::newRow("ar 150 minutes") << "Arabic" << 150 << QStringLiteral("3 ساعات");
    QTest::newRow("ar 20 days") << "Arabic" << 20 * 1440 << QStringLiteral("20 يومًا");
    QTest::newRow("ckb 30 minutes") << "Kurdi" << 30 << QStringLiteral("30 خولەک");
    QTest::newRow("ckb 2 days") << "Kurdi" << 2880 << QStringLiteral("2 ڕۆژ");
}

void TestMExam::retakeText()
{
    QFETCH(QString, language);
    QFETCH(int, wait);
    QFETCH(QString, text);
    useLanguage(language);
    QCOMPARE(MExam::retakeText(wait), text);
}

// A limit of 0 or less is no limit: no clock, and no tick ends the attempt. A wait of 0 or
// less leaves no retake row and no countdown behind a failure.
void TestMExam::noLimit_data()
{
    QTest::addColumn<int>("time");
    QTest::addColumn<int>("wait");
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("minus one") << -1 << -1;
    QTest::newRow("minus an hour") << -60 << -90;
}

void TestMExam::noLimit()
{
    QFETCH(int, time);
    QFETCH(int, wait);
    ExamShape shape;
    shape.questions = 1;
    shape.mark = 100;
    shape.time = time;
    shape.wait = wait;
    auto row = examRow(shape);
    MExam overlay;
    attach(overlay);
    overlay.Show(row.get());
    QVERIFY(overlay.rulesLabel()); // the mark's rule, and nothing about time or retakes
    // U+E000 stands before the time limit and U+E003 before the retake wait; neither may show when
    // there is no such rule.
    QVERIFY(!overlay.rulesLabel()->text().contains(QChar(0xE000)));
    QVERIFY(!overlay.rulesLabel()->text().contains(QChar(0xE003)));
    emit overlay.startButton()->Clicked();
    QVERIFY(row->active);
    QVERIFY(!overlay.clockLabel()->isVisible());
    QVERIFY(!overlay.clockTimer()->isActive());
    // Stray ticks, more than any negative count could need to come round to -1.
    for (int i = 0; i < 2 * 3600 + 5; ++i)
        overlay.clockTick();
    // The loop made 7205 ticks, five more than twice the 3600 seconds in the largest negative
    // limit of the table.
    QVERIFY(row->active);
    QVERIFY(!overlay.timeUpLabel()->isVisible());

    answer(overlay, {2});
    emit overlay.endButton()->Clicked();
    QVERIFY(!row->active);
    // Starting the attempt and failing it would each leave a time in metas if the wait were above
    // zero.
    QCOMPARE(storedFailure(row->itemId), qint64(-1));
    QVERIFY(overlay.startButton()->isVisible());
    QVERIFY(!overlay.countdownLabel()->isVisible());
}

// Each row names the glyphs in the order they must come and a text for each of them. The glyph
// order is fixed: passed, prerequisite, mark, time, wait.
void TestMExam::rules_data()
{
    QTest::addColumn<bool>("passed");
    QTest::addColumn<bool>("preq");
    QTest::addColumn<int>("mark");
    QTest::addColumn<int>("time");
    QTest::addColumn<int>("wait");
    QTest::addColumn<QString>("glyphs");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QChar>("direction"); // the mark that starts the line
    const QChar rtl(0x200F), ltr(0x200E);
    QTest::newRow("none") << false << false << 0 << 0 << 0 << QString() << QStringList() << "Farsi" << rtl;
    QTest::newRow("all, in order") << true << true << 70 << 20 << 90 << QStringLiteral("\uE004\uE001\uE002\uE000\uE003")
                                   << QStringList{QStringLiteral("گذرانده شده"), QStringLiteral("پیش نیاز مطالب بعدی"),
                                                  QStringLiteral("حداقل درصد صحیح: 70"),
                                                  QStringLiteral("مدت آزمون: 20 دقیقه"),
                                                  QStringLiteral("شرکت مجدد: 2 ساعت")}
                                   << "Farsi" << rtl;
    QTest::newRow("mark only") << false << false << 50 << 0 << 0 << QStringLiteral("\uE002")
                               << QStringList{QStringLiteral("حداقل درصد صحیح: 50")} << "Farsi" << rtl;
    QTest::newRow("time and wait") << false << false << 0 << 5 << 2000 << QStringLiteral("\uE000\uE003")
                                   << QStringList{QStringLiteral("مدت آزمون: 5 دقیقه"), QStringLiteral("شرکت مجدد: 1 روز")}
                                   << "Farsi" << rtl;
    // Below zero they are no rules at all.
    QTest::newRow("negative time and wait") << false << false << 0 << -5 << -10 << QString() << QStringList()
                                            << "Farsi" << rtl;
    // The texts include the glyph before and the closing tag behind, so here the whole of each
    // rule is compared and not just a part of it.
    QTest::newRow("en all, in order") << true << true << 70 << 20 << 90
                                      << QStringLiteral("\uE004\uE001\uE002\uE000\uE003")
                                      << QStringList{QStringLiteral("\uE004 Passed</span>"),
                                                     QStringLiteral("\uE001 Required for the following items</span>"),
                                                     QStringLiteral("\uE002 Pass mark: 70%</span>"),
                                                     QStringLiteral("\uE000 Time limit: 20 minutes</span>"),
                                                     QStringLiteral("\uE003 Retake after: 2 hours</span>")}
                                      << "English" << ltr;
    // 1440 * 3 / 2 - 1 is 2159 minutes, the last value that rounds to one day; 2160 is a day and a
    // half and gives two.
    QTest::newRow("en one minute, one day") << false << false << 0 << 1 << 1440 * 3 / 2 - 1
                                            << QStringLiteral("\uE000\uE003")
                                            << QStringList{QStringLiteral("Time limit: 1 minute"),
                                                           QStringLiteral("Retake after: 1 day")}
                                            << "English" << ltr;
    QTest::newRow("ckb mark and time") << false << false << 60 << 15 << 0 << QStringLiteral("\uE002\uE000")
                                       << QStringList{QStringLiteral("کەمترین ڕێژەی وەڵامی ڕاست: 60%"),
                                                      QStringLiteral("ماوەی تاقیکردنەوە: 15 خولەک")}
                                       << "Kurdi" << rtl;
    QTest::newRow("ar passed and wait") << true << false << 0 << 0 << 10 << QStringLiteral("\uE004\uE003")
                                        << QStringList{QStringLiteral("تم اجتيازه"),
                                                       QStringLiteral("إعادة الاختبار بعد: 10 دقائق")}
                                        << "Arabic" << rtl;
}

// Checks the line twice: as the static function returns it, and as the overlay shows it for a row
// with the same values.
void TestMExam::rules()
{
    QFETCH(bool, passed);
    QFETCH(bool, preq);
    QFETCH(int, mark);
    QFETCH(int, time);
    QFETCH(int, wait);
    QFETCH(QString, glyphs);
    QFETCH(QStringList, texts);
    QFETCH(QString, language);
    QFETCH(QChar, direction);
    useLanguage(language);

    const QString html = MExam::rulesText(passed, preq, mark, time, wait);
    // With no rule there must be no line at all, not an empty frame. The checks of the markup
    // below do not apply then.
    if (glyphs.isEmpty()) {
        QVERIFY(html.isEmpty());
        return;
    }
    // The direction mark has to be the first character of the line, ahead of the glyphs, because
    // these have no direction that could set it.
    QVERIFY(html.startsWith(QStringLiteral("<div style='white-space: pre-wrap; line-height: 1.3; text-align: center'>")
                            + direction + QStringLiteral("<span")));
    QVERIFY(html.endsWith(QStringLiteral("</span></div>")));
    // Collects the glyphs U+E000 to U+E004 in the order they occur, which checks their order and
    // their number in one comparison.
    QString found;
    for (QChar c : html)
        if (c.unicode() >= 0xE000 && c.unicode() <= 0xE004)
            found += c;
    QCOMPARE(found, glyphs);
    // Five spaces stand between two rules and survive because of the pre-wrap style. Five rules
    // have four gaps.
    QCOMPARE(html.count(QStringLiteral("</span>     <span")), glyphs.size() - 1);
    int from = 0;
    for (const QString &text : texts) {
        // Each search starts behind the text found before, so the texts must also come in the
        // given order.
        const int at = html.indexOf(text, from);
        QVERIFY2(at > 0, qPrintable(text));
        from = at + text.size();
    }

    // The overlay shows the same line in its head, or none.
    ExamShape shape;
    shape.mark = mark;
    shape.time = time;
    shape.wait = wait;
    shape.preq = preq;
    auto row = examRow(shape, passed);
    MExam overlay;
    attach(overlay);
    overlay.Show(row.get());
    QVERIFY(overlay.rulesLabel());
    QCOMPARE(overlay.rulesLabel()->objectName(), QStringLiteral("feature"));
    QCOMPARE(overlay.rulesLabel()->text(), html);
}

// The remaining time is the wait in seconds less the time since the failure: 90 * 60 - 100 = 5300,
// written 1:28:20.
void TestMExam::retakeFromStore_data()
{
    QTest::addColumn<int>("wait");
    QTest::addColumn<qint64>("failedAgo"); // -1: no row
    QTest::addColumn<qint64>("remaining"); // 0: Start at once
    QTest::addColumn<QString>("firstText");
    QTest::newRow("no row") << 90 << qint64(-1) << qint64(0) << QString();
    QTest::newRow("just failed, 90 minutes") << 90 << qint64(0) << qint64(5400) << QStringLiteral("1:30:0");
    QTest::newRow("failed 100 s ago") << 90 << qint64(100) << qint64(5300) << QStringLiteral("1:28:20");
    // After exactly the full wait nothing remains, so the limit itself already allows a new
    // attempt.
    QTest::newRow("wait over") << 90 << qint64(5400) << qint64(0) << QString();
    QTest::newRow("one second left") << 90 << qint64(5399) << qint64(1) << QStringLiteral("1");
    QTest::newRow("five seconds left") << 1 << qint64(55) << qint64(5) << QStringLiteral("5");
    QTest::newRow("no wait") << 0 << qint64(0) << qint64(0) << QString();
    // Without a stored failure the first attempt is allowed, however long the wait: even
    // one whose minutes reach back past 1970.
    QTest::newRow("no row, wait past the epoch") << 40000000 << qint64(-1) << qint64(0) << QString();
    // The largest int in minutes no longer fits an int once turned into seconds, so the sum has to
    // be done in 64 bits.
    QTest::newRow("no row, longest wait") << std::numeric_limits<int>::max() << qint64(-1) << qint64(0) << QString();
}

void TestMExam::retakeFromStore()
{
    QFETCH(int, wait);
    QFETCH(qint64, failedAgo);
    QFETCH(qint64, remaining);
    QFETCH(QString, firstText);

    ExamShape shape;
    shape.wait = wait;
    auto row = examRow(shape);
    // Writes the failure straight into metas, as an earlier run of the program would have left it,
    // so only the reading side is tested here.
    if (failedAgo >= 0) {
        QSqlQuery query;
        QVERIFY(query.prepare(QStringLiteral("INSERT INTO metas (id, key, num) VALUES (?, 0, ?)")));
        query.addBindValue(row->itemId);
        query.addBindValue(m_now - failedAgo);
        QVERIFY(query.exec());
    }
    MExam overlay;
    attach(overlay);
    overlay.Show(row.get());
    if (remaining == 0) {
        QVERIFY(overlay.startButton()->isVisible());
        QVERIFY(!overlay.countdownLabel()->isVisible());
        QVERIFY(!overlay.waitTimer()->isActive());
        return;
    }
    // Show() itself makes the first tick: it writes the full remaining time and then takes one
    // second off.
    QCOMPARE(overlay.countdownLabel()->text(), QStringLiteral("› شرکت مجدد در آزمون پس از: ") + firstText);
    // The label still holds the text "1" checked above, but the wait ended within Show(), so the
    // label is hidden again.
    if (remaining == 1) {
        // The first tick already ends a one-second wait.
        QVERIFY(overlay.startButton()->isVisible());
        QVERIFY(!overlay.countdownLabel()->isVisible());
        QVERIFY(!overlay.waitTimer()->isActive());
        return;
    }
    QVERIFY(!overlay.startButton()->isVisible());
    QVERIFY(overlay.countdownLabel()->isVisible());
    QVERIFY(overlay.waitTimer()->isActive());
    QCOMPARE(overlay.waitTimer()->interval(), 1000);
    // The Start button comes back remaining - 1 seconds later; the last value shown is 2.
    for (qint64 i = 1; i < remaining - 1; ++i)
        overlay.waitTick();
    QVERIFY(!overlay.startButton()->isVisible());
    // With five seconds left, Show() wrote 5 and the three ticks of the loop wrote 4, 3 and 2. The
    // next one ends the wait, so 1 is not shown.
    QVERIFY(overlay.countdownLabel()->text().endsWith(QStringLiteral(": 2")));
    overlay.waitTick();
    QVERIFY(overlay.startButton()->isVisible());
    QVERIFY(!overlay.countdownLabel()->isVisible());
    QVERIFY(!overlay.waitTimer()->isActive());
    // A stray tick after the end changes nothing.
    overlay.waitTick();
    QVERIFY(overlay.startButton()->isVisible());
}

// Follows one failure through several showings. The countdown is worked out anew from the stored
// time and m_now whenever the exam's content is rebuilt.
void TestMExam::failureStartsWait()
{
    ExamShape shape;
    shape.questions = 1;
    shape.mark = 100;
    shape.wait = 90;
    auto row = examRow(shape);
    MExam overlay;
    attach(overlay);
    overlay.Show(row.get());
    emit overlay.startButton()->Clicked();
    answer(overlay, {3});
    emit overlay.endButton()->Clicked();
    QCOMPARE(storedFailure(row->itemId), m_now);
    QVERIFY(overlay.resultLabel()->isVisible());
    QCOMPARE(overlay.countdownLabel()->text(), QStringLiteral("› شرکت مجدد در آزمون پس از: 1:30:0"));

    // Reopened ten minutes later, the exam shows the time that is left.
    m_now += 600;
    // Another id is needed: it gives the second exam a record of its own in metas.
    auto other = examRow(ExamShape(), false, QStringLiteral("ffffffffffffffffffffffff"));
    // Showing a different exam in between forces a rebuild. Showing the same one again would keep
    // its content, and with it the countdown already running.
    overlay.Show(other.get());
    overlay.Show(row.get());
    QVERIFY(!overlay.startButton()->isVisible());
    QCOMPARE(overlay.countdownLabel()->text(), QStringLiteral("› شرکت مجدد در آزمون پس از: 1:20:0"));

    // Back to the first failure: 5399 seconds until the Start button returns.
    m_now -= 600;
    overlay.Show(other.get());
    overlay.Show(row.get());
    // 5398 ticks here, one more below and the one made by Show() add up to the 5400 seconds of the
    // wait.
    for (int i = 1; i < 5399; ++i)
        overlay.waitTick();
    QVERIFY(!overlay.startButton()->isVisible());
    overlay.waitTick();
    QVERIFY(overlay.startButton()->isVisible());
    // The content was rebuilt after the failure, so the result of the old attempt is no longer
    // shown when the Start button returns.
    QVERIFY(!overlay.resultLabel()->isVisible());
    QVERIFY(!overlay.timeUpLabel()->isVisible());
}

// The stored column is counted from the start of the attempt. The attempt lasts 100 seconds, so 0
// means the start was kept and 100 means the end replaced it.
void TestMExam::attemptRecord_data()
{
    QTest::addColumn<int>("wait");
    QTest::addColumn<bool>("passedBefore");
    QTest::addColumn<qint64>("earlier"); // an older failure this long before the start, -1: none
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<qint64>("stored");  // after the attempt: -1 none, 0 its start, 100 its end

    QTest::newRow("left unfinished") << 30 << false << qint64(-1) << Ending::Unfinished << qint64(0);
    // 9000 seconds is well past the wait of 1800, so the old failure does not block the start; the
    // new attempt then overwrites its time.
    QTest::newRow("left unfinished after an old failure") << 30 << false << qint64(9000) << Ending::Unfinished
                                                          << qint64(0);
    QTest::newRow("failed") << 30 << false << qint64(-1) << Ending::Failed << qint64(100);
    QTest::newRow("passed") << 30 << false << qint64(-1) << Ending::Passed << qint64(-1);
    // The pass has to remove the older record as well as its own start, or a later showing could
    // still find a failure.
    QTest::newRow("passed after an old failure") << 30 << false << qint64(9000) << Ending::Passed << qint64(-1);
    QTest::newRow("left unfinished, no wait") << 0 << false << qint64(-1) << Ending::Unfinished << qint64(-1);
    // An exam that is passed already can be retaken freely, so neither its start nor its failure
    // is recorded.
    QTest::newRow("left unfinished, passed before") << 30 << true << qint64(-1) << Ending::Unfinished << qint64(-1);
    QTest::newRow("failed, passed before") << 30 << true << qint64(-1) << Ending::Failed << qint64(-1);
}

// An attempt is on record from its start: one that never ends (the program killed, the
// overlay gone) counts as failed at its start for the retake wait at the next showing; a
// failure counts from its end, a pass clears the record.
void TestMExam::attemptRecord()
{
    QFETCH(int, wait);
    QFETCH(bool, passedBefore);
    QFETCH(qint64, earlier);
    QFETCH(Ending, ending);
    QFETCH(qint64, stored);

    ExamShape shape;
    shape.questions = 2;
    shape.mark = 100;
    shape.wait = wait;
    auto row = examRow(shape, passedBefore);
    const qint64 start = m_now;
    if (earlier >= 0) {
        QSqlQuery query;
        QVERIFY(query.prepare(QStringLiteral("INSERT INTO metas (id, key, num) VALUES (?, 0, ?)")));
        query.addBindValue(row->itemId);
        query.addBindValue(start - earlier);
        QVERIFY(query.exec());
    }
    {
        // The overlay lives only inside this block. For an unfinished attempt its destruction at
        // the closing brace plays the part of the program going away.
        auto overlay = std::make_unique<MExam>();
        attach(*overlay);
        overlay->Show(row.get());
        QVERIFY(overlay->startButton()->isVisibleTo(overlay.get()));
        emit overlay->startButton()->Clicked();
        QVERIFY(row->active);
        // With a mark of 100, one wrong answer of two is enough to fail.
        answer(*overlay, ending == Ending::Passed ? QVector<int>{0, 0} : QVector<int>{0, 2});
        m_now += 100;
        if (ending != Ending::Unfinished)
            emit overlay->endButton()->Clicked();
    }
    QCOMPARE(storedFailure(row->itemId), stored < 0 ? qint64(-1) : start + stored);

    // The next start, a little later.
    m_now = start + 200;
    // A new row takes the place of the one a restarted program would load. The earlier pass is
    // handed on, while the running attempt of the old row is not.
    auto next = examRow(shape, passedBefore || ending == Ending::Passed);
    MExam overlay;
    attach(overlay);
    overlay.Show(next.get());
    if (stored < 0) {
        QVERIFY(overlay.startButton()->isVisibleTo(&overlay));
        QVERIFY(!overlay.countdownLabel()->isVisibleTo(&overlay));
        return;
    }
    // The wait of 1800 seconds is counted from the stored time: at 200 seconds after the start,
    // 1600 are left for an unfinished attempt and 1700 for a failed one.
    const qint64 left = qint64(wait) * 60 + start + stored - m_now;
    QVERIFY(!overlay.startButton()->isVisibleTo(&overlay));
    QCOMPARE(overlay.countdownLabel()->text(), QStringLiteral("› شرکت مجدد در آزمون پس از: ") + MExam::formatWait(left));
}

// A failure under a wait longer than the time since 1970 still counts from the failure.
void TestMExam::waitPastTheEpoch()
{
    ExamShape shape;
    shape.questions = 1;
    shape.mark = 100;
    // Times 60 this is 128849018820 seconds, much more than the 1700000000 of m_now, so
    // subtracting the wait from the present gives a time before 1970.
    shape.wait = std::numeric_limits<int>::max();
    auto row = examRow(shape);
    MExam overlay;
    attach(overlay);
    overlay.Show(row.get());
    QVERIFY(overlay.startButton()->isVisible());
    emit overlay.startButton()->Clicked();
    answer(overlay, {1});
    emit overlay.endButton()->Clicked();
    QCOMPARE(storedFailure(row->itemId), m_now);
    // Widened before the multiplication; in int the product would overflow.
    const qint64 wait = qint64(std::numeric_limits<int>::max()) * 60;
    QCOMPARE(overlay.countdownLabel()->text(), QStringLiteral("› شرکت مجدد در آزمون پس از: ") + MExam::formatWait(wait));

    // Reopened a day later: the wait goes on from the failure, without wrapping round.
    m_now += 86400;
    auto other = examRow(ExamShape(), false, QStringLiteral("ffffffffffffffffffffffff"));
    overlay.Show(other.get());
    overlay.Show(row.get());
    QVERIFY(!overlay.startButton()->isVisible());
    // One second less than the label says, because Show() has already made the first tick: it
    // writes the value and then counts it down.
    QCOMPARE(overlay.waitLeft(), wait - 86400 - 1);
    QCOMPARE(overlay.countdownLabel()->text(),
             QStringLiteral("› شرکت مجدد در آزمون پس از: ") + MExam::formatWait(wait - 86400));
}

void TestMExam::withoutStore()
{
    // Store errors are ignored: an unreadable row counts as no earlier attempt.
    Store::close();
    // The Store was closed before the overlay was made, so every read and write of the record
    // fails during this test.
    ExamShape shape;
    shape.questions = 1;
    shape.mark = 100;
    shape.wait = 10;
    auto row = examRow(shape);
    auto other = examRow(ExamShape(), false, QStringLiteral("ffffffffffffffffffffffff"));
    MExam overlay;
    attach(overlay);
    overlay.Show(row.get());
    QVERIFY(overlay.startButton()->isVisible());
    emit overlay.startButton()->Clicked();
    answer(overlay, {1});
    emit overlay.endButton()->Clicked();
    // The wait still runs while the overlay shows the exam.
    QCOMPARE(overlay.countdownLabel()->text(), QStringLiteral("› شرکت مجدد در آزمون پس از: 10:0"));
    overlay.Show(other.get());
    overlay.Show(row.get());
    // The failure could not be stored, and rebuilding the content threw away the countdown in
    // memory, so nothing is left to hold the learner back.
    QVERIFY(overlay.startButton()->isVisible());
    QVERIFY(!overlay.countdownLabel()->isVisible());
    // Opened again so that cleanup() finds the Store in the same state as after the other tests.
    QVERIFY(Store::open(m_dir->path()));
}

void TestMExam::startCheck_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("xwait");
    QTest::addColumn<bool>("begins");
    QTest::addColumn<bool>("serverError");
    QTest::addColumn<QString>("countdown");
    QTest::newRow("allowed") << 0 << 0 << true << false << QString();
    QTest::newRow("network error") << 99 << 0 << false << true << QString();
    QTest::newRow("refused connection") << 1 << 0 << false << true << QString();
    // An error outweighs a wait given with it: the message appears, and no countdown is started or
    // stored.
    QTest::newRow("error with a wait") << 5 << 300 << false << true << QString();
    QTest::newRow("two minutes to wait") << 0 << 120 << false << false << QStringLiteral("2:0");
    // This wait is longer than the exam's own 30 minutes, which puts the stored failure time into
    // the future.
    QTest::newRow("an hour to wait") << 0 << 3600 << false << false << QStringLiteral("1:0:0");
    // A wait below zero counts as none, so the attempt begins.
    QTest::newRow("negative wait") << 0 << -30 << true << false << QString();
}

// Keeps the overlay's callback in pending and calls it later, as a slow server would, so the state
// in between can be examined as well as the outcome.
void TestMExam::startCheck()
{
    QFETCH(int, error);
    QFETCH(int, xwait);
    QFETCH(bool, begins);
    QFETCH(bool, serverError);
    QFETCH(QString, countdown);

    ExamShape shape;
    shape.online = 1;
    shape.wait = 30;
    auto row = examRow(shape);
    MExam overlay;
    attach(overlay);
    QList<QByteArray> payloads;
    MExam::CheckDone pending;
    // The callback is copied out of the function's argument, since it is used after this call has
    // returned.
    overlay.setStartCheck([&](const QByteArray &payload, MExam::CheckDone done) {
        payloads.append(payload);
        pending = done;
    });
    overlay.Show(row.get());
    emit overlay.startButton()->Clicked();
    QCOMPARE(payloads.size(), 1);
    // The question to the server is the exam's id alone, as 12 raw bytes.
    QCOMPARE(payloads.at(0).toHex(), QByteArray("0a0b0c0d0e0f101112131415"));
    // Waiting for the server: the button turns its spinner and nothing has begun.
    QVERIFY(overlay.startButton()->isBusy());
    QVERIFY(overlay.startButton()->spinner()->isVisible());
    QVERIFY(!row->active);

    pending(error, xwait);
    QVERIFY(!overlay.startButton()->isBusy());
    QVERIFY(!overlay.startButton()->spinner()->isVisible());
    QCOMPARE(row->active, begins);
    QCOMPARE(overlay.questionBox()->isVisible(), begins);
    QCOMPARE(overlay.serverErrorLabel()->isVisible(), serverError);
    QCOMPARE(overlay.countdownLabel()->isVisible(), !countdown.isEmpty());
    if (serverError) {
        // The learner may try again; the label goes when the next check starts.
        QVERIFY(overlay.startButton()->isVisible());
        // The second check is left without an answer, so the button stays busy and nothing is
        // stored in these rows.
        emit overlay.startButton()->Clicked();
        QCOMPARE(payloads.size(), 2);
        QVERIFY(!overlay.serverErrorLabel()->isVisible());
    }
    // The stored time is shifted so that it fits the exam's own wait of 1800 seconds. For 120
    // seconds it is m_now - 1680, and 1800 - 1680 leaves 120; for 3600 it is m_now + 1800.
    if (!countdown.isEmpty()) {
        QVERIFY(!overlay.startButton()->isVisible());
        QCOMPARE(overlay.countdownLabel()->text(), QStringLiteral("› شرکت مجدد در آزمون پس از: ") + countdown);
        // Stored so that the local wait ends when the server's does.
        QCOMPARE(storedFailure(row->itemId), m_now - (30 * 60 - xwait));
        // A second overlay knows nothing of the server's answer and has to arrive at the same
        // countdown from the stored time.
        MExam again;
        attach(again);
        again.Show(row.get());
        QCOMPARE(again.countdownLabel()->text(), QStringLiteral("› شرکت مجدد در آزمون پس از: ") + countdown);
    } else {
        // An attempt that began counts as failed from its start until it ends; nothing else
        // is stored.
        QCOMPARE(storedFailure(row->itemId), begins ? m_now : qint64(-1));
    }
}

void TestMExam::checkWhileBusy()
{
    ExamShape shape;
    shape.online = 1;
    auto row = examRow(shape);
    MExam overlay;
    attach(overlay);
    int asked = 0;
    MExam::CheckDone pending;
    overlay.setStartCheck([&](const QByteArray &, MExam::CheckDone done) {
        ++asked;
        pending = done;
    });
    overlay.Show(row.get());
    overlay.show();
    QVERIFY(QTest::qWaitForWindowExposed(&overlay));
    // A real mouse click, because it is the button that turns clicks away while busy. Emitting the
    // signal would go round it.
    QTest::mouseClick(overlay.startButton(), Qt::LeftButton);
    QCOMPARE(asked, 1);
    // A busy button takes no clicks.
    QTest::mouseClick(overlay.startButton(), Qt::LeftButton);
    QCOMPARE(asked, 1);
    // The first request is still the one that counts: its answer begins the attempt although the
    // button was clicked again meanwhile.
    pending(0, 0);
    QVERIFY(row->active);
}

void TestMExam::lateCheckDropped()
{
    ExamShape shape;
    shape.online = 1;
    auto first = examRow(shape);
    auto second = examRow(ExamShape(), false, QStringLiteral("ffffffffffffffffffffffff"));
    // Declared outside the block, so the callback is still there to be called after the overlay
    // has been destroyed.
    MExam::CheckDone pending;
    {
        MExam overlay;
        attach(overlay);
        overlay.setStartCheck([&](const QByteArray &, MExam::CheckDone done) { pending = done; });
        overlay.Show(first.get());
        emit overlay.startButton()->Clicked();
        overlay.Show(second.get());
        // Delivers the pending deletions now. The old content is really gone when the answer
        // arrives, not just waiting to be deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The first exam left before the server answered: the answer starts nothing.
        pending(0, 0);
        QVERIFY(!first->active);
        QVERIFY(!second->active);
        QVERIFY(!overlay.questionBox()->isVisible());
        QVERIFY(overlay.startButton()->isVisible());
    }
    // Nor does an answer that outlives the overlay.
    pending(0, 60);
    // The call above has to return without touching the destroyed overlay and must leave the row
    // as it was.
    QVERIFY(!first->active);
}

void TestMExam::checkAnsweredWhileHidden()
{
    ExamShape shape;
    shape.online = 1;
    shape.time = 5;
    shape.wait = 10;
    auto row = examRow(shape);
    MExam overlay;
    attach(overlay);
    QList<MExam::CheckDone> pending;
    overlay.setStartCheck([&](const QByteArray &, MExam::CheckDone done) { pending.append(done); });
    overlay.Show(row.get());
    emit overlay.startButton()->Clicked();
    // The learner went to a text page before the server answered.
    overlay.hide();
    // An attempt that began out of sight would let its clock run and leave a record that counts as
    // a failure, so an allowed start is dropped here.
    pending.takeFirst()(0, 0);
    QVERIFY(!row->active);
    QVERIFY(!overlay.clockTimer()->isActive());
    QVERIFY(!overlay.startButton()->isBusy());
    // isVisible() would be false for everything in a hidden overlay. isVisibleTo() asks whether
    // the button would show if the content did.
    QVERIFY(overlay.startButton()->isVisibleTo(overlay.content()));

    // Back at the exam the learner starts it again; a wait the server asks for counts even
    // while the exam is out of sight.
    overlay.Show(row.get());
    emit overlay.startButton()->Clicked();
    overlay.hide();
    // Unlike a permission to start, a wait is acted on while hidden: it is stored, and the
    // countdown takes the place of the button.
    pending.takeFirst()(0, 90);
    // 600 seconds of local wait less the 90 asked for: the failure is set 510 seconds back, which
    // leaves 90.
    QCOMPARE(storedFailure(row->itemId), m_now - (10 * 60 - 90));
    QVERIFY(overlay.countdownLabel()->isVisibleTo(overlay.content()));
    QVERIFY(!overlay.startButton()->isVisibleTo(overlay.content()));
}

void TestMExam::passedExamSkipsCheck()
{
    ExamShape shape;
    shape.online = 1;
    auto row = examRow(shape, true);
    MExam overlay;
    attach(overlay);
    int asked = 0;
    overlay.setStartCheck([&](const QByteArray &, MExam::CheckDone) { ++asked; });
    overlay.Show(row.get());
    emit overlay.startButton()->Clicked();
    // The retake of a passed exam begins without asking, so it also works where the server cannot
    // be reached.
    QCOMPARE(asked, 0);
    QVERIFY(row->active);

    // Without anyone to ask, an online exam cannot start.
    auto open = examRow(shape, false, QStringLiteral("ffffffffffffffffffffffff"));
    // This overlay has no check function set. The start ends at once in the server error, and the
    // button does not stay busy waiting for an answer.
    MExam alone;
    attach(alone);
    alone.Show(open.get());
    emit alone.startButton()->Clicked();
    QVERIFY(!open->active);
    QVERIFY(alone.serverErrorLabel()->isVisible());
    QVERIFY(!alone.startButton()->isBusy());
}

// Showing the same exam again keeps its widgets and the running attempt and only unchecks the
// options; otherExamReplacesContent() covers the other case.
void TestMExam::reshowClearsAnswers()
{
    ExamShape shape;
    shape.questions = 3;
    auto row = examRow(shape);
    MExam overlay;
    attach(overlay);
    overlay.Show(row.get());
    emit overlay.startButton()->Clicked();
    answer(overlay, {0, 2, 1});
    QWidget *content = overlay.content();
    overlay.hide();
    overlay.Show(row.get());
    // The same pointer means the content was reused, so the widgets, the timers and the shuffled
    // order of the options live on.
    QCOMPARE(overlay.content(), content);
    QVERIFY(overlay.isVisible());
    for (WQuestion *question : overlay.questions())
        QCOMPARE(question->answer(), -1);
    // Still the same attempt.
    QVERIFY(row->active);
    QVERIFY(overlay.endButton()->isVisible());
    // And a new attempt starts with nothing checked, too.
    emit overlay.endButton()->Clicked();
    // The options can be clicked by program after the attempt has ended, which leaves a stale
    // check for the next start to remove.
    answer(overlay, {1, -1, -1});
    emit overlay.startButton()->Clicked();
    for (WQuestion *question : overlay.questions())
        QCOMPARE(question->answer(), -1);
}

void TestMExam::otherExamReplacesContent()
{
    ExamShape shape;
    shape.time = 3;
    shape.wait = 10;
    auto first = examRow(shape);
    ExamShape small;
    small.questions = 2;
    auto second = examRow(small, false, QStringLiteral("ffffffffffffffffffffffff"));
    MExam overlay;
    attach(overlay);
    overlay.Show(first.get());
    emit overlay.startButton()->Clicked();
    QVERIFY(overlay.clockLabel()->isVisible());
    // QPointer turns null when its object is destroyed, so these two show later that the old
    // content and its timer were really deleted.
    QPointer<QWidget> oldContent = overlay.content();
    QPointer<QTimer> oldTimer = overlay.clockTimer();

    overlay.Show(second.get());
    QCOMPARE(overlay.current(), second.get());
    // The old content is deleted later and still exists here, so the new one cannot have been
    // given the same address.
    QVERIFY(overlay.content() != oldContent);
    QVERIFY(!overlay.clockLabel()->isVisible());
    QCOMPARE(overlay.questions().size(), 2);
    // Leaving for another exam breaks the attempt off: the row is no longer active, although the
    // end button was not used.
    QVERIFY(!first->active);
    // The isolate marks round the title let it read in its own direction inside the line, as with
    // the questions.
    QCOMPARE(overlay.titleLabel()->text(),
             QStringLiteral("<div style='font-size: 18px; font-weight: bold; text-align: center'>\u2068final exam\u2069</div>"));
    // Runs the deferred deletions, which otherwise wait for the event loop. Before this call the
    // old widgets may still be there.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(oldContent.isNull());
    QVERIFY(oldTimer.isNull());
}

void TestMExam::layout_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<QChar>("mark");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::newRow("Farsi") << "Farsi" << Qt::RightToLeft << QChar(0x200F) << QStringLiteral("شروع آزمون")
                           << QStringLiteral("پایان آزمون");
    QTest::newRow("English") << "English" << Qt::LeftToRight << QChar(0x200E) << QStringLiteral("Start exam")
                             << QStringLiteral("End exam");
    QTest::newRow("Kurdi") << "Kurdi" << Qt::RightToLeft << QChar(0x200F) << QStringLiteral("دەستپێکردنی تاقیکردنەوە")
                           << QStringLiteral("کۆتاییهێنان بە تاقیکردنەوە");
    // The Arabic table's missing direction entry runs the interface right to left.
    QTest::newRow("Arabic") << "Arabic" << Qt::RightToLeft << QChar(0x200F) << QStringLiteral("بدء الاختبار")
                            << QStringLiteral("إنهاء الاختبار");
}

// Checks the parts of the overlay that style sheets and other code refer to by name or by parent,
// and the places and texts in each language.
void TestMExam::layout()
{
    QFETCH(QString, language);
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(QChar, mark);
    QFETCH(QString, start);
    QFETCH(QString, end);
    useLanguage(language);
    ExamShape shape;
    shape.questions = 3;
    shape.optionCounts = {4, 3, 1};
    auto row = examRow(shape);
    MExam overlay;
    attach(overlay);
    // Set before Show(), which builds the questions.
    overlay.Folder(QStringLiteral("/course/data"));
    QCOMPARE(overlay.folder(), QStringLiteral("/course/data"));
    overlay.Show(row.get());
    // The exam reads in the interface's direction.
    QCOMPARE(overlay.layoutDirection(), direction);
    QCOMPARE(overlay.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(overlay.widgetResizable());
    QCOMPARE(overlay.clockLabel()->objectName(), QStringLiteral("timer"));
    // The clock label belongs to the overlay itself and not to the scrolled content, so it stays
    // in place while the questions move.
    QCOMPARE(overlay.clockLabel()->parentWidget(), &overlay);
    // The timers belong to the content and are deleted with it, so no tick of one exam can reach
    // the next.
    QCOMPARE(overlay.clockTimer()->parent(), overlay.content());
    QCOMPARE(overlay.waitTimer()->parent(), overlay.content());

    overlay.resize(640, 480);
    // The label keeps its distance from the bottom left corner: its top is 47 pixels above the
    // lower edge, 433 here and 253 after the second resize.
    QCOMPARE(overlay.clockLabel()->pos(), QPoint(18, 480 - 47));
    overlay.resize(800, 300);
    QCOMPARE(overlay.clockLabel()->pos(), QPoint(18, 300 - 47));

    const QList<WQuestion *> questions = overlay.questions();
    // The first question has no object name, unlike the ones after it, so a style sheet can treat
    // it differently.
    QCOMPARE(questions.at(0)->objectName(), QString());
    QCOMPARE(questions.at(1)->objectName(), QStringLiteral("question"));
    QCOMPARE(questions.at(2)->objectName(), QStringLiteral("question"));
    for (int i = 0; i < questions.size(); ++i) {
        QCOMPARE(questions.at(i)->id().toHex(), questionId(i).toLatin1());
        QVERIFY(questions.at(i)->textLabel()->text().contains(QStringLiteral("%1. Question").arg(i + 1)));
        QVERIFY(questions.at(i)->textLabel()->text().startsWith(QStringLiteral("<div>") + mark));
        QCOMPARE(questions.at(i)->group()->buttons().size(), shape.optionCounts.at(i));
    }
    QCOMPARE(overlay.serverErrorLabel()->objectName(), QStringLiteral("error"));
    QCOMPARE(overlay.timeUpLabel()->objectName(), QStringLiteral("error"));
    QCOMPARE(overlay.countdownLabel()->objectName(), QStringLiteral("error"));
    QCOMPARE(overlay.resultLabel()->objectName(), QStringLiteral("result"));
    QCOMPARE(overlay.startButton()->caption()->text(), start);
    QCOMPARE(overlay.endButton()->caption()->text(), end);

    // An exam without questions can still be taken, and passes.
    auto empty = examRow(ExamShape{0, 80, 0, 0, 0, 0, {}}, false, QStringLiteral("ffffffffffffffffffffffff"));
    QSignalSpy done(&overlay, &MExam::ExamDone);
    overlay.Show(empty.get());
    emit overlay.startButton()->Clicked();
    emit overlay.endButton()->Clicked();
    QVERIFY(empty->passed);
    QCOMPARE(done.count(), 1);
    // The id and a count of zero, 13 bytes in all. With no questions there are no entries behind
    // them, yet the pass is reported.
    QCOMPARE(done.at(0).at(1).toByteArray(), QByteArray::fromHex("ffffffffffffffffffffffff") + char(0));
}

void TestMExam::windowClicks()
{
    // Clicks as the window system delivers them, through the drag-to-scroll gesture.
    ExamShape shape;
    shape.questions = 2;
    shape.mark = 50;
    auto row = examRow(shape);
    MExam overlay;
    attach(overlay);
    QSignalSpy done(&overlay, &MExam::ExamDone);
    overlay.Show(row.get());
    QVERIFY(QTest::qWaitForWindowExposed(&overlay));
    QWindow *window = overlay.windowHandle();
    QVERIFY(window);
    // The overlay is a window of its own, so its coordinates are those of the window. Sending the
    // click there lets the event take its usual way to the widget.
    auto clickOn = [&](QWidget *target) {
        const QPoint at = target->mapTo(&overlay, target->rect().center());
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
    };
    clickOn(overlay.startButton());
    // Waits for the result, since the drag-to-scroll handling may hold a press back before it
    // passes it on.
    QTRY_VERIFY(row->active);
    QAbstractButton *right = overlay.questions().at(0)->group()->button(0);
    QAbstractButton *wrong = overlay.questions().at(1)->group()->button(2);
    clickOn(right);
    QTRY_VERIFY(right->isChecked());
    // A control outside the visible part cannot be hit by a click on the window, so it is scrolled
    // into view first.
    overlay.ensureWidgetVisible(wrong);
    clickOn(wrong);
    QTRY_VERIFY(wrong->isChecked());
    overlay.ensureWidgetVisible(overlay.endButton());
    clickOn(overlay.endButton());
    QTRY_VERIFY(!row->active);
    QCOMPARE(done.count(), 1);
    // One right answer of two is 50 percent and meets the mark of 50; the byte gives the number of
    // right answers.
    QCOMPARE(done.at(0).at(1).toByteArray().at(12), char(1));
}

void TestMExam::tabStops_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "English";
    QTest::newRow("Farsi") << "Farsi";
}

// Tab goes from control to control of the exam, every one of them with a focus outline of
// its own (a button or an option), and reaches every question and the end button; the pane
// itself is no stop, as it would show nothing. Each stop is scrolled into view.
void TestMExam::tabStops()
{
    QFETCH(QString, language);
    useLanguage(language);
    ExamShape shape;
    shape.questions = 4;
    // Differing numbers of options, so a stop reached by counting on a fixed number for each
    // question would show up.
    shape.optionCounts = {4, 3, 2, 4};
    auto row = examRow(shape);
    MExam overlay;
    attach(overlay);
    // Smaller than attach() makes it, so that the questions do not all fit and moving the focus
    // has to scroll.
    overlay.resize(500, 300);
    overlay.Show(row.get());
    overlay.show();
    QVERIFY(QTest::qWaitForWindowExposed(&overlay));
    // focusWidget() is null unless one of the program's windows is active, so the test waits for
    // that before it follows the focus.
    overlay.activateWindow();
    QTRY_VERIFY(overlay.isActiveWindow());
    emit overlay.startButton()->Clicked();
    QTRY_VERIFY(overlay.endButton()->isVisible());

    overlay.questions().first()->group()->buttons().first()->setFocus();
    QSet<QWidget *> stops;
    QSet<WQuestion *> reached;
    // Ends when the focus returns to a widget already seen. The 40 rounds are an upper limit, well
    // above the 13 options and the buttons.
    for (int i = 0; i < 40; ++i) {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        if (stops.contains(focus))
            break;
        stops.insert(focus);
        QVERIFY2(qobject_cast<QAbstractButton *>(focus) || qobject_cast<BLoad *>(focus),
                 qPrintable(QStringLiteral("a stop without an outline: ")
                            + QString::fromLatin1(focus->metaObject()->className())));
        // Climbs from the focused widget to the question around it. The end button lies in none,
        // so it adds nothing to the set.
        for (QWidget *w = focus; w; w = w->parentWidget())
            if (auto *question = qobject_cast<WQuestion *>(w))
                reached.insert(question);
        // The focused widget's rectangle is brought into the coordinates of the viewport; any
        // overlap with the visible part is enough.
        const QRect shown = QRect(focus->mapTo(overlay.viewport(), QPoint(0, 0)), focus->size());
        QVERIFY2(overlay.viewport()->rect().intersects(shown), focus->metaObject()->className());
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    // Each question must have been entered at least once, however many stops it has.
    QCOMPARE(reached.size(), shape.questions);
    QVERIFY(stops.contains(overlay.endButton()));
}

// Every text of the overlay in each table: the Farsi table keeps the exam's Persian texts
// as they always were, the other tables have their own.
void TestMExam::texts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("serverError");
    QTest::addColumn<QString>("timeUp");
    QTest::addColumn<QString>("failed");   // 1 of 2 correct
    QTest::addColumn<QString>("passed");   // 2 of 2 correct
    QTest::addColumn<QString>("countdown"); // 90 minutes to wait
    // Results are compared with their markup: #B05 is the colour of a failure and #098 that of a
    // pass.
    QTest::newRow("Farsi") << "Farsi" << QStringLiteral("› ارتباط با سرور برقرار نشد.")
                           << QStringLiteral("› زمان آزمون پایان یافت.")
                           << QStringLiteral("<div style='color:#B05'>› پاسخ صحیح به 1 از 2 سوال، حداقل نمره کسب نشد.</div>")
                           << QStringLiteral("<div style='color:#098'>› پاسخ صحیح به 2 از 2 سوال، حداقل نمره کسب شد.</div>")
                           << QStringLiteral("› شرکت مجدد در آزمون پس از: 1:30:0");
    QTest::newRow("English") << "English" << QStringLiteral("› Could not connect to the server.")
                             << QStringLiteral("› The exam time is over.")
                             << QStringLiteral("<div style='color:#B05'>› Correct answers: 1 of 2. The pass mark was not reached.</div>")
                             << QStringLiteral("<div style='color:#098'>› Correct answers: 2 of 2. The pass mark was reached.</div>")
                             << QStringLiteral("› You can take the exam again in: 1:30:0");
    QTest::newRow("Kurdi") << "Kurdi" << QStringLiteral("› پەیوەندی بە ڕاژەکارەوە نەکرا.")
                           << QStringLiteral("› کاتی تاقیکردنەوە تەواو بوو.")
                           << QStringLiteral("<div style='color:#B05'>› وەڵامی ڕاست: 1 لە 2. کەمترین نمرە بەدەست نەهات.</div>")
                           << QStringLiteral("<div style='color:#098'>› وەڵامی ڕاست: 2 لە 2. کەمترین نمرە بەدەست هات.</div>")
                           << QStringLiteral("› دووبارە بەشداریکردن لە تاقیکردنەوە دوای: 1:30:0");
    QTest::newRow("Arabic") << "Arabic" << QStringLiteral("› تعذّر الاتصال بالخادم.")
                            << QStringLiteral("› انتهى وقت الاختبار.")
                            << QStringLiteral("<div style='color:#B05'>› الإجابات الصحيحة: 1 من 2. لم تبلغ الحد الأدنى للنجاح.</div>")
                            << QStringLiteral("<div style='color:#098'>› الإجابات الصحيحة: 2 من 2. بلغت الحد الأدنى للنجاح.</div>")
                            << QStringLiteral("› يمكنك إعادة الاختبار بعد: 1:30:0");
}

// Brings up every one of these texts with two exams in one overlay: the first gives the server
// error, the failure and the countdown, the second the end of the time and the pass.
void TestMExam::texts()
{
    QFETCH(QString, language);
    QFETCH(QString, serverError);
    QFETCH(QString, timeUp);
    QFETCH(QString, failed);
    QFETCH(QString, passed);
    QFETCH(QString, countdown);
    useLanguage(language);

    // An online exam whose check fails once, then a failed attempt with a retake wait.
    ExamShape shape;
    shape.questions = 2;
    shape.mark = 100;
    shape.wait = 90;
    shape.online = 1;
    auto row = examRow(shape);
    MExam overlay;
    attach(overlay);
    int checks = 0;
    // The first check answers with error 99 and the later ones allow the start, so the same button
    // click fails once and then works.
    overlay.setStartCheck([&](const QByteArray &, MExam::CheckDone done) { done(++checks == 1 ? 99 : 0, 0); });
    overlay.Show(row.get());
    emit overlay.startButton()->Clicked();
    QVERIFY(overlay.serverErrorLabel()->isVisible());
    QCOMPARE(overlay.serverErrorLabel()->text(), serverError);
    emit overlay.startButton()->Clicked();
    QVERIFY(row->active);
    // One of two right is 50 percent, under the mark of 100, and the wait of 90 minutes gives the
    // countdown of 1:30:0.
    answer(overlay, {0, 1});
    emit overlay.endButton()->Clicked();
    QCOMPARE(overlay.resultLabel()->text(), failed);
    QVERIFY(overlay.countdownLabel()->isVisible());
    QCOMPARE(overlay.countdownLabel()->text(), countdown);

    // A timed exam that runs out, answered well enough to pass.
    ExamShape timed;
    timed.questions = 2;
    timed.mark = 100;
    timed.time = 1;
    // A new id and no online flag: this exam has no stored failure and starts without asking.
    auto other = examRow(timed, false, QStringLiteral("ffffffffffffffffffffffff"));
    overlay.Show(other.get());
    emit overlay.startButton()->Clicked();
    answer(overlay, {0, 0});
    // One minute takes 60 + 1 ticks, as in clock(), and the last of them ends the attempt.
    for (int i = 0; i < 61; ++i)
        overlay.clockTick();
    QVERIFY(!other->active);
    QVERIFY(overlay.timeUpLabel()->isVisible());
    QCOMPARE(overlay.timeUpLabel()->text(), timeUp);
    QCOMPARE(overlay.resultLabel()->text(), passed);
}

QTEST_MAIN(TestMExam)
#include "tst_mexam.moc"
