// The course controller on its own parts, without the window: the media area with its error
// and exam overlays, the side bar with the course page, and the download queue. Opening an
// item and the ways it is refused, the stop and close sequences with what they write, and the
// watched-ranges message as the home server receives it.
//
// The media row's file is missing and every download host is a closed loopback port, so its
// opening stays waiting for data after announcing itself: the decoder is busy for as long as
// a test needs, and the position reports are the test's own.
#include "app/CourseController.h"
#include "app/PlaybackSession.h"

#include "common/FileWatch.h"
#include "common/MediaFixtures.h"
#include "courses/CourseDoc.h"
#include "courses/IconTable.h"
#include "courses/MError.h"
#include "courses/SCourse.h"
#include "courses/WContent.h"
#include "courses/WMedia.h"
#include "courses/WSegment.h"
#include "downloads/SDownloads.h"
#include "engine/Decoder.h"
#include "engine/Player.h"
#include "engine/audio/NullSoundDevice.h"
#include "exams/BLoad.h"
#include "exams/MExam.h"
#include "exams/MText.h"
#include "exams/Overlays.h"
#include "platform/Mpris.h"
#include "player/MNext.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "resources/Resources.h"
#include "store/DownloadRows.h"
#include "store/HomeServer.h"
#include "store/HomeTestServer.h"
#include "store/ItemMetas.h"
#include "store/LessonProgress.h"
#include "store/Outbox.h"
#include "store/Settings.h"
#include "store/Store.h"
#include "widgets/MLoad.h"
#include "widgets/WDialog.h"
#include "widgets/WSide.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <mutex>

namespace {

const QByteArray lid = QByteArray::fromHex("0a0a0a0a0a0a0a0a0a0a0a0a");
const QByteArray cid = QByteArray::fromHex("0b0b0b0b0b0b0b0b0b0b0b0b");
const char mediaHex[] = "a1a2a3a4a5a6a7a8a9aaabac";
const char textHex[] = "b1b2b3b4b5b6b7b8b9babbbc";
const char examHex[] = "c1c2c3c4c5c6c7c8c9cacbcc";
const char gatedHex[] = "d1d2d3d4d5d6d7d8d9dadbdc";
constexpr int storedSecond = 7; // the media row's position before the test

// The parts the controller drives, wired as the window wires them.
struct Rig {
    QWidget window;
    WMain *media = nullptr;
    WSide *side = nullptr;
    MError *error = nullptr;
    SDownloads *downloads = nullptr;
    SCourse *page = nullptr;
    std::unique_ptr<CourseController> controller; // goes first: its decoder's threads end before the parts

    Rig()
    {
        window.resize(900, 600);
        media = new WMain(&window);
        media->resize(600, 400);
        media->build();
        error = new MError;
        media->setOverlay(WMain::Error, error);
        QObject::connect(media, &WMain::errorRequested, error, &MError::Show);
        side = new WSide(&window);
        downloads = new SDownloads;
        side->setPage(WSide::Downloads, downloads);
        controller = std::make_unique<CourseController>(
            CourseController::Parts{&window, media, side, error, downloads}, std::make_unique<NullSoundDevice>());
        installOverlays(media, controller.get());
        page = new SCourse(controller.get());
        side->setPage(WSide::Course, page);
        QObject::connect(side, &WSide::courseRequested, page, &SCourse::Load);
    }

    PlaybackSession *session() const { return controller->session(); }
    WContent *row(const char *hex) const { return page->row(QByteArray::fromHex(hex)); }
    // As the decoder reports a position.
    void report(int second, bool seeked = false) const { emit session()->decoder()->Playing(second, seeked); }
    void play(int from, int to) const
    {
        for (int second = from; second <= to; ++second)
            report(second);
    }
};

enum class Refusal { None, CurrentRow, BusyDecoder, ActiveExam, GateNotPassed };
enum class Ending { ItemStops, WindowCloses, NothingReported };
// What is current when something stops a lesson: the lesson itself, or, after it, an exam
// attempt or a text.
enum class Shown { Lesson, Attempt, Text };
enum class StopPath { DesktopStop, DeleteFile, StopItem, ErrorClose };
enum class Table { Missing, Empty, Earlier };
enum class Answer { PlayNow, RunsOut, Cancel, PlayedAgain, Off };

// A second course for going on from one item to the next: lessons a and m, a text, an exam
// that gates the lessons b and c after it.
const QByteArray flowCid = QByteArray::fromHex("0c0c0c0c0c0c0c0c0c0c0c0c");
const char flowA[] = "a0a0a0a0a0a0a0a0a0a0a0a0";
const char flowT[] = "a1a1a1a1a1a1a1a1a1a1a1a1";
const char flowM[] = "a2a2a2a2a2a2a2a2a2a2a2a2";
const char flowQ[] = "a3a3a3a3a3a3a3a3a3a3a3a3";
const char flowB[] = "a4a4a4a4a4a4a4a4a4a4a4a4";
const char flowC[] = "a5a5a5a5a5a5a5a5a5a5a5a5";

QJsonObject lesson(const char *hex, const char *name)
{
    return QJsonObject{{"type", "vid"}, {"stat", 1}, {"_id", hex}, {"name", name}, {"time", 60000},
                       {"size", QJsonArray{1000000, 0}}, {"cdn", QJsonArray{1}}};
}

} // namespace

Q_DECLARE_METATYPE(Refusal)
Q_DECLARE_METATYPE(Ending)
Q_DECLARE_METATYPE(Shown)
Q_DECLARE_METATYPE(StopPath)
Q_DECLARE_METATYPE(Table)
Q_DECLARE_METATYPE(Answer)

class TestCourseController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void openItem_data();
    void openItem();
    void stopSequence_data();
    void stopSequence();
    void watchedRangesMessage();
    void stopsOnlyThePlayingLesson_data();
    void stopsOnlyThePlayingLesson();
    void noticeWaitsForTheAttempt_data();
    void noticeWaitsForTheAttempt();
    void focusPause_data();
    void focusPause();
    void queueWaitsForTheReader();
    void queueRunsAfterAFailedOpening();
    void loadingCardButtons_data();
    void loadingCardButtons();
    void outboxBytesWithAndWithoutProgress_data();
    void outboxBytesWithAndWithoutProgress();
    void progressKeptPerItem();
    void nextCard_data();
    void nextCard();
    void nextItemOfEveryKind_data();
    void nextItemOfEveryKind();
    void continueFromTheCard_data();
    void continueFromTheCard();
    void rowsFollowTheProgress();
    void downloadWholeCourse();

