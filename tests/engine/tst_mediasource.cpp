// The decoder's input-context side of the stream reader: reads of a file that is being
// filled, the waits, their escapes, and the playable-time reports.
#include "ReaderFixture.h"
#include "engine/MediaSource.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using Fault = TestDownloadServer::Fault;
// Registers Fault with the meta-type system so that the fault columns of the data tables can hold
// it in a QVariant for QFETCH.
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(QVector<qint64>)
Q_DECLARE_METATYPE(QVector<int>)

namespace {
constexpr int KiB = 1024;
constexpr int MiB = 1024 * 1024;

// What the source reported, recorded on whichever thread emitted it.
struct Reports {
    // One report of the progress ring: 1.0 with an empty text closes the ring, lower values keep
    // it up.
    struct Load {
        double progress;
        QString text;
    };
    // Guards everything below except loadCount. It is mutable so that the const accessors can lock
    // it too.
    mutable std::mutex mutex;
    QVector<Load> loads;
    QVector<int> downloads;
    QVector<QThread *> downloadThreads;
    int playOuts = 0;
    // How many Loading reports had arrived when the play-out was first called; -1 until then. 0
    // proves that the player was told before the ring appeared.
    int loadsBeforePlayOut = -1;
    // Atomic, so a test can poll it from the main thread while a read waits on another, without
    // taking the mutex.
    std::atomic<int> loadCount{0};

    // Must run before the first read or download, or early reports are lost. The direct
    // connections run each lambda on the emitting thread. Queued ones would need an event loop in
    // the receiving thread and would record that thread instead of the emitter's.
    void attach(MediaSource &source)
    {
        QObject::connect(&source, &MediaSource::Loading, &source, [this](double p, const QString &t) {
            std::lock_guard<std::mutex> lock(mutex);
            loads.append({p, t});
            ++loadCount;
        }, Qt::DirectConnection);
        QObject::connect(&source, &MediaSource::Downloading, &source, [this](int s) {
            std::lock_guard<std::mutex> lock(mutex);
            downloads.append(s);
            // Appended under the same lock as the value, so entry i of both vectors belongs to the
            // same report.
            downloadThreads.append(QThread::currentThread());
        }, Qt::DirectConnection);
        source.setPlayOut([this] {
            std::lock_guard<std::mutex> lock(mutex);
            // Only the first call records the load count; later calls just raise playOuts.
            if (playOuts++ == 0)
                loadsBeforePlayOut = loads.size();
        });
    }
    // The copy is made before the lock is released, so the caller can walk it while other threads
    // go on appending.
    QVector<Load> allLoads() const { std::lock_guard<std::mutex> lock(mutex); return loads; }
    QVector<int> allDownloads() const { std::lock_guard<std::mutex> lock(mutex); return downloads; }
};

// Sets a flag after a delay unless cancelled: keeps a read that should not wait from
// hanging the test when it does.
class Watchdog
{
public:
    Watchdog(std::atomic<bool> &flag, int ms)
        : thread([this, &flag, ms] {
              std::unique_lock<std::mutex> lock(mutex);
              // The predicate is tested before sleeping and after each wake-up, so an early cancel
              // is not missed and a spurious wake-up does no harm. The result is false only when
              // the time ran out with `cancelled` still unset.
              if (!cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return cancelled; })) {
                  flag = true;
                  fired = true;
              }
          })
    {
    }
    ~Watchdog() { cancel(); }
    // Returns whether the delay ran out, so true means that the flag, not the code under test, may
    // have ended the call. Joining first makes `fired` final. A second call, such as the
    // destructor's after a test's own, skips the join and gives the same answer.
    bool cancel()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Set under the mutex: otherwise the notification could fall between the thread's
            // check of the predicate and its sleep, and cancel() would block for the full delay.
            cancelled = true;
        }
        cv.notify_all();
        if (thread.joinable())
            thread.join();
        return fired;
    }

private:
    std::mutex mutex;
    std::condition_variable cv;
    bool cancelled = false;
    std::atomic<bool> fired{false};
    // Must stay the last member. Members are built in declaration order and this one starts
    // running at once, using the mutex, condition variable and flags above it.
    std::thread thread;
};

// A format context with one audio stream whose index the test lays out.
struct SyntheticIndex {
    AVFormatContext *context = avformat_alloc_context();
    // Null when either allocation fails; tests that depend on the entries can check it before they
    // use them.
    AVStream *stream = context ? avformat_new_stream(context, nullptr) : nullptr;

