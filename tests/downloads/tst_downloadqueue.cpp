// The download queue against the loopback download server: whole files, continuation,
// server moves, refusals, restarts from byte 0, pause and removal while a file is being
// written, the window's end, a restart of the program, and https on the odd attempts.
#include "QueueFixture.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTest>
#include <QUrlQuery>

#include <memory>
#include <thread>

#include <signal.h>
#include <sys/resource.h>

#include "common/TestDownloadServer.h"
#include "downloads/SDownloader.h"
#include "downloads/SDownloads.h"
#include "downloads/TlsFront.h"
#include "downloads/WDownload.h"
#include "downloads/WFinished.h"
#include "engine/MediaItem.h"
#include "engine/RangeFetch.h"
#include "widgets/BButton.h"
#include "widgets/WLoad.h"

using Fault = TestDownloadServer::Fault;
// Lets the type travel through QVariant, which addColumn() and QFETCH need for their columns.
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(QVector<Fault>)

namespace {
// host, attempt, bytes of one request
struct Sent {
    // The triple that identifies a request in the expectations: {2, 0, 1000} is host 2, attempt 0,
    // continuing from byte 1000.
    int host, attempt;
    qint64 bytes;
    bool operator==(const Sent &o) const { return host == o.host && attempt == o.attempt && bytes == o.bytes; }
};
// A body cut short by the server's close is reported by Qt as a network error, but now and
// then (under load) as a clean end, after which the queue takes the entry up again from
// attempt 0 at the file's new length. Either way the attempts before the retry are plain
// attempt-0 requests, and the retry is the one asked for, from where the file stopped.
QString retryAfterCut(const QVector<Sent> &seen, int retryAttempt)
{
    // The whole sequence goes into the message, since a failure under load is hard to repeat.
    QStringList text;
    for (const Sent &s : seen)
        text << QStringLiteral("(%1,%2,%3)").arg(s.host).arg(s.attempt).arg(s.bytes);
    const QString all = text.join(QLatin1Char(' '));
    // There must be the cut request and at least one retry, and the first has to ask for the file
    // from byte 0.
    if (seen.size() < 2 || !(seen.first() == Sent{0, 0, 0}))
        return QStringLiteral("no cut first request: ") + all;
    // Checks what lies between the first request and the last. With (0,0,0) (0,1,30000) the loop
    // has nothing to check; with (0,0,0) (0,0,30000) (0,1,45000) it accepts the middle one,
    // because 30000 is more than 0.
    for (int i = 1; i + 1 < seen.size(); ++i)
        if (seen[i].host != 0 || seen[i].attempt != 0 || seen[i].bytes <= seen[i - 1].bytes)
            return QStringLiteral("not a clean restart before the retry: ") + all;
    // The offset has to have grown here too: a retry from the previous offset would mean that the
    // bytes received in between were lost.
    const Sent &last = seen.last();
    if (last.host != 0 || last.attempt != retryAttempt || last.bytes <= seen[seen.size() - 2].bytes)
        return QStringLiteral("retry not on attempt %1 from the cut: ").arg(retryAttempt) + all;
    return QString();
}
} // namespace
Q_DECLARE_METATYPE(QVector<Sent>)

namespace QTest {
// Lets QCOMPARE print both lists when they differ. Qt Test frees the result with delete[], so it
// has to come from qstrdup().
template <> char *toString(const QVector<Sent> &list)
{
    QByteArray text;
    for (const Sent &s : list)
        text += "(" + QByteArray::number(s.host) + "," + QByteArray::number(s.attempt) + ","
                + QByteArray::number(s.bytes) + ")";
    return qstrdup(text.constData());
}
} // namespace QTest

// Most tests publish a file in the server's folder, queue it on a real page with a real worker,
// and then compare four things: the page's rows, the downloads table, the local bytes and the
// requests the server saw. The page learns of the worker's progress through the event loop, so
// such checks use the QTRY macros, which keep it running. Qt Test calls init() and cleanup()
// around every test function and data row.
class TestDownloadQueue : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void download_data();
    void download();
    void failedEntryIsSkipped();
    void openFailure();
    void notEnoughSpace();
    void shortWrite();
    void pauseForTheDownloadingItemWaits();
    void pauseForAnotherItemDoesNotWait();
    void playerCloseResumesEvenIfUserPaused();
    void removeWhileDownloading();
    void completeBeforeTheReplyEnds();
    void windowEndStopsTheDownload();
    void windowOffStopsTheDownload();
    void stalledRequestTimesOut();
    void restartContinuesTheFile();
    void networkFailureRetriesOverHttps();
    void untrustedCertificateFailsLikeANetworkError();
    void fruitlessRepliesAreBounded_data();
    void fruitlessRepliesAreBounded();
    void endlessBody();
    void replyRules_data();
    void replyRules();
    void checkedWhenComplete_data();
    void checkedWhenComplete();
    void downloadNowOutsideTheWindow_data();
    void downloadNowOutsideTheWindow();
    void downloadNowEndsWhenPaused();
    void downloadNowWaitsForThePlayersFile();

private:
    // The remote copy of an item's file; returns its bytes.
    QByteArray publish(const QByteArray &mid, bool low, int size);
    QString localPath(const QByteArray &mid, bool low = false) const;
    QByteArray local(const QByteArray &mid, bool low = false) const;
    // The page on a worker with a short retry pause; the window is open all day.
    void makePage(int retrySteps = 1, SDownloader::FreeSpace freeSpace = {});
    // Requests as (host, attempt, bytes), without the copies Qt sends again by itself when a
    // connection drops.
    QVector<Sent> sent() const;
    void add(const QByteArray &mid, int size, const QString &name = QStringLiteral("Lesson"))
    {
        page->Add(lid, cid, mid, 0, size, name);
    }

    QueueFixture fixture;
    std::unique_ptr<QTemporaryDir> tmp;
    std::unique_ptr<TestDownloadServer> server;
    // Owned by the test and deleted in cleanup(); a test that deletes it midway must set it to
    // null or to a new page.
    SDownloads *page = nullptr;
    // The page's clock reads this member through a lambda, so a test moves time by assigning to
    // it.
    QDateTime now;
    const QByteArray lid = QueueFixture::id(0x11), cid = QueueFixture::id(0x22);
    QString course, remote;
};

// Runs once: the store stays open for all tests. If this fails, Qt Test skips them.
void TestDownloadQueue::initTestCase()
{
    qRegisterMetaType<Fault>();
    QVERIFY(fixture.open());
}

