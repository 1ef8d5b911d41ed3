/*
 * Serves files from a root folder over loopback HTTP and misbehaves as a script tells it. start()
 * launches a thread whose run() creates the worker, so listeners, sockets and timers live there
 * and tests may block their own thread. A connection carries one request: accept() hooks up the
 * socket, readHead() gathers and parses the head, nextFault() picks the behaviour, and answer()
 * replies itself or hands over to rangeAnswer() or endless(). The worker reports through record()
 * and update() into a log that it shares with the tests under one mutex, and the condition
 * variable wakes those waiting for the start or for requests.
 */
#include "common/TestDownloadServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <memory>

// Lives on the server's thread: the listeners and the connections.
class TestDownloadWorker : public QObject
{
public:
    TestDownloadWorker(TestDownloadServer &owner, const QString &root) : owner(owner), root(root) {}

    quint16 listen(int hosts)
    {
        // The first listener picks the port; the others must get the same one on their
        // own addresses. A port taken on one of them means another try.
        for (int tries = 0; tries < 20; ++tries) {
            // Listeners left from a failed round still hold their port, so they go before the next
            // one.
            closeAll();
            bool ok = true;
            quint16 port = 0;
            for (int k = 0; k < hosts && ok; ++k) {
                auto *server = new QTcpServer(this);
                ok = server->listen(QHostAddress(QStringLiteral("127.0.1.%1").arg(k)), port);
                if (ok && k == 0)
                    port = server->serverPort();
                // A listener that failed is kept in the list too, so that closeAll() deletes it.
                connect(server, &QTcpServer::newConnection, this, [this, server] { accept(server); });
                servers.append(server);
            }
            if (ok)
                return port;
        }
        closeAll();
        return 0;
    }

    void closeAll()
    {
        for (QTcpServer *server : servers) {
            server->close();
            delete server;
        }
        servers.clear();
    }

    // Listeners go first so that no connection arrives meanwhile. abort() runs the disconnected
    // handler, which still marks the log entry closed, before the socket is deleted.
    void shutdown()
    {
        closeAll();
        const auto sockets = findChildren<QTcpSocket *>();
        for (QTcpSocket *socket : sockets) {
            socket->abort();
            delete socket;
        }
    }

private:
    struct Connection {
        QByteArray head;
        bool answered = false;
        // Position in the owner's log, -1 until the request is recorded; a connection dropped
        // before that leaves no trace there.
        int index = -1;
        qint64 sent = 0;
    };