    // `count` entries, entry i at offset first + i x step with timestamp i x tick (µs).
    SyntheticIndex(int count, qint64 first, qint64 step, qint64 tick)
    {
        if (!stream)
            return;
        // Makes timestamps count in microseconds, so a tick of 500000 is half a second.
        stream->time_base = AVRational{1, 1000000};
        // The arguments after the stream are position, timestamp, size, distance and flags. With
        // (20, 1000, 400, 500000), entry 3 lies at offset 2200 with timestamp 1500000, which is
        // 1.5 s.
        for (int i = 0; i < count; ++i)
            av_add_index_entry(stream, first + i * step, i * tick, int(step), i, 0);
    }
    // Frees the stream and its index along with the context, and accepts null. The stream pointer
    // handed to a MediaSource is dead after this.
    ~SyntheticIndex() { avformat_free_context(context); }
    // A copy would free the same context twice.
    SyntheticIndex(const SyntheticIndex &) = delete;
    SyntheticIndex &operator=(const SyntheticIndex &) = delete;
};

// Everything one test needs, built afresh in each test function. The source is given the
// downloader, the file and both flags, so it is declared after them and destroyed before them.
struct Rig {
    ReaderFixture fixture;
    std::unique_ptr<TestDownloadServer> server;
    std::unique_ptr<Downloader> downloader;
    QFile file;
    QByteArray bytes;
    QString name = QStringLiteral("aabbccddeeff00112233abcd");
    std::atomic<bool> stop{false};
    std::atomic<bool> seekPending{false};
    std::unique_ptr<MediaSource> source;
    Reports reports;

    // `size` is the length of the served file and `local` says how much of it the fixture puts on
    // disk beforehand; equal values give a complete file. Call it once, before anything else, and
    // give up when it returns false, because `source` is then still null.
    bool prepare(int size, int local, QIODevice::OpenMode mode = QIODevice::ReadWrite | QIODevice::Unbuffered)
    {
        bytes = ReaderFixture::pattern(size, quint32(size) ^ 0x5eed5u);
        // The short circuit matters: the file is opened only after serve() has set it up. The
        // default mode is unbuffered, so reads bypass QIODevice's own buffer while the file is
        // still growing.
        if (!fixture.serve(name, bytes, local, server, downloader, file) || !file.open(mode))
            return false;
        source = std::make_unique<MediaSource>(*downloader, file, size, stop, seekPending);
        reports.attach(*source);
        return true;
    }

    // Stalls the server, starts the download and reads 4 KiB at 250 KiB on a thread of its
    // own, beyond the local bytes, so the read waits; `result` gets the callback's answer.
    // Null when the download does not start.
    std::unique_ptr<QThread> stalledRead(int &result)
    {
        // Set before the download starts, so that the very first request already stalls and no
        // byte arrives during the wait.
        server->setDefault(Fault::stall(0, 20000));
        // In these tests startDownload() answers true when some bytes are already local. With
        // `local` 0 or -1 it answers false although the download runs, so this helper needs a
        // partly filled file.
        if (!source->startDownload(name, 0))
            return nullptr;
        // Both callers have 300 KiB on disk, which leaves 50 KiB ahead of this position. The 4 KiB
        // asked for are there, but the read still waits because the read-ahead is below the
        // threshold.
        source->seek(250 * 1024, SEEK_SET);
        readBuffer.fill(0, 4096);
        // The thread keeps a reference to `result` and writes it when the read returns, so the
        // caller's variable must outlive the thread and be read only after wait() succeeds.
        std::unique_ptr<QThread> reader(QThread::create([this, &result] {
            result = MediaSource::readPacket(source.get(), reinterpret_cast<uint8_t *>(readBuffer.data()),
                                             readBuffer.size());
        }));
        reader->start();
        return reader;
    }
    // A member rather than a local of stalledRead(), because the thread fills it after that
    // function has returned.
    QByteArray readBuffer;

    // Also reached when a failed check leaves a test early. The body runs before any member is
    // destroyed, so the stop flag is raised and the downloader told to stop while all parts still
    // exist.
    ~Rig()
    {
        stop = true;
        if (downloader)
            downloader->stop();
    }
};

} // namespace