void TestDownloadQueue::init()
{
    // The store outlives a single test, so rows left by the previous one have to go before a new
    // page reads them.
    QueueFixture::clear();
    tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(tmp->isValid());
    course = tmp->filePath(QStringLiteral("course"));
    remote = tmp->filePath(QStringLiteral("remote"));
    QVERIFY(fixture.addCourse(lid, cid, course));
    // The server hands out files from the remote folder, which is apart from the course folder
    // where the queue writes.
    server = std::make_unique<TestDownloadServer>(remote);
    QVERIFY(server->start());
    server->useForDownloads();
    // A fixed noon: inside the 0 to 24 window of makePage() and outside a window of 22 to 24,
    // whatever the real time is.
    now = QDateTime(QDate(2026, 3, 10), QTime(12, 0));
}

// Also runs after a failed check, so the page may be null or still downloading. It goes first,
// while the server it talks to and the folder it writes to still exist.
void TestDownloadQueue::cleanup()
{
    delete page;
    page = nullptr;
    server.reset();
    tmp.reset();
}

// Fills the file with pseudo-random bytes that depend on the size and the id, so a misplaced range
// or a mix-up of two files shows in a comparison. On failure the result is empty, which the caller
// can tell from the size. The id must not be empty.
QByteArray TestDownloadQueue::publish(const QByteArray &mid, bool low, int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = quint32(size) * 2654435761u + quint8(mid.at(0));
    for (int i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        // Takes the top byte, because the low bits of such a generator repeat after short periods.
        bytes[i] = char(x >> 24);
    }
    const QString folder = remote + remoteMediaBase(lid, cid);
    QDir().mkpath(folder);
    QFile file(folder + QString::fromLatin1(mid.toHex()) + (low ? QStringLiteral("L.tavrel") : QStringLiteral(".tavrel")));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != size)
        return QByteArray();
    return bytes;
}

// Must give the name the queue itself uses, or the tests would prepare and inspect the wrong file.
// Locally the files lie directly in the course folder, without the remote path.
QString TestDownloadQueue::localPath(const QByteArray &mid, bool low) const
{
    return course + QLatin1Char('/') + QString::fromLatin1(mid.toHex()) + (low ? QStringLiteral("L") : QString())
           + QStringLiteral(".tavrel");
}

// A missing file and an empty one both give an empty array; tests that care check existence
// separately.
QByteArray TestDownloadQueue::local(const QByteArray &mid, bool low) const
{
    QFile file(localPath(mid, low));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestDownloadQueue::makePage(int retrySteps, SDownloader::FreeSpace freeSpace)
{
    // The worker is set up before the page receives it, so the first download already runs with
    // these settings.
    auto *worker = new SDownloader;
    worker->setRetrySteps(retrySteps);
    // An empty function leaves the worker's own way of measuring free space in place.
    if (freeSpace)
        worker->setFreeSpace(std::move(freeSpace));
    page = new SDownloads(nullptr, worker);
    // The clock comes before Window(), so the window is judged by the test's time and not by the
    // real one.
    page->setClock([this] { return now; });
    page->Window(0, 24);
    QVERIFY(page->inWindow());
}

// Drops a request only if it equals the last one kept in host, attempt, offset and path. The path
// matters: two files both fetched from byte 0 give {0, 0, 0} twice in a row, and both must stay.
QVector<Sent> TestDownloadQueue::sent() const
{
    QVector<Sent> list;
    QString lastPath;
    for (const TestDownloadServer::Request &r : server->requests()) {
        const Sent s{r.host, r.attempt, r.bytes};
        if (!list.isEmpty() && list.last() == s && r.path == lastPath)
            continue;
        list.append(s);
        lastPath = r.path;
    }
    return list;
}

// Each row gives the state before the download, the server's scripted answers and the exact
// requests expected. Once a script is used up, the server answers normally.
void TestDownloadQueue::download_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("localBytes");
    QTest::addColumn<bool>("localWrong"); // the local bytes differ from the server's
    QTest::addColumn<QVector<Fault>>("script");
    QTest::addColumn<QVector<Sent>>("requests");
    QTest::addColumn<int>("error"); // 0 = the file completes and the entry goes

    const int n = 150000;
    QTest::newRow("whole file") << n << 0 << false << QVector<Fault>{} << QVector<Sent>{{0, 0, 0}} << 0;
    QTest::newRow("continues a partial file")
        << n << 40000 << false << QVector<Fault>{} << QVector<Sent>{{0, 0, 40000}} << 0;
    // With nothing left to fetch the entry completes without any request; the empty file below is
    // the same case.
    QTest::newRow("already complete") << n << n << false << QVector<Fault>{} << QVector<Sent>{} << 0;
    QTest::newRow("size 0") << 0 << 0 << false << QVector<Fault>{} << QVector<Sent>{} << 0;
    // In these rows the last digit of the status names the next host: 302 leads to host 2, 305 to
    // host 5. The attempt number stays 0, as a move is no failure.
    QTest::newRow("302 moves to server 2")
        << n << 0 << false << QVector<Fault>{Fault::status(302)} << QVector<Sent>{{0, 0, 0}, {2, 0, 0}} << 0;
    // The 1000 bytes already present are kept across the move, so the second host is asked for the
    // rest and not for the whole file.
    QTest::newRow("305 moves to server 5 and keeps the position")
        << n << 1000 << false << QVector<Fault>{Fault::status(305)} << QVector<Sent>{{0, 0, 1000}, {5, 0, 1000}} << 0;
    QTest::newRow("moves twice")
        << n << 0 << false << QVector<Fault>{Fault::status(303), Fault::status(301)}
        << QVector<Sent>{{0, 0, 0}, {3, 0, 0}, {1, 0, 0}} << 0;
    // The local bytes are wrong on purpose. Only a real start from byte 0 makes the finished file
    // equal the server's; keeping the first 5000 would fail the comparison.
    QTest::newRow("400 starts over from byte 0")
        << n << 5000 << true << QVector<Fault>{Fault::status(400)} << QVector<Sent>{{0, 0, 5000}, {0, 0, 0}} << 0;
    QTest::newRow("404 fails") << n << 0 << false << QVector<Fault>{Fault::status(404)} << QVector<Sent>{{0, 0, 0}} << 404;
    // Starts with 700 bytes to show that a refusal neither loses nor changes what was there.
    QTest::newRow("503 fails") << n << 700 << false << QVector<Fault>{Fault::status(503)}
                               << QVector<Sent>{{0, 0, 700}} << 503;
}

