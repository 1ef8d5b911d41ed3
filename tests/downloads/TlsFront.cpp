/*
 * Relays loopback connections to an inner port and ends TLS here when the client opens with a
 * handshake. start() loads the certificate and starts a thread, whose started signal makes the
 * worker listen. An accepted descriptor waits for its first byte, is peeked at, and goes to
 * serve(), which pairs a client socket with one to the inner server. The sockets live on that
 * thread; the port, the listening flag, the log and the handshake count are shared with callers
 * under the owner's mutex. The destructor ends the thread before it frees the worker.
 */
#include "downloads/TlsFront.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSocketNotifier>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>

#include <sys/socket.h>
#include <unistd.h>

// Hands on the raw descriptor instead of building a QTcpSocket, so the first byte can be peeked at
// before a Qt socket reads from it.
class FrontListener : public QTcpServer
{
public:
    // Set before listen(): calling an empty std::function throws.
    std::function<void(qintptr)> take;

protected:
    void incomingConnection(qintptr descriptor) override { take(descriptor); }
};

class TlsFrontWorker : public QObject
{
public:
    TlsFrontWorker(TlsFront &owner, quint16 inner, QSslCertificate cert, QSslKey key)
        : owner(owner), inner(inner), cert(std::move(cert)), key(std::move(key))
    {
    }

    // Runs on the worker's thread, so the listener and the notifiers belong to that thread's event
    // loop. Port 0 asks the system for a free port; a return value of 0 means that none was
    // opened.
    quint16 listen()
    {
        listener = new FrontListener;
        listener->setParent(this);
        listener->take = [this](qintptr fd) { accept(fd); };
        if (!listener->listen(QHostAddress(QStringLiteral("127.0.1.0")), 0))
            return 0;
        return listener->serverPort();
    }

    void shutdown()
    {
        // The listener goes first, so no new connection joins while the existing ones are being
        // aborted.
        delete listener;
        listener = nullptr;
        // QSslSocket derives from QTcpSocket, so this finds both ends of each relay. Aborting one
        // end can abort its partner and schedule deletions, but deleteLater() keeps the pointers
        // in this list valid during the loop.
        const auto sockets = findChildren<QTcpSocket *>();
        for (QTcpSocket *socket : sockets)
            socket->abort();
        qDeleteAll(findChildren<QSocketNotifier *>());
    }

private:
    // Waits for the first byte while it is still in the kernel, so the TLS layer sees the
    // whole handshake.
    void accept(qintptr fd)
    {
        auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this, notifier, fd] {
            // The byte is left in the kernel, so the descriptor stays readable and the notifier
            // would fire again before its deferred deletion. It cannot be deleted directly here,
            // inside its own signal.
            notifier->setEnabled(false);
            notifier->deleteLater();
            char first = 0;
            const ssize_t n = ::recv(int(fd), &first, 1, MSG_PEEK);
            // 0 means the client closed without sending anything, a negative value an error. No
            // socket object owns the descriptor yet, so it is closed by hand.
            if (n <= 0) {
                ::close(int(fd));
                return;
            }
            serve(fd, first == 0x16);
        });
    }

    void serve(qintptr fd, bool tls)
    {
        {
            // Logged before any relaying, so a TLS connection counts even if its handshake fails
            // later.
            std::lock_guard<std::mutex> lock(owner.mutex);
            owner.log.append(tls);
        }
        // One class serves both cases: until startServerEncryption() is called, a QSslSocket
        // passes bytes through as plain TCP.
        auto *down = new QSslSocket(this);
        if (!down->setSocketDescriptor(fd)) {
            delete down;
            return;
        }
        auto *up = new QTcpSocket(this);
        connect(up, &QTcpSocket::readyRead, down, [up, down] { down->write(up->readAll()); });
        connect(up, &QTcpSocket::disconnected, down, [down] { down->disconnectFromHost(); });
        // What the client sends before the inner connection stands stays in the socket's read
        // buffer; the connected handler below passes it on.
        connect(down, &QTcpSocket::readyRead, up, [up, down] {
            if (up->state() == QAbstractSocket::ConnectedState)
                up->write(down->readAll());
        });
        connect(up, &QTcpSocket::connected, down, [up, down] { up->write(down->readAll()); });
        // Teardown for both directions ends here. When the inner server closes,
        // disconnectFromHost() first lets pending bytes go out to the client, and the disconnect
        // that follows runs this handler.
        connect(down, &QTcpSocket::disconnected, up, [up, down] {
            up->abort();
            up->deleteLater();
            down->deleteLater();
        });
        connect(down, &QSslSocket::encrypted, this, [this] {
            std::lock_guard<std::mutex> lock(owner.mutex);
            ++owner.done;
        });
        // A client that rejects the certificate just closes; the front closes too.
        connect(down, QOverload<const QList<QSslError> &>::of(&QSslSocket::sslErrors), down, [] {});
        up->connectToHost(QHostAddress(QStringLiteral("127.0.1.0")), inner);
        // The certificate and key have to be in place before the handshake starts. VerifyNone
        // means that no certificate is asked of the client.
        if (tls) {
            down->setLocalCertificate(cert);
            down->setPrivateKey(key);
            down->setPeerVerifyMode(QSslSocket::VerifyNone);
            down->startServerEncryption();
        }
    }

    TlsFront &owner;
    const quint16 inner;
    const QSslCertificate cert;
    const QSslKey key;
    FrontListener *listener = nullptr;
};

