// The window and its pages through a failing store: Store::failStatements makes the
// statements holding a chosen text fail as a refusing database would, and each row checks
// that its caller reports the failure where the program reports store errors (the "DB %1
// Error." dialog) or swallows it where results are not checked, and leaves nothing half
// done. Rows with nothing failing show that the same observation sees the working case.
#include "app/CourseController.h"
#include "app/PlaybackSession.h"
#include "app/Win.h"
#include "common/LogCapture.h"
#include "common/MediaFixtures.h"
#include "courses/SCourse.h"
#include "courses/SCourses.h"
#include "courses/WContent.h"
#include "courses/WMedia.h"
#include "downloads/SDownloads.h"
#include "engine/Decoder.h"
#include "engine/audio/NullSoundDevice.h"
#include "resources/Resources.h"
#include "store/Settings.h"
#include "store/Store.h"
#include "widgets/WDialog.h"
#include "widgets/WSide.h"

#include <QFile>
#include <QLabel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const char lidHex[] = "0a0a0a0a0a0a0a0a0a0a0a0a";
const char cidHex[] = "0b0b0b0b0b0b0b0b0b0b0b0b";
const char toneHex[] = "0c0c0c0c0c0c0c0c0c0c0c0c";  // one minute of sound
const char examHex[] = "0d0d0d0d0d0d0d0d0d0d0d0d";
constexpr int storedSecond = 20;                      // far enough from the end to be used

// Each caller runs on a window built before the failing starts, except QueueRead, whose
// caller is the window's construction.
enum class Caller {
    LibraryList,    // result: course cards listed by the courses page's Load
    CourseOpen,     // result: course page shown with its exam passed 1, not passed 2; not shown 0
    QueueAdd,       // result: entries on the downloads page (the table must agree)
    QueueRead,      // result: entries loaded from one stored row
    Import,         // result: rows in `courses` after "Add Course" on a fresh package
    Resume,         // result: 1 resumed at the stored second, 0 started from the beginning
    ResumePcontOff, // as Resume, with pcont off
};

int count(const QString &table)
{
    QSqlQuery q(QStringLiteral("SELECT COUNT(*) FROM ") + table);
    return q.next() ? q.value(0).toInt() : -1;
}

} // namespace

Q_DECLARE_METATYPE(Caller)

class TestStoreFailures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void callers_data();
    void callers();

private:
    void makeWin();
    void addCourse();
    int run(Caller caller);
    int resume();

    QTemporaryDir storeDir, courseDir, package;
    std::unique_ptr<Win> win;
    int reports = 0; // store error dialogs shown
    qint64 toneSize = 0;
};

void TestStoreFailures::initTestCase()
{
    QVERIFY(storeDir.isValid() && courseDir.isValid() && package.isValid());
    corvantaInitResources();
    qputenv("CORVANTA_HOME_HOST", "127.0.0.1:9");
    qputenv("CORVANTA_DOWNLOAD_HOSTS", "127.0.0.%1:9");
    QVERIFY(Store::open(storeDir.path()));

    MediaFixtures::Media tone;
    tone.video = false;
    tone.seconds = 60;
    tone.sampleRate = 8000;
    const QString file = QDir(courseDir.path()).filePath(QString::fromLatin1(toneHex) + QStringLiteral(".tavrel"));
    const QString error = MediaFixtures::makeTavrel(file, tone);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    toneSize = QFileInfo(file).size();

    // A package for "Add Course", with a key of its own.
    QFile json(package.filePath(QStringLiteral("course.json")));
    QVERIFY(json.open(QIODevice::WriteOnly));
    json.write(QJsonDocument(QJsonObject{{"lid", "1a1a1a1a1a1a1a1a1a1a1a1a"},
                                         {"cid", "1b1b1b1b1b1b1b1b1b1b1b1b"},
                                         {"info", QJsonObject{{"name", "Added"}}},
                                         {"data", QJsonArray()}})
                   .toJson());
}