private:
    // Closes the course of init and opens the second one.
    void openFlowCourse();
    // Opens a media row and waits until its opening has announced itself.
    bool openLesson(const char *hex);
    QString configValue(const QString &key);
    QList<QByteArray> uploads();
    QList<QByteArray> posted();
    // Opens the media row and waits until its opening has announced itself.
    bool openMedia();

    QTemporaryDir storeDir, courseDir, certDir;
    HomeTestServer home;
    std::unique_ptr<Rig> rig;
    QStringList notices; // messages of the dialogs opened
};

void TestCourseController::initTestCase()
{
    corvantaInitResources();
    QVERIFY(storeDir.isValid() && courseDir.isValid() && certDir.isValid());
    QVERIFY(Store::open(storeDir.path()));
    qputenv("CORVANTA_DOWNLOAD_HOSTS", "127.0.0.%1:9");
    QString cert, key, error;
    QVERIFY2(HomeTestServer::makeCertificate(certDir.path(), "home", &cert, &key, &error), qPrintable(error));
    qputenv("CORVANTA_CA_CERTS", cert.toLocal8Bit());
    QCOMPARE(HomeServer::trustExtraAuthorities(), QString());
    QVERIFY(home.start(cert, key));
    qputenv("CORVANTA_HOME_HOST", home.host().toLatin1());
    fillIconTable();
}

