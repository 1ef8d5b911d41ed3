// What the two fetchers of media files share: the stream reader (Downloader), which fills
// the file of the item being played, and the download queue's worker (SDownloader), which
// fetches whole files in the background. Both ask a download server for the bytes of one
// file from an offset on and append what arrives; their retry rules differ and stay with
// them. This piece holds the rest:
//   - the request for the bytes from an offset: the servers' own "bytes" query, and beside
//     it "Range: bytes=N-" for ordinary web servers and CDNs (no redirect followed, nothing
//     cached);
//   - taking a reply's body block by block, only the bytes that belong at the offset asked
//     for (see take());
//   - writing a block at its offset, the whole block or a failure;
//   - the free room on the volume that holds the file;
//   - the pause between retries, in steps that a stop request cuts short;
//   - the count of attempts that brought nothing (FetchBudget), which bounds every retry
//     rule: a run of failures of one kind backs off, and too many attempts in a row
//     without a byte end the download with ErrorKind::FetchStalled.
//
// One RangeFetch per fetcher, used on the fetcher's own thread only; the static parts
// are safe anywhere.
#pragma once

#include "resources/Codes.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QFile;
class QNetworkReply;
class QNetworkRequest;
class QUrl;

class RangeFetch
{
public:
    // Pauses are slept in steps of this length, so a stop ends them at once.
    static constexpr int pauseStepMs = 100;
    // What Qt may hold of a reply's body before it is taken: a server that sends faster
    // than the file takes it waits in its socket instead of in memory.
    static constexpr qint64 readBuffer = 1 << 20;

    // The volume that holds a file.
    struct Volume {
        qint64 available = -1; // bytes this user may still write; -1 when the volume reports nothing valid
        QString root;          // the volume's root path
    };
    static Volume volumeOf(const QString &filePath);

    // A GET of `url` for a file's bytes from `offset` on, with "Range: bytes=offset-" when
    // offset > 0. A 3xx answer names another server to the caller, so redirects are never
    // followed; nothing comes from a cache.
    static QNetworkRequest request(const QUrl &url, qint64 offset);

    // A new reply for the bytes from `offset` of a file of `size` bytes.
    void begin(QNetworkReply *reply, qint64 offset, qint64 size);
    // The reply's body that has arrived since the last call. Empty when nothing has, and
    // while the reply is not media (a network error or a status of 300 or above): that
    // body is read and dropped, the end of the reply decides. Never more than the file
    // still lacks: a body that runs past the size is cut there and overran() turns true;
    // the caller aborts the reply, which then ends as a server error.
    //
    // Which bytes belong at offset N of a file of `size` bytes, decided once the head is in:
    //   206 whose Content-Range starts at N (total `size` or "*", end inside the file);
    //   200 from a server that honoured the query: length size - N, or none given;
    //   200 that carries the whole file (length = size): its first N bytes are skipped;
    //   200 at N = 0, of any length (what runs past the size is cut).
    // Any other answer below 300 is refused(): nothing of it is handed out, and the caller
    // aborts it and treats it as a server error.
    QByteArray take();
    bool refused() const { return m_verdict == Refused; }
    // A 416 for an offset at or past the size: the file was complete already.
    bool complete() const;
    // Bytes that take() has handed out for the current reply.
    qint64 added() const { return m_added; }
    bool overran() const { return m_overran; }

    // Writes `data` at `offset`: positions the file and writes until the whole block is in
    // or a write fails. Returns the bytes written; fewer than data.size() means a failure,
    // whose cause the file's error names.
    static qint64 writeAt(QFile &file, qint64 offset, const QByteArray &data);

    // Sleeps `ms` milliseconds in steps of pauseStepMs while `keepGoing` says so. Returns
    // keepGoing() at the end.
    static bool pause(int ms, const std::function<bool()> &keepGoing);

private:
    QNetworkReply *m_reply = nullptr;
    qint64 m_offset = 0;
    qint64 m_size = 0;
    qint64 m_added = 0;
    bool m_overran = false;
    enum Verdict { Undecided, Accepted, Refused } m_verdict = Undecided;
    qint64 m_skip = 0; // bytes of the body still to drop before the offset is reached

    void judge(int status);
};

// Attempts without progress, for one file. Each fetcher reports every reply that ended
// without a byte (its failure kind: a status class, a network error, an empty clean end)
// and every reply that brought bytes; the reactions themselves stay the fetcher's.
class FetchBudget
{
public:
    // Attempts in a row without a byte after which a download ends with ErrorKind::FetchStalled.
    static constexpr int defaultLimit = 40;
    // The longest pause between failures of one kind.
    static constexpr int longestPauseMs = 5000;

    // The kinds of failure that back off separately.
    enum Failure { NetworkError = 1, Moved, StartOver, Refused, EmptyEnd };

    void setLimit(int attempts) { m_limit = attempts; }
    int limit() const { return m_limit; }

    // A reply brought bytes, or a new file begins: the count starts over.
    void progress();
    // A reply of kind `kind` (a Failure) brought nothing. Returns the pause before the next
    // attempt: none for the first failure of a run of one kind, then 200 ms doubling to
    // longestPauseMs.
    int fail(int kind);
    // True once limit() attempts in a row brought nothing.
    bool spent() const { return m_fruitless >= m_limit; }
    int fruitless() const { return m_fruitless; }

    // The pause after the `repeats`-th failure of one kind in a row (1 = the first).
    static int backoff(int repeats);

private:
    int m_limit = defaultLimit;
    int m_fruitless = 0;
    int m_kind = 0;
    int m_repeats = 0;
};