// Qt Test runs the private slots in the order declared, and calls X_data() to supply the rows for
// X(). No state passes from one test to the next.
class TestMediaSource : public QObject
{
    Q_OBJECT
private slots:
    void seek_data();
    void seek();
    void stopEndsEverything();
    void readCompleteFile();
    void readsWhileTheReaderWrites();
    void noWaitWithReadAhead_data();
    void noWaitWithReadAhead();
    void waitsForCache_data();
    void waitsForCache();
    void seekEndsWait();
    void stopEndsWait();
    void downloadErrorEndsWait_data();
    void downloadErrorEndsWait();
    void readFailure();
    void waitUntilReady_data();
    void waitUntilReady();
    void cacheIsClamped_data();
    void cacheIsClamped();
    void availability_data();
    void availability();
    void availabilityAnnouncesGrowth();
    void completeFileReportsDuration();
    void availabilityFollowsDownload();
};

void TestMediaSource::seek_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<int>("whence");
    QTest::addColumn<qint64>("result");
    QTest::addColumn<qint64>("position");
    // `result` is what the callback returns and `position` is where the source stands afterwards.
    // A size query returns the file length and does not move.
    QTest::newRow("size query") << qint64(10) << qint64(0) << int(AVSEEK_SIZE) << qint64(5000) << qint64(10);
    // AVSEEK_FORCE is a flag bit added to `whence`, so the source must recognise the query with
    // the bit set.
    QTest::newRow("forced size query") << qint64(10) << qint64(0) << int(AVSEEK_SIZE | AVSEEK_FORCE) << qint64(5000) << qint64(10);
    // A successful seek answers 0, not the new position.
    QTest::newRow("set") << qint64(10) << qint64(1234) << int(SEEK_SET) << qint64(0) << qint64(1234);
    // Accepted: only the start of the file is a limit, since 9000 lies past the 5000 bytes.
    QTest::newRow("set beyond the end") << qint64(10) << qint64(9000) << int(SEEK_SET) << qint64(0) << qint64(9000);
    QTest::newRow("from the current position") << qint64(100) << qint64(-40) << int(SEEK_CUR) << qint64(0) << qint64(60);
    // 5000 - 1000 = 4000.
    QTest::newRow("from the end") << qint64(0) << qint64(-1000) << int(SEEK_END) << qint64(0) << qint64(4000);
    // A refused seek leaves the position where it was.
    QTest::newRow("before the start") << qint64(100) << qint64(-1) << int(SEEK_SET) << qint64(AVERROR(EINVAL)) << qint64(100);
}

void TestMediaSource::seek()
{
    QFETCH(qint64, start);
    QFETCH(qint64, offset);
    QFETCH(int, whence);
    QFETCH(qint64, result);
    QFETCH(qint64, position);
    Rig rig;
    QVERIFY(rig.prepare(5000, 5000));
    QCOMPARE(rig.source->seek(start, SEEK_SET), int64_t(0));
    QCOMPARE(MediaSource::seekPacket(rig.source.get(), offset, whence), int64_t(result));
    QCOMPARE(rig.source->position(), position);
    // Holds for the refused row too: a bad offset is an error answer, not a recorded failure.
    QVERIFY(!rig.source->hasFailure());
}

void TestMediaSource::stopEndsEverything()
{
    Rig rig;
    QVERIFY(rig.prepare(5000, 5000));
    rig.stop = true;
    uint8_t buffer[16];
    // Stop is reported as a MediaError with code 0, so -1 is used to mean that nothing was thrown.
    int code = -1;
    try {
        rig.source->seek(0, SEEK_SET);
    } catch (const MediaError &error) {
        code = error.code;
    }
    QCOMPARE(code, 0);
    code = -1;
    try {
        rig.source->read(buffer, sizeof buffer);
    } catch (const MediaError &error) {
        code = error.code;
    }
    QCOMPARE(code, 0);

    // Through the callbacks: nothing unwinds into the library; the record waits for rethrow().
    QCOMPARE(MediaSource::readPacket(rig.source.get(), buffer, sizeof buffer), AVERROR_EXIT);
    QVERIFY(rig.source->hasFailure());
    QCOMPARE(MediaSource::seekPacket(rig.source.get(), 0, SEEK_SET), int64_t(AVERROR_EXIT));
    code = -1;
    try {
        // Throws the recorded failure and clears it, which is why the second call below returns
        // quietly.
        rig.source->rethrow();
    } catch (const MediaError &error) {
        code = error.code;
    }
    QCOMPARE(code, 0);
    QVERIFY(!rig.source->hasFailure());
    rig.source->rethrow(); // nothing left to throw
}