TlsFront::TlsFront() = default;

// Without a thread, start() was not called or failed before making one, and there is nothing to
// free.
TlsFront::~TlsFront()
{
    if (!thread)
        return;
    thread->quit();
    thread->wait();
    // The thread shut the worker down as its last act under this lock (see start()).
    { std::lock_guard<std::mutex> ended(mutex); }
    // The thread has ended, so deleting the worker from here races with none of its handlers.
    delete worker;
    delete thread;
}

bool TlsFront::makeCertificate(const QString &folder, QString *certPath, QString *keyPath, QString *error)
{
    *certPath = QDir(folder).filePath(QStringLiteral("front.pem"));
    *keyPath = QDir(folder).filePath(QStringLiteral("front.key"));
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    // -nodes leaves the key without a passphrase, so start() can read it unattended.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.1.0"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.1.0"), QStringLiteral("-keyout"), *keyPath,
                   QStringLiteral("-out"), *certPath});
    // Covers an openssl that is missing, takes over 30 seconds, crashes or exits with an error
    // code. The merged channels put its error output into the message.
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        *error = QStringLiteral("openssl failed: ") + QString::fromLocal8Bit(openssl.readAll());
        openssl.kill();
        openssl.waitForFinished(1000);
        return false;
    }
    return true;
}

bool TlsFront::start(quint16 innerPort, const QString &certPath, const QString &keyPath)
{
    QFile certFile(certPath), keyFile(keyPath);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        return false;
    const QSslCertificate cert(certFile.readAll(), QSsl::Pem);
    const QSslKey key(keyFile.readAll(), QSsl::Rsa, QSsl::Pem);
    if (cert.isNull() || key.isNull())
        return false;
    thread = new QThread;
    thread->setObjectName(QStringLiteral("TlsFront"));
    worker = new TlsFrontWorker(*this, innerPort, cert, key);
    worker->moveToThread(thread);
    // The thread opens the port as it starts and shuts the worker down as it ends; both
    // hand over under the lock, which ThreadSanitizer sees (Qt's blocking calls it cannot).
    QObject::connect(thread, &QThread::started, worker, [this] {
        const quint16 opened = worker->listen();
        std::lock_guard<std::mutex> lock(mutex);
        port = opened;
        listening = true;
        ready.notify_all();
    }, Qt::DirectConnection);
    QObject::connect(thread, &QThread::finished, worker, [this] {
        worker->shutdown();
        std::lock_guard<std::mutex> lock(mutex);
    }, Qt::DirectConnection);
    thread->start();
    std::unique_lock<std::mutex> lock(mutex);
    // Waits for the attempt to listen, not for its success: after a failure listening is true and
    // port is 0, which makes the result false.
    ready.wait(lock, [this] { return listening; });
    return port != 0;
}

QString TlsFront::hostPattern() const
{
    std::lock_guard<std::mutex> lock(mutex);
    // The port is appended with + and not through arg(), so the %1 stays in the text as a
    // placeholder for the host number.
    return QStringLiteral("127.0.1.%1:") + QString::number(port);
}

QVector<bool> TlsFront::connections() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return log;
}

int TlsFront::handshakes() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return done;
}
