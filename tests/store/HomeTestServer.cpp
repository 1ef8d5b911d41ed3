#include "store/HomeTestServer.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// Limits the whole buffered request, head and body together, to 1048576 bytes.
constexpr int kMaxRequest = 1 << 20;

// Hands over the raw descriptor so that the owner can wrap it in a QSslSocket instead of the plain
// QTcpSocket the base class would create. onIncoming must be set before listen(), because calling
// an empty std::function throws.
class TlsListener : public QTcpServer {
public:
    std::function<void(qintptr)> onIncoming;

protected:
    void incomingConnection(qintptr descriptor) override { onIncoming(descriptor); }
};

QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

} // namespace

// Writes a self-signed pair, folder/name.pem and folder/name.key. The key is left unencrypted
// (-nodes) because start() loads it without a passphrase, and the address is also put in
// subjectAltName, where TLS clients look when checking an IP host.
bool HomeTestServer::makeCertificate(const QString &folder, const QString &name, QString *certPath,
                                     QString *keyPath, QString *error)
{
    *certPath = QDir(folder).filePath(name + QStringLiteral(".pem"));
    *keyPath = QDir(folder).filePath(name + QStringLiteral(".key"));
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                   QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                   QStringLiteral("-keyout"), *keyPath, QStringLiteral("-out"), *certPath});
    // waitForFinished() also returns false when openssl could not be started, so a missing program
    // takes this branch too.
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit
        || openssl.exitCode() != 0) {
        *error = QStringLiteral("openssl failed: ") + QString::fromLocal8Bit(openssl.readAll());
        openssl.kill();
        openssl.waitForFinished(1000);
        return false;
    }
    return true;
}

HomeTestServer::HomeTestServer(QObject *parent) : QObject(parent) {}

HomeTestServer::~HomeTestServer() { stop(); }

QString HomeTestServer::host() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

// Any earlier run is stopped first, so a failed start leaves no server listening. Port 0 lets the
// system pick a free port, which is why m_port is read back from the listener.
bool HomeTestServer::start(const QString &certPath, const QString &keyPath, quint16 port)
{
    stop();
    QFile cert(certPath), key(keyPath);
    if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        return false;
    m_certificate = QSslCertificate(cert.readAll(), QSsl::Pem);
    m_key = QSslKey(key.readAll(), QSsl::Rsa, QSsl::Pem);
    if (m_certificate.isNull() || m_key.isNull())
        return false;

    auto *listener = new TlsListener;
    listener->setParent(this);
    listener->onIncoming = [this, listener](qintptr descriptor) {
        auto *socket = new QSslSocket(listener);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        connect(socket, &QSslSocket::readyRead, this, [this, socket] { onReadable(socket); });
        // Both this handler and the error handler drop the buffer, since a connection may end
        // through either or both; a second remove() or deleteLater() does no harm.
        connect(socket, &QSslSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
        // A client that rejects the certificate drops the connection during the handshake.
        connect(socket, &QAbstractSocket::errorOccurred, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
        socket->startServerEncryption();
    };
    m_server = listener;
    if (!m_server->listen(QHostAddress(QHostAddress::LocalHost), port)) {
        delete m_server;
        m_server = nullptr;
        return false;
    }
    m_port = m_server->serverPort();
    return true;
}

// Replies still held are discarded unsent, while m_requests and m_port keep their values.
void HomeTestServer::stop()
{
    if (!m_server)
        return;
    m_server->close();
    m_buffers.clear();
    m_held.clear();
    m_holding = false;
    // Sockets are about to go with the listener; their last signals must not reach us.
    for (QSslSocket *socket : m_server->findChildren<QSslSocket *>())
        disconnect(socket, nullptr, this, nullptr);
    delete m_server; // its sockets go with it
    m_server = nullptr;
}

void HomeTestServer::release()
{
    // Holding ends and the list is detached before sending, so nothing that happens during the
    // loop can alter the list being walked.
    m_holding = false;
    const auto held = std::exchange(m_held, {});
    for (const auto &send : held)
        send();
}

// Runs on every arrival of data and returns early until the request is complete, parsing the head
// afresh each time.
void HomeTestServer::onReadable(QSslSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    if (buffer.size() > kMaxRequest) {
        socket->abort();
        return;
    }
    const int headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    Request request;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    // Splitting on '\n' leaves a '\r' that trimmed() removes; names are lowercased so that lookups
    // ignore the sender's casing.
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    const int length = request.headers.value("content-length", "0").toInt();
    // With headEnd at 120 and a length of 30, 154 bytes are needed, 4 of them for the blank-line
    // separator.
    if (buffer.size() < headEnd + 4 + length)
        return;
    request.body = buffer.mid(headEnd + 4, length);
    // The buffer must be finished with before answer(), which may close the socket and so remove
    // the entry this reference points to.
    buffer.clear();
    m_requests.append(request);
    emit received(request);
    answer(socket, request);
}

// The replier runs immediately, so even a held or delayed reply has its content fixed when the
// request arrives.
void HomeTestServer::answer(QSslSocket *socket, const Request &request)
{
    const Reply reply = m_replier ? m_replier(request) : Reply();
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status) + "\r\n";
    // A truncated 10-byte body is announced as 1010, so the client sees the connection close 1000
    // bytes early. An endless reply has no length and ends only with the connection.
    if (reply.endless == 0)
        out += "Content-Length: " + QByteArray::number(reply.body.size() + (reply.truncated ? 1000 : 0)) + "\r\n";
    out += "Content-Type: application/octet-stream\r\nConnection: close\r\n";
    for (const auto &header : reply.headers)
        out += header.first + ": " + header.second + "\r\n";
    out += "\r\n" + reply.body;
    QPointer<QSslSocket> guard(socket);
    const qint64 endless = reply.endless;
    // May run long after this call, so it owns a copy of the bytes and checks through the QPointer
    // that the socket still exists.
    auto send = [this, guard, out, endless] {
        if (!guard)
            return;
        guard->write(out);
        if (endless == 0) {
            guard->disconnectFromHost();
            return;
        }
        // Keeps about a MiB queued until the client closes or `endless` bytes are out.
        auto left = std::make_shared<qint64>(endless);
        // The count is shared because connect() stores its own copy of this lambda. For 100000
        // bytes the writes offer 65536 and then 34464.
        auto refill = [this, guard, left] {
            static const QByteArray piece(65536, 'x');
            // Only what the socket took counts: once the client has gone, writes are refused.
            while (guard && guard->state() == QAbstractSocket::ConnectedState && *left > 0
                   && guard->encryptedBytesToWrite() + guard->bytesToWrite() < (1 << 20)) {
                const qint64 n = guard->write(piece.constData(), std::min<qint64>(*left, piece.size()));
                if (n <= 0)
                    break;
                *left -= n;
                m_endlessSent += n;
            }
            if (guard && *left == 0)
                guard->disconnectFromHost();
        };
        connect(guard.data(), &QSslSocket::encryptedBytesWritten, guard.data(), refill);
        refill();
    };
    // Holding takes precedence over delayMs: a held reply goes out as soon as release() is called,
    // with no further delay.
    if (m_holding)
        m_held.append(send);
    else if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, socket, send);
    else
        send();
}
