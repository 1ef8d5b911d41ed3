// A loopback stand-in for the download servers, for tests of the stream reader and the
// decoder.
//
// It listens on 127.0.1.0 .. 127.0.1.<hosts - 1>, all on one port, so the host number a
// request addressed is the last byte of the local address it reached. A request
// "GET /<path>?bytes=N&r=..." is answered with the file <root>/<path> from byte N
// (404 when there is no such file, 416 when N lies beyond its end). Every request is
// recorded. A per-test script of faults is played in order of arrival: request i gets
// script[i], later requests are answered normally.
//
// The server runs on a thread of its own, so a test may block its own thread (a read
// waiting for data) while the server answers. Every function is safe to call from any
// thread. Answers carry "Connection: close".
//
//     TestDownloadServer server(dir.path());
//     QVERIFY(server.start());
//     server.useForDownloads();   // CORVANTA_DOWNLOAD_HOSTS = "127.0.1.%1:<port>"
//     server.setScript({TestDownloadServer::Fault::status(404), TestDownloadServer::Fault::cut(1000)});
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QVector>

#include <condition_variable>
#include <mutex>

class TestDownloadThread;
class TestDownloadWorker;

class TestDownloadServer
{
public:
    struct Fault {
        enum Kind { Normal, Status, Cut, Stall, Trickle, Endless, StaticFile, WholeFile, Misplaced, Resized, Corrupt };
        Kind kind = Normal;
        int code = 200;    // Status: the status code answered, with an empty body
        qint64 after = 0;  // Cut, Stall: body bytes sent before the cut or the stall;
                           // Trickle: close after this many bytes (0 = send the whole body)
        int ms = 0;        // Stall: silence before the connection is closed; Trickle: interval
        int chunk = 0;     // Trickle, Endless: bytes sent every `ms` milliseconds
                           // (Endless with ms 0: as fast as the client takes them)

        static Fault normal() { return {}; }
        // 3xx answers carry a Location on the same server ("/moved<path>"), which a client
        // must not follow.
        static Fault status(int code) { Fault f; f.kind = Status; f.code = code; return f; }
        static Fault cut(qint64 after) { Fault f; f.kind = Cut; f.after = after; return f; }
        static Fault stall(qint64 after, int ms) { Fault f; f.kind = Stall; f.after = after; f.ms = ms; return f; }
        static Fault trickle(int chunk, int ms, qint64 after = 0)
        {
            Fault f; f.kind = Trickle; f.chunk = chunk; f.ms = ms; f.after = after; return f;
        }
        // 200 without a Content-Length: the file from the asked offset, then filler bytes
        // until the client closes the connection or `limit` bytes in all are out.
        static Fault endless(int chunk = 65536, int ms = 0, qint64 limit = qint64(1) << 30)
        {
            Fault f; f.kind = Endless; f.chunk = chunk; f.ms = ms; f.after = limit; return f;
        }
        // Answers as a plain web server does, ignoring the query: "Range: bytes=N-" gives
        // 206 with "Content-Range: bytes N-<last>/<size>" (416 past the end), no Range 200
        // with the whole file.
        static Fault staticFile() { Fault f; f.kind = StaticFile; return f; }
        // 200 with the whole file, whatever was asked.
        static Fault wholeFile() { Fault f; f.kind = WholeFile; return f; }
        // 206 for the offset asked plus `delta`, with the bytes from there.
        static Fault misplaced(qint64 delta) { Fault f; f.kind = Misplaced; f.after = delta; return f; }
        // 200 with the bytes from the offset, `delta` bytes fewer (negative) or with filler
        // bytes added (positive), and a length that says so.
        // The normal answer with the last byte of the file changed.
        static Fault corrupt() { Fault f; f.kind = Corrupt; return f; }
        static Fault resized(qint64 delta) { Fault f; f.kind = Resized; f.after = delta; return f; }
    };

    struct Request {
        int host = -1;      // host number: last byte of the local address
        QString path;       // without the query
        QString query;      // as sent, without "?"
        qint64 bytes = -1;  // the "bytes" query value, -1 when absent or not a number
        QByteArray range;   // the Range header as sent, empty when none
        int attempt = -1;   // the "r" query value
        qint64 ms = 0;      // arrival, milliseconds since start()
        int status = 0;     // the status answered
        qint64 sent = 0;    // body bytes handed to the connection (updated as they go)
        bool closed = false; // the answer has ended (sent, cut, or dropped by the client)
    };

    explicit TestDownloadServer(const QString &root, int hosts = 20);
    ~TestDownloadServer(); // closes every listener and connection, ends the thread

    // Opens the listeners on one free port; false when that fails.
    bool start();
    quint16 port() const;
    int hosts() const { return hostCount; }
    // "127.0.1.%1:<port>", the pattern of Build::downloadHost().
    QString hostPattern() const;
    // Sets CORVANTA_DOWNLOAD_HOSTS to hostPattern() for this process.
    void useForDownloads() const;

    // Which request a script entry applies to: the i-th to arrive from now on, or the one
    // whose "r" query value is i. Qt's network stack sometimes sends a request again by
    // itself after a connection drops; by attempt, such a copy gets its original's fault.
    enum Order { ByArrival, ByAttempt };
    // Replaces the script.
    void setScript(const QVector<Fault> &script, Order order = ByArrival);
    // Answer for requests after the script ends (normal unless set).
    void setDefault(const Fault &fault);

    QVector<Request> requests() const;
    int requestCount() const;
    // Waits until at least `count` requests have arrived; false after `timeoutMs`.
    bool waitForRequests(int count, int timeoutMs) const;
    // Milliseconds since start().
    qint64 now() const;

private:
    friend class TestDownloadThread;
    friend class TestDownloadWorker;
    // Server thread: the fault for the next request, and its arrival time.
    Fault nextFault(int attempt, qint64 *ms);
    int record(const Request &request);       // returns the index of the record
    void update(int index, qint64 sent, bool closed);

    const QString root;
    const int hostCount;
    TestDownloadThread *thread = nullptr;

    mutable std::mutex mutex;     // guards everything below
    mutable std::condition_variable arrived; // a request was recorded, or listening began
    bool listening = false;       // the thread has tried to listen (listenPort says how it went)
    QVector<Fault> script;
    int scriptStart = 0;          // requests counted when the script was set
    Order scriptOrder = ByArrival;
    Fault fallback;
    QVector<Request> log;
    quint16 listenPort = 0;
    QElapsedTimer clock;          // started by start()
};
