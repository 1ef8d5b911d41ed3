// A small HTTPS server on 127.0.0.1 standing in for the home server in tests. Each request
// is answered by a replier function, after an optional delay, with "Connection: close".
// Certificates are made at test time with openssl (makeCertificate).
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QVector>

#include <functional>

class QSslSocket;
class QTcpServer;

class HomeTestServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray target; // path and query as sent
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };
    struct Reply {
        int status = 200;
        QByteArray body;
        QVector<QPair<QByteArray, QByteArray>> headers;
        int delayMs = 0;
        // A Content-Length larger than the body, so the connection closes mid-reply.
        bool truncated = false;
        // After the body, this many more bytes without a Content-Length, sent as fast as
        // the client takes them until it goes away: an answer that never ends.
        qint64 endless = 0;
    };
    using Replier = std::function<Reply(const Request &)>;

    // A self-signed certificate for 127.0.0.1 (common name and address entry) with its key,
    // written as <name>.pem and <name>.key into `folder`. False with a message in `error`.
    static bool makeCertificate(const QString &folder, const QString &name, QString *certPath,
                                QString *keyPath, QString *error);

    explicit HomeTestServer(QObject *parent = nullptr);
    ~HomeTestServer() override;

    // Listens on 127.0.0.1:`port` (0 = any free port).
    bool start(const QString &certPath, const QString &keyPath, quint16 port = 0);
    void stop();
    bool listening() const { return m_server != nullptr; }
    // The port of the last start, kept while stopped so a restart can take it again.
    quint16 port() const { return m_port; }
    // "127.0.0.1:<port>", the form CORVANTA_HOME_HOST takes.
    QString host() const;

    void setReplier(Replier replier) { m_replier = std::move(replier); }
    // While holding, answers wait until release(), so a test can see every request arrive
    // before any reply ends.
    void hold() { m_holding = true; }
    void release();
    const QVector<Request> &requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    // Body bytes handed to connections of endless answers so far.
    qint64 endlessSent() const { return m_endlessSent; }

signals:
    void received(const HomeTestServer::Request &request);

private:
    void onReadable(QSslSocket *socket);
    void answer(QSslSocket *socket, const Request &request);

    QTcpServer *m_server = nullptr;
    QSslCertificate m_certificate;
    QSslKey m_key;
    quint16 m_port = 0;
    Replier m_replier;
    QVector<Request> m_requests;
    QHash<QSslSocket *, QByteArray> m_buffers;
    qint64 m_endlessSent = 0;
    bool m_holding = false;
    QVector<std::function<void()>> m_held;
};