void TestCourseController::init()
{
    for (const char *table : {"courses", "downloads", "metas", "passed", "uploads", "watched"})
        QVERIFY(QSqlQuery().exec(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
    QVERIFY(QSqlQuery().exec(QStringLiteral("DELETE FROM configs WHERE key <> 'ver'")));
    Store::loadSettings();
    notices.clear();
    WDialog::setAnswer([this](WDialog *dialog) { notices << dialog->body()->property("text").toString(); });

    // A video whose file is not there, a text, an exam that gates the text after it.
    const QJsonArray data{
        QJsonObject{{"type", "vid"}, {"stat", 1}, {"_id", mediaHex}, {"name", "Scales"}, {"time", 600000},
                    {"size", QJsonArray{1000000, 0}}, {"cdn", QJsonArray{1}}},
        QJsonObject{{"type", "txt"}, {"stat", 1}, {"_id", textHex}, {"name", "Notes"}},
        QJsonObject{{"type", "exm"}, {"stat", 1}, {"_id", examHex}, {"name", "Quiz"}, {"exam", QJsonObject{{"preq", 1}}}},
        QJsonObject{{"type", "txt"}, {"stat", 1}, {"_id", gatedHex}, {"name", "After"}}};
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO courses (lid, cid, info, data, path) VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(lid);
    q.addBindValue(cid);
    q.addBindValue(QStringLiteral(R"({"name":"Piano"})"));
    q.addBindValue(QJsonDocument(data).toJson(QJsonDocument::Compact));
    q.addBindValue(courseDir.path());
    QVERIFY(q.exec());
    ItemMetas::storeResumeSecond(QByteArray::fromHex(mediaHex), storedSecond);
    // The media row's file is missing at the start of every test.
    QFile::remove(QDir(courseDir.path()).filePath(QLatin1String(mediaHex) + QStringLiteral(".tavrel")));

    rig = std::make_unique<Rig>();
    rig->controller->Course(lid, cid);
    QVERIFY(rig->controller->isCourseOpen());
    QCOMPARE(rig->page->rows().size(), 4);
    // The version check's request, answered with nothing to say.
    QTRY_VERIFY(!home.requests().isEmpty());
    home.clearRequests();
}

void TestCourseController::cleanup()
{
    rig.reset();
    WDialog::setAnswer({});
    home.setReplier({});
    home.clearRequests();
}

QString TestCourseController::configValue(const QString &key)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT val FROM configs WHERE key = ?"));
    q.addBindValue(key);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

QList<QByteArray> TestCourseController::uploads()
{
    QList<QByteArray> bodies;
    QSqlQuery q(QStringLiteral("SELECT body FROM uploads ORDER BY id"));
    while (q.next())
        bodies << q.value(0).toByteArray();
    return bodies;
}

QList<QByteArray> TestCourseController::posted()
{
    QList<QByteArray> bodies;
    for (const HomeTestServer::Request &request : home.requests()) {
        if (request.method == "POST")
            bodies << request.body;
    }
    return bodies;
}

bool TestCourseController::openMedia()
{
    return openLesson(mediaHex);
}

bool TestCourseController::openLesson(const char *hex)
{
    rig->controller->OpenItem(rig->row(hex));
    // The opening's first report (-1) starts playback; nothing follows while it waits for data.
    QElapsedTimer waited;
    waited.start();
    while (!rig->session()->isPlaying() && waited.elapsed() < 10000)
        QTest::qWait(10);
    return rig->session()->isPlaying() && rig->controller->current() == rig->row(hex);
}

void TestCourseController::openFlowCourse()
{
    const QJsonArray data{
        lesson(flowA, "Scales"),
        QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", "Practice"}},
        QJsonObject{{"type", "txt"}, {"stat", 1}, {"_id", flowT}, {"name", "Notes"}},
        lesson(flowM, "Arpeggios"),
        QJsonObject{{"type", "exm"}, {"stat", 1}, {"_id", flowQ}, {"name", "Quiz"}, {"exam", QJsonObject{{"preq", 1}}}},
        QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", "Later"}},
        lesson(flowB, "Chords"),
        lesson(flowC, "Etudes")};
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO courses (lid, cid, info, data, path) VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(lid);
    q.addBindValue(flowCid);
    q.addBindValue(QStringLiteral(R"({"name":"Flow"})"));
    q.addBindValue(QJsonDocument(data).toJson(QJsonDocument::Compact));
    q.addBindValue(courseDir.path());
    QVERIFY(q.exec());
    rig->controller->CloseCourse(ErrorKind::None, 0, QString());
    QVERIFY(!rig->controller->isCourseOpen());
    rig->controller->Course(lid, flowCid);
    QVERIFY(rig->controller->isCourseOpen());
    QCOMPARE(rig->page->rows().size(), 6);
}

void TestCourseController::openItem_data()
{
    QTest::addColumn<Refusal>("refusal");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("current");    // the current row afterwards, empty for none
    QTest::addColumn<int>("kind");              // the error overlay's kind afterwards, 0 for none
    QTest::addColumn<QStringList>("notices");

    const QByteArray text(textHex), exam(examHex), media(mediaHex), gated(gatedHex);
    QTest::newRow("opens") << Refusal::None << text << text << 0 << QStringList();
    QTest::newRow("the current row") << Refusal::CurrentRow << text << text << 0 << QStringList();
    QTest::newRow("a busy decoder") << Refusal::BusyDecoder << text << media << 0 << QStringList();
    QTest::newRow("an active exam") << Refusal::ActiveExam << text << exam << 0
                                    << QStringList{QStringLiteral("<div>Exam Active.</div>")};
    QTest::newRow("gate not passed") << Refusal::GateNotPassed << gated << QByteArray() << 5 << QStringList();
}

void TestCourseController::openItem()
{
    QFETCH(Refusal, refusal);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, current);
    QFETCH(int, kind);
    QFETCH(QStringList, notices);

    CourseController *controller = rig->controller.get();
    WContent *row = rig->row(target.constData());
    QVERIFY(row);
    switch (refusal) {
    case Refusal::None:
    case Refusal::GateNotPassed:
        break;
    case Refusal::CurrentRow:
        controller->OpenItem(row);
        break;
    case Refusal::BusyDecoder:
        QVERIFY(openMedia());
        // A second opening queued behind the waiting one.
        rig->session()->decoder()->play(qobject_cast<WMedia *>(rig->row(mediaHex)), 0, Decoder::Options());
        QVERIFY(rig->session()->busy());
        break;
    case Refusal::ActiveExam: {
        auto *exam = qobject_cast<WExam *>(rig->row(examHex));
        controller->OpenItem(exam);
        QCOMPARE(controller->current(), exam);
        exam->active = true;
        break;
    }
    }
    const WContent *before = controller->current();
    QSignalSpy texts(rig->media, &WMain::textRequested);
    QSignalSpy errors(rig->media, &WMain::errorRequested);

    controller->OpenItem(row);

    QCOMPARE(controller->current(), current.isEmpty() ? nullptr : rig->row(current.constData()));
    QCOMPARE(row->isCurrent(), controller->current() == row);
    if (before && before != controller->current())
        QVERIFY(!before->isCurrent());
    // Only an opening shows the text; a refusal leaves what was shown.
    QCOMPARE(texts.count(), refusal == Refusal::None ? 1 : 0);
    QCOMPARE(errors.count(), kind ? 1 : 0);
    if (kind) {
        QCOMPARE(errors.first().at(0).toInt(), kind);
        QVERIFY(!rig->error->isHidden());
        QCOMPARE(rig->error->messageLabel()->text(), QStringLiteral("App Exam."));
        // The overlay's exam button goes to the gate.
        QCOMPARE(controller->gateExam(), rig->row(examHex));
    }
    QCOMPARE(this->notices, notices);
    if (refusal == Refusal::BusyDecoder)
        QVERIFY(rig->session()->item());
    if (refusal == Refusal::ActiveExam)
        qobject_cast<WExam *>(rig->row(examHex))->active = false;
}

void TestCourseController::stopSequence_data()
{
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<int>("position"); // stored for the item afterwards
    QTest::addColumn<bool>("message"); // a watched-ranges message was made
    QTest::addColumn<bool>("sent");    // it went to the home server
    QTest::addColumn<bool>("controls"); // prate and pgain were written

    QTest::newRow("the item stops") << Ending::ItemStops << 70 << true << true << false;
    QTest::newRow("the window closes") << Ending::WindowCloses << 70 << true << false << true;
    QTest::newRow("stopped before any report") << Ending::NothingReported << storedSecond << false << false << false;
}

void TestCourseController::stopSequence()
{
    QFETCH(Ending, ending);
    QFETCH(int, position);
    QFETCH(bool, message);
    QFETCH(bool, sent);
    QFETCH(bool, controls);

    CourseController *controller = rig->controller.get();
    PlaybackSession *session = rig->session();
    const QByteArray id = QByteArray::fromHex(mediaHex);
    Settings::get().pratea = true;
    rig->media->foot()->gain()->step(27, false);
    rig->media->foot()->rate()->step(3, false);
    QCOMPARE(Settings::get().pgain, 27);
    QCOMPARE(Settings::get().prate, 3);

    QVERIFY(openMedia());
    // The queue leaves the file alone while the item plays.
    QVERIFY(rig->downloads->paused());
    if (ending != Ending::NothingReported) {
        rig->play(0, 12);
        rig->report(60, true);
        rig->play(61, 70);
        QCOMPARE(session->watched().lastPosition(), 70);
    }

    QSignalSpy closed(session->decoder(), &Decoder::Closed);
    if (ending == Ending::WindowCloses)
        controller->Shutdown();
    else
        controller->StopItem(false, false);

    QCOMPARE(controller->current(), nullptr);
    QVERIFY(!session->item());
    QVERIFY(!session->isPlaying());
    QCOMPARE(session->watched().lastPosition(), 0);
    if (ending != Ending::WindowCloses) {
        // The queue runs again once the opening has closed the file, not before.
        QVERIFY(rig->downloads->paused());
        QTRY_VERIFY(!rig->downloads->paused());
        QCOMPARE(closed.count(), 1);
        QCOMPARE(session->decoder()->pending(), 0);
    }
    // At shutdown the decoder's thread was waited for.
    QVERIFY(!rig->downloads->paused());
    QCOMPARE(ItemMetas::resumeSecond(id), position);
    QCOMPARE(configValue(QStringLiteral("pgain")), controls ? QStringLiteral("27") : QString());
    QCOMPARE(configValue(QStringLiteral("prate")), controls ? QStringLiteral("3") : QString());

    QByteArray expected;
    expected.append(char(110)).append(char(1)).append(lid).append(cid).append(id);
    expected.append(QByteArray::fromHex("0000" "0002" "000c" "000e")); // (0, 2) and (12, 14)
    if (sent) {
        // Sent, then deleted once the server took it.
        QTRY_COMPARE(posted(), QList<QByteArray>{expected});
        QTRY_COMPARE(uploads(), QList<QByteArray>());
    } else {
        QCOMPARE(uploads(), message ? QList<QByteArray>{expected} : QList<QByteArray>());
        // Nothing is on its way either.
        QCOMPARE(controller->outbox()->inFlight(), 0);
        QCOMPARE(posted(), QList<QByteArray>());
    }
}

void TestCourseController::watchedRangesMessage()
{
    // Ranges in units of 5 s, two big-endian 16-bit numbers each, in the order watched; a
    // stretch of 5 s or less is no range.
    QVERIFY(openMedia());
    rig->play(0, 12);
    rig->report(1300, true);
    rig->play(1301, 1400);
    rig->report(2000, true);
    rig->play(2001, 2005);
    rig->controller->StopItem(false, false);

    const QByteArray id = QByteArray::fromHex(mediaHex);
    QTRY_COMPARE(posted().size(), 1);
    const QByteArray body = posted().first();
    QCOMPARE(body.left(2), QByteArray::fromHex("6e01"));
    QCOMPARE(body.mid(2, 12), lid);
    QCOMPARE(body.mid(14, 12), cid);
    QCOMPARE(body.mid(26, 12), id);
    // (0, 2) and (260, 280).
    QCOMPARE(body.mid(38).toHex(), QByteArray("0000" "0002" "0104" "0118"));
    QCOMPARE(ItemMetas::resumeSecond(id), 2005);
}

void TestCourseController::stopsOnlyThePlayingLesson_data()
{
    QTest::addColumn<Shown>("shown");
    QTest::addColumn<StopPath>("path");
    QTest::addColumn<bool>("stops");

    QTest::newRow("desktop Stop, lesson playing") << Shown::Lesson << StopPath::DesktopStop << true;
    QTest::newRow("desktop Stop, attempt running") << Shown::Attempt << StopPath::DesktopStop << false;
    QTest::newRow("desktop Stop, text shown") << Shown::Text << StopPath::DesktopStop << false;
    QTest::newRow("Delete File, lesson playing") << Shown::Lesson << StopPath::DeleteFile << true;
    QTest::newRow("Delete File of the last lesson, attempt running")
        << Shown::Attempt << StopPath::DeleteFile << false;
    QTest::newRow("Delete File of the last lesson, text shown") << Shown::Text << StopPath::DeleteFile << false;
    QTest::newRow("item stop, attempt running") << Shown::Attempt << StopPath::StopItem << false;
    QTest::newRow("course closed by an error, attempt running") << Shown::Attempt << StopPath::ErrorClose << false;
}

// Every path that stops a lesson stops only the lesson playing now; an exam attempt that
// runs after it keeps its overlay and the window's guard.
void TestCourseController::stopsOnlyThePlayingLesson()
{
    QFETCH(Shown, shown);
    QFETCH(StopPath, path);
    QFETCH(bool, stops);

    CourseController *controller = rig->controller.get();
    auto *media = qobject_cast<WMedia *>(rig->row(mediaHex));
    auto *exam = qobject_cast<WExam *>(rig->row(examHex));
    auto *examOverlay = qobject_cast<MExam *>(rig->media->overlay(WMain::Exam));
    auto *textOverlay = qobject_cast<MText *>(rig->media->overlay(WMain::Text));
    QVERIFY(media && exam && examOverlay && textOverlay);
    QVERIFY(openMedia());
    QVERIFY(QFile::exists(media->filePath(false)));
    if (shown == Shown::Attempt) {
        controller->OpenItem(exam);
        QCOMPARE(controller->current(), exam);
        emit examOverlay->startButton()->Clicked();
        QVERIFY(exam->active);
    } else if (shown == Shown::Text) {
        controller->OpenItem(rig->row(textHex));
        QCOMPARE(controller->current(), rig->row(textHex));
    }
    QCOMPARE(controller->currentMedia(), media);
    WContent *before = controller->current();

    switch (path) {
    case StopPath::DesktopStop:
        emit rig->session()->mpris()->stopRequested();
        break;
    case StopPath::DeleteFile:
        controller->RemoveFiles(media);
        QVERIFY(!QFile::exists(media->filePath(false)));
        break;
    case StopPath::StopItem:
        controller->StopItem(false, false);
        break;
    case StopPath::ErrorClose:
        controller->CloseCourse(ErrorKind::Notice, 0, QStringLiteral("gone"));
        break;
    }

    if (stops) {
        QCOMPARE(controller->current(), nullptr);
        QVERIFY(!rig->session()->item());
        QVERIFY(!rig->session()->isPlaying());
        return;
    }
    QCOMPARE(controller->current(), before);
    QVERIFY(before->isCurrent());
    QVERIFY(controller->isCourseOpen());
    if (shown == Shown::Text) {
        QVERIFY(!textOverlay->isHidden());
        return;
    }
    QVERIFY(!examOverlay->isHidden());
    QVERIFY(exam->active);
    QVERIFY(examOverlay->endButton()->isVisibleTo(examOverlay));
    // The guard still holds: another row is refused with the notice.
    notices.clear();
    controller->OpenItem(rig->row(textHex));
    QCOMPARE(controller->current(), exam);
    QCOMPARE(notices.value(0), QStringLiteral("<div>Exam Active.</div>"));
    // The attempt's own end lets the learner go.
    emit examOverlay->endButton()->Clicked();
    QVERIFY(!exam->active);
    controller->OpenItem(rig->row(textHex));
    QCOMPARE(controller->current(), rig->row(textHex));
}

void TestCourseController::noticeWaitsForTheAttempt_data()
{
    QTest::addColumn<QByteArray>("reply"); // the version check's answer
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("open");        // the exam is open when the answer comes
    QTest::addColumn<bool>("attempt");     // the answer comes while an attempt runs

    QTest::newRow("new version, nothing open") << QByteArray("33-34") << int(ErrorKind::NewVersion) << false << false;
    QTest::newRow("unsupported, nothing open")
        << QByteArray("34-35") << int(ErrorKind::VersionUnsupported) << false << false;
    QTest::newRow("new version, no attempt") << QByteArray("33-34") << int(ErrorKind::NewVersion) << true << false;
    QTest::newRow("unsupported, no attempt") << QByteArray("34-35") << int(ErrorKind::VersionUnsupported) << true << false;
    QTest::newRow("new version during an attempt") << QByteArray("33-34") << int(ErrorKind::NewVersion) << true << true;
    QTest::newRow("unsupported during an attempt")
        << QByteArray("34-35") << int(ErrorKind::VersionUnsupported) << true << true;
}

// A slow home server answers the version check while the learner is in an attempt: the
// attempt keeps its screen, and the notice comes once the attempt is over.
void TestCourseController::noticeWaitsForTheAttempt()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, kind);
    QFETCH(bool, open);
    QFETCH(bool, attempt);

    // A rig of this test's own, whose version check is answered only when the test says.
    rig.reset();
    home.clearRequests();
    home.setReplier([reply](const HomeTestServer::Request &request) {
        HomeTestServer::Reply answer;
        if (request.method == "GET" && request.target.contains("player/"))
            answer.body = reply;
        return answer;
    });
    home.hold();
    QList<QStringList> dialogs; // the buttons of each dialog opened
    WDialog::setAnswer([this, &dialogs](WDialog *dialog) {
        notices << dialog->body()->property("text").toString();
        QStringList buttons;
        for (QPushButton *button : dialog->buttons())
            buttons << button->text();
        dialogs << buttons;
    });
    rig = std::make_unique<Rig>();
    rig->controller->Course(lid, cid);
    QTRY_VERIFY(!home.requests().isEmpty());

    auto *exam = qobject_cast<WExam *>(rig->row(examHex));
    auto *examOverlay = qobject_cast<MExam *>(rig->media->overlay(WMain::Exam));
    QVERIFY(exam && examOverlay);
    rig->side->show();
    if (open)
        rig->controller->OpenItem(exam);
    if (attempt) {
        emit examOverlay->startButton()->Clicked();
        QVERIFY(exam->active);
    }
    QSignalSpy versions(rig->controller->homeServer(), &HomeServer::versionNotice);
    QSignalSpy cards(rig->media, &WMain::errorRequested);
    home.release();
    QVERIFY(versions.wait(10000));
    QCOMPARE(versions.first().at(0).toInt(), kind);

    if (open && !attempt && kind == ErrorKind::NewVersion) {
        // The open exam stays usable under the news, which comes as a dialog.
        QCOMPARE(dialogs, QList<QStringList>{(QStringList{QStringLiteral("App DL"), QStringLiteral("Close")})});
        QCOMPARE(cards.count(), 0);
        QVERIFY(rig->error->isHidden());
        QVERIFY(!examOverlay->isHidden());
        QCOMPARE(rig->controller->current(), static_cast<WContent *>(exam));
        QVERIFY(!rig->side->isHidden());
        return;
    }
    if (!attempt) {
        // Nothing runs: the card shows at once, as at any start; an unsupported version
        // closes what was open first.
        QCOMPARE(cards.count(), 1);
        QCOMPARE(cards.first().at(0).toInt(), kind);
        QVERIFY(!rig->error->isHidden());
        QCOMPARE(rig->side->isHidden(), kind == ErrorKind::VersionUnsupported);
        QVERIFY(dialogs.isEmpty());
        QVERIFY(!rig->controller->current());
        return;
    }

    // The attempt keeps its screen and its guard.
    QCOMPARE(cards.count(), 0);
    QVERIFY(rig->error->isHidden());
    QVERIFY(!examOverlay->isHidden());
    QVERIFY(exam->active);
    QVERIFY(!rig->side->isHidden());
    QVERIFY(dialogs.isEmpty());

    // Its end brings the notice.
    emit examOverlay->endButton()->Clicked();
    QVERIFY(!exam->active);
    if (kind == ErrorKind::NewVersion) {
        // Over the result, which stays.
        QCOMPARE(dialogs, QList<QStringList>{(QStringList{QStringLiteral("App DL"), QStringLiteral("Close")})});
        QCOMPARE(notices, QStringList{QStringLiteral("<div>App UpNew.</div>")});
        QCOMPARE(cards.count(), 0);
        QVERIFY(!examOverlay->isHidden());
        QVERIFY(examOverlay->resultLabel()->isVisibleTo(examOverlay));
        QVERIFY(!rig->side->isHidden());
    } else {
        // This version is done with: its card, and no more courses.
        QVERIFY(dialogs.isEmpty());
        QCOMPARE(cards.count(), 1);
        QCOMPARE(cards.first().at(0).toInt(), kind);
        QVERIFY(!rig->error->isHidden());
        QVERIFY(rig->side->isHidden());
    }
    // Once only.
    rig->controller->AttemptEnded(exam);
    QCOMPARE(dialogs.size(), kind == ErrorKind::NewVersion ? 1 : 0);
    QCOMPARE(cards.count(), kind == ErrorKind::NewVersion ? 0 : 1);
}

