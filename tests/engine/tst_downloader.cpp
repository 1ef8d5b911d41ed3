// The Downloader against the loopback download server: request schedule, answers, faults,
// stop, and the file it leaves behind.
#include "ReaderFixture.h"
#include "engine/Downloader.h"
#include "engine/MediaCheck.h"

#include <QCryptographicHash>

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSet>
#include <QStorageInfo>
#include <QTest>
#include <QUrlQuery>

#include <memory>

#include <sys/resource.h>

using Fault = TestDownloadServer::Fault;
// Types used as data columns have to be known to QVariant, or addColumn and QFETCH do not compile.
Q_DECLARE_METATYPE(QVector<int>)
Q_DECLARE_METATYPE(QVector<Fault>)
Q_DECLARE_METATYPE(Fault)

namespace {
constexpr int KiB = 1024;
constexpr int MiB = 1024 * 1024;

// One download: the folders, a server on them, a Downloader and the local file.
struct Rig {
    ReaderFixture fixture;
    std::unique_ptr<TestDownloadServer> server;
    std::unique_ptr<Downloader> downloader;
    QFile file;
    BlockLog log;
    QByteArray source;
    QString name = QStringLiteral("00112233445566778899aabb");

    // The local file begins with the first "local" bytes of the source. Unbuffered writing lets
    // local(), which reads the file by its path, see each block as soon as it is written.
    bool prepare(int size, int local, QIODevice::OpenMode mode = QIODevice::ReadWrite | QIODevice::Unbuffered)
    {
        // The seed depends on the size, so files of different sizes get different seeds. The
        // product may wrap for large sizes, which unsigned arithmetic allows.
        source = ReaderFixture::pattern(size, quint32(size) * 7919u);
        if (!fixture.serve(name, source, local, server, downloader, file))
            return false;
        // A direct connection logs each block in the thread that emits the signal and at that
        // moment. A queued one would wait for the event loop, and a test could read the log before
        // the last blocks were in it.
        QObject::connect(downloader.get(), &Downloader::Written, downloader.get(),
                         [this](qint64 offset, qint64 length) { log.add(offset, length); }, Qt::DirectConnection);
        return file.open(mode);
    }

    // Returns true when the file already holds bytes that can be read, false when it is empty.
    // Throws MediaError when the volume has too little room.
    bool start(int hostMask) { return downloader->start(file, name, source.size(), hostMask); }

    QString expectedPath() const { return fixture.remoteBase() + name + QStringLiteral(".tavrel"); }

    // Reads the file afresh by its path and not through the open QFile, so the comparison is with
    // what is really on the disk.
    QByteArray local() const { return ReaderFixture::read(fixture.localPath(name)); }
};

// The requests of each attempt. Qt may send a request again by itself when a connection
// drops (the answer to the copy is dropped); only the first copy counts.
QVector<TestDownloadServer::Request> attemptsOf(const QVector<TestDownloadServer::Request> &requests)
{
    // Only neighbours are compared: attempts 0, 0, 1, 2, 2 become 0, 1, 2. Copies are expected to
    // follow each other directly.
    QVector<TestDownloadServer::Request> firsts;
    for (const auto &r : requests)
        if (firsts.isEmpty() || firsts.last().attempt != r.attempt)
            firsts.append(r);
    return firsts;
}

QString queryValue(const TestDownloadServer::Request &request, const char *key)
{
    return QUrlQuery(request.query).queryItemValue(QString::fromLatin1(key));
}

// Blocks follow each other without gap or overlap; a 500 answer restarts them at 0.
// Returns the number of restarts, or -1 when a block is out of place.
int restartsIn(const QVector<BlockLog::Block> &blocks)
{
    // -1 stands for no block yet, so the first one may start at any offset, as it does when a part
    // was there before. Blocks of 100 at 0, 50 at 100 and 80 at 0 move the end to 100, 150 and 80
    // and count one restart.
    qint64 end = -1;
    int restarts = 0;
    for (const BlockLog::Block &block : blocks) {
        // A block at 0 is a restart only when something was written before it; after an empty
        // block at 0 it simply follows on.
        if (end >= 0 && block.offset == 0 && end != 0)
            ++restarts;
        else if (end >= 0 && block.offset != end)
            return -1;
        end = block.offset + block.length;
    }
    return restarts;
}

// The most this process has held in memory so far, in MiB.
long peakMiB()
{
    // Linux gives ru_maxrss in KiB. It is a high-water mark of the whole process and never falls,
    // so the tests that ran earlier count too.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}
} // namespace

// The first group checks the downloader's static rules with plain numbers. The others run a whole
// download against the loopback server, and some take their expected pauses from the functions
// tested first.
class TestDownloader : public QObject
{
    Q_OBJECT
private slots:
    void hostList_data();
    void hostList();
    void hostNumber_data();
    void hostNumber();
    void transferTimeout_data();
    void transferTimeout();
    void retryPause_data();
    void retryPause();

    void completeFileStartsNothing_data();
    void completeFileStartsNothing();
    void emptyFileIsNotReady();
    void hostSequence_data();
    void hostSequence();
    void timeouts_data();
    void timeouts();
    void redirectRemovesServer_data();
    void redirectRemovesServer();
    void redirectToOtherServer();
    void finalStatus_data();
    void finalStatus();
    void serverErrorRestarts();
    void notFoundBacksOff();
    void writeFailure_data();
    void writeFailure();
    void volumeTooSmall_data();
    void volumeTooSmall();
    void realVolumeTooSmall();
    void stopPromptly_data();
    void stopPromptly();
    void cleanShortAnswerContinues();
    void destroyedWhileDownloading();
    void longFaultScript();

