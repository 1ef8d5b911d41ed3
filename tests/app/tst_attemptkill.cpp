// An exam attempt the program never finishes: a copy of this test runs the window on a shared
// store, opens the exam, takes it as far as the row says and is then killed with SIGKILL.
// The next start, on the same store, must count an attempt that was running as failed at its
// start (the retake wait runs), a failure from its end, and let a pass stand.
//
//   tst_attemptkill                    the tests
//   CORVANTA_ATTEMPT_CHILD=<store> CORVANTA_ATTEMPT_STEP=<step> tst_attemptkill
//                                      the copy: none, begin, fail or pass; it prints "ready"
//                                      once there and waits to be killed (at most a minute)
#include "app/CourseController.h"
#include "app/Win.h"

#include "courses/SCourse.h"
#include "courses/WContent.h"
#include "engine/audio/NullSoundDevice.h"
#include "exams/BLoad.h"
#include "exams/ExamFixture.h"
#include "exams/MExam.h"
#include "exams/WQuestion.h"
#include "player/WMain.h"
#include "resources/Resources.h"
#include "store/PassedExams.h"
#include "store/Store.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {

const QByteArray lidBytes = QByteArray::fromHex("0a0a0a0a0a0a0a0a0a0a0a0a");
const QByteArray cidBytes = QByteArray::fromHex("0b0b0b0b0b0b0b0b0b0b0b0b");
const QString examId = QStringLiteral("0c0d0e0f1011121314151617");
constexpr int waitMinutes = 30;
const char childVariable[] = "CORVANTA_ATTEMPT_CHILD";
const char stepVariable[] = "CORVANTA_ATTEMPT_STEP";

// The window on the store, with the exam of its one course shown.
struct ExamWindow {
    std::unique_ptr<Win> win;
    WExam *row = nullptr;
    MExam *overlay = nullptr;

    bool open()
    {
        win = std::make_unique<Win>(std::make_unique<NullSoundDevice>());
        win->controller()->Course(lidBytes, cidBytes);
        const QList<WContent *> rows = win->coursePage()->rows();
        row = rows.isEmpty() ? nullptr : qobject_cast<WExam *>(rows.first());
        overlay = qobject_cast<MExam *>(win->media()->overlay(WMain::Exam));
        if (!row || !overlay)
            return false;
        win->controller()->OpenItem(row);
        return overlay->current() == row;
    }
};

void answerAll(MExam *overlay, int option)
{
    for (WQuestion *question : overlay->questions())
        question->group()->button(option)->click();
}

// The copy that is killed.
int runChild()
{
    if (!Store::open(qEnvironmentVariable(childVariable)))
        return 2;
    Store::loadSettings();
    const QString step = qEnvironmentVariable(stepVariable);
    ExamWindow window;
    if (!window.open())
        return 3;
    if (step != QLatin1String("none")) {
        if (!window.overlay->startButton()->isVisibleTo(window.overlay))
            return 4;
        emit window.overlay->startButton()->Clicked();
        if (!window.row->active)
            return 5;
        if (step == QLatin1String("fail") || step == QLatin1String("pass")) {
            answerAll(window.overlay, step == QLatin1String("pass") ? 0 : 1);
            emit window.overlay->endButton()->Clicked();
            if (window.row->active)
                return 6;
        }
    }
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    // Killed long before this.
    QTimer::singleShot(60000, qApp, [] { QCoreApplication::exit(7); });
    return QCoreApplication::exec();
}

} // namespace

class TestAttemptKill : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void killed_data();
    void killed();

private:
    qint64 storedFailure();
    QTemporaryDir m_dir;
    QString m_store;
};

void TestAttemptKill::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_store = m_dir.filePath(QStringLiteral("store"));
    // Nothing may leave the machine: every server is a closed loopback port (the copies
    // inherit the environment).
    qputenv("CORVANTA_HOME_HOST", "127.0.0.1:9");
    qputenv("CORVANTA_DOWNLOAD_HOSTS", "127.0.0.%1:9");
}

void TestAttemptKill::init()
{
    // A fresh store for each row: one course with one exam that waits after a failure.
    QDir(m_store).removeRecursively();
    QVERIFY(Store::open(m_store));
    ExamShape shape;
    shape.questions = 2;
    shape.mark = 100;
    shape.wait = waitMinutes;
    QSqlQuery q;
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO courses (lid, cid, info, data, path) VALUES (?, ?, ?, ?, ?)")));
    q.addBindValue(lidBytes);
    q.addBindValue(cidBytes);
    q.addBindValue(QStringLiteral(R"({"name":"Piano"})"));
    q.addBindValue(QJsonDocument(QJsonArray{examElement(shape, examId)}).toJson(QJsonDocument::Compact));
    q.addBindValue(m_dir.filePath(QStringLiteral("course")));
    QVERIFY(q.exec());
    Store::close();
}

qint64 TestAttemptKill::storedFailure()
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT num FROM metas WHERE id=? AND key=0"));
    q.addBindValue(QByteArray::fromHex(examId.toLatin1()));
    return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
}

void TestAttemptKill::killed_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("waits");  // the next start shows the retake countdown
    QTest::addColumn<bool>("passed"); // the exam is among the course's passed exams

    QTest::newRow("killed before starting") << QStringLiteral("none") << false << false;
    QTest::newRow("killed during the attempt") << QStringLiteral("begin") << true << false;
    QTest::newRow("killed after a failure") << QStringLiteral("fail") << true << false;
    QTest::newRow("killed after a pass") << QStringLiteral("pass") << false << true;
}

void TestAttemptKill::killed()
{
    QFETCH(QString, step);
    QFETCH(bool, waits);
    QFETCH(bool, passed);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(childVariable), m_store);
    env.insert(QLatin1String(stepVariable), step);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY2(child.waitForStarted(10000), qPrintable(child.errorString()));
    QElapsedTimer waited;
    waited.start();
    while (!child.canReadLine() && child.state() == QProcess::Running && waited.elapsed() < 60000)
        child.waitForReadyRead(1000);
    QVERIFY2(child.canReadLine(), qPrintable(QStringLiteral("the copy ended with %1").arg(child.exitCode())));
    QCOMPARE(child.readLine(), QByteArray("ready\n"));
    child.kill();
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    // The next start.
    QVERIFY(Store::open(m_store));
    Store::loadSettings();
    const qint64 failure = storedFailure();
    QCOMPARE(failure >= 0, waits);
    if (waits)
        QVERIFY(failure >= before && failure <= QDateTime::currentSecsSinceEpoch());
    QCOMPARE(PassedExams::list(lidBytes, cidBytes).contains(examId), passed);
    {
        ExamWindow window;
        QVERIFY(window.open());
        MExam *overlay = window.overlay;
        QCOMPARE(window.row->passed, passed);
        QCOMPARE(overlay->startButton()->isVisibleTo(overlay), !waits);
        QCOMPARE(overlay->countdownLabel()->isVisibleTo(overlay), waits);
        if (waits) {
            // Counted from the attempt's start or end, seconds ago.
            const qint64 full = qint64(waitMinutes) * 60;
            const qint64 gone = QDateTime::currentSecsSinceEpoch() - before;
            QVERIFY2(overlay->waitLeft() <= full && overlay->waitLeft() >= full - gone - 2,
                     qPrintable(QString::number(overlay->waitLeft())));
        }
    }
    Store::close();
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    corvantaInitResources();
    if (qEnvironmentVariableIsSet(childVariable))
        return runChild();
    TestAttemptKill test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_attemptkill.moc"