void TestCourseController::focusPause_data()
{
    // Steps from a lesson that plays, each with the state it leaves: "away" and "back" are
    // the window losing and gaining the focus; "play", "pause" (the desktop's media
    // controls) and "toggle" (the control bar's button) are the learner's.
    QTest::addColumn<bool>("ppause");
    QTest::addColumn<QStringList>("steps");

    QTest::newRow("away and back") << true << QStringList{"away=paused", "back=playing"};
    QTest::newRow("paused by the learner first") << true << QStringList{"pause=paused", "away=paused", "back=paused"};
    QTest::newRow("toggled off first") << true << QStringList{"toggle=paused", "away=paused", "back=paused"};
    QTest::newRow("learner plays while away") << true << QStringList{"away=paused", "play=playing", "back=playing"};
    QTest::newRow("learner toggles on while away") << true << QStringList{"away=paused", "toggle=playing", "back=playing"};
    QTest::newRow("learner plays and pauses while away")
        << true << QStringList{"away=paused", "play=playing", "pause=paused", "back=paused"};
    QTest::newRow("learner pauses while away") << true << QStringList{"away=paused", "pause=paused", "back=paused"};
    QTest::newRow("away twice") << true << QStringList{"away=paused", "away=paused", "back=playing"};
    QTest::newRow("back twice") << true << QStringList{"away=paused", "back=playing", "pause=paused", "back=paused"};
    QTest::newRow("learner paused, plays while away")
        << true << QStringList{"pause=paused", "away=paused", "toggle=playing", "back=playing"};
    QTest::newRow("a second round") << true
                                    << QStringList{"away=paused", "back=playing", "away=paused", "back=playing"};
    QTest::newRow("setting off") << false << QStringList{"away=playing", "back=playing"};
    QTest::newRow("setting off, paused") << false << QStringList{"pause=paused", "away=paused", "back=paused"};
}