    void accept(QTcpServer *server)
    {
        // One signal may stand for several waiting connections, hence the loop.
        while (QTcpSocket *socket = server->nextPendingConnection()) {
            // A pending socket belongs to its listener; taken over by the worker, it outlives
            // closeAll() and is found by shutdown().
            socket->setParent(this);
            auto state = std::make_shared<Connection>();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, state] { readHead(socket, state); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket, state] {
                if (state->index >= 0)
                    owner.update(state->index, state->sent, true);
                socket->deleteLater();
            });
        }
    }

    void readHead(QTcpSocket *socket, const std::shared_ptr<Connection> &state)
    {
        // Input after the first request is read and dropped, so a connection never gets a second
        // answer.
        if (state->answered) {
            socket->readAll();
            return;
        }
        state->head += socket->readAll();
        const int end = state->head.indexOf("\r\n\r\n");
        if (end < 0) {
            // A head that passes 64 KiB without its blank line is cut off and not recorded.
            if (state->head.size() > 65536)
                socket->abort();
            return;
        }
        state->answered = true;
        // "GET /a.bin?bytes=5 HTTP/1.1" splits into three parts, of which the second is used; the
        // method is not looked at. Without a second part the path stays empty and ends as 404.
        const QList<QByteArray> line = state->head.left(state->head.indexOf("\r\n")).split(' ');
        const QByteArray target = line.size() >= 2 ? line.at(1) : QByteArray();
        const int question = target.indexOf('?');

        TestDownloadServer::Request request;
        request.host = int(socket->localAddress().toIPv4Address() & 0xff);
        // Decoded only after the split at the question mark, so an encoded %3F stays part of the
        // path.
        request.path = QUrl::fromPercentEncoding(question < 0 ? target : target.left(question));
        request.query = QString::fromLatin1(question < 0 ? QByteArray() : target.mid(question + 1));
        const QUrlQuery query(request.query);
        bool ok = false;
        const qint64 bytes = query.queryItemValue(QStringLiteral("bytes")).toLongLong(&ok);
        request.bytes = ok ? bytes : -1;
        const int attempt = query.queryItemValue(QStringLiteral("r")).toInt(&ok);
        request.attempt = ok ? attempt : -1;
        // Lines still end in a carriage return here, which trimmed() removes: "Range: bytes=100-"
        // is stored as "bytes=100-".
        for (const QByteArray &header : state->head.left(end).split('\n')) {
            const int colon = header.indexOf(':');
            if (colon > 0 && header.left(colon).trimmed().toLower() == "range")
                request.range = header.mid(colon + 1).trimmed();
        }

        const TestDownloadServer::Fault fault = owner.nextFault(request.attempt, &request.ms);
        answer(socket, state, request, fault);
    }

    void answer(QTcpSocket *socket, const std::shared_ptr<Connection> &state,
                TestDownloadServer::Request request, const TestDownloadServer::Fault &fault)
    {
        using Fault = TestDownloadServer::Fault;
        if (fault.kind == Fault::Status) {
            request.status = fault.code;
            state->index = owner.record(request);
            QByteArray head = "HTTP/1.1 " + QByteArray::number(fault.code) + " Scripted\r\n";
            if (fault.code >= 300 && fault.code < 400)
                head += "Location: http://" + socket->localAddress().toString().toLatin1() + ':'
                        + QByteArray::number(socket->localPort()) + "/moved" + request.path.toUtf8() + "\r\n";
            head += "Content-Length: 0\r\nConnection: close\r\n\r\n";
            socket->write(head);
            socket->disconnectFromHost();
            return;
        }

        QByteArray body;
        // Tested on the decoded path, so %2e%2e is refused like two plain dots.
        const bool safe = request.path.startsWith(QLatin1Char('/')) && !request.path.contains(QLatin1String(".."));
        QFile file(root + request.path);
        // The open comes before the test of the kind because the code below needs the file open
        // for the other kinds as well. The comparison relies on the order of Fault::Kind: a kind
        // added after StaticFile would go to rangeAnswer(). A missing file falls through to the
        // 404 whatever the fault.
        if (safe && file.open(QIODevice::ReadOnly) && fault.kind >= Fault::StaticFile && fault.kind != Fault::Corrupt) {
            rangeAnswer(socket, state, request, fault, file.readAll());
            return;
        }
        if (!safe || !file.isOpen()) {
            request.status = 404;
        } else if (request.bytes < 0 || request.bytes > file.size()) {
            // Also reached without a usable "bytes" value, which is held as -1. An offset equal to
            // the file size passes and gives 200 with an empty body.
            request.status = 416;
        } else {
            request.status = 200;
            file.seek(request.bytes);
            // For Corrupt, one bit of the last byte is then flipped, 0x41 to 0x01 for instance, so
            // the length still fits.
            body = file.readAll();
            if (fault.kind == Fault::Corrupt && !body.isEmpty())
                body[body.size() - 1] = char(body.at(body.size() - 1) ^ 0x40);
        }
        // Recorded before anything is written, so a client that has seen an answer finds its
        // request in the log.
        state->index = owner.record(request);
        QByteArray head = "HTTP/1.1 " + QByteArray::number(request.status) + " Answer\r\n";
        // Without a Content-Length the client learns of the end only from the close.
        if (request.status == 200 && fault.kind == Fault::Endless) {
            socket->write(head + "Content-Type: application/octet-stream\r\nConnection: close\r\n\r\n");
            endless(socket, state, body, fault);
            return;
        }
        if (request.status != 200) {
            socket->write(head + "Content-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        // The length promised is that of the whole body, before a fault shortens it: with
        // cut(1000) a body of 5000 bytes announces 5000 and delivers 1000.
        socket->write(head + "Content-Type: application/octet-stream\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n");

        // Captures by value because the Trickle timer keeps its copy after answer() has returned.
        auto send = [this, state, socket](const QByteArray &piece) {
            state->sent += piece.size();
            socket->write(piece);
            owner.update(state->index, state->sent, false);
        };
        switch (fault.kind) {
        case Fault::Cut:
            send(body.left(int(fault.after)));
            // Closes only after the queued bytes have gone out, unlike abort(), which discards
            // them.
            socket->disconnectFromHost();
            break;
        case Fault::Stall: {
            send(body.left(int(fault.after)));
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(fault.ms, socket, [guard] {
                if (guard)
                    guard->abort();
            });
            break;
        }
        case Fault::Trickle: {
            if (fault.after > 0)
                body.truncate(int(fault.after));
            auto *timer = new QTimer(socket);
            // Shared because the handler's own captures are constant. Ten bytes in chunks of 4 go
            // out as 4, 4 and 2; the offset is then 12, past the end, and the connection closes.
            // The first piece waits one interval.
            auto offset = std::make_shared<int>(0);
            connect(timer, &QTimer::timeout, socket, [timer, offset, body, send, socket, fault] {
                send(body.mid(*offset, fault.chunk));
                *offset += fault.chunk;
                if (*offset >= body.size()) {
                    timer->stop();
                    socket->disconnectFromHost();
                }
            });
            timer->start(fault.ms);
            break;
        }
        // Normal and Corrupt end here; the other kinds have returned earlier or have a case above.
        default:
            send(body);
            socket->disconnectFromHost();
            break;
        }
    }

    // The answers of the range faults, sent whole.
    void rangeAnswer(QTcpSocket *socket, const std::shared_ptr<Connection> &state, TestDownloadServer::Request request,
                     const TestDownloadServer::Fault &fault, const QByteArray &content)
    {
        using Fault = TestDownloadServer::Fault;
        const qint64 size = content.size();
        qint64 from = 0;
        // Only the open form is parsed: "bytes=100-" has 10 characters, so the 3 after the prefix
        // give 100. Other forms leave the offset at 0.
        if (request.range.startsWith("bytes=") && request.range.endsWith('-'))
            from = request.range.mid(6, request.range.size() - 7).toLongLong();
        // StaticFile goes by the Range header, the other kinds by the "bytes" query, where a
        // missing value counts as 0.
        const qint64 asked = fault.kind == Fault::StaticFile ? from : std::max<qint64>(request.bytes, 0);
        QByteArray head, body;
        // For a file of 1000 bytes, offset 1000 gives 416 and offset 999 gives "bytes
        // 999-999/1000".
        if (fault.kind == Fault::StaticFile && !request.range.isEmpty() && from >= size) {
            request.status = 416;
            head = "Content-Range: bytes */" + QByteArray::number(size) + "\r\n";
        } else if (fault.kind == Fault::StaticFile && !request.range.isEmpty()) {
            request.status = 206;
            body = content.mid(int(from));
            head = "Content-Range: bytes " + QByteArray::number(from) + '-' + QByteArray::number(size - 1) + '/'
                   + QByteArray::number(size) + "\r\n";
        } else if (fault.kind == Fault::StaticFile || fault.kind == Fault::WholeFile) {
            request.status = 200;
            body = content;
        } else if (fault.kind == Fault::Misplaced) {
            request.status = 206;
            // Kept inside the file: offset 100 with a delta of -200 gives 0, and 900 with 500 in a
            // 1000-byte file gives 999.
            const qint64 at = std::clamp<qint64>(asked + fault.after, 0, size - 1);
            body = content.mid(int(at));
            head = "Content-Range: bytes " + QByteArray::number(at) + '-' + QByteArray::number(size - 1) + '/'
                   + QByteArray::number(size) + "\r\n";
        } else {
            request.status = 200;
            body = content.mid(int(asked));
            // With 100 bytes left, a delta of -30 sends 70 and one of 30 sends 130. Content-Length
            // is taken afterwards and agrees, so only a client that knows the right size can
            // notice.
            if (fault.after < 0)
                body.chop(int(std::min<qint64>(-fault.after, body.size())));
            else
                body.append(int(fault.after), char(0x5A));
        }
        state->index = owner.record(request);
        socket->write("HTTP/1.1 " + QByteArray::number(request.status) + " Answer\r\n" + head
                      + "Content-Type: application/octet-stream\r\nContent-Length: " + QByteArray::number(body.size())
                      + "\r\nConnection: close\r\n\r\n");
        state->sent = body.size();
        socket->write(body);
        owner.update(state->index, state->sent, false);
        socket->disconnectFromHost();
    }

    // The body, then filler, in pieces of fault.chunk: every fault.ms milliseconds, or
    // whenever less than a MiB waits in the socket. Ends after fault.after bytes in all.
    void endless(QTcpSocket *socket, const std::shared_ptr<Connection> &state, const QByteArray &body,
                 const TestDownloadServer::Fault &fault)
    {
        const qint64 limit = fault.after;
        const int chunk = std::max(fault.chunk, 1);
        // A piece does not mix file and filler. With 100 file bytes, chunks of 64 and a limit of
        // 150, the pieces are 64, 36 and 50; the next one is empty, which ends the answer.
        auto piece = [state, body, chunk, limit]() -> QByteArray {
            const qint64 n = std::min<qint64>(chunk, limit - state->sent);
            if (n <= 0)
                return QByteArray();
            if (state->sent >= body.size())
                return QByteArray(int(n), char(0xA5));
            return body.mid(int(state->sent), int(n));
        };
        auto sendOne = [this, socket, state, piece]() -> bool {
            const QByteArray next = piece();
            if (next.isEmpty()) {
                socket->disconnectFromHost();
                return false;
            }
            state->sent += next.size();
            socket->write(next);
            owner.update(state->index, state->sent, false);
            return true;
        };
        if (fault.ms > 0) {
            auto *timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [timer, sendOne] {
                if (!sendOne())
                    timer->stop();
            });
            timer->start(fault.ms);
            return;
        }
        // Stops at 1 MiB waiting, so a client that does not read cannot make the buffer grow
        // without end. The state check ends the loop once closing has begun, though bytesWritten
        // may still call this.
        auto refill = [socket, sendOne] {
            while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < (1 << 20))
                if (!sendOne())
                    break;
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, refill);
        refill();
    }

    TestDownloadServer &owner;
    const QString root;
    QVector<QTcpServer *> servers;
};