    void fruitlessAttemptsEnd_data();
    void fruitlessAttemptsEnd();
    void serverErrorForeverIsBounded();
    void endlessBody_data();
    void endlessBody();
    void replyRules_data();
    void replyRules();
    void rangeAtTheEndIsComplete();
    void checkedWhenComplete_data();
    void checkedWhenComplete();
};

// Bit n of the mask stands for server n, and bits 0 to 9 count. The expected orders fit a shuffle
// from the last place down, where place i swaps with place draw * (i + 1) / 2^32.
void TestDownloader::hostList_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<quint32>("random");
    QTest::addColumn<QVector<int>>("expected");
    QTest::newRow("mask 0 is server 0") << 0 << 0u << QVector<int>{0};
    QTest::newRow("negative mask is server 0") << -5 << 0u << QVector<int>{0};
    QTest::newRow("mask 8 is server 3") << 8 << 0u << QVector<int>{3};
    QTest::newRow("bits above 9 ignored") << (1024 | 2) << 0u << QVector<int>{1};
    QTest::newRow("largest draw keeps order") << 7 << 0xffffffffu << QVector<int>{0, 1, 2};
    // A draw of 0 always picks the first place: 0 1 2 becomes 2 1 0 and then 1 2 0. The largest
    // draw in the row above picks place i itself, so nothing moves.
    QTest::newRow("zero draw rotates") << 7 << 0u << QVector<int>{1, 2, 0};
    QTest::newRow("ten servers, half draws") << 0x3ff << 0x80000000u << QVector<int>{0, 9, 1, 7, 2, 6, 3, 8, 4, 5};
}

void TestDownloader::hostList()
{
    QFETCH(int, mask);
    QFETCH(quint32, random);
    QFETCH(QVector<int>, expected);
    // A source that always gives the same number takes the chance out of the shuffle, so the whole
    // order can be compared.
    QCOMPARE(Downloader::hostList(mask, [random] { return random; }), expected);
}

// Each server has two host numbers, 2n and 2n + 1. One pass over the list uses the even ones, the
// next pass the odd ones: with servers 4, 1, 7 attempt 3 is 2 * 4 + 1 = 9, and attempt 6 is back
// at 8.
void TestDownloader::hostNumber_data()
{
    QTest::addColumn<QVector<int>>("hosts");
    QTest::addColumn<QVector<int>>("numbers"); // for attempts 0, 1, 2, ...
    QTest::newRow("server 0 alone") << QVector<int>{0} << QVector<int>{0, 1, 0, 1, 0};
    QTest::newRow("server 3 alone") << QVector<int>{3} << QVector<int>{6, 7, 6, 7};
    QTest::newRow("three servers") << QVector<int>{4, 1, 7} << QVector<int>{8, 2, 14, 9, 3, 15, 8, 2};
}

void TestDownloader::hostNumber()
{
    QFETCH(QVector<int>, hosts);
    QFETCH(QVector<int>, numbers);
    for (int a = 0; a < numbers.size(); ++a)
        QCOMPARE(Downloader::hostNumber(hosts, a), numbers.at(a));
}

// The timeout grows by one second after every two passes over the servers, up to 20 seconds: 1000
// * (1 + attempt / (2 * servers)) in whole numbers. With three servers attempt 113 gives 113 / 6 =
// 18 and so 19 s; attempt 114 reaches the limit.
void TestDownloader::transferTimeout_data()
{
    QTest::addColumn<int>("attempt");
    QTest::addColumn<int>("servers");
    QTest::addColumn<int>("ms");
    QTest::newRow("3 servers, attempt 0") << 0 << 3 << 1000;
    QTest::newRow("3 servers, attempt 5") << 5 << 3 << 1000;
    QTest::newRow("3 servers, attempt 6") << 6 << 3 << 2000;
    QTest::newRow("3 servers, attempt 11") << 11 << 3 << 2000;
    QTest::newRow("3 servers, attempt 12") << 12 << 3 << 3000;
    QTest::newRow("3 servers, attempt 113") << 113 << 3 << 19000;
    QTest::newRow("3 servers, attempt 114") << 114 << 3 << 20000;
    QTest::newRow("3 servers, far on") << 100000 << 3 << 20000;
    QTest::newRow("1 server, attempt 1") << 1 << 1 << 1000;
    QTest::newRow("1 server, attempt 2") << 2 << 1 << 2000;
}

void TestDownloader::transferTimeout()
{
    QFETCH(int, attempt);
    QFETCH(int, servers);
    QFETCH(int, ms);
    QCOMPARE(Downloader::transferTimeout(attempt, servers), ms);
}

// The attempt here is the one about to be made, so the first failure asks for the pause of attempt
// 1. With k = attempt / (2 * servers) in whole numbers the pause is 200 * (k + 1) ms, at most 2 s:
// attempt 9 with one server has k = 4 and waits 1000 ms.
void TestDownloader::retryPause_data()
{
    QTest::addColumn<int>("attempt");
    QTest::addColumn<int>("servers");
    QTest::addColumn<int>("ms");
    QTest::newRow("first failure") << 1 << 1 << 200;
    QTest::newRow("second pass") << 2 << 1 << 400;
    QTest::newRow("k = 4 is one second") << 9 << 1 << 1000;
    QTest::newRow("k = 5") << 10 << 1 << 1200;
    QTest::newRow("k = 9 reaches 2 s") << 18 << 1 << 2000;
    QTest::newRow("never above 2 s") << 500 << 1 << 2000;
    QTest::newRow("3 servers, attempt 5") << 5 << 3 << 200;
    QTest::newRow("3 servers, attempt 6") << 6 << 3 << 400;
}

void TestDownloader::retryPause()
{
    QFETCH(int, attempt);
    QFETCH(int, servers);
    QFETCH(int, ms);
    QCOMPARE(Downloader::retryPause(attempt, servers), ms);
}

void TestDownloader::completeFileStartsNothing_data()
{
    QTest::addColumn<int>("extra");
    QTest::newRow("exactly the size") << 0;
    QTest::newRow("longer than the size") << 100;
}

