// A local stand-in for the download servers and the home server, for publishers who want
// to preview streaming and downloading of their packages before publishing, and for the demo.
//
// Download side (plain HTTP): one listener per host number on 127.0.1.<k>, all on one port,
// so the host number a request addressed is the last byte of the address it reached.
// GET /<lid>/<cid>/<file>.tavrel?bytes=N... answers the file from byte N; server k/2 answers
// only for items whose host mask names it. Like an ordinary web server it also reads a
// "Range: bytes=..." header, which comes before the query (206 with Content-Range, 416 past
// the end), so a preview meets the answers that a static host or CDN gives.
//
// Home side (HTTPS on 127.0.0.1): GET /player/?... answers the version text; GET /img/<name>?...
// a picture from a package's "data" folder; POST /?... takes outbox messages (decoded into the
// log) and start checks (answered with the configured "x-wait").
#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QVector>

class QTcpServer;
class QTcpSocket;

class DevServer : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString root;              // folder of packages (or one package)
        quint16 downloadPort = 0;  // 0 = any free port
        quint16 homePort = 0;
        int hosts = 20;            // host numbers 0 .. hosts-1 get a listener
        QString certFile, keyFile; // PEM; without them the home side is not started
        QString version = QStringLiteral("33-33");
        int wait = -1;             // "x-wait" of the start check, -1 = no header
        int throttle = 0;          // KiB/s per download reply, 0 = unlimited
    };

    explicit DevServer(const Options &options, QObject *parent = nullptr);
    ~DevServer() override;

    // Scans the packages and opens the listeners; false with a message in error().
    bool start();
    QString error() const { return m_error; }
    quint16 downloadPort() const { return m_downloadPort; }
    quint16 homePort() const { return m_homePort; }
    int packageCount() const { return m_packages.size(); }

    // Decodes an outbox message or start check into a JSON record for the log.
    static QJsonObject decodeMessage(const QByteArray &body);

    // A "Range" header's value read against a file of `size` bytes: one range of bytes
    // ("bytes=A-", "bytes=A-B", "bytes=-N"); anything else is not read (None) and the
    // header is ignored, as ordinary servers do.
    struct ByteRange {
        enum Kind { None, Satisfiable, Unsatisfiable } kind = None;
        qint64 first = 0, last = 0; // inclusive, inside the file when Satisfiable
    };
    static ByteRange byteRange(const QByteArray &header, qint64 size);

signals:
    // One JSON line per request: {"side":"download"|"home", "host":k, "method", "path", "status", ...}
    void logged(const QJsonObject &entry);

private:
    struct Package {
        QString folder;
        QHash<QString, QVector<int>> masks; // hex item id -> [mask, low mask]
    };
    struct Request {
        QByteArray method, target;
        QHash<QByteArray, QByteArray> headers;
        QByteArray body;
    };

    void scan();
    void accept(QTcpServer *server, int host);
    void onReadable(QTcpSocket *socket, int host);
    void serveDownload(QTcpSocket *socket, int host, const Request &request);
    void serveHome(QTcpSocket *socket, const Request &request);
    void reply(QTcpSocket *socket, int status, const QByteArray &body,
               const QByteArray &type = "text/plain", const QByteArray &extra = QByteArray());
    void log(QJsonObject entry);

    Options m_options;
    QString m_error;
    quint16 m_downloadPort = 0;
    quint16 m_homePort = 0;
    QHash<QString, Package> m_packages; // "lidhex/cidhex" -> package
    QVector<QTcpServer *> m_servers;
    QSslCertificate m_certificate;
    QSslKey m_key;
};