void TestStoreFailures::init()
{
    for (const char *table : {"courses", "downloads", "metas", "passed", "uploads"})
        QVERIFY(QSqlQuery().exec(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
    QVERIFY(QSqlQuery().exec(QStringLiteral("DELETE FROM configs WHERE key <> 'ver'")));
    Store::loadSettings();
    reports = 0;
    WDialog::setAnswer([this](WDialog *dialog) {
        if (dialog->body()->property("text").toString().contains(QStringLiteral("DB 2 Error.")))
            ++reports;
    });
    SCourses::setFolderChooser([this](QWidget *, const QString &, const QString &) { return package.path(); });
}

void TestStoreFailures::cleanup()
{
    Store::failStatements(QString());
    win.reset();
    // A course opening stopped by a failure keeps its waiting cursor.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    WDialog::setAnswer({});
    SCourses::setFolderChooser({});
}

void TestStoreFailures::makeWin()
{
    win = std::make_unique<Win>(std::make_unique<NullSoundDevice>());
}

void TestStoreFailures::addCourse()
{
    const QJsonObject tone{{"_id", toneHex}, {"type", "aud"}, {"stat", 1}, {"name", "Tone"}, {"time", 60000},
                           {"size", QJsonArray{int(toneSize), 0}}, {"cdn", QJsonArray{1}}};
    const QJsonObject exam{{"_id", examHex}, {"type", "exm"}, {"stat", 1}, {"name", "Quiz"}};
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO courses (lid, cid, info, data, path) VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(QByteArray::fromHex(lidHex));
    q.addBindValue(QByteArray::fromHex(cidHex));
    q.addBindValue(QStringLiteral(R"({"name":"Tones"})"));
    q.addBindValue(QJsonDocument(QJsonArray{tone, exam}).toJson(QJsonDocument::Compact));
    q.addBindValue(courseDir.path());
    QVERIFY(q.exec());
    q.prepare(QStringLiteral("REPLACE INTO metas (id, key, num) VALUES (?, 0, ?)"));
    q.addBindValue(QByteArray::fromHex(toneHex));
    q.addBindValue(storedSecond);
    QVERIFY(q.exec());
    q.prepare(QStringLiteral("INSERT INTO passed (lid, cid, eid) VALUES (?, ?, ?)"));
    q.addBindValue(QByteArray::fromHex(lidHex));
    q.addBindValue(QByteArray::fromHex(cidHex));
    q.addBindValue(QString::fromLatin1(examHex));
    QVERIFY(q.exec());
}

void TestStoreFailures::callers_data()
{
    QTest::addColumn<Caller>("caller");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("reported");

    QTest::newRow("library listed") << Caller::LibraryList << QString() << 1 << 0;
    QTest::newRow("library list fails") << Caller::LibraryList << "ORDER BY last" << 0 << 1;
    QTest::newRow("course opens") << Caller::CourseOpen << QString() << 1 << 0;
    QTest::newRow("course row read fails") << Caller::CourseOpen << "SELECT path, info, data" << 0 << 1;
    QTest::newRow("passed exams read fails") << Caller::CourseOpen << "FROM passed" << 2 << 1;
    QTest::newRow("last-opened update fails unnoticed") << Caller::CourseOpen << "SET last" << 1 << 0;
    QTest::newRow("queue add") << Caller::QueueAdd << QString() << 1 << 0;
    QTest::newRow("queue insert fails") << Caller::QueueAdd << "INSERT INTO downloads" << 0 << 0;
    QTest::newRow("queue read") << Caller::QueueRead << QString() << 1 << 0;
    QTest::newRow("queue read fails") << Caller::QueueRead << "FROM downloads" << 0 << 1;
    QTest::newRow("import") << Caller::Import << QString() << 2 << 0;
    QTest::newRow("import insert fails") << Caller::Import << "INSERT INTO courses" << 1 << 1;
    QTest::newRow("import lookup fails") << Caller::Import << "COUNT(*) FROM courses" << 1 << 1;
    QTest::newRow("resumes") << Caller::Resume << QString() << 1 << 0;
    QTest::newRow("resume read fails") << Caller::Resume << "FROM metas" << 0 << 0;
    QTest::newRow("pcont off") << Caller::ResumePcontOff << QString() << 0 << 0;
}

void TestStoreFailures::callers()
{
    QFETCH(Caller, caller);
    QFETCH(QString, failing);
    QFETCH(int, result);
    QFETCH(int, reported);

    addCourse();
    if (caller == Caller::QueueRead) {
        QSqlQuery q;
        q.prepare(QStringLiteral("INSERT INTO downloads (lid, cid, mid, low, size, name) VALUES (?, ?, ?, 0, ?, 'Tone')"));
        q.addBindValue(QByteArray::fromHex(lidHex));
        q.addBindValue(QByteArray::fromHex(cidHex));
        q.addBindValue(QByteArray::fromHex(toneHex));
        q.addBindValue(toneSize);
        QVERIFY(q.exec());
    }
    if (caller != Caller::QueueRead)
        makeWin();
    LogCapture log;
    Store::failStatements(failing);
    const int got = run(caller);
    // Reports that wait for the next turn of the event loop.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    Store::failStatements(QString());
    QCOMPARE(got, result);
    QCOMPARE(reports, reported);
    // Each dialog is in the log once, with the error's type and the database's words; a
    // failure nobody is shown leaves no warning.
    const QVector<LogCapture::Line> logged = log.of(QStringLiteral("corvanta.store"));
    QVERIFY2(logged.size() == reported, qPrintable(log.all()));
    for (const LogCapture::Line &line : logged) {
        QCOMPARE(line.type, QtWarningMsg);
        QVERIFY2(line.text.startsWith(QLatin1String("database error 2 ")), qPrintable(line.text));
        QVERIFY2(line.text.contains(failing), qPrintable(line.text));
    }
}

int TestStoreFailures::run(Caller caller)
{
    const QByteArray lid = QByteArray::fromHex(lidHex), cid = QByteArray::fromHex(cidHex);
    switch (caller) {
    case Caller::LibraryList: {
        const bool listed = win->coursesPage()->Load();
        // A page that says it listed nothing is hidden.
        return listed == win->coursesPage()->isVisible() ? win->coursesPage()->cards().size() : -1;
    }
    case Caller::CourseOpen: {
        win->controller()->Course(lid, cid);
        if (!win->coursePage()->isVisible())
            return 0;
        auto *exam = qobject_cast<WExam *>(win->coursePage()->rows().value(1));
        return exam ? (exam->passed ? 1 : 2) : -1;
    }
    case Caller::QueueAdd: {
        win->controller()->Course(lid, cid);
        auto *tone = qobject_cast<WMedia *>(win->coursePage()->rows().value(0));
        if (!tone)
            return -1;
        win->controller()->AddDownload(tone, false);
        // The page, its empty notice and the table agree.
        const int entries = win->downloads()->rows().size();
        const bool noticeShown = !win->downloads()->emptyNotice()->isHidden();
        return entries == count(QStringLiteral("downloads")) && noticeShown == (entries == 0) ? entries : -1;
    }
    case Caller::QueueRead:
        makeWin();
        return win->downloads()->rows().size();
    case Caller::Import:
        win->coursesPage()->AddCourse();
        return count(QStringLiteral("courses"));
    case Caller::Resume:
        return resume();
    case Caller::ResumePcontOff:
        Settings::get().pcont = false;
        return resume();
    }
    return -1;
}

// Opens the tone and returns 1 when its first position report is the resume seek to the
// stored second, 0 when it starts from the beginning, -1 for anything else.
int TestStoreFailures::resume()
{
    int first = -1;
    bool seeked = false;
    // Ends with this call, so reports still queued afterwards go nowhere.
    QObject listener;
    connect(win->controller()->session()->decoder(), &Decoder::Playing, &listener, [&](int second, bool wasSeek) {
        if (first < 0 && second >= 0) {
            first = second;
            seeked = wasSeek;
        }
    }, Qt::QueuedConnection);
    win->controller()->Course(QByteArray::fromHex(lidHex), QByteArray::fromHex(cidHex));
    auto *tone = qobject_cast<WMedia *>(win->coursePage()->rows().value(0));
    if (!tone)
        return -1;
    win->controller()->OpenItem(tone);
    QElapsedTimer waited;
    waited.start();
    while (first < 0 && waited.elapsed() < 20000)
        QTest::qWait(20);
    win->controller()->StopItem(true, true);
    if (seeked && qAbs(first - storedSecond) <= 1)
        return 1;
    return first == 0 && !seeked ? 0 : -1;
}

QTEST_MAIN(TestStoreFailures)
#include "tst_storefailures.moc"