void TestDownloadQueue::download()
{
    QFETCH(int, size);
    QFETCH(int, localBytes);
    QFETCH(bool, localWrong);
    QFETCH(QVector<Fault>, script);
    QFETCH(QVector<Sent>, requests);
    QFETCH(int, error);

    const QByteArray mid = QueueFixture::id(0x33);
    const QByteArray source = publish(mid, false, size);
    QCOMPARE(source.size(), size);
    QVERIFY(QDir().mkpath(course));
    {
        QFile file(localPath(mid));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // For localBytes 0 this still creates the file, empty, so the queue also meets an existing
        // file without content.
        QByteArray head = source.left(localBytes);
        if (localWrong)
            head.fill('x');
        QCOMPARE(file.write(head), qint64(localBytes));
    }
    server->setScript(script);
    makePage();
    add(mid, size);

    if (error == 0) {
        // A finished entry leaves the page, so an empty list is the sign of completion.
        QTRY_VERIFY_WITH_TIMEOUT(page->rows().isEmpty(), 20000);
        QCOMPARE(QueueFixture::tableRows(), 0);
        QVERIFY(!page->emptyNotice()->isHidden());
        QCOMPARE(local(mid), source);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(page->rows().first()->error, error, 20000);
        WDownload *row = page->rows().first();
        QVERIFY(!row->errorIcon()->isHidden());
        // An HTTP status gives the icon no tooltip text, unlike the local errors tested further
        // down.
        QCOMPARE(row->errorIcon()->toolTip(), QString());
        QVERIFY(!page->resetButton()->isHidden());
        QCOMPARE(QueueFixture::tableRows(), 1);
        // The error page of the refusal must not end up in the file.
        QCOMPARE(local(mid), source.left(localBytes));
    }
    // The row can change before the worker is idle; the request list is read once no more can
    // follow.
    QTRY_VERIFY_WITH_TIMEOUT(!page->worker()->busy, 5000);
    QCOMPARE(sent(), requests);
    // Every request names the same file with the format and client numbers.
    const QString path = remoteMediaBase(lid, cid) + QString::fromLatin1(mid.toHex()) + QStringLiteral(".tavrel");
    // Goes through the raw list, including the repeats that sent() leaves out.
    for (const TestDownloadServer::Request &r : server->requests()) {
        QCOMPARE(r.path, path);
        const QUrlQuery query(r.query);
        QCOMPARE(query.queryItemValue(QStringLiteral("f")), QStringLiteral("3"));
        QCOMPARE(query.queryItemValue(QStringLiteral("v")), QStringLiteral("33"));
        QVERIFY(r.query.startsWith(QStringLiteral("r=")));
    }
}

void TestDownloadQueue::failedEntryIsSkipped()
{
    const QByteArray a = QueueFixture::id(0x41), b = QueueFixture::id(0x42);
    const QByteArray sa = publish(a, false, 20000), sb = publish(b, false, 30000);
    // Answers by arrival: the 404 meets A's first request, and B and the later retry get normal
    // answers.
    server->setScript({Fault::status(404)});
    makePage();
    add(a, sa.size(), QStringLiteral("A"));
    add(b, sb.size(), QStringLiteral("B"));
    // One row left means B has finished although A, ahead of it, failed.
    QTRY_COMPARE_WITH_TIMEOUT(page->rows().size(), 1, 20000);
    QCOMPARE(page->rows().first()->name, QStringLiteral("A"));
    QCOMPARE(page->rows().first()->error, 404);
    QCOMPARE(local(b), sb);
    QVERIFY(!page->resetButton()->isHidden());

    // After a reset the failed entry is tried again (the server now has it).
    page->ResetErrors();
    QVERIFY(page->resetButton()->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(page->rows().isEmpty(), 20000);
    QCOMPARE(local(a), sa);
    // A, then B, then A again after the reset. All three ask from byte 0, and the changing path
    // keeps sent() from merging them.
    QCOMPARE(sent(), (QVector<Sent>{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}));
}

void TestDownloadQueue::openFailure()
{
    const QByteArray mid = QueueFixture::id(0x51);
    publish(mid, false, 1000);
    const QString missing = tmp->filePath(QStringLiteral("no/such/folder"));
    // Replaces the course row from init() with one whose folder does not exist.
    QVERIFY(fixture.addCourse(lid, cid, missing, false));
    makePage();
    add(mid, 1000);
    QTRY_COMPARE_WITH_TIMEOUT(page->rows().first()->error, 2, 10000);
    QCOMPARE(page->rows().first()->errorIcon()->toolTip(),
             QStringLiteral("Error %1 occurred while opening the file.").arg(int(QFileDevice::OpenError)));
    // The queue must report the error instead of creating the folder, for example when a drive is
    // not mounted.
    QVERIFY(!QFileInfo::exists(missing));
    // The file is opened before the server is asked, so a failure there costs no request.
    QCOMPARE(server->requestCount(), 0);
}

void TestDownloadQueue::notEnoughSpace()
{
    const QByteArray mid = QueueFixture::id(0x52);
    publish(mid, false, 50000);
    QVERIFY(QDir().mkpath(course));
    {
        QFile file(localPath(mid));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(10000, 'a'));
    }
    // 40000 bytes are missing and 39999 are free.
    makePage(1, [](const QString &) { return qint64(39999); });
    add(mid, 50000);
    QTRY_COMPARE_WITH_TIMEOUT(page->rows().first()->error, 1, 10000);
    QCOMPARE(page->rows().first()->errorIcon()->toolTip(),
             QStringLiteral("There was not enough disk space to save the file."));
    // The progress already made is shown despite the error: 10000 of 50000 bytes is 20%.
    QCOMPARE(page->rows().first()->percentLabel()->text(), QStringLiteral("20%"));
    // The space check comes before the request.
    QCOMPARE(server->requestCount(), 0);
}

void TestDownloadQueue::shortWrite()
{
    const QByteArray mid = QueueFixture::id(0x53);
    const QByteArray source = publish(mid, false, 400000);
    QVERIFY(QDir().mkpath(course));
    // A file size limit for the process makes the volume refuse the rest of a block, the
    // way a full disk does. The store's file stays far below it.
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    // The default action of SIGXFSZ ends the process. Ignored, the signal turns into a failed
    // write, which is what the test needs.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    // Only the soft limit is lowered, so the process may raise it again afterwards. At 100000
    // bytes it falls inside the 400000 byte file.
    limited.rlim_cur = 100000;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    makePage();
    add(mid, source.size());
    // qWaitFor() and not a QTRY macro: the macro would return from the test on failure and leave
    // the limit in force for the tests after it. The limit and the handler are restored before the
    // result is checked.
    const bool failed = QTest::qWaitFor([this] { return !page->rows().isEmpty() && page->rows().first()->error == 3; }, 20000);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    QVERIFY(failed);
    WDownload *row = page->rows().first();
    QCOMPARE(row->errorIcon()->toolTip(),
             QStringLiteral("Error %1 occurred while writing the file.").arg(int(QFileDevice::WriteError)));
    QVERIFY(!page->resetButton()->isHidden());
    QTRY_VERIFY(!page->worker()->busy);
    // What was written stays and is the server's first bytes.
    const QByteArray got = local(mid);
    // The exact size depends on how the blocks fell against the limit, so the checks ask for a
    // correct beginning and not for a fixed length.
    QVERIFY(got.size() <= 100000);
    QCOMPARE(got, source.left(got.size()));
    // A write error is not retried: asking the server again would not help a full disk.
    QCOMPARE(sent().size(), 1);
    // The percentage is cut off, not rounded; if all 100000 bytes had landed, it would read 25%.
    QCOMPARE(row->percentLabel()->text(), QStringLiteral("%1%").arg(int(got.size() * 100.0 / source.size())));
}