// Runs the worker: listens, reports the port, then serves until quit().
class TestDownloadThread : public QThread
{
public:
    explicit TestDownloadThread(TestDownloadServer &owner) : owner(owner) {}

protected:
    void run() override
    {
        TestDownloadWorker worker(owner, owner.root);
        const quint16 port = worker.listen(owner.hostCount);
        {
            // The flag is set after a failed listen too, with port 0, or start() would wait
            // forever.
            std::lock_guard<std::mutex> lock(owner.mutex);
            owner.listenPort = port;
            owner.listening = true;
            owner.clock.start();
        }
        owner.arrived.notify_all();
        if (port)
            exec();
        // Called while the worker is still whole, since the handlers of aborted sockets use it and
        // the owner.
        worker.shutdown();
    }

private:
    TestDownloadServer &owner;
};

TestDownloadServer::TestDownloadServer(const QString &root, int hosts) : root(root), hostCount(hosts) {}

TestDownloadServer::~TestDownloadServer()
{
    if (!thread)
        return;
    thread->quit();
    // quit() only asks; until run() has returned, shutdown still writes to the log and takes the
    // mutex, so the members must outlive it.
    thread->wait();
    delete thread;
}

// A later call starts nothing new and returns the first outcome, failure included.
bool TestDownloadServer::start()
{
    if (!thread) {
        thread = new TestDownloadThread(*this);
        thread->setObjectName(QStringLiteral("TestDownloadServer"));
        thread->start();
    }
    std::unique_lock<std::mutex> lock(mutex);
    arrived.wait(lock, [this] { return listening; });
    return listenPort != 0;
}