void TestDownloader::completeFileStartsNothing()
{
    QFETCH(int, extra);
    Rig rig;
    QVERIFY(rig.prepare(300 * KiB, -1));
    // The file is filled through the same open QFile that start() then gets. The extra bytes make
    // it longer than the item, which counts as complete as well.
    rig.file.write(rig.source + QByteArray(extra, 'x'));
    QVERIFY(rig.downloader->start(rig.file, rig.name, 300 * KiB, 0));
    QVERIFY(rig.downloader->isReady());
    QVERIFY(!rig.downloader->isRunning());
    // bytes() tells the file's real length and is not cut down to the item's size.
    QCOMPARE(rig.downloader->bytes(), qint64(300 * KiB + extra));
    QVERIFY(!rig.server->waitForRequests(1, 300));
    // Stopping a downloader that never began a transfer has to return as well.
    rig.downloader->stop();
}

void TestDownloader::emptyFileIsNotReady()
{
    Rig rig;
    QVERIFY(rig.prepare(200 * KiB, -1));
    // The first answer holds back every byte, so the file stays empty until the client's own
    // timeout of one second leads to a second request.
    rig.server->setScript({Fault::stall(0, 3000)}, TestDownloadServer::ByAttempt);
    QVERIFY(!rig.start(0));
    QVERIFY(!rig.downloader->isReady());
    QVERIFY(rig.server->waitForRequests(1, 5000));
    // After the stall the next request delivers the file; the first block makes it ready.
    QTRY_VERIFY_WITH_TIMEOUT(rig.downloader->isReady(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.downloader->isRunning(), 10000);
    QCOMPARE(rig.downloader->error(), 0);
    QCOMPARE(rig.local(), rig.source);
}

void TestDownloader::hostSequence_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<QVector<int>>("servers"); // the servers of the mask
    QTest::addColumn<int>("failures");
    // Four failures make five requests, enough to see a lone server's two host numbers alternate.
    // Seven failures with three servers make eight, which reaches into the third pass.
    QTest::newRow("mask 0: server 0 alone") << 0 << QVector<int>{0} << 4;
    QTest::newRow("mask 8: server 3 alone") << 8 << QVector<int>{3} << 4;
    QTest::newRow("three servers") << ((1 << 1) | (1 << 2) | (1 << 4)) << QVector<int>{1, 2, 4} << 7;
}

void TestDownloader::hostSequence()
{
    QFETCH(int, mask);
    QFETCH(QVector<int>, servers);
    QFETCH(int, failures);
    Rig rig;
    QVERIFY(rig.prepare(64 * KiB, -1));
    rig.server->setScript(QVector<Fault>(failures, Fault::status(404)), TestDownloadServer::ByAttempt);
    rig.start(mask);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.downloader->isRunning(), 20000);
    QCOMPARE(rig.downloader->error(), 0);
    QCOMPARE(rig.local(), rig.source);

    const QVector<TestDownloadServer::Request> requests = attemptsOf(rig.server->requests());
    QCOMPARE(requests.size(), failures + 1);
    const int s = servers.size();
    QVector<int> order; // the shuffled list, as the first pass shows it
    for (int a = 0; a < requests.size(); ++a) {
        const TestDownloadServer::Request &r = requests.at(a);
        QCOMPARE(r.path, rig.expectedPath());
        // Every request still asks from byte 0: the body of a 404 answer must not end up in the
        // file.
        QCOMPARE(r.bytes, qint64(0));
        QCOMPARE(r.attempt, a);
        QCOMPARE(queryValue(r, "f"), QStringLiteral("3"));
        QCOMPARE(queryValue(r, "v"), QStringLiteral("33"));
        QCOMPARE(r.query, QStringLiteral("bytes=0&r=%1&f=3&v=33").arg(a));
        // The order is drawn at random, so it is learnt from the first pass, and the later passes
        // are held to it.
        if (a < s)
            order.append(r.host / 2);
        QCOMPARE(r.host, 2 * order.at(a % s) + (a / s) % 2);
    }
    // Sorted, the first pass must be exactly the servers of the mask; a server asked twice or left
    // out shows here.
    std::sort(order.begin(), order.end());
    QCOMPARE(order, servers);
}

void TestDownloader::timeouts_data()
{
    QTest::addColumn<int>("failuresBefore"); // 404 answers before the stalled request
    QTest::addColumn<int>("timeout");
    QTest::newRow("first pass: 1 s") << 0 << 1000;
    QTest::newRow("second double pass: 2 s") << 2 << 2000;
}

void TestDownloader::timeouts()
{
    QFETCH(int, failuresBefore);
    QFETCH(int, timeout);
    Rig rig;
    QVERIFY(rig.prepare(200 * KiB, 0));
    QVector<Fault> script(failuresBefore, Fault::status(404));
    // The server sends 1000 bytes and then holds the connection for eight seconds, far longer than
    // either timeout under test.
    script.append(Fault::stall(1000, 8000));
    rig.server->setScript(script, TestDownloadServer::ByAttempt);
    rig.start(0);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.downloader->isRunning(), 20000);
    QCOMPARE(rig.local(), rig.source);

    const auto requests = attemptsOf(rig.server->requests());
    QCOMPARE(requests.size(), failuresBefore + 2);
    const auto &stalled = requests.at(failuresBefore);
    const auto &next = requests.at(failuresBefore + 1);
    // The bytes that came before the stall are kept, and the next request goes on behind them.
    QCOMPARE(next.bytes, qint64(1000));
    const qint64 gap = next.ms - stalled.ms;
    // The gap between the two requests is the timeout and the pause after it. In the first row
    // that is 1000 + 200 ms, in the second 2000 + 400 ms, because attempt 3 has k = 1.
    const int pause = Downloader::retryPause(failuresBefore + 1, 1);
    // The client gave up on its own, long before the server would have closed; Qt's
    // timers may fire up to 5 % early.
    QVERIFY2(gap >= timeout * 94 / 100 + pause - 50, qPrintable(QString::number(gap)));
    QVERIFY2(gap < 7000, qPrintable(QString::number(gap)));
}

void TestDownloader::redirectRemovesServer_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("301") << 301;
    QTest::newRow("302") << 302;
    QTest::newRow("307") << 307;
}