void TestDownloadQueue::pauseForTheDownloadingItemWaits()
{
    const QByteArray mid = QueueFixture::id(0x61);
    const QByteArray source = publish(mid, false, 200000);
    // A slow reply keeps the download running long enough to be interrupted in the middle.
    server->setScript({Fault::trickle(2000, 20)});
    makePage();
    add(mid, source.size());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(localPath(mid)).size() > 0, 10000);
    QTRY_VERIFY(!page->rows().first()->percentLabel()->text().isEmpty());

    page->Pause(true, mid);
    // The worker has closed the file by the time the player gets it.
    QVERIFY(!page->worker()->busy);
    // The size at the pause is the reference for the rest: it must not grow while paused, and the
    // next request must start exactly there.
    const qint64 kept = QFileInfo(localPath(mid)).size();
    QVERIFY(kept > 0 && kept < source.size());
    WDownload *row = page->rows().first();
    // Pause() waits for the worker but not for its report, which reaches the page through the
    // event loop.
    QTRY_COMPARE(row->error, -1); // interrupted, once its report is in
    QVERIFY(row->spinner()->isHidden());
    // An interruption is no failure, so the row has not even made an error icon.
    QVERIFY(!row->errorIcon());
    QVERIFY(!row->percentLabel()->text().isEmpty());
    QCOMPARE(page->pauseButton()->iconName(), QStringLiteral("play_on"));
    // Gives a late write the time to show up in the size.
    QTest::qWait(200);
    QCOMPARE(QFileInfo(localPath(mid)).size(), kept);

    page->Pause(false);
    QTRY_VERIFY_WITH_TIMEOUT(page->rows().isEmpty(), 20000);
    QCOMPARE(local(mid), source);
    const QVector<Sent> list = sent();
    QCOMPARE(list.size(), 2);
    // Resuming is no retry after a failure: the attempt number is 0 again.
    QCOMPARE(list.at(1), (Sent{0, 0, kept}));
}

void TestDownloadQueue::pauseForAnotherItemDoesNotWait()
{
    const QByteArray mid = QueueFixture::id(0x62);
    const QByteArray source = publish(mid, false, 30000);
    // Starts with no permits, so the worker blocks in its free-space query at a known point. It is
    // shared, because the worker's copy of the function may outlive this function's own variable.
    auto gate = std::make_shared<QSemaphore>();
    // The worker stops inside its start until the test lets it go on.
    makePage(1, [gate](const QString &) {
        gate->acquire();
        // With this negative answer the download goes ahead, as the end of the test shows.
        return qint64(-1);
    });
    add(mid, source.size());
    QVERIFY(page->worker()->busy);

    // An id that is not in the queue: the player opens some other file, so there is no reason to
    // hold it up.
    page->Pause(true, QueueFixture::id(0x7f));
    QVERIFY(page->worker()->busy); // returned without waiting for the worker
    gate->release();
    QTRY_VERIFY_WITH_TIMEOUT(!page->worker()->busy, 10000);
    QTRY_COMPARE(page->rows().first()->error, -1);

    // The same item: Pause returns only once the worker has let go of the file.
    page->Pause(false);
    QVERIFY(page->worker()->busy);
    // The next Pause() blocks this thread until the worker lets go, so the permit has to come from
    // another one. The delay makes sure that Pause() is already waiting by then.
    std::thread later([gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        gate->release();
    });
    page->Pause(true, mid);
    // Noted as soon as Pause() returns but checked after the join: a failing check would leave the
    // function with the thread still joinable, and that ends the program.
    const bool busy = page->worker()->busy;
    later.join();
    QVERIFY(!busy);

    // Plenty of permits, so the remaining starts pass the gate without stopping.
    gate->release(100);
    page->Pause(false);
    QTRY_VERIFY_WITH_TIMEOUT(page->rows().isEmpty(), 20000);
    QCOMPARE(local(mid), source);
}

void TestDownloadQueue::playerCloseResumesEvenIfUserPaused()
{
    const QByteArray mid = QueueFixture::id(0x63);
    const QByteArray source = publish(mid, false, 30000);
    makePage();
    page->pauseButton()->click(); // the user pauses
    QVERIFY(page->paused());
    add(mid, source.size());
    // A paused queue takes new entries but does not start them.
    QVERIFY(!page->worker()->busy);
    page->Pause(true, QueueFixture::id(0x70)); // the player opens something
    // Closing the player lifts the user's own pause too; there is one paused state, not one for
    // each cause.
    page->Pause(false);                        // and closes it
    QVERIFY(!page->paused());
    QTRY_VERIFY_WITH_TIMEOUT(page->rows().isEmpty(), 20000);
    QCOMPARE(local(mid), source);
}