quint16 TestDownloadServer::port() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return listenPort;
}

// Takes the mutex through port(), so it must not be called with the lock held. The %1 stays in for
// the host number: "127.0.1.%1:40001".
QString TestDownloadServer::hostPattern() const
{
    return QStringLiteral("127.0.1.%1:") + QString::number(port());
}

void TestDownloadServer::useForDownloads() const
{
    qputenv("CORVANTA_DOWNLOAD_HOSTS", hostPattern().toLatin1());
}

void TestDownloadServer::setScript(const QVector<Fault> &faults, Order order)
{
    std::lock_guard<std::mutex> lock(mutex);
    script = faults;
    scriptOrder = order;
    // With 3 requests logged already, the next arrival counts as 3 - 3 = 0 and gets the first
    // entry.
    scriptStart = log.size();
}

void TestDownloadServer::setDefault(const Fault &fault)
{
    std::lock_guard<std::mutex> lock(mutex);
    fallback = fault;
}

QVector<TestDownloadServer::Request> TestDownloadServer::requests() const
{
    // A copy of its own: a vector shared with the log would be detached outside the lock.
    std::lock_guard<std::mutex> lock(mutex);
    QVector<Request> copy;
    copy.reserve(log.size());
    for (const Request &request : log)
        copy.append(request);
    return copy;
}

int TestDownloadServer::requestCount() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return log.size();
}

bool TestDownloadServer::waitForRequests(int count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(mutex);
    // Counts from start(), not from the last setScript(). Requests already logged satisfy it at
    // once, and an answer may still be under way when it returns.
    return arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this, count] { return log.size() >= count; });
}

qint64 TestDownloadServer::now() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return clock.isValid() ? clock.elapsed() : 0;
}

TestDownloadServer::Fault TestDownloadServer::nextFault(int attempt, qint64 *ms)
{
    std::lock_guard<std::mutex> lock(mutex);
    *ms = clock.elapsed();
    // Requests are recorded right after this, on the same thread, so the log's size counts
    // those before.
    const int i = scriptOrder == ByAttempt ? attempt : log.size() - scriptStart;
    // By attempt, two requests with r=1 both get script[1], and one without an "r" value has -1
    // and gets the fallback.
    return i >= 0 && i < script.size() ? script.at(i) : fallback;
}

// Entries are only ever appended, so the index stays good for later updates. Waiters are notified
// after the lock is released, so they can take it straight away.
int TestDownloadServer::record(const Request &request)
{
    int index;
    {
        std::lock_guard<std::mutex> lock(mutex);
        log.append(request);
        index = log.size() - 1;
    }
    arrived.notify_all();
    return index;
}

void TestDownloadServer::update(int index, qint64 sent, bool closed)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (index < 0 || index >= log.size())
        return;
    log[index].sent = sent;
    // Once closed, an entry stays closed, whatever a later update says.
    log[index].closed = log[index].closed || closed;
}