void TestDownloader::redirectRemovesServer()
{
    QFETCH(int, status);
    Rig rig;
    QVERIFY(rig.prepare(100 * KiB, 10));
    // Every server redirects, so each of the two is struck off after one request. With no server
    // left the download ends with error 580, and the bytes that were there stay.
    rig.server->setDefault(Fault::status(status));
    QVERIFY(rig.start((1 << 2) | (1 << 6)));
    QTRY_VERIFY_WITH_TIMEOUT(!rig.downloader->isRunning(), 10000);
    QCOMPARE(rig.downloader->error(), 580);
    const auto requests = attemptsOf(rig.server->requests());
    QCOMPARE(requests.size(), 2);
    QSet<int> asked;
    for (const auto &r : requests) {
        QCOMPARE(r.path, rig.expectedPath()); // the Location was not followed
        asked.insert(r.host / 2);
    }
    QCOMPARE(asked, (QSet<int>{2, 6}));
    QCOMPARE(rig.local(), rig.source.left(10));
}

void TestDownloader::redirectToOtherServer()
{
    Rig rig;
    QVERIFY(rig.prepare(100 * KiB, 0));
    rig.server->setScript({Fault::status(302)}, TestDownloadServer::ByAttempt);
    rig.start((1 << 0) | (1 << 5) | (1 << 9));
    QTRY_VERIFY_WITH_TIMEOUT(!rig.downloader->isRunning(), 10000);
    QCOMPARE(rig.downloader->error(), 0);
    const auto requests = attemptsOf(rig.server->requests());
    QCOMPARE(requests.size(), 2);
    // The server that redirected is out under both of its host numbers, hence the division by two.
    QVERIFY(requests.at(1).host / 2 != requests.at(0).host / 2);
    // The attempt number runs on although the list of servers got shorter.
    QCOMPARE(requests.at(1).attempt, 1);
    QCOMPARE(rig.local(), rig.source);
}

// Unlike a 500, which starts the file over, these answers end the download at once with the status
// as the error.
void TestDownloader::finalStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("501") << 501;
    QTest::newRow("503") << 503;
    QTest::newRow("580") << 580;
    QTest::newRow("599") << 599;
}

void TestDownloader::finalStatus()
{
    QFETCH(int, status);
    Rig rig;
    QVERIFY(rig.prepare(100 * KiB, 500));
    rig.server->setDefault(Fault::status(status));
    rig.start(0);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.downloader->isRunning(), 10000);
    QCOMPARE(rig.downloader->error(), status);
    QVERIFY(!rig.server->waitForRequests(2, 500));
    QCOMPARE(rig.local(), rig.source.left(500));
}

void TestDownloader::serverErrorRestarts()
{
    Rig rig;
    QVERIFY(rig.prepare(300 * KiB, 100 * KiB));
    rig.server->setScript({Fault::status(500)}, TestDownloadServer::ByAttempt);
    QVERIFY(rig.start(0));
    QTRY_VERIFY_WITH_TIMEOUT(!rig.downloader->isRunning(), 10000);
    QCOMPARE(rig.downloader->error(), 0);
    const auto requests = attemptsOf(rig.server->requests());
    QCOMPARE(requests.size(), 2);
    // The first request still continues the local part. The 500 answer to it throws that part
    // away, so the second one asks from byte 0.
    QCOMPARE(requests.at(0).bytes, qint64(100 * KiB));
    QCOMPARE(requests.at(1).bytes, qint64(0));
    QCOMPARE(requests.at(1).query, QStringLiteral("bytes=0&r=1&f=3&v=33"));
    const auto blocks = rig.log.all();
    QVERIFY(!blocks.isEmpty());
    QCOMPARE(blocks.first().offset, qint64(0));
    // The 500 answer delivered no block, so the log begins with the second answer and holds no
    // restart of its own.
    QCOMPARE(restartsIn(blocks), 0);
    QCOMPARE(rig.local(), rig.source);
}

void TestDownloader::notFoundBacksOff()
{
    Rig rig;
    QVERIFY(rig.prepare(50 * KiB, 0));
    rig.server->setDefault(Fault::status(404));
    rig.start(0);

    // Nine failures pause at most one second and show nothing.
    QVERIFY(rig.server->waitForRequests(9, 15000));
    const QString early = rig.downloader->statusText();
    // On a slow machine the tenth request may already have come, and then a text would be right.
    // The check only counts while nine are known.
    if (rig.server->requestCount() == 9)
        QVERIFY2(early.isEmpty(), qPrintable(early));

    // The tenth failure (k = 5) pauses 1.2 s and says why.
    QTRY_VERIFY_WITH_TIMEOUT(!rig.downloader->statusText().isEmpty(), 15000);
    auto requests = attemptsOf(rig.server->requests());
    QVERIFY(requests.size() >= 10);
    // Index 9 is the tenth request. Server 0 is alone here, so the odd attempt 9 goes to host
    // number 1, and the address in the text ends in that number.
    const auto &tenth = requests.at(9);
    const QString url = QStringLiteral("http://127.0.1.%1:%2%3?bytes=0&r=9&f=3&v=33")
                            .arg(tenth.host)
                            .arg(rig.server->port())
                            .arg(rig.expectedPath());
    QCOMPARE(rig.downloader->statusText(),
             QStringLiteral("Error %1 while downloading from %2").arg(int(QNetworkReply::ContentNotFoundError)).arg(url));
    // A pause may be longer than planned but not shorter; the 30 ms allow for early timers and the
    // server's clock reading.
    for (int a = 1; a < 10; ++a) {
        const qint64 gap = requests.at(a).ms - requests.at(a - 1).ms;
        QVERIFY2(gap >= Downloader::retryPause(a, 1) - 30, qPrintable(QStringLiteral("gap %1: %2").arg(a).arg(gap)));
    }

    // Data flowing again clears the text.
    rig.server->setDefault(Fault::normal());
    QTRY_VERIFY_WITH_TIMEOUT(!rig.downloader->isRunning(), 15000);
    QCOMPARE(rig.downloader->error(), 0);
    QVERIFY(rig.downloader->statusText().isEmpty());
    QCOMPARE(rig.local(), rig.source);
}