void TestDownloadQueue::removeWhileDownloading()
{
    const QByteArray a = QueueFixture::id(0x64), b = QueueFixture::id(0x65);
    const QByteArray sa = publish(a, false, 300000), sb = publish(b, false, 20000);
    server->setScript({Fault::trickle(2000, 20)});
    makePage();
    add(a, sa.size(), QStringLiteral("A"));
    add(b, sb.size(), QStringLiteral("B"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(localPath(a)).size() > 0, 10000);
    // Remembered before the removal, because the row that carries the name is gone afterwards.
    const int first = page->currentId();
    page->Remove(page->rows().first());
    // The row and its record go at once, without waiting for the worker to stop.
    QCOMPARE(page->rows().size(), 1);
    QCOMPARE(QueueFixture::tableRows(), 1);
    // B waits for the worker's report about A.
    QCOMPARE(page->currentId(), first);
    QTRY_VERIFY_WITH_TIMEOUT(page->rows().isEmpty(), 20000);
    QCOMPARE(local(b), sb);
    // A's partial file stays in the course folder.
    const qint64 kept = QFileInfo(localPath(a)).size();
    QVERIFY(kept > 0 && kept < sa.size());
    // One request for A and one for B: the removed entry is not tried again.
    QCOMPARE(sent().size(), 2);
}

void TestDownloadQueue::completeBeforeTheReplyEnds()
{
    const QByteArray a = QueueFixture::id(0x66), b = QueueFixture::id(0x67);
    // The server holds more than the entry asks for, and sends it slowly.
    const QByteArray sa = publish(a, false, 400000), sb = publish(b, false, 20000);
    server->setScript({Fault::trickle(4000, 20)});
    makePage();
    // Queued with 8000 bytes although the server holds 400000, so the entry is complete long
    // before the reply is.
    add(a, 8000, QStringLiteral("A"));
    add(b, sb.size(), QStringLiteral("B"));
    // A goes as soon as its size is reached, while its reply would run on for seconds.
    QTRY_VERIFY_WITH_TIMEOUT(page->rows().isEmpty() || page->rows().first()->name == QLatin1String("B"), 10000);
    QCOMPARE(QueueFixture::tableRows() <= 1, true);
    QTRY_VERIFY_WITH_TIMEOUT(page->rows().isEmpty(), 20000);
    QCOMPARE(server->requests().first().path.endsWith(QString::fromLatin1(a.toHex()) + QStringLiteral(".tavrel")), true);
    // The server sees the connection close, so the worker dropped the reply instead of reading it
    // to the end.
    QTRY_VERIFY(server->requests().first().closed);
    QVERIFY(server->requests().first().sent < sa.size());
    QCOMPARE(local(b), sb);
    const QByteArray got = local(a);
    // The block that reaches the size may carry the file past 8000 bytes. The check allows this
    // but requires that the bytes are the beginning of the source.
    QVERIFY(got.size() >= 8000 && got.size() < sa.size());
    QCOMPARE(got, sa.left(got.size()));
}

void TestDownloadQueue::windowEndStopsTheDownload()
{
    const QByteArray mid = QueueFixture::id(0x68);
    const QByteArray source = publish(mid, false, 300000);
    server->setScript({Fault::trickle(2000, 20)});
    makePage();
    // One second before the window of 22 to 24 ends. The page's timer is then set to 2000 ms,
    // which takes it past midnight.
    now = QDateTime(QDate(2026, 3, 10), QTime(23, 59, 59));
    page->Window(22, 24);
    QVERIFY(page->inWindow());
    QCOMPARE(page->timer().interval(), 2000);
    add(mid, source.size());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(localPath(mid)).size() > 0, 10000);
    // Moves the clock over midnight. Nothing tells the page; it has to notice when its own timer
    // fires.
    now = QDateTime(QDate(2026, 3, 11), QTime(0, 0, 1));
    QTRY_VERIFY_WITH_TIMEOUT(!page->inWindow(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!page->worker()->busy, 10000);
    QTRY_COMPARE(page->rows().first()->error, -1);
    // Stopped by the window and not by a pause, so the button does not show the paused icon.
    QCOMPARE(page->pauseButton()->iconName(), QStringLiteral("pause"));
    QTest::qWait(200);
    QVERIFY(!page->worker()->busy);
    // The interrupted entry stays queued but is not started again outside the window.
    QCOMPARE(sent().size(), 1);
}

void TestDownloadQueue::windowOffStopsTheDownload()
{
    const QByteArray a = QueueFixture::id(0x6a), b = QueueFixture::id(0x6b);
    const QByteArray sa = publish(a, false, 300000), sb = publish(b, false, 1000);
    server->setScript({Fault::trickle(2000, 20)});
    makePage();
    add(a, sa.size(), QStringLiteral("A"));
    add(b, sb.size(), QStringLiteral("B"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(localPath(a)).size() > 0, 10000);
    // Turns the window off altogether during a download, which must stop the running file too and
    // not just the next start.
    page->Window(-1, 0);
    QVERIFY(!page->offNotice()->isHidden());
    QVERIFY(page->pauseButton()->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(!page->worker()->busy, 10000);
    QTRY_COMPARE(page->rows().first()->error, -1);
    QTest::qWait(200);
    // Neither the interrupted entry nor the next one starts.
    QCOMPARE(page->rows().size(), 2);
    QVERIFY(!page->worker()->busy);
    QCOMPARE(sent().size(), 1);
    // B's file is created when its download starts, so its absence shows that B was not touched.
    QVERIFY(!QFileInfo::exists(localPath(b)));
}

void TestDownloadQueue::stalledRequestTimesOut()
{
    const QByteArray mid = QueueFixture::id(0x6c);
    const QByteArray source = publish(mid, false, 100000);
    // Attempt 0 goes silent after 20000 bytes; 2 is the next plain one (1 is https, which
    // this server cannot speak, so it times out too).
    server->setScript({Fault::stall(20000, 60000)}, TestDownloadServer::ByAttempt);
    auto *worker = new SDownloader;
    worker->setRetrySteps(1);
    // Far below the 60000 of the stall, so it is the worker's timeout that ends the request and
    // not the server.
    worker->setTransferTimeout(500);
    page = new SDownloads(nullptr, worker);
    page->setClock([this] { return now; });
    page->Window(0, 24);
    add(mid, source.size());
    QTRY_VERIFY_WITH_TIMEOUT(page->rows().isEmpty(), 20000);
    QCOMPARE(local(mid), source);
    const QVector<Sent> list = sent();
    QCOMPARE(list.first(), (Sent{0, 0, 0}));
    // The 20000 bytes from before the silence are kept: attempt 2 asks for the rest.
    QCOMPARE(list.last(), (Sent{0, 2, 20000}));
}

void TestDownloadQueue::restartContinuesTheFile()
{
    const QByteArray mid = QueueFixture::id(0x69);
    const QByteArray source = publish(mid, false, 300000);
    server->setScript({Fault::trickle(2000, 20)});
    makePage();
    add(mid, source.size());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(localPath(mid)).size() > 0, 10000);
    delete page; // the program ends mid-file
    page = nullptr;
    // Measured after the page is gone, so it is the final size that the new page will find.
    const qint64 kept = QFileInfo(localPath(mid)).size();
    QVERIFY(kept > 0 && kept < source.size());
    QCOMPARE(local(mid), source.left(int(kept)));

    // Nothing is added here: the new page takes the entry from the store.
    makePage();
    QTRY_VERIFY_WITH_TIMEOUT(page->rows().isEmpty(), 20000);
    QCOMPARE(local(mid), source);
    // The offset comes from the file on disk, so the second run asks from just where the first one
    // stopped.
    QCOMPARE(sent().last(), (Sent{0, 0, kept}));
}

void TestDownloadQueue::networkFailureRetriesOverHttps()
{
    QString cert, key, error;
    QVERIFY2(TlsFront::makeCertificate(tmp->path(), &cert, &key, &error), qPrintable(error));
    TlsFront front;
    QVERIFY(front.start(server->port(), cert, key));
    // Sends the queue through the front instead of straight to the server. This has to happen
    // before the page starts a download.
    qputenv("CORVANTA_DOWNLOAD_HOSTS", front.hostPattern().toLocal8Bit());
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    const QList<QSslCertificate> before = ssl.caCertificates();
    // Makes the test's own certificate trusted, so the https attempt can pass normal verification.
    // The old list is kept, to be put back below.
    ssl.setCaCertificates(before + QSslCertificate::fromPath(cert));
    QSslConfiguration::setDefaultConfiguration(ssl);

    const QByteArray mid = QueueFixture::id(0x71);
    const QByteArray source = publish(mid, false, 100000);
    // Attempt 0 is cut off, attempt 1 (https) goes through.
    server->setScript({Fault::cut(30000)}, TestDownloadServer::ByAttempt);
    // Three steps give the retry a pause long enough to be measured at the end.
    makePage(3);
    add(mid, source.size());
    QTRY_VERIFY_WITH_TIMEOUT(page->rows().isEmpty(), 20000);
    // The default configuration belongs to the whole process; the next test relies on this
    // certificate not being trusted.
    ssl.setCaCertificates(before);
    QSslConfiguration::setDefaultConfiguration(ssl);

    QCOMPARE(local(mid), source);
    const QString retry = retryAfterCut(sent(), 1);
    QVERIFY2(retry.isEmpty(), qPrintable(retry));
    const QVector<TestDownloadServer::Request> requests = server->requests();
    // The retry waits its three steps of 100 ms.
    QVERIFY(requests.last().ms - requests.first().ms >= 300);
    QVERIFY(front.connections().contains(true));
    // The first connection is plain, and a TLS one comes later.
    QCOMPARE(front.connections().first(), false);
    QVERIFY(front.handshakes() >= 1);
}

// The same set-up as the test above, but the certificate is not added to the trusted ones. The
// https attempt has to fail and be followed by a plain one, without an error on the entry.
void TestDownloadQueue::untrustedCertificateFailsLikeANetworkError()
{
    QString cert, key, error;
    QVERIFY2(TlsFront::makeCertificate(tmp->path(), &cert, &key, &error), qPrintable(error));
    TlsFront front;
    QVERIFY(front.start(server->port(), cert, key));
    qputenv("CORVANTA_DOWNLOAD_HOSTS", front.hostPattern().toLocal8Bit());

    const QByteArray mid = QueueFixture::id(0x72);
    const QByteArray source = publish(mid, false, 100000);
    server->setScript({Fault::cut(30000)}, TestDownloadServer::ByAttempt);
    makePage(1);
    add(mid, source.size());
    QTRY_VERIFY_WITH_TIMEOUT(page->rows().isEmpty(), 20000);
    QCOMPARE(local(mid), source);
    // The https attempt never reached the server; the next plain one did.
    const QString retry = retryAfterCut(sent(), 2);
    QVERIFY2(retry.isEmpty(), qPrintable(retry));
    // The client broke off at the certificate, so no handshake completed, although a TLS
    // connection did arrive.
    QCOMPARE(front.handshakes(), 0);
    QVERIFY(front.connections().contains(true));
}

// Answers that could keep the queue asking for ever without gaining a byte.
void TestDownloadQueue::fruitlessRepliesAreBounded_data()
{
    QTest::addColumn<Fault>("answer");
    QTest::addColumn<bool>("shortRemote"); // the server's copy is shorter than the queued size
    QTest::newRow("302 for ever") << Fault::status(302) << false;
    QTest::newRow("300 for ever") << Fault::status(300) << false;
    QTest::newRow("400 for ever") << Fault::status(400) << false;
    QTest::newRow("the server's file is shorter") << Fault::normal() << true;
}

void TestDownloadQueue::fruitlessRepliesAreBounded()
{
    QFETCH(Fault, answer);
    QFETCH(bool, shortRemote);
    const QByteArray mid = QueueFixture::id(0x7a);
    const int size = 60000;
    const QByteArray source = publish(mid, false, size);
    QVERIFY(QDir().mkpath(course));
    // The local copy holds everything the server has, so no answer brings a byte.
    {
        QFile file(localPath(mid));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(source), qint64(size));
    }
    server->setDefault(answer);
    const int limit = 5;
    auto *worker = new SDownloader;
    worker->setRetrySteps(1);
    // Lowered to 5, so that the test reaches the bound within its time limit.
    worker->setAttemptLimit(limit);
    page = new SDownloads(nullptr, worker);
    page->setClock([this] { return now; });
    page->Window(0, 24);
    // The entry has to ask for more than the 60000 bytes on disk, or it would complete at once:
    // 61000 where the server's file is too short, 120000 in the other rows.
    add(mid, shortRemote ? size + 1000 : size * 2);
    QTRY_COMPARE_WITH_TIMEOUT(page->rows().first()->error, int(ErrorKind::FetchStalled), 30000);
    WDownload *row = page->rows().first();
    QCOMPARE(row->errorIcon()->toolTip(), QStringLiteral("The server sent nothing more of this file after many tries."));
    QVERIFY(!page->resetButton()->isHidden());
    QTRY_VERIFY(!page->worker()->busy);
    // Waits for one request too many and expects none: the entry has given up and does not go on
    // in the background.
    QVERIFY(!server->waitForRequests(server->requestCount() + 1, 500));
    const QVector<TestDownloadServer::Request> requests = server->requests();
    QCOMPARE(requests.size(), limit);
    // Failures of one kind in a row wait longer and longer between them: the pause after
    // the n-th comes before request n + 1.
    int pauses = 0;
    // Five requests have four pauses between them, so n runs from 1 to 4. No pause is demanded for
    // the short file, whose replies are not failures.
    for (int n = 1; n < limit; ++n)
        pauses += shortRemote ? 0 : FetchBudget::backoff(n);
    // Allows 50 ms for the inexact timing of timers and arrivals.
    QVERIFY2(requests.last().ms - requests.first().ms >= pauses - 50,
             qPrintable(QString::number(requests.last().ms - requests.first().ms)));
    // A 400 starts the file over; otherwise nothing was lost.
    QCOMPARE(local(mid), answer.code == 400 ? QByteArray() : source);
}

void TestDownloadQueue::endlessBody()
{
    const QByteArray mid = QueueFixture::id(0x7b);
    const QByteArray source = publish(mid, false, 3 * 1024 * 1024);
    // A body that goes on past the end of the file: the queue has to stop by its own count and
    // cannot wait for the reply to finish.
    server->setDefault(Fault::endless());
    makePage();
    add(mid, source.size());
    QTRY_VERIFY_WITH_TIMEOUT(page->rows().isEmpty(), 30000);
    QTRY_VERIFY(!page->worker()->busy);
    // Exactly the queued size, without anything from the surplus.
    QCOMPARE(QFileInfo(localPath(mid)).size(), qint64(source.size()));
    QVERIFY(local(mid) == source);
    QTRY_VERIFY_WITH_TIMEOUT(server->requests().first().closed, 5000);
    // Buffers along the way may hold data beyond the file, hence the allowance of 64 MiB; without
    // an abort the amount would go on growing.
    QVERIFY(server->requests().first().sent < source.size() + 64 * 1024 * 1024);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in KiB, so the division gives MiB. It is the peak of the whole
    // process, earlier tests included, and shows that the body was not collected in memory.
    QVERIFY2(usage.ru_maxrss / 1024 < 200, qPrintable(QString::number(usage.ru_maxrss / 1024)));
}

// The local file holds 50000 of 200000 bytes, so a fitting reply brings either the missing 150000
// or the whole file.
void TestDownloadQueue::replyRules_data()
{
    QTest::addColumn<Fault>("first"); // the answer to the first request; later ones are normal
    QTest::addColumn<bool>("taken");  // its bytes go into the file
    QTest::newRow("206 at the offset") << Fault::staticFile() << true;
    QTest::newRow("206 for another offset") << Fault::misplaced(-1000) << false;
    // Taken although a range was asked for: the file must come out right with this single request,
    // so the first 50000 bytes may not be appended a second time.
    QTest::newRow("200 with the whole file") << Fault::wholeFile() << true;
    QTest::newRow("200, a length that fits neither") << Fault::resized(-700) << false;
}

void TestDownloadQueue::replyRules()
{
    QFETCH(Fault, first);
    QFETCH(bool, taken);
    const QByteArray mid = QueueFixture::id(0x7c);
    const QByteArray source = publish(mid, false, 200000);
    QVERIFY(QDir().mkpath(course));
    {
        QFile file(localPath(mid));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(source.left(50000)), qint64(50000));
    }
    server->setScript({first}, TestDownloadServer::ByAttempt);
    // The retry after a refused answer is attempt 1, over https, which this server cannot
    // speak: it times out, and attempt 2 goes plain again.
    auto *worker = new SDownloader;
    worker->setRetrySteps(1);
    // Keeps the wait short when the https attempt meets a server that does not answer it.
    worker->setTransferTimeout(500);
    page = new SDownloads(nullptr, worker);
    page->setClock([this] { return now; });
    page->Window(0, 24);
    add(mid, source.size());
    QTRY_VERIFY_WITH_TIMEOUT(page->rows().isEmpty(), 20000);
    QVERIFY(local(mid) == source);
    const QVector<TestDownloadServer::Request> requests = server->requests();
    // The offset travels twice, in the Range header and in the query, and both must name the size
    // of the local file.
    QCOMPARE(requests.first().range, QByteArray("bytes=50000-"));
    QCOMPARE(requests.first().query, QStringLiteral("r=0&f=3&v=33&bytes=50000"));
    // A refused answer appended nothing: the retry asks from the same offset.
    if (taken)
        QCOMPARE(sent().size(), 1);
    else
        QCOMPARE(sent().last().bytes, qint64(50000));
}