void TestMediaSource::readCompleteFile()
{
    Rig rig;
    // Not a multiple of the buffer size, so the last read has to deliver a short block.
    const int size = 3 * MediaSource::bufferSize + 777;
    QVERIFY(rig.prepare(size, size));
    QVERIFY(rig.source->startDownload(rig.name, 0));
    Watchdog watchdog(rig.stop, 5000);
    QByteArray read;
    QByteArray buffer(MediaSource::bufferSize, 0);
    int n;
    // Ends on zero as well as on errors; the check of `n` below then insists on AVERROR_EOF, not
    // 0.
    while ((n = MediaSource::readPacket(rig.source.get(), reinterpret_cast<uint8_t *>(buffer.data()), buffer.size())) > 0)
        read += buffer.left(n);
    QVERIFY(!watchdog.cancel());
    QCOMPARE(n, AVERROR_EOF);
    QCOMPARE(read.size(), size);
    QVERIFY(read == rig.bytes);
    QCOMPARE(rig.source->position(), qint64(size));
    // The end of a complete file is read straight away: no waiting, no ring.
    QVERIFY(rig.reports.allLoads().isEmpty());
    QCOMPARE(rig.reports.playOuts, 0);
    // waitForRequests() must run out its 200 ms without one request: a complete file needs no
    // server.
    QVERIFY(!rig.server->waitForRequests(1, 200));
}

void TestMediaSource::readsWhileTheReaderWrites()
{
    // The downloader positions the shared file and appends each block while the decoder
    // positions it and reads behind the downloaded end; every byte read, and the file in
    // the end, must be the source's own.
    Rig rig;
    const int size = 3 * MiB;
    QVERIFY(rig.prepare(size, 0));
    rig.server->setDefault(Fault::trickle(2 * KiB, 1));
    QVERIFY(!rig.source->startDownload(rig.name, 0));
    // A fixed seed keeps the random sequence the same between runs, though the offsets still
    // depend on how much has been downloaded.
    QRandomGenerator random(20240917);
    QByteArray buffer(4096, 0);
    int reads = 0;
    int wrong = 0;
    QString first;
    QElapsedTimer clock;
    clock.start();
    while (rig.downloader->isRunning() && clock.elapsed() < 30000) {
        const qint64 have = rig.downloader->bytes();
        // Keeps the bound for the random offset above 4096, so it can never be zero or negative.
        if (have <= MediaSource::bufferSize + buffer.size()) {
            QThread::usleep(200);
            continue;
        }
        // Far enough behind the downloaded end that the read never waits.
        const qint64 at = random.bounded(quint32(have - MediaSource::bufferSize));
        rig.source->seek(at, SEEK_SET);
        const int n = rig.source->read(reinterpret_cast<uint8_t *>(buffer.data()), buffer.size());
        ++reads;
        if (n != buffer.size() || buffer != rig.bytes.mid(int(at), n)) {
            // Errors are counted instead of ending the loop, so the download finishes and the
            // message can give both the rate and the first bad read.
            if (wrong++ == 0)
                first = QStringLiteral("%1 bytes at %2 of %3 downloaded").arg(n).arg(at).arg(have);
        }
    }
    QCOMPARE(rig.downloader->error(), 0);
    QVERIFY2(!rig.downloader->isRunning(), "the download did not end");
    // Guards against passing without a real test: a download that ended too quickly would leave
    // few reads competing with the writer.
    QVERIFY2(reads > 200, qPrintable(QString::number(reads)));
    QVERIFY2(wrong == 0, qPrintable(QStringLiteral("%1 of %2 reads wrong, first: %3").arg(wrong).arg(reads).arg(first)));
    QVERIFY(ReaderFixture::read(rig.fixture.localPath(rig.name)) == rig.bytes);
}

void TestMediaSource::noWaitWithReadAhead_data()
{
    QTest::addColumn<int>("ahead"); // downloaded bytes ahead of the read position
    QTest::newRow("exactly the threshold") << MediaSource::bufferSize;
    QTest::newRow("well ahead") << 600 * KiB;
}