// "Pause and Resume on Window Focus" undoes only its own pause.
void TestCourseController::focusPause()
{
    QFETCH(bool, ppause);
    QFETCH(QStringList, steps);

    Settings::get().ppause = ppause;
    // A lesson that really plays: its whole file is there.
    auto *media = qobject_cast<WMedia *>(rig->row(mediaHex));
    MediaFixtures::Media sound;
    sound.seconds = 60;
    sound.video = false;
    const QString made = MediaFixtures::makeTavrel(media->filePath(false), sound);
    QVERIFY2(made.isEmpty(), qPrintable(made));
    media->MediaItem::size = QFileInfo(media->filePath(false)).size();
    PlaybackSession *session = rig->session();
    rig->controller->OpenItem(media);
    QTRY_VERIFY_WITH_TIMEOUT(session->decoder()->player().isRunningLoop() && session->watched().lastPosition() >= 1,
                             20000);
    QVERIFY(session->isPlaying());
    for (const QString &step : steps) {
        const QString action = step.section(QLatin1Char('='), 0, 0);
        const bool playing = step.section(QLatin1Char('='), 1) == QLatin1String("playing");
        if (action == QLatin1String("away"))
            session->WindowFocus(false);
        else if (action == QLatin1String("back"))
            session->WindowFocus(true);
        else if (action == QLatin1String("play"))
            emit session->mpris()->playRequested();
        else if (action == QLatin1String("pause"))
            emit session->mpris()->pauseRequested();
        else if (action == QLatin1String("toggle"))
            emit rig->media->foot()->playClicked();
        else
            QFAIL(qPrintable(step));
        QVERIFY2(session->isPlaying() == playing, qPrintable(step));
        QCOMPARE(session->decoder()->player().isPlaying(), playing);
    }
}

