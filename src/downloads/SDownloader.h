// The download queue's worker: carries out one whole-file download at a time on the
// controller's behalf. It lives on a thread of its own with its own event loop; the
// controller (SDownloads, user-interface thread) posts start() and stop() into that loop
// and receives progress() and finished() as queued signals.
//
// Two atomic flags and the order are the only state both threads touch:
//   busy    - set by the controller before it posts start(), cleared here once the file
//             is closed and the final report has been sent;
//   running - set by the controller with busy; cleared by the controller to stop the
//             download (also while this thread waits between retries, which polls it);
//   order   - what start() is to download, handed over under its own lock (a queued
//             call's arguments cross on Qt's event queue, which ThreadSanitizer cannot see).
// Everything else below belongs to the worker's thread.
#pragma once

#include "engine/RangeFetch.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;

class SDownloader : public QObject
{
    Q_OBJECT
public:
    // A request that moves no data for this long ends with a network error.
    static constexpr int transferTimeout = 30000;
    // Pause before retrying after a network failure: steps of RangeFetch::pauseStepMs.
    static constexpr int retrySteps = 150;
    // The media format number sent as "f".
    static constexpr int mediaFormat = 3;

    // Bytes the user may still write on the volume that holds `path`; negative when the
    // volume reports nothing valid (the check is then skipped).
    using FreeSpace = std::function<qint64(const QString &path)>;

    SDownloader();
    ~SDownloader() override;

    // Seams for tests; set before the thread starts.
    void setRetrySteps(int steps) { m_retrySteps = steps; }
    void setTransferTimeout(int ms) { m_transferTimeout = ms; }
    void setFreeSpace(FreeSpace freeSpace) { m_freeSpace = std::move(freeSpace); }
    // Attempts in a row without a byte before an entry fails with QueueError::Stalled.
    void setAttemptLimit(int attempts) { m_attemptLimit = attempts; }
    static qint64 systemFreeSpace(const QString &path);

    // The address of one request: `pattern` holds "%1" for the scheme suffix ("s" on odd
    // attempts) and "%2" for the server number.
    static QString requestUrl(const QString &pattern, int server, int attempt, qint64 bytes);

    std::atomic<bool> busy{false};
    std::atomic<bool> running{false};

    // One download: entry `id` into `path`, complete at `size` bytes, from the address
    // pattern of requestUrl(). With `sha` (32 bytes) the file is checked when it becomes
    // complete: a mismatch empties it and fetches it once more, a second one fails the
    // entry with QueueError::Unverified and leaves the file empty.
    struct Order {
        int id = -1;
        QString urlPattern;
        QString path;
        qint64 size = 0;
        QByteArray sha;
    };
    // Controller's thread, with busy and running set: the download that the next start()
    // carries out. The controller hands over one order per start().
    void setOrder(const Order &order);

public slots:
    // Worker thread. Creates the web client; posted once, right after the thread starts.
    void setup();
    // Worker thread. Begins the download that setOrder() handed over.
    void start();
    // Worker thread. Aborts the request in flight, if any; its end step reports the stop.
    void stop();
    // Worker thread. Aborts what is in flight and frees the web client; the last call
    // before the thread quits.
    void shutdown();

signals:
    // One report per block, plus one at the start and a final one when the download ends.
    // fraction = bytes in the file / size; error (a QueueError) None while the download runs.
    void progress(double fraction, int id, int error, int fileError);
    // Emitted after the final report, once busy is clear: the controller may start the
    // next download.
    void finished();

private:
    void begin(int id, const QString &urlPattern, const QString &path, qint64 size, const QByteArray &sha);
    void request(int server, int attempt);
    void onData();
    void onEnd(int server, int attempt);
    // Closes the file, sends the final report and clears busy.
    void end(double fraction, int error, int fileError);
    double fraction() const;

    // Worker thread only.
    QNetworkAccessManager *m_net = nullptr; // created by setup(), freed by shutdown()
    QNetworkReply *m_reply = nullptr;       // the request in flight, or none
    QFile *m_file = nullptr;                // the local file being written; made by setup()
    RangeFetch m_fetch;                     // the reply in flight's body
    FetchBudget m_budget;                   // attempts without progress of entry m_budgetId
    int m_budgetId = -1;
    QString m_urlPattern;
    qint64 m_size = 0;                      // complete length of the file
    QByteArray m_sha;                       // its SHA-256, empty = not given
    bool m_refetched = false;               // started over once after a mismatch
    int m_error = QueueError::Interrupted;  // result of the current download
    int m_id = -1;                          // entry the reports are about

    // The controller's order, from setOrder() to start().
    std::mutex m_orderMutex;
    Order m_order;

    // Written before the thread starts, read-only afterwards.
    int m_retrySteps = retrySteps;
    int m_transferTimeout = transferTimeout;
    int m_attemptLimit = FetchBudget::defaultLimit;
    FreeSpace m_freeSpace = &SDownloader::systemFreeSpace;
};