void TestDownloader::writeFailure_data()
{
    QTest::addColumn<QVector<Fault>>("script");
    QTest::newRow("writing a block") << QVector<Fault>{};
    QTest::newRow("truncating after 500") << QVector<Fault>{Fault::status(500)};
}

void TestDownloader::writeFailure()
{
    QFETCH(QVector<Fault>, script);
    Rig rig;
    // A file the program cannot write: every write and the truncation fail.
    QVERIFY(rig.prepare(100 * KiB, 10 * KiB, QIODevice::ReadOnly));
    rig.server->setScript(script, TestDownloadServer::ByAttempt);
    // Qt warns about a write to a read-only device. The message is expected only in the row that
    // gets as far as writing, because QtTest fails a test whose announced message never comes.
    if (script.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("QIODevice::write.*ReadOnly device")));
    QVERIFY(rig.start(0));
    QTRY_VERIFY_WITH_TIMEOUT(!rig.downloader->isRunning(), 10000);
    QCOMPARE(rig.downloader->error(), 13);
    // A failed block leaves the count where it was. After a 500 the count is already 0, although
    // the truncation failed and the file itself keeps its 10 KiB.
    QCOMPARE(rig.downloader->bytes(), script.isEmpty() ? qint64(10 * KiB) : qint64(0));
    QVERIFY(rig.log.all().isEmpty());
    QVERIFY(!rig.server->waitForRequests(script.size() + 2, 400));
    QCOMPARE(rig.local(), rig.source.left(10 * KiB));
}

// What is missing is size - local - available, in whole MiB rounded down. 10 MiB + 5 bytes with 1
// MiB free lacks 9; one byte too few gives 0, which is still an error. Exactly enough room is
// accepted.
void TestDownloader::volumeTooSmall_data()
{
    QTest::addColumn<qint64>("available");
    QTest::addColumn<int>("local");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("missing"); // MiB, -1 = enough room
    QTest::newRow("nothing free") << qint64(0) << 0 << 3 * MiB << 3;
    QTest::newRow("missing amount truncated") << qint64(1 * MiB) << 0 << 10 * MiB + 5 << 9;
    QTest::newRow("less than a MiB short") << qint64(2 * MiB - 1) << MiB << 3 * MiB << 0;
    QTest::newRow("counts what is already there") << qint64(2 * MiB) << MiB << 3 * MiB << -1;
}

void TestDownloader::volumeTooSmall()
{
    QFETCH(qint64, available);
    QFETCH(int, local);
    QFETCH(int, size);
    QFETCH(int, missing);
    Rig rig;
    QVERIFY(rig.prepare(size, local));
    QString asked;
    // The probe stands in for the question to the real volume, so the free space can be chosen to
    // the byte. It also notes the path it was asked about, which must be that of the local file.
    rig.downloader->setVolumeProbe([&asked, available](const QString &path) {
        asked = path;
        return Downloader::Volume{available, QStringLiteral("/media/full")};
    });
    // Both start at -1, because 0 is a valid detail and must be told apart from no exception at
    // all.
    int code = -1, detail = -1;
    QString text;
    try {
        rig.start(0);
    } catch (const MediaError &error) {
        code = error.code;
        detail = error.detail;
        text = error.text;
    }
    QCOMPARE(asked, rig.file.fileName());
    if (missing < 0) {
        QCOMPARE(code, -1);
        QVERIFY(rig.server->waitForRequests(1, 5000));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.downloader->isRunning(), 10000);
        QCOMPARE(rig.local(), rig.source);
        return;
    }
    QCOMPARE(code, 14);
    QCOMPARE(detail, missing);
    // The message names the volume's root, followed by a left-to-right mark (U+200E).
    QCOMPARE(text, QStringLiteral("/media/full") + QChar(0x200E));
    // The room is checked before anything is asked: the exception leaves no download running and
    // the server sees no request.
    QVERIFY(!rig.downloader->isRunning());
    QVERIFY(!rig.server->waitForRequests(1, 300));
}

void TestDownloader::realVolumeTooSmall()
{
    Rig rig;
    QVERIFY(rig.prepare(1000, 0));
    const QStorageInfo volume(rig.fixture.localFolder());
    QVERIFY(volume.isValid());
    // Asks for 256 MiB more than is free, so the volume is too small whatever its size. The 1000
    // bytes on the server do not matter, since the check comes first.
    const qint64 want = volume.bytesAvailable() + 256LL * MiB;
    int code = -1, detail = -1;
    QString text;
    try {
        rig.downloader->start(rig.file, rig.name, want, 0);
    } catch (const MediaError &error) {
        code = error.code;
        detail = error.detail;
        text = error.text;
    }
    QCOMPARE(code, 14);
    // Other programs change the free space meanwhile; the order of magnitude must hold.
    QVERIFY2(detail >= 128 && detail <= 384, qPrintable(QString::number(detail)));
    QCOMPARE(text, volume.rootPath() + QChar(0x200E));
}

void TestDownloader::stopPromptly_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::newRow("stall") << Fault::stall(1000, 10000);
    QTest::newRow("trickle") << Fault::trickle(1000, 200);
    QTest::newRow("back-off pause") << Fault::status(404);
}