void TestMediaSource::noWaitWithReadAhead()
{
    QFETCH(int, ahead);
    Rig rig;
    const int local = 700 * KiB;
    QVERIFY(rig.prepare(2 * MiB, local));
    // With the server silent, a read that waited would hang until the watchdog fires, so a wait
    // cannot go unnoticed.
    rig.server->setDefault(Fault::stall(0, 20000)); // no further data arrives
    QVERIFY(rig.source->startDownload(rig.name, 0));
    // For 600 KiB ahead this is offset 100 KiB of the 700 KiB on disk.
    const qint64 position = local - ahead;
    rig.source->seek(position, SEEK_SET);
    Watchdog watchdog(rig.stop, 5000);
    QByteArray buffer(4096, 0);
    const int n = rig.source->read(reinterpret_cast<uint8_t *>(buffer.data()), buffer.size());
    QVERIFY2(!watchdog.cancel(), "the read waited");
    QCOMPARE(n, buffer.size());
    QVERIFY(buffer == rig.bytes.mid(int(position), n));
    QCOMPARE(rig.reports.playOuts, 0);
    QVERIFY(rig.reports.allLoads().isEmpty());
}

void TestMediaSource::waitsForCache_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("local");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("cache");
    QTest::addColumn<int>("least"); // the downloaded end the wait must reach
    // The target is the cache counted from the downloaded end, not from the read position: 1 MiB
    // local + 1 MiB cache = 2 MiB.
    QTest::newRow("100 KiB before the end: the cache") << 3 * MiB << MiB << MiB - 100 * KiB << 1 << 2 * MiB;
    // Leaves bufferSize - 1 bytes ahead, the largest read-ahead that still waits;
    // noWaitWithReadAhead() covers the next byte up.
    QTest::newRow("one byte under the threshold") << 3 * MiB << MiB << MiB - MediaSource::bufferSize + 1 << 1 << 2 * MiB;
    // 1 MiB + 2 MiB would pass the end of the file, so the target is capped at its size of 1.5
    // MiB.
    QTest::newRow("rest below the cache: the rest") << 3 * MiB / 2 << MiB << MiB - 100 * KiB << 2 << 3 * MiB / 2;
    // The read starts 0.5 MiB past the downloaded end, so the target is 1 MiB + 0.5 MiB gap + 1
    // MiB cache = 2.5 MiB.
    QTest::newRow("beyond the downloaded end: the gap too") << 4 * MiB << MiB << 3 * MiB / 2 << 1 << 5 * MiB / 2;
}

void TestMediaSource::waitsForCache()
{
    QFETCH(int, size);
    QFETCH(int, local);
    QFETCH(int, position);
    QFETCH(int, cache);
    QFETCH(int, least);
    Rig rig;
    QVERIFY(rig.prepare(size, local));
    // The first request stalls (until its one-second timeout), so the read starts waiting
    // with exactly `local` bytes; then the rest trickles in.
    rig.server->setScript({Fault::stall(0, 3000)}, TestDownloadServer::ByAttempt);
    rig.server->setDefault(Fault::trickle(32 * KiB, 10));
    rig.source->setCacheMiB(cache);
    QVERIFY(rig.source->startDownload(rig.name, 0));
    rig.source->seek(position, SEEK_SET);

    Watchdog watchdog(rig.stop, 30000);
    QByteArray buffer(8192, 0);
    const int n = rig.source->read(reinterpret_cast<uint8_t *>(buffer.data()), buffer.size());
    QVERIFY(!watchdog.cancel());
    // Sampled after the read returned, while the download goes on, so only a lower bound can be
    // checked.
    const qint64 reached = rig.downloader->bytes();
    QVERIFY2(reached >= least, qPrintable(QString::number(reached)));
    QCOMPARE(n, buffer.size());
    QVERIFY(buffer == rig.bytes.mid(position, n));
    QCOMPARE(rig.source->position(), qint64(position + n));

    // The player played out first; then the ring rose and closed with 1.0 and no text.
    QCOMPARE(rig.reports.playOuts, 1);
    QCOMPARE(rig.reports.loadsBeforePlayOut, 0);
    const auto loads = rig.reports.allLoads();
    QVERIFY(loads.size() >= 2);
    QCOMPARE(loads.last().progress, 1.0);
    QVERIFY(loads.last().text.isEmpty());
    QVERIFY(loads.first().progress < 1.0);
    // Asks for a step that ends below 1.0: reports of 0, 0.4, 1.0 pass, while a jump from 0
    // straight to 1.0 does not.
    bool rose = false;
    for (int i = 1; i < loads.size(); ++i) {
        QVERIFY(loads.at(i).progress >= loads.at(i - 1).progress);
        rose = rose || (loads.at(i).progress > loads.at(i - 1).progress && loads.at(i).progress < 1.0);
    }
    QVERIFY2(rose, "no progress between 0 and 1 was reported");
}