// The lesson that plays is also on the download queue. When it stops, the queue takes the
// file up again, but only once the stream reader has let it go: nobody ever opens the file
// while another descriptor of the program holds it.
void TestCourseController::queueWaitsForTheReader()
{
    QVERIFY(FileWatch::works());
    auto *media = qobject_cast<WMedia *>(rig->row(mediaHex));
    QVERIFY(media);
    {
        QFile file(media->filePath(false));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString real = QFileInfo(media->filePath(false)).canonicalFilePath();
    QVERIFY(!real.isEmpty());
    std::mutex lock;
    QList<int> heldAtOpen; // for each open of the file, the descriptors already open on it
    FileWatch::start();
    FileWatch::onOpen([&](const FileWatch::Access &access) {
        if (access.real != real)
            return;
        const int held = FileWatch::descriptorsOn(real);
        std::lock_guard<std::mutex> guard(lock);
        heldAtOpen << held;
    });
    auto opens = [&] {
        std::lock_guard<std::mutex> guard(lock);
        return heldAtOpen;
    };

    // The queue runs all day; the lesson goes on it and its download begins (every host is a
    // closed port, so the worker keeps the file while it waits to try again).
    rig->downloads->Window(0, 24);
    rig->controller->AddDownload(media, false);
    QTRY_COMPARE(opens().size(), 1);
    // Playing it: the queue lets go first, then the decoder opens it for the stream reader.
    QVERIFY(openMedia());
    QTRY_COMPARE(opens().size(), 2);
    rig->controller->StopItem(false, false);
    // The queue takes it up again.
    QTRY_COMPARE_WITH_TIMEOUT(opens().size(), 3, 10000);
    QCOMPARE(opens(), (QList<int>{0, 0, 0}));
    FileWatch::onOpen({});
    rig->downloads->Window(-1, 0);
}

// An opening that failed has closed its file before its error is shown: the stop that follows
// finds nothing opening, and the queue runs again.
void TestCourseController::queueRunsAfterAFailedOpening()
{
    auto *media = qobject_cast<WMedia *>(rig->row(mediaHex));
    QVERIFY(media);
    // A folder where the file should be: the opening fails at once.
    QVERIFY(QDir().mkpath(media->filePath(false)));
    QSignalSpy cards(rig->media, &WMain::errorRequested);
    rig->controller->OpenItem(media);
    QVERIFY(rig->downloads->paused());
    QVERIFY(cards.wait(10000));
    QCOMPARE(cards.first().at(0).toInt(), int(ErrorKind::FileOpen));
    QCOMPARE(rig->controller->current(), nullptr);
    QTRY_VERIFY(!rig->downloads->paused());
    QCOMPARE(rig->session()->decoder()->pending(), 0);
    // Nothing is left waiting: a later Closed changes nothing, a new lesson pauses again.
    emit rig->session()->decoder()->Closed();
    QVERIFY(!rig->downloads->paused());
    QVERIFY(QDir(media->filePath(false)).removeRecursively());
    QVERIFY(openMedia());
    QVERIFY(rig->downloads->paused());
}

// The loading card of a download that keeps failing: Retry opens the item again as the error
// overlay's retry does, Close stops it.
void TestCourseController::loadingCardButtons_data()
{
    QTest::addColumn<bool>("retry");
    QTest::newRow("retry") << true;
    QTest::newRow("close") << false;
}

void TestCourseController::loadingCardButtons()
{
    QFETCH(bool, retry);
    CourseController *controller = rig->controller.get();
    PlaybackSession *session = rig->session();
    WContent *media = rig->row(mediaHex);
    MLoad *card = rig->media->loading();
    QVERIFY(openMedia());
    rig->play(0, 9);
    QSignalSpy reports(session->decoder(), &Decoder::Playing);

    // As the stream reader reports its repeated failures.
    emit session->decoder()->Loading(0, QStringLiteral("Error 99 while downloading from http://127.0.0.1:9/a1a2"));
    QVERIFY(!card->isHidden());
    QVERIFY(!card->retryButton()->isHidden());
    QVERIFY(!card->closeButton()->isHidden());
    QTest::mouseClick(retry ? card->retryButton() : card->closeButton(), Qt::LeftButton);

    // Either way the first opening ended as a stop does: its position stored, the queue free.
    QCOMPARE(ItemMetas::resumeSecond(QByteArray::fromHex(mediaHex)), 9);
    if (retry) {
        // The same item opens again: a new opening announces itself, the card waits anew.
        QTRY_VERIFY(reports.contains(QVariantList{PlayingReport::OpeningStarts, false}));
        QCOMPARE(controller->current(), media);
        QCOMPARE(session->item(), qobject_cast<WMedia *>(media));
        QVERIFY(media->isCurrent());
        QVERIFY(!card->isHidden());
        QVERIFY(card->message()->isHidden());
        QVERIFY(card->retryButton()->isHidden());
        QVERIFY(rig->downloads->paused());
    } else {
        QCOMPARE(controller->current(), nullptr);
        QVERIFY(!session->item());
        QVERIFY(!media->isCurrent());
        QVERIFY(card->isHidden());
        // The queue takes the file again once the stream reader has let it go.
        QTRY_VERIFY_WITH_TIMEOUT(!rig->downloads->paused(), 10000);
        QVERIFY(controller->isCourseOpen());
        QTest::qWait(200);
        QVERIFY(!reports.contains(QVariantList{PlayingReport::OpeningStarts, false}));
    }
}

void TestCourseController::outboxBytesWithAndWithoutProgress_data()
{
    QTest::addColumn<Table>("table");
    QTest::newRow("no progress table") << Table::Missing;
    QTest::newRow("an empty one") << Table::Empty;
    QTest::newRow("one with earlier ranges") << Table::Earlier;
}

void TestCourseController::outboxBytesWithAndWithoutProgress()
{
    // What the home server receives for a lesson does not depend on the learner's own record.
    QFETCH(Table, table);
    const QByteArray id = QByteArray::fromHex(mediaHex);
    if (table == Table::Missing)
        QVERIFY(QSqlQuery().exec(QStringLiteral("DROP TABLE watched")));
    if (table == Table::Earlier)
        LessonProgress::record(lid, cid, id, {{1, 3}, {20, 30}}, false, 1);

    QVERIFY(openMedia());
    rig->play(0, 12);
    rig->report(60, true);
    rig->play(61, 70);
    rig->controller->StopItem(false, false);

    QByteArray expected;
    expected.append(char(110)).append(char(1)).append(lid).append(cid).append(id);
    expected.append(QByteArray::fromHex("0000" "0002" "000c" "000e")); // (0, 2) and (12, 14), as watched
    QTRY_COMPARE(posted(), QList<QByteArray>{expected});
    QTRY_COMPARE(uploads(), QList<QByteArray>());

    const QVector<LessonRecord::Range> kept = LessonProgress::course(lid, cid).value(id).ranges;
    switch (table) {
    case Table::Missing:
        QVERIFY(kept.isEmpty());
        // The next tests find the store as a start makes it.
        rig.reset();
        QVERIFY(Store::open(storeDir.path()));
        break;
    case Table::Empty:
        QCOMPARE(kept, (QVector<LessonRecord::Range>{{0, 2}, {12, 14}}));
        break;
    case Table::Earlier:
        QCOMPARE(kept, (QVector<LessonRecord::Range>{{0, 3}, {12, 14}, {20, 30}}));
        break;
    }
}

void TestCourseController::progressKeptPerItem()
{
    const QByteArray id = QByteArray::fromHex(mediaHex);
    QVERIFY(openMedia());
    // Opening it makes it where the learner is, before anything was watched.
    LessonRecord kept = LessonProgress::last(lid, cid);
    QCOMPARE(kept.mid, id);
    QVERIFY(kept.ranges.isEmpty());
    rig->play(0, 40);
    rig->controller->StopItem(false, false);
    kept = LessonProgress::course(lid, cid).value(id);
    QCOMPARE(kept.ranges, (QVector<LessonRecord::Range>{{0, 8}}));
    QVERIFY(!kept.ended);

    // A text page counts as read once it is open; it is now where the learner is.
    rig->controller->OpenItem(rig->row(textHex));
    QCOMPARE(LessonProgress::last(lid, cid).mid, QByteArray::fromHex(textHex));
    QVERIFY(LessonProgress::course(lid, cid).value(QByteArray::fromHex(textHex)).ended);

    // Played from 300 to its end: the part up to the end is kept with the end mark when the
    // end is reported, before the item stops.
    QVERIFY(openMedia());
    rig->report(300, true);
    rig->play(301, 600);
    rig->report(PlayingReport::MediaEnded);
    kept = LessonProgress::course(lid, cid).value(id);
    QCOMPARE(kept.ranges, (QVector<LessonRecord::Range>{{0, 8}, {60, 120}}));
    QVERIFY(kept.ended);
    // The decoder rewinds the item it ended; the stop adds nothing new.
    rig->report(0, true);
    rig->controller->StopItem(false, false);
    QCOMPARE(LessonProgress::course(lid, cid).value(id).ranges, (QVector<LessonRecord::Range>{{0, 8}, {60, 120}}));
    QCOMPARE(LessonProgress::last(lid, cid).mid, id);
}

void TestCourseController::nextCard_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("goesOn"); // the text after the lesson opened
    QTest::newRow("play now") << Answer::PlayNow << true;
    QTest::newRow("the countdown runs out") << Answer::RunsOut << true;
    QTest::newRow("cancel") << Answer::Cancel << false;
    QTest::newRow("played again after its end") << Answer::PlayedAgain << false;
    QTest::newRow("the setting is off") << Answer::Off << false;
}