void TestDownloadQueue::checkedWhenComplete_data()
{
    QTest::addColumn<QVector<Fault>>("script"); // by arrival; later answers are normal
    QTest::addColumn<bool>("alteredOnServer");
    QTest::addColumn<int>("error"); // 0 = the entry completes and goes
    QTest::newRow("the publisher's bytes") << QVector<Fault>{} << false << 0;
    // A file that fails the check once is fetched again; a second failure, as in the row below, is
    // final.
    QTest::newRow("spoilt once, right the second time") << QVector<Fault>{Fault::corrupt()} << false << 0;
    QTest::newRow("altered on the server") << QVector<Fault>{} << true << int(ErrorKind::FetchUnverified);
}

void TestDownloadQueue::checkedWhenComplete()
{
    QFETCH(QVector<Fault>, script);
    QFETCH(bool, alteredOnServer);
    QFETCH(int, error);
    const QByteArray mid = QueueFixture::id(0x7d);
    const QByteArray source = publish(mid, false, 120000);
    // Taken from the true bytes, before the server's copy may be altered.
    const QByteArray sha = QCryptographicHash::hash(source, QCryptographicHash::Sha256);
    // The course document names the file's hash.
    QSqlQuery update;
    update.prepare(QStringLiteral("UPDATE courses SET data=? WHERE lid=? AND cid=?"));
    update.addBindValue(QStringLiteral(R"([{"_id":"%1","type":"vid","stat":1,"cdn":[1],"size":[%2,0],"sha":["%3"]}])")
                            .arg(QString::fromLatin1(mid.toHex()))
                            .arg(source.size())
                            .arg(QString::fromLatin1(sha.toHex())));
    update.addBindValue(lid);
    update.addBindValue(cid);
    QVERIFY(update.exec());
    if (alteredOnServer) {
        QByteArray altered = source;
        // Flips a single bit and keeps the length, so nothing but the hash can reveal the change.
        altered[1000] = char(altered.at(1000) ^ 1);
        QFile file(remote + remoteMediaBase(lid, cid) + QString::fromLatin1(mid.toHex()) + QStringLiteral(".tavrel"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(altered) == altered.size());
    }
    server->setScript(script);
    makePage();
    add(mid, source.size());
    if (error == 0) {
        QTRY_VERIFY_WITH_TIMEOUT(page->rows().isEmpty(), 20000);
        QVERIFY(local(mid) == source);
        // One request for the good file, two when the first answer was spoilt.
        QCOMPARE(server->requestCount(), script.size() + 1);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(page->rows().first()->error, error, 20000);
        QCOMPARE(page->rows().first()->errorIcon()->toolTip(), QStringLiteral("The file does not match the publisher's copy."));
        QTRY_VERIFY(!page->worker()->busy);
        // The second download brings the same altered bytes, and the entry gives up instead of
        // fetching for ever.
        QCOMPARE(server->requestCount(), 2);
        QCOMPARE(local(mid), QByteArray()); // never left to be played
    }
}

// Two ways of being outside the window at noon: no window at all, or one that opens at 22.
void TestDownloadQueue::downloadNowOutsideTheWindow_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("till");
    QTest::newRow("the window off") << -1 << 0;
    QTest::newRow("outside the window") << 22 << 24;
}