void TestMediaSource::seekEndsWait()
{
    Rig rig;
    QVERIFY(rig.prepare(2 * MiB, 300 * KiB));
    int result = 0;
    const std::unique_ptr<QThread> reader = rig.stalledRead(result);
    QVERIFY(reader);
    // The first Loading report proves that the read is waiting; raising the flag earlier could
    // test the entry to read() instead of the wait.
    QTRY_VERIFY_WITH_TIMEOUT(rig.reports.loadCount >= 1, 5000);
    QVERIFY(!reader->isFinished());
    rig.seekPending = true;
    QVERIFY(reader->wait(5000));
    // A pending seek gives a retry answer and records no failure, and the position stays put, so
    // the decoder can go on after its seek.
    QCOMPARE(result, AVERROR(EAGAIN));
    QVERIFY(!rig.source->hasFailure());
    QCOMPARE(rig.source->position(), qint64(250 * KiB));
    const auto loads = rig.reports.allLoads();
    // The ring is closed even though the wait was cut short.
    QCOMPARE(loads.last().progress, 1.0);
    QVERIFY(loads.last().text.isEmpty());
}

void TestMediaSource::stopEndsWait()
{
    Rig rig;
    QVERIFY(rig.prepare(2 * MiB, 300 * KiB));
    int result = 0;
    const std::unique_ptr<QThread> reader = rig.stalledRead(result);
    QVERIFY(reader);
    QTRY_VERIFY_WITH_TIMEOUT(rig.reports.loadCount >= 1, 5000);
    rig.stop = true;
    QVERIFY(reader->wait(5000));
    // Unlike a pending seek, stop is final: the callback answers AVERROR_EXIT and keeps a failure,
    // with code 0, for rethrow().
    QCOMPARE(result, AVERROR_EXIT);
    QVERIFY(rig.source->hasFailure());
    int code = -1;
    try {
        rig.source->rethrow();
    } catch (const MediaError &error) {
        code = error.code;
    }
    QCOMPARE(code, 0);
}

void TestMediaSource::downloadErrorEndsWait_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("code");
    // The server's status comes through unchanged here, while the 302 in the next row surfaces as
    // 580.
    QTest::newRow("503 ends with 503") << Fault::status(503) << 503;
    QTest::newRow("the only server moved: 580") << Fault::status(302) << 580;
}

void TestMediaSource::downloadErrorEndsWait()
{
    QFETCH(Fault, fault);
    QFETCH(int, code);
    Rig rig;
    QVERIFY(rig.prepare(2 * MiB, 300 * KiB));
    rig.server->setDefault(fault);
    QVERIFY(rig.source->startDownload(rig.name, 0));
    // 50 KiB short of the local end, so the read has to wait for data and meets the download's
    // error there.
    rig.source->seek(250 * KiB, SEEK_SET);
    Watchdog watchdog(rig.stop, 10000);
    int thrown = -1, detail = -1;
    uint8_t buffer[1024];
    try {
        // Called directly, not through readPacket(), so the exception reaches the test. Had the
        // watchdog raised stop, the code would be 0 instead.
        rig.source->read(buffer, sizeof buffer);
    } catch (const MediaError &error) {
        thrown = error.code;
        detail = error.detail;
    }
    QVERIFY(!watchdog.cancel());
    QCOMPARE(thrown, code);
    // The detail is the file's error value even when the download caused the failure.
    QCOMPARE(detail, int(rig.file.error()));
}