void TestCourseController::nextCard()
{
    QFETCH(Answer, answer);
    QFETCH(bool, goesOn);
    openFlowCourse();
    MNext *card = rig->controller->nextCard();
    if (answer == Answer::Off)
        Settings::get().pnext = false;
    QVERIFY(openLesson(flowA));
    rig->play(0, 60);
    QVERIFY(card->isHidden());
    rig->report(PlayingReport::MediaEnded);

    if (answer == Answer::Off) {
        QVERIFY(card->isHidden());
        QTest::qWait(200);
    } else {
        QVERIFY(!card->isHidden());
        QVERIFY(card->isCounting());
        // The title stands in its own direction inside the sentence.
        QCOMPARE(card->titleLabel()->text(), QStringLiteral("Next: \u2068Notes\u2069"));
        QCOMPARE(card->secondsLeft(), MNext::countdownSeconds);
        QCOMPARE(card->countdownLabel()->text(), QStringLiteral("Starts in 5 s"));
        // The lesson waits at its end meanwhile.
        QVERIFY(!rig->session()->isPlaying());
        QCOMPARE(rig->controller->current(), rig->row(flowA));
    }
    switch (answer) {
    case Answer::PlayNow:
        card->playButton()->click();
        break;
    case Answer::RunsOut:
        QTRY_COMPARE_WITH_TIMEOUT(card->secondsLeft(), 4, 1500);
        QCOMPARE(card->countdownLabel()->text(), QStringLiteral("Starts in 4 s"));
        QVERIFY(rig->controller->current() == rig->row(flowA));
        QTRY_VERIFY_WITH_TIMEOUT(!card->isCounting(), 6000);
        break;
    case Answer::Cancel:
        card->cancelButton()->click();
        break;
    case Answer::PlayedAgain:
        rig->session()->Play(PlayRequest::Play);
        break;
    case Answer::Off:
        break;
    }
    QVERIFY(card->isHidden());
    QVERIFY(!card->isCounting());
    QCOMPARE(rig->controller->current(), goesOn ? rig->row(flowT) : rig->row(flowA));
    // The ended lesson's record is there either way.
    QVERIFY(LessonProgress::course(lid, flowCid).value(QByteArray::fromHex(flowA)).ended);
}

