// The stream reader's network side: fills the local file of the item being played from
// the download servers while the decoder reads it.
//
// A request asks host number k = 2 x server + parity for the rest of the file, naming the
// offset to continue from ("?bytes=N&r=attempt&f=3&v=33"); whatever arrives is appended
// to the decoder's open file. Network errors and 4xx answers are retried with a growing
// pause, alternating servers; 3xx removes a server (the redirect is not followed), 500
// restarts the file from byte 0, any other status above 500 ends the download.
//
// Threads: the Downloader owns its thread (started by the constructor, with its own
// event loop and web client). start(), stop() and the queries run on the decoder's
// thread; everything else runs on the Downloader's thread. The file is shared with the
// decoder's reads under mutex(): every holder positions the file itself before its
// transfer. Open the file with QIODevice::ReadWrite | QIODevice::Unbuffered so that no
// read-ahead buffer outlives the lock.
#pragma once

#include "engine/RangeFetch.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class QThread;

// An error that ends an opening: the code (an ErrorKind), detail and text of the decoder's
// Error signal. ErrorKind::Stopped is the stop record: the opening ends without a report.
struct MediaError {
    int code = ErrorKind::Stopped;
    int detail = 0;
    QString text;
};

class Downloader : public QObject
{
    Q_OBJECT
public:
    static constexpr int formatNumber = 3; // the "f" query value

    // What start() needs to know of the volume that holds the file.
    using Volume = RangeFetch::Volume;
    using VolumeProbe = std::function<Volume(const QString &filePath)>;

    Downloader();
    ~Downloader() override; // stops the download, ends the thread and waits for it

    // Decoder's thread, before start(): the course's remote media base ("/lid/cid/").
    void setRemoteBase(const QString &base);

    // Decoder's thread, while an item opens. `name` is the identifier in hexadecimal with
    // the optional "L"; `file` is the decoder's open media file and stays shared until
    // stop() has returned. `onBlock` runs on the Downloader's thread after every block
    // written (the decoder's availability report); it may be empty.
    // Returns true when playback can begin at once: the file is complete or not empty.
    // Throws MediaError FileSpace (detail = missing MiB, text = the volume's root path + U+200E)
    // when the volume has less room than the rest of the file.
    // With `sha` (32 bytes) the file is checked when it becomes complete: a mismatch starts
    // it over from byte 0 once, and a second one ends the download with FetchUnverified and
    // an empty file, so the bad bytes are never played.
    bool start(QFile &file, const QString &name, qint64 size, int hostMask,
               std::function<void()> onBlock = {}, const QByteArray &sha = QByteArray());
    // Decoder's thread: sets stop, aborts the request in flight on the Downloader's
    // thread and polls every 100 ms until the download no longer runs.
    void stop();

    // Any thread. Plain flags and counters, polled by the decoder.
    bool isRunning() const { return running; }
    bool isReady() const { return ready; }
    int error() const { return errorCode; }
    qint64 bytes() const { return fileBytes; } // bytes in the local file: the next offset to write
    int attempts() const { return attempt; }
    // The last problem to show under the progress ring; empty while data flows.
    QString statusText() const;
    // Guards the shared file's position and contents.
    std::mutex &mutex() const { return fileMutex; }

    // Replaces the free-space query (tests); the default asks QStorageInfo.
    void setVolumeProbe(VolumeProbe probe);
    // Attempts in a row without a byte before the download ends with FetchStalled
    // (FetchBudget::defaultLimit unless set). Decoder's thread, before start().
    void setAttemptLimit(int attempts);

    // Pieces of the request schedule, shared with the tests.
    // Server numbers named by `hostMask` (< 1 = server 0), shuffled with `random`
    // (32-bit values): for n from count - 1 down to 1, j = (r x (n + 1)) >> 32, swap n, j.
    static QVector<int> hostList(int hostMask, const std::function<quint32()> &random);
    // Host number of attempt `attempt` over the list `hosts`: 2 x server + parity, the
    // parity flipping after each pass through the list.
    static int hostNumber(const QVector<int> &hosts, int attempt);
    // Transfer timeout of attempt `attempt` with `servers` servers, in milliseconds.
    static int transferTimeout(int attempt, int servers);
    // Pause before the next request after a retryable failure, in milliseconds; `attempt`
    // is the counter after the failed request was sent.
    static int retryPause(int attempt, int servers);

signals:
    // Downloader's thread: a block of `length` bytes was written at `offset`.
    void Written(qint64 offset, qint64 length);

private slots:
    void makeNetwork();
    void request();
    void abortReply();
    void shutdown();

private:
    void onData();
    void onFinished();
    // Writes a block at the file's end under the mutex; false (and FileWrite) on failure.
    bool append(const QByteArray &data);
    // The file has become complete: checks it against `expected`. True when the download
    // has ended (good, unchecked, or refused twice); false when it started over.
    bool completed();
    // Empties the file under the mutex; false (and FileWrite) when that fails.
    bool truncate();
    void setStatusText(const QString &text);

    QThread *thread = nullptr;

    // Flags: written by start() on the decoder's thread before the first request is
    // queued and afterwards by the Downloader's thread (stop also by stop()); read
    // anywhere without a lock.
    std::atomic<bool> running{false};
    std::atomic<bool> stopping{false};
    std::atomic<bool> ready{false};
    std::atomic<int> errorCode{0};
    std::atomic<int> attempt{0};
    // Set by start(); then written by the Downloader's thread only (under fileMutex for
    // data, outside it for the 500 restart); read by the decoder without the lock.
    std::atomic<qint64> fileBytes{0};

    // Set by start() under stateMutex before the first request is queued; request() takes
    // the same lock, so everything start() set is seen by the Downloader's thread, which
    // alone uses them afterwards (the file's contents and position only under fileMutex).
    QFile *file = nullptr;
    qint64 size = 0;
    int format = formatNumber;
    QVector<int> hosts;
    QString urlPath;
    QByteArray expected;      // SHA-256 of the complete file, empty = none given
    bool refetched = false;   // the file was started over once after a mismatch
    std::function<void()> onBlock;

    QString remoteBase;       // setRemoteBase() on any thread, read by start(); stateMutex
    VolumeProbe volumeProbe;  // decoder's thread only
    int attemptLimit = FetchBudget::defaultLimit; // decoder's thread only

    mutable std::mutex fileMutex;

    // Guards text and remoteBase (written on other threads than they are read), the
    // hand-over of start()'s settings, and returnThread.
    mutable std::mutex stateMutex;
    QString text;
    QThread *returnThread = nullptr; // where the destructor hands this object back

    // Taken by the Downloader's thread as it ends and by the destructor after waiting for it.
    std::mutex endMutex;

    // Downloader's thread only.
    QNetworkAccessManager *network = nullptr;
    QNetworkReply *reply = nullptr;
    RangeFetch fetch;   // the reply in flight's body
    FetchBudget budget; // attempts without progress; reset by start() (under stateMutex)
    // The request in flight: its full address, its server's place in hosts and the list's
    // size when it was sent.
    QString requestUrl;
    int requestSlot = 0;
    int requestServers = 1;
};