void TestDownloader::stopPromptly()
{
    QFETCH(Fault, fault);
    Rig rig;
    QVERIFY(rig.prepare(300 * KiB, 0));
    rig.server->setDefault(fault);
    rig.start(0);
    QVERIFY(rig.server->waitForRequests(1, 5000));
    // A 404 answer brings no bytes, so only the other two rows can wait for some. Stopping then
    // meets a transfer that is really under way.
    if (fault.kind != Fault::Status)
        QTRY_VERIFY_WITH_TIMEOUT(rig.downloader->bytes() >= 1000, 5000);
    QElapsedTimer timer;
    timer.start();
    rig.downloader->stop();
    const qint64 took = timer.elapsed();
    // The limit lies below the shortest transfer timeout of one second, so stop() cannot simply
    // have waited for that to run out.
    QVERIFY2(took < 600, qPrintable(QString::number(took)));
    QVERIFY(!rig.downloader->isRunning());
    // Stopping on request is not an error.
    QCOMPARE(rig.downloader->error(), 0);
    // Nothing more is asked: the transfer timeout or the pause would have led to a retry.
    const int asked = rig.server->requestCount();
    QVERIFY(!rig.server->waitForRequests(asked + 1, 1500));
    // After a stop the count and the file must agree, since the next download continues from the
    // file's length.
    const qint64 kept = rig.downloader->bytes();
    QCOMPARE(rig.local(), rig.source.left(int(kept)));
}

void TestDownloader::cleanShortAnswerContinues()
{
    Rig rig;
    QVERIFY(rig.prepare(200 * KiB, 0));
    // The remote copy is short at first: the first answer ends cleanly but early.
    QVERIFY(ReaderFixture::write(rig.fixture.remotePath(rig.name), rig.source.left(50 * KiB)));
    rig.server->setScript({Fault::normal()}, TestDownloadServer::ByAttempt);
    rig.start(0);
    QVERIFY(rig.server->waitForRequests(1, 5000));
    // The full copy is put in place only after the short one has been taken completely, so the
    // first answer is sure to be the short one.
    QTRY_COMPARE_WITH_TIMEOUT(rig.downloader->bytes(), qint64(50 * KiB), 5000);
    QVERIFY(ReaderFixture::write(rig.fixture.remotePath(rig.name), rig.source));
    QTRY_VERIFY_WITH_TIMEOUT(!rig.downloader->isRunning(), 10000);
    QCOMPARE(rig.downloader->error(), 0);
    QCOMPARE(attemptsOf(rig.server->requests()).at(1).bytes, qint64(50 * KiB));
    QCOMPARE(rig.local(), rig.source);
}

void TestDownloader::destroyedWhileDownloading()
{
    Rig rig;
    QVERIFY(rig.prepare(400 * KiB, 0));
    rig.server->setDefault(Fault::trickle(2000, 50));
    rig.start(0);
    QTRY_VERIFY_WITH_TIMEOUT(rig.downloader->bytes() >= 2000, 5000);
    QElapsedTimer timer;
    timer.start();
    rig.downloader.reset(); // stops, frees the web client on its thread, ends the thread
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    const int asked = rig.server->requestCount();
    QVERIFY(!rig.server->waitForRequests(asked + 1, 1500));
    const QByteArray kept = rig.local();
    // The trickle is far too slow to finish in this time. What is left must be an unbroken
    // beginning of the source, or it could not be continued.
    QVERIFY(kept.size() < rig.source.size());
    QCOMPARE(kept, rig.source.left(kept.size()));
    // A new one continues where the last one stopped.
    rig.downloader = std::make_unique<Downloader>();
    // The new downloader knows nothing of what prepare() told the old one, so the remote base has
    // to be set again.
    rig.downloader->setRemoteBase(rig.fixture.remoteBase());
    rig.server->setDefault(Fault::normal());
    QVERIFY(rig.start(0));
    QTRY_VERIFY_WITH_TIMEOUT(!rig.downloader->isRunning(), 10000);
    QCOMPARE(rig.server->requests().last().bytes, qint64(kept.size()));
    QCOMPARE(rig.local(), rig.source);
}

void TestDownloader::longFaultScript()
{
    Rig rig;
    QVERIFY(rig.prepare(3 * MiB + 12345, 0));
    // Answer n goes to attempt n. The single 500 discards what came before it, and the two
    // redirects each cost a server.
    const QVector<Fault> script{
        Fault::cut(70000),        Fault::stall(50000, 5000), Fault::status(404),     Fault::status(302),
        Fault::cut(1),            Fault::trickle(65536, 5, 700000),  Fault::status(500),     Fault::cut(200000),
        Fault::status(403),       Fault::status(307),        Fault::stall(0, 3000),  Fault::cut(900000),
        Fault::status(416),       Fault::cut(333333),
    };
    rig.server->setScript(script, TestDownloadServer::ByAttempt);
    // Four servers less the two that redirect leave two, so the download does not run out of
    // servers.
    const int mask = (1 << 0) | (1 << 2) | (1 << 5) | (1 << 7);
    rig.start(mask);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.downloader->isRunning(), 60000);
    QCOMPARE(rig.downloader->error(), 0);
    QCOMPARE(rig.local().size(), rig.source.size());
    QVERIFY(rig.local() == rig.source);

    // Blocks in order, each once; one restart for the one 500 answer.
    const auto blocks = rig.log.all();
    QCOMPARE(restartsIn(blocks), 1);
    // Each request may ask only from where a written block ended, or from 0 at the start and after
    // the restart. Any other offset would mean that the count and the file had drifted apart.
    QSet<qint64> boundaries{0};
    for (const auto &block : blocks)
        boundaries.insert(block.offset + block.length);

    const auto requests = attemptsOf(rig.server->requests());
    // After the 500 the scripted answers bring at most 200000 + 900000 + 333333 bytes, less than
    // half of the file, so at least one more request must follow the script.
    QVERIFY(requests.size() > script.size());
    QSet<int> removed;
    for (int i = 0; i < requests.size(); ++i) {
        const auto &r = requests.at(i);
        QCOMPARE(r.attempt, i);
        QCOMPARE(r.path, rig.expectedPath());
        QVERIFY2(boundaries.contains(r.bytes), qPrintable(QString::number(r.bytes)));
        QVERIFY2(!removed.contains(r.host / 2), qPrintable(QStringLiteral("request %1 to removed server").arg(i)));
        // Entered only after the check above: the redirecting request itself was still allowed,
        // later ones to either host number of that server are not.
        if (r.status >= 300 && r.status < 400)
            removed.insert(r.host / 2);
        if (i > 0) {
            const auto &before = requests.at(i - 1);
            if (before.status == 500)
                QCOMPARE(r.bytes, qint64(0));
            else // never more than the previous answer delivered
                QVERIFY(r.bytes >= before.bytes && r.bytes <= before.bytes + before.sent);
        }
    }
    QCOMPARE(removed.size(), 2);
}