void TestCourseController::nextItemOfEveryKind_data()
{
    QTest::addColumn<QByteArray>("lesson");
    QTest::addColumn<bool>("quizPassed");   // while the lesson plays
    QTest::addColumn<bool>("quizLost");     // its pass taken back before going on
    QTest::addColumn<QByteArray>("opened"); // the current row afterwards, empty for none
    QTest::addColumn<int>("kind");          // the error overlay's kind, 0 for none
    QTest::addColumn<QString>("title");     // the card's title, empty when there is no card

    QTest::newRow("to a text") << QByteArray(flowA) << false << false << QByteArray(flowT) << 0 << "Notes";
    QTest::newRow("to an exam, not passed over") << QByteArray(flowM) << false << false << QByteArray(flowQ) << 0
                                                  << "Quiz";
    QTest::newRow("to a lesson, across the segment") << QByteArray(flowB) << true << false << QByteArray(flowC) << 0
                                                      << "Etudes";
    QTest::newRow("to a gated lesson") << QByteArray(flowB) << true << true << QByteArray() << 5 << "Etudes";
    QTest::newRow("after the last item") << QByteArray(flowC) << true << false << QByteArray(flowC) << 0 << "";
}

void TestCourseController::nextItemOfEveryKind()
{
    QFETCH(QByteArray, lesson);
    QFETCH(bool, quizPassed);
    QFETCH(bool, quizLost);
    QFETCH(QByteArray, opened);
    QFETCH(int, kind);
    QFETCH(QString, title);
    openFlowCourse();
    auto *quiz = qobject_cast<WExam *>(rig->row(flowQ));
    QVERIFY(quiz);
    quiz->passed = quizPassed;
    MNext *card = rig->controller->nextCard();
    QSignalSpy errors(rig->media, &WMain::errorRequested);
    QSignalSpy exams(rig->media, &WMain::examRequested);

    QVERIFY(openLesson(lesson.constData()));
    rig->play(0, 60);
    rig->report(PlayingReport::MediaEnded);
    if (title.isEmpty()) {
        QVERIFY(card->isHidden());
    } else {
        QCOMPARE(card->titleLabel()->text(), QStringLiteral("Next: \u2068%1\u2069").arg(title));
        if (quizLost)
            quiz->passed = false;
        card->playButton()->click();
    }
    QCOMPARE(rig->controller->current(), opened.isEmpty() ? nullptr : rig->row(opened.constData()));
    QCOMPARE(errors.count(), kind ? 1 : 0);
    if (kind)
        QCOMPARE(errors.first().at(0).toInt(), kind);
    QCOMPARE(exams.count(), opened == QByteArray(flowQ) ? 1 : 0);
    if (opened == QByteArray(flowC) && lesson != opened)
        QTRY_VERIFY(rig->session()->item() == rig->row(flowC));
    // Nothing goes on from a refused item, a text or an exam.
    QTest::qWait(50);
    QVERIFY(card->isHidden());
}

void TestCourseController::continueFromTheCard_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<bool>("opens"); // the item is current and, for a lesson, plays
    QTest::newRow("a lesson") << QByteArray(mediaHex) << true;
    QTest::newRow("a text") << QByteArray(textHex) << true;
    QTest::newRow("a gated item") << QByteArray(gatedHex) << false;
    QTest::newRow("no longer in the course") << QByteArray("e1e2e3e4e5e6e7e8e9eaebec") << false;
}

// The library's Continue opens the course and the item on it; a lesson starts (the decoder
// resumes it by the stored position).
void TestCourseController::continueFromTheCard()
{
    QFETCH(QByteArray, item);
    QFETCH(bool, opens);
    rig->controller->CloseCourse(ErrorKind::None, 0, QString());
    QVERIFY(!rig->controller->isCourseOpen());
    rig->controller->Continue(lid, cid, QByteArray::fromHex(item));
    QVERIFY(rig->controller->isCourseOpen());
    WContent *row = rig->row(item.constData());
    QCOMPARE(rig->controller->current() != nullptr, opens);
    if (!opens)
        return;
    QCOMPARE(rig->controller->current(), row);
    QVERIFY(row->isCurrent());
    if (item == mediaHex)
        QTRY_VERIFY_WITH_TIMEOUT(rig->session()->isPlaying(), 10000);
}

// What is watched shows on the page's rows and headings as the lesson stops, without a
// new page.
void TestCourseController::rowsFollowTheProgress()
{
    openFlowCourse();
    auto *lesson = qobject_cast<WMedia *>(rig->row(flowA));
    QVERIFY(lesson);
    QVERIFY(lesson->doneMark()->isHidden());
    QCOMPARE(lesson->watchedShare(), 0.0);
    QVERIFY(openLesson(flowA));
    rig->play(0, 30);
    rig->controller->StopItem(false, false);
    QCOMPARE(lesson->watchedShare(), 0.5);
    QVERIFY(lesson->doneMark()->isHidden());
    QVERIFY(openLesson(flowA));
    rig->report(30, true);
    rig->play(31, 60);
    rig->report(PlayingReport::MediaEnded);
    QVERIFY(!lesson->doneMark()->isHidden());
    QCOMPARE(lesson->watchedShare(), 1.0);
    // The text was never opened: 0 of 3 in the segment, then 1 once it is.
    WSegment *practice = rig->page->segments().first();
    QCOMPARE(practice->head->countLabel->text(), QStringLiteral("0 of 3 done"));
    rig->controller->OpenItem(rig->row(flowT));
    QCOMPARE(practice->head->countLabel->text(), QStringLiteral("1 of 3 done"));
    // The gate's lock is on the rows after the quiz.
    QVERIFY(!rig->row(flowB)->lockMark()->isHidden());
    QVERIFY(rig->row(flowM)->lockMark()->isHidden());
}

// "Download whole course" queues every lesson whose file is not complete, once.
void TestCourseController::downloadWholeCourse()
{
    openFlowCourse();
    const QString complete = Doc::mediaFilePath(courseDir.path(), QByteArray::fromHex(flowM), false);
    QDir().mkpath(QFileInfo(complete).absolutePath());
    QFile file(complete);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1000000, 'x'));
    file.close();
    rig->downloads->Pause(true);
    rig->controller->DownloadCourse(lid, flowCid);
    rig->controller->DownloadCourse(lid, flowCid);
    QStringList queued;
    for (const DownloadRow &row : DownloadRows::all()) {
        QCOMPARE(row.cid, flowCid);
        QCOMPARE(row.size, qint64(1000000));
        queued << QString::fromLatin1(row.mid.toHex()) + QLatin1Char(' ') + row.name;
    }
    QCOMPARE(queued, (QStringList{QStringLiteral("%1 Scales").arg(flowA), QStringLiteral("%1 Chords").arg(flowB),
                                  QStringLiteral("%1 Etudes").arg(flowC)}));
    QFile::remove(complete);
}

QTEST_MAIN(TestCourseController)
#include "tst_coursecontroller.moc"