void TestDownloadQueue::downloadNowOutsideTheWindow()
{
    QFETCH(int, from);
    QFETCH(int, till);
    const QByteArray a = QueueFixture::id(0x71), b = QueueFixture::id(0x72), c = QueueFixture::id(0x73);
    const QByteArray sa = publish(a, false, 40000), sb = publish(b, false, 25000), sc = publish(c, false, 1000);
    // Built by hand, because makePage() opens the window for the whole day.
    auto *worker = new SDownloader;
    worker->setRetrySteps(1);
    page = new SDownloads(nullptr, worker);
    page->setClock([this] { return now; }); // noon
    page->Window(from, till);
    QVERIFY(!page->inWindow());
    QVERIFY(page->nowButton()->isHidden()); // nothing to download
    add(a, sa.size(), QStringLiteral("A"));
    add(b, sb.size(), QStringLiteral("B"));
    QTest::qWait(200);
    // Queued entries wait as long as the window is closed, and the button to start them now
    // appears.
    QCOMPARE(sent(), QVector<Sent>{});
    QVERIFY(!page->nowButton()->isHidden());

    // One click covers the whole queue: A and B both finish.
    page->nowButton()->click();
    QVERIFY(page->runningNow());
    QVERIFY(page->nowButton()->isHidden());
    // The pause button stops the run, also with the window off.
    QVERIFY(!page->pauseButton()->isHidden());
    QCOMPARE(page->pauseButton()->iconName(), QStringLiteral("pause_on"));
    QTRY_VERIFY_WITH_TIMEOUT(page->rows().isEmpty(), 20000);
    QCOMPARE(local(a), sa);
    QCOMPARE(local(b), sb);
    QCOMPARE(sent(), (QVector<Sent>{{0, 0, 0}, {0, 0, 0}}));
    // The queue is empty: the run is over, and the window rule holds again. The worker drops
    // its busy flag before its end reaches the page, which ends the run.
    QTRY_VERIFY(!page->worker()->busy);
    QTRY_VERIFY(!page->runningNow());
    // After the run the pause button depends on the window again: hidden when it is off, visible
    // when it merely has not opened yet.
    QCOMPARE(page->pauseButton()->isHidden(), from == -1);
    QVERIFY(!page->emptyNotice()->isHidden());

    // Queued after the run has ended, C must wait for the window; the earlier click does not
    // extend to it.
    add(c, sc.size(), QStringLiteral("C"));
    QTest::qWait(300);
    QCOMPARE(page->rows().size(), 1);
    QCOMPARE(sent().size(), 2);
    QVERIFY(!QFileInfo::exists(localPath(c)));

    // The finished files stay listed, in the order they completed, and after a restart.
    QCOMPARE(page->finished()->entries().size(), 2);
    QCOMPARE(page->finished()->rows().size(), 2);
    // A check mark, then the name between a first-strong isolate and its closing mark, so a name
    // in a right-to-left script does not reorder the rest of the line.
    QCOMPARE(page->finished()->rows().at(0)->text(), QStringLiteral("\u2713 \u2068A\u2069"));
    QCOMPARE(page->finished()->rows().at(1)->text(), QStringLiteral("\u2713 \u2068B\u2069"));
    QVERIFY(!page->finished()->isHidden());
    delete page;
    // Reads its lists from the store: the two finished files, and C as the one entry still
    // waiting.
    page = new SDownloads;
    QCOMPARE(page->finished()->entries().size(), 2);
    QCOMPARE(page->finished()->entries().at(1).mid, b);
    QCOMPARE(page->rows().size(), 1);
    page->finished()->clearButton()->click();
    QVERIFY(page->finished()->isHidden());
    QVERIFY(page->finished()->rows().isEmpty());
    // A second restart shows that clearing removed the stored records and not just the visible
    // rows.
    delete page;
    page = new SDownloads;
    QVERIFY(page->finished()->entries().isEmpty());
    QVERIFY(page->finished()->isHidden());
}