void TestMediaSource::readFailure()
{
    Rig rig;
    // A complete file the program cannot read.
    QVERIFY(rig.prepare(1000, 1000, QIODevice::WriteOnly | QIODevice::Append));
    QVERIFY(rig.source->startDownload(rig.name, 0));
    uint8_t buffer[100];
    // Must come before the read that causes the warning. It covers one message, and the test fails
    // if that message never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("QIODevice::read.*WriteOnly device")));
    QCOMPARE(MediaSource::readPacket(rig.source.get(), buffer, sizeof buffer), AVERROR_EXIT);
    QVERIFY(rig.source->hasFailure());
    // Once failed, the callbacks do not touch the file again.
    QCOMPARE(MediaSource::readPacket(rig.source.get(), buffer, sizeof buffer), AVERROR_EXIT);
    int code = -1, detail = -1;
    try {
        rig.source->rethrow();
    } catch (const MediaError &error) {
        code = error.code;
        detail = error.detail;
    }
    QCOMPARE(code, 12);
    QCOMPARE(detail, int(rig.file.error()));
    // A failed read does not advance the position.
    QCOMPARE(rig.source->position(), qint64(0));
}

void TestMediaSource::waitUntilReady_data()
{
    QTest::addColumn<Fault>("fault"); // the answer to every request
    QTest::addColumn<bool>("stop");   // stop while waiting
    QTest::addColumn<int>("code");    // thrown, or -1 for none
    QTest::newRow("first block arrives") << Fault::trickle(4096, 20) << false << -1;
    QTest::newRow("final status") << Fault::status(503) << false << 503;
    QTest::newRow("stopped") << Fault::stall(0, 20000) << true << 0;
}

void TestMediaSource::waitUntilReady()
{
    QFETCH(Fault, fault);
    QFETCH(bool, stop);
    QFETCH(int, code);
    Rig rig;
    QVERIFY(rig.prepare(300 * KiB, -1));
    // The first request stalls in every row, so the wait has begun before the row's own fault
    // answers a later attempt.
    rig.server->setScript({Fault::stall(0, 3000)}, TestDownloadServer::ByAttempt);
    rig.server->setDefault(fault);
    QVERIFY(!rig.source->startDownload(rig.name, 0));
    std::unique_ptr<Watchdog> stopper;
    // Here a Watchdog serves as a timer that raises stop after 300 ms. The check further down asks
    // only the 15 s one, so this one firing is expected.
    if (stop)
        stopper = std::make_unique<Watchdog>(rig.stop, 300);
    int thrown = -1;
    Watchdog watchdog(rig.stop, 15000);
    try {
        rig.source->waitUntilReady();
    } catch (const MediaError &error) {
        thrown = error.code;
    }
    QVERIFY(!watchdog.cancel());
    QCOMPARE(thrown, code);
    // The download counts as ready exactly in the row where nothing was thrown.
    QCOMPARE(rig.downloader->isReady(), code < 0);
    // Waiting showed the ring at 0 with the status text, which is empty this early.
    const auto loads = rig.reports.allLoads();
    QVERIFY(!loads.isEmpty());
    for (const auto &load : loads) {
        // Unlike a waiting read, this wait reports no closing 1.0.
        QCOMPARE(load.progress, 0.0);
        QVERIFY(load.text.isEmpty());
    }
}

void TestMediaSource::cacheIsClamped_data()
{
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("kept");
    QTest::newRow("0 is 1") << 0 << 1;
    QTest::newRow("negative is 1") << -3 << 1;
    QTest::newRow("in range") << 7 << 7;
    QTest::newRow("above 100 is 100") << 250 << 100;
}

void TestMediaSource::cacheIsClamped()
{
    QFETCH(int, set);
    QFETCH(int, kept);
    Rig rig;
    QVERIFY(rig.prepare(1000, 1000));
    rig.source->setCacheMiB(set);
    QCOMPARE(rig.source->cacheMiB(), kept);
}

// The rule behind the rows: take the last packet that starts strictly below `bytes`; its timestamp
// in whole seconds is the playable time and its index the cursor. For 5000, packet 10 starts
// exactly there and does not count, so packet 9 gives 4.5 s, cut to 4. Before any packet the
// cursor is -1. Once the last packet is reached, the full duration is reported and the cursor
// returns to 0.
void TestMediaSource::availability_data()
{
    // 20 audio packets of 400 bytes from offset 1000, half a second each; 10 s; 9000 bytes.
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("cursor");
    QTest::newRow("before the first packet") << qint64(500) << 0 << -1;
    QTest::newRow("exactly at the first packet") << qint64(1000) << 0 << -1;
    QTest::newRow("inside the first packet") << qint64(1001) << 0 << 0;
    QTest::newRow("inside the second") << qint64(1401) << 0 << 1;
    QTest::newRow("inside the third: 1.0 s") << qint64(1801) << 1 << 2;
    QTest::newRow("at the eleventh: 4.5 s truncated") << qint64(5000) << 4 << 9;
    QTest::newRow("inside the last packet") << qint64(8601) << 10 << 0;
    QTest::newRow("complete") << qint64(9000) << 10 << 0;
}