// None of these answers brings the file further, so the attempt limit has to end the download.
// Only the 500 costs the local part; the other two rows keep it.
void TestDownloader::fruitlessAttemptsEnd_data()
{
    QTest::addColumn<Fault>("answer");
    QTest::addColumn<bool>("shortRemote"); // the server's copy ends where the local file does
    QTest::addColumn<int>("kept");         // local bytes left at the end
    QTest::newRow("500 for ever") << Fault::status(500) << false << 0;
    QTest::newRow("404 for ever") << Fault::status(404) << false << 20 * KiB;
    QTest::newRow("the server's file is shorter") << Fault::normal() << true << 20 * KiB;
}

void TestDownloader::fruitlessAttemptsEnd()
{
    QFETCH(Fault, answer);
    QFETCH(bool, shortRemote);
    QFETCH(int, kept);
    Rig rig;
    QVERIFY(rig.prepare(100 * KiB, 20 * KiB));
    if (shortRemote)
        QVERIFY(ReaderFixture::write(rig.fixture.remotePath(rig.name), rig.source.left(20 * KiB)));
    rig.server->setDefault(answer);
    const int limit = 4;
    // A limit of four ends the test after a few short pauses. It counts requests, so the server
    // must see exactly four attempts and nothing afterwards.
    rig.downloader->setAttemptLimit(limit);
    QVERIFY(rig.start(0));
    QTRY_VERIFY_WITH_TIMEOUT(!rig.downloader->isRunning(), 20000);
    QCOMPARE(rig.downloader->error(), int(ErrorKind::FetchStalled));
    QCOMPARE(attemptsOf(rig.server->requests()).size(), limit);
    QVERIFY(!rig.server->waitForRequests(rig.server->requestCount() + 1, 500));
    QCOMPARE(rig.local(), rig.source.left(kept));
}

void TestDownloader::serverErrorForeverIsBounded()
{
    Rig rig;
    QVERIFY(rig.prepare(200 * KiB, 50 * KiB));
    rig.server->setDefault(Fault::status(500));
    QVERIFY(rig.start(0));
    // Each 500 restarts the file at once the first time; a run of them backs off.
    QTest::qWait(10000);
    const int asked = attemptsOf(rig.server->requests()).size();
    // The lower bound shows that it keeps trying, the upper one that it does not ask again without
    // a pause.
    QVERIFY2(asked >= 3 && asked <= 12, qPrintable(QString::number(asked)));
    QVERIFY(rig.downloader->isRunning());
    QCOMPARE(rig.downloader->error(), 0);
    // The download is still running at this point and has to be ended by the test.
    rig.downloader->stop();
}

void TestDownloader::endlessBody_data()
{
    QTest::addColumn<int>("local");
    QTest::newRow("from nothing") << 0;
    QTest::newRow("from a part") << 300 * KiB;
}

void TestDownloader::endlessBody()
{
    QFETCH(int, local);
    Rig rig;
    QVERIFY(rig.prepare(4 * MiB, local));
    rig.server->setDefault(Fault::endless());
    rig.start(0);
    // The body never ends, so only the item's size can end this download, and the bytes beyond it
    // must not reach the file.
    QTRY_VERIFY_WITH_TIMEOUT(!rig.downloader->isRunning(), 30000);
    QCOMPARE(rig.downloader->error(), 0);
    QCOMPARE(rig.downloader->bytes(), qint64(rig.source.size()));
    QCOMPARE(rig.local().size(), rig.source.size());
    QVERIFY(rig.local() == rig.source);
    // The reader let go soon after the file was complete.
    const auto requests = rig.server->requests();
    QCOMPARE(attemptsOf(requests).size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(rig.server->requests().first().closed, 5000);
    const qint64 sent = rig.server->requests().first().sent;
    // The allowance covers what the server had pushed into buffers before the connection closed.
    QVERIFY2(sent < rig.source.size() + 64 * MiB, qPrintable(QString::number(sent)));
    // A client that went on collecting the endless body in memory would show here, even though the
    // file has the right size.
    QVERIFY2(peakMiB() < 200, qPrintable(QString::number(peakMiB())));
}

// An answer is taken only when its place in the file is certain: a 206 must start at the offset
// asked for, a 200 must be as long as the rest or as the whole file. Of a whole file the first 100
// KiB are skipped, because the first block has to start at the offset.
void TestDownloader::replyRules_data()
{
    QTest::addColumn<int>("local");
    QTest::addColumn<Fault>("first"); // the answer to the first request; later ones are normal
    QTest::addColumn<bool>("taken");  // the first answer's bytes go into the file
    QTest::newRow("206 at the offset") << 100 * KiB << Fault::staticFile() << true;
    QTest::newRow("206 for another offset") << 100 * KiB << Fault::misplaced(-1000) << false;
    QTest::newRow("206 past the offset") << 100 * KiB << Fault::misplaced(5000) << false;
    QTest::newRow("200 with the rest") << 100 * KiB << Fault::normal() << true;
    QTest::newRow("200 with the whole file") << 100 * KiB << Fault::wholeFile() << true;
    QTest::newRow("200, a length that fits neither (short)") << 100 * KiB << Fault::resized(-700) << false;
    QTest::newRow("200, a length that fits neither (long)") << 100 * KiB << Fault::resized(300) << false;
    QTest::newRow("from byte 0, static server") << 0 << Fault::staticFile() << true;
}

void TestDownloader::replyRules()
{
    QFETCH(int, local);
    QFETCH(Fault, first);
    QFETCH(bool, taken);
    Rig rig;
    QVERIFY(rig.prepare(300 * KiB, local));
    rig.server->setScript({first}, TestDownloadServer::ByAttempt);
    rig.start(0);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.downloader->isRunning(), 15000);
    QCOMPARE(rig.downloader->error(), 0);
    QVERIFY(rig.local() == rig.source);

    const auto requests = attemptsOf(rig.server->requests());
    // A first answer that is taken completes the file by itself; a refused one costs exactly one
    // more request.
    QCOMPARE(requests.size(), taken ? 1 : 2);
    // The query stays as it was; the header is there for other servers whenever N > 0.
    QCOMPARE(requests.first().query, QStringLiteral("bytes=%1&r=0&f=3&v=33").arg(local));
    // From a part of 100 KiB the header reads "bytes=102400-". From byte 0 no range is sent.
    QCOMPARE(requests.first().range, local > 0 ? "bytes=" + QByteArray::number(local) + '-' : QByteArray());
    // A refused answer appended nothing: every block follows on, the first at the offset.
    const auto blocks = rig.log.all();
    QVERIFY(!blocks.isEmpty());
    QCOMPARE(blocks.first().offset, qint64(local));
    QCOMPARE(restartsIn(blocks), 0);
    if (!taken)
        QCOMPARE(requests.at(1).bytes, qint64(local));
}