void TestDownloadQueue::downloadNowEndsWhenPaused()
{
    const QByteArray a = QueueFixture::id(0x74), b = QueueFixture::id(0x75);
    const QByteArray sa = publish(a, false, 300000), sb = publish(b, false, 1000);
    server->setScript({Fault::trickle(2000, 20)});
    makePage();
    // Closes the window that makePage() opened, so that DownloadNow() is what starts the queue.
    page->Window(-1, 0);
    add(a, sa.size(), QStringLiteral("A"));
    add(b, sb.size(), QStringLiteral("B"));
    page->DownloadNow();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(localPath(a)).size() > 0, 10000);
    // Pausing does not suspend the run but ends it: runningNow() turns false at once, while the
    // worker still needs a moment to stop.
    page->pauseButton()->click();
    QVERIFY(!page->runningNow());
    QTRY_VERIFY_WITH_TIMEOUT(!page->worker()->busy, 10000);
    QTRY_COMPARE(page->rows().first()->error, -1);
    // Going on with the pause button is no new run: the window is off.
    page->pauseButton()->click();
    QVERIFY(!page->paused());
    // Leaves time for a wrong restart to show: the pause is lifted, but neither A nor B may start.
    QTest::qWait(300);
    QVERIFY(!page->worker()->busy);
    QCOMPARE(page->rows().size(), 2);
    QCOMPARE(sent().size(), 1);
    QVERIFY(!QFileInfo::exists(localPath(b)));
    // An interrupted file does not count as finished.
    QVERIFY(page->finished()->entries().isEmpty());
}

void TestDownloadQueue::downloadNowWaitsForThePlayersFile()
{
    const QByteArray a = QueueFixture::id(0x76);
    const QByteArray sa = publish(a, false, 30000);
    makePage();
    page->Window(-1, 0);
    add(a, sa.size(), QStringLiteral("A"));
    // A lesson plays from this very file: the run waits for the player to let go.
    page->Pause(true, a);
    page->DownloadNow();
    // The run counts as started although the player's pause holds it back.
    QVERIFY(page->runningNow());
    QTest::qWait(300);
    QCOMPARE(sent(), QVector<Sent>{});
    // Letting go of the file is enough to get the run going; no second click is needed.
    page->Pause(false);
    QTRY_VERIFY_WITH_TIMEOUT(page->rows().isEmpty(), 20000);
    QCOMPARE(local(a), sa);
    QTRY_VERIFY(!page->runningNow());
}

// Supplies main() with an application object, which the widgets need. The moc output is included
// below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestDownloadQueue)
#include "tst_downloadqueue.moc"