void TestMediaSource::availability()
{
    QFETCH(qint64, bytes);
    QFETCH(int, seconds);
    QFETCH(int, cursor);
    Rig rig;
    QVERIFY(rig.prepare(9000, 9000));
    SyntheticIndex index(20, 1000, 400, 500000);
    QVERIFY(index.stream);
    QCOMPARE(rig.source->availabilityAt(bytes), -1); // nothing open yet
    rig.source->setAudioIndex(index.stream, 10);
    QCOMPARE(rig.source->audioIndexCount(), 20);
    QCOMPARE(rig.source->availabilityAt(bytes), seconds);
    QCOMPARE(rig.source->cursor(), cursor);
    QCOMPARE(rig.source->available(), seconds);
    // Exactly one report: the -1 from before the index was set is not announced, but a first value
    // of 0 is.
    QCOMPARE(rig.reports.allDownloads(), QVector<int>{seconds});
}

void TestMediaSource::availabilityAnnouncesGrowth()
{
    Rig rig;
    QVERIFY(rig.prepare(9000, 9000));
    SyntheticIndex index(20, 1000, 400, 500000);
    rig.source->setAudioIndex(index.stream, 10);
    // Rising bytes, a repeat, and a drop (a restart from byte 0): only growth is announced.
    const QVector<qint64> steps{1001, 1801, 1900, 2601, 2601, 400, 1801, 5000, 9000, 9000};
    QVector<int> returned;
    for (qint64 bytes : steps)
        returned.append(rig.source->availabilityAt(bytes));
    QCOMPARE(returned, (QVector<int>{0, 1, 1, 2, 2, 2, 2, 4, 10, 10}));
    QCOMPARE(rig.reports.allDownloads(), (QVector<int>{0, 1, 2, 4, 10}));
}

void TestMediaSource::completeFileReportsDuration()
{
    Rig rig;
    QVERIFY(rig.prepare(9000, 9000));
    QVERIFY(rig.source->startDownload(rig.name, 0));
    QVERIFY(!rig.downloader->isRunning());
    SyntheticIndex index(20, 1000, 400, 500000);
    rig.source->setAudioIndex(index.stream, 10);
    // No byte count is passed: with the file complete, the duration is reported at once, with no
    // smaller values before it.
    QCOMPARE(rig.source->availability(), 10);
    QCOMPARE(rig.reports.allDownloads(), QVector<int>{10});
    QVERIFY(!rig.server->waitForRequests(1, 300));
}

void TestMediaSource::availabilityFollowsDownload()
{
    Rig rig;
    const int size = 2 * MiB;
    QVERIFY(rig.prepare(size, -1));
    // 100 packets spread over the file, a tenth of a second each.
    SyntheticIndex index(100, 4096, (size - 4096) / 100, 100000);
    // Set before the download starts, so that the first blocks can already be turned into seconds.
    rig.source->setAudioIndex(index.stream, 10);
    rig.server->setDefault(Fault::trickle(64 * KiB, 10));
    QVERIFY(!rig.source->startDownload(rig.name, 0));
    QTRY_VERIFY_WITH_TIMEOUT(!rig.downloader->isRunning(), 20000);
    QCOMPARE(rig.downloader->error(), 0);
    const auto downloads = rig.reports.allDownloads();
    QVERIFY(downloads.size() >= 3);
    QCOMPARE(downloads.last(), 10);
    for (int i = 1; i < downloads.size(); ++i)
        QVERIFY(downloads.at(i) > downloads.at(i - 1));
    // Reported from the downloader's thread, after each block.
    std::lock_guard<std::mutex> lock(rig.reports.mutex);
    for (QThread *thread : rig.reports.downloadThreads)
        QVERIFY(thread != QThread::currentThread());
}

// Runs with a QCoreApplication, so no display is needed, while the event loop used by the QTRY
// checks still works.
QTEST_GUILESS_MAIN(TestMediaSource)
#include "tst_mediasource.moc"