void TestDownloader::rangeAtTheEndIsComplete()
{
    // Only a file that is complete already asks at its size; the fetch itself is tested.
    Rig rig;
    QVERIFY(rig.prepare(64 * KiB, -1));
    rig.server->setDefault(Fault::staticFile());
    QNetworkAccessManager network;
    RangeFetch fetch;
    const qint64 size = rig.source.size();
    const QUrl url(QStringLiteral("http://127.0.1.0:%1%2").arg(rig.server->port()).arg(rig.expectedPath()));
    QNetworkReply *reply = network.get(RangeFetch::request(url, size));
    // The second argument is the offset asked for, the third the size wanted. Both are the same
    // here, so a 416 means that nothing is left to fetch.
    fetch.begin(reply, size, size);
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 416);
    // The body of the 416 answer is an error page at most and must not be handed out as data of
    // the file.
    QVERIFY(fetch.take().isEmpty());
    QVERIFY(fetch.complete());
    delete reply;
    // Short of the size, a 416 is no completion.
    reply = network.get(RangeFetch::request(url, size + 10));
    // The server gives the same 416, but the offset lies ten bytes short of the wanted size, so
    // the status alone must not count as the end.
    fetch.begin(reply, size + 10, size + 20);
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 416);
    QVERIFY(!fetch.complete());
    delete reply;
}

// A wrong checksum leads to one more download from the start, and a second wrong one to the error.
// An altered server copy therefore costs two requests, also when the first only continued a part.
void TestDownloader::checkedWhenComplete_data()
{
    QTest::addColumn<int>("local");
    QTest::addColumn<QVector<Fault>>("script"); // by attempt; later answers are normal
    QTest::addColumn<bool>("alteredOnServer");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("requests");
    QTest::newRow("the publisher's bytes") << 0 << QVector<Fault>{} << false << 0 << 1;
    QTest::newRow("continued from a part") << 70 * KiB << QVector<Fault>{} << false << 0 << 1;
    QTest::newRow("spoilt once, right the second time") << 0 << QVector<Fault>{Fault::corrupt()} << false << 0 << 2;
    QTest::newRow("altered on the server") << 0 << QVector<Fault>{} << true << int(ErrorKind::FetchUnverified) << 2;
    QTest::newRow("altered on the server, from a part") << 70 * KiB << QVector<Fault>{} << true << int(ErrorKind::FetchUnverified) << 2;
}

void TestDownloader::checkedWhenComplete()
{
    QFETCH(int, local);
    QFETCH(QVector<Fault>, script);
    QFETCH(bool, alteredOnServer);
    QFETCH(int, error);
    QFETCH(int, requests);
    Rig rig;
    QVERIFY(rig.prepare(200 * KiB, local));
    // The checksum is taken from the source and not from the server's copy, so an altered copy
    // cannot match it.
    const QByteArray sha = QCryptographicHash::hash(rig.source, QCryptographicHash::Sha256);
    if (alteredOnServer) {
        QByteArray altered = rig.source;
        // One flipped bit leaves the length as it was, and only the checksum can tell. It lies
        // beyond the 70 KiB that the local file may already hold, so both altered rows have to
        // download it.
        altered[150 * KiB] = char(altered.at(150 * KiB) ^ 1);
        QVERIFY(ReaderFixture::write(rig.fixture.remotePath(rig.name), altered));
    }
    rig.server->setScript(script, TestDownloadServer::ByAttempt);
    // Called directly because start() of the rig passes no checksum, and without one the content
    // is not compared.
    rig.downloader->start(rig.file, rig.name, rig.source.size(), 0, {}, sha);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.downloader->isRunning(), 15000);
    QCOMPARE(rig.downloader->error(), error);
    QCOMPARE(attemptsOf(rig.server->requests()).size(), requests);
    if (requests > 1) // the second download starts over from byte 0
        QCOMPARE(attemptsOf(rig.server->requests()).at(1).bytes, qint64(0));
    // A file refused twice is emptied, so no bad byte is ever played.
    QCOMPARE(rig.local(), error == 0 ? rig.source : QByteArray());
    // The count has to follow the emptied file back to 0, or it would promise bytes that are gone.
    QCOMPARE(rig.downloader->bytes(), error == 0 ? qint64(rig.source.size()) : qint64(0));
    // The course page shows the good one as checked; an emptied one is simply incomplete.
    QCOMPARE(MediaCheck::known(rig.fixture.localPath(rig.name)),
             error == 0 ? MediaCheck::State::Good : MediaCheck::State::Unknown);
}

QTEST_GUILESS_MAIN(TestDownloader)
#include "tst_downloader.moc"
