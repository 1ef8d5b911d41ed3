// The home server: its address and the address variants, the web client the program talks
// to it with, the version check made at start-up and the exam start check.
//
// Everything here runs on the user-interface thread: requests are issued there and their
// replies arrive as events of that thread's loop.
#pragma once

#include "resources/Codes.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QSslCertificate;

class HomeServer : public QObject {
    Q_OBJECT
public:
    // A request that makes no progress for this long fails with a time-out error.
    static constexpr int transferTimeout = 60000;

    // The most body a reply of each kind may bring. A reply that announces or brings more is
    // aborted while it arrives (it ends with OperationCanceledError), and Qt never holds
    // more than this of a body unread.
    struct ReplyLimit {
        static constexpr qint64 versionText = 256;           // "A-B"
        static constexpr qint64 startCheck = 16 * 1024;      // only its x-wait header counts
        static constexpr qint64 outboxAnswer = 16 * 1024;    // never read
        static constexpr qint64 picture = 4 * 1024 * 1024;   // one course picture
    };

    explicit HomeServer(QObject *parent = nullptr);
    ~HomeServer() override;

    // "https://" + home host + "/?p=1&v=33&u=<publisher>".
    static QString address();
    // The home address with `path` inserted before its query: "player/" gives the version
    // check, "img/" + name the picture `name`. The path is taken as decoded text, so a name
    // holding '?', '#' or '%' stays part of the path.
    static QUrl address(const QString &path);

    // Qt does not read OpenSSL's SSL_CERT_FILE. For networks with an authority of their own
    // (and for tests) the PEM certificates of the file named by CORVANTA_CA_CERTS are added
    // to the system's trusted authorities. Runs its work once per process; later calls only
    // return the first outcome. Empty when the variable is unset or the file was taken in;
    // otherwise a message saying why the file was not used (the system's store stays trusted).
    static QString trustExtraAuthorities();
    // The certificates of a PEM file into `certificates`. Empty on success, otherwise why the
    // file cannot be used.
    static QString readAuthorities(const QString &path, QList<QSslCertificate> *certificates);

    // The web client: 60 s transfer time-out, replies deleted once finished, no certificate
    // error ever ignored. Owned by this object.
    QNetworkAccessManager *client() const { return m_client; }

    // True when `reply` ended without a network error and with a 2xx status. Manual
    // redirects end without an error, but a 3xx reply carries neither an accepted message
    // nor a picture.
    static bool accepted(const QNetworkReply *reply);

    // POST `body` to the home address as "application/octet-stream". The answer's body is
    // read and dropped as it comes, up to `limit` bytes.
    QNetworkReply *post(const QByteArray &body, qint64 limit);
    // GET a variant of the home address; the body is kept for the caller, up to `limit` bytes.
    QNetworkReply *get(const QUrl &url, qint64 limit);

    // Holds `reply` to `limit` body bytes as described at ReplyLimit; with `keep` false the
    // body is read and dropped as it arrives.
    static void bound(QNetworkReply *reply, qint64 limit, bool keep);

    // Version check: GET "player/?...". Emits versionNotice(NewVersion) when a newer version
    // exists and versionNotice(VersionUnsupported) when this one is no longer supported; any
    // other reply, and any failed request, emits nothing.
    void checkVersion();
    // The decision on one version reply: an ErrorKind, None, NewVersion or VersionUnsupported.
    static int versionKind(const QByteArray &reply);

    // Exam start check: POST StartCheckByte (50), FormatVersion (1), `lid`, then `payload`. `done` receives the
    // reply's network error code (0 when none) and the "x-wait" header as seconds (0 when it
    // is missing or not a number). `done` is dropped if `context` is destroyed first.
    using CheckDone = std::function<void(int error, int wait)>;
    void request(const QByteArray &lid, const QByteArray &payload, QObject *context, CheckDone done);
    // "x-wait" read as a decimal integer, 0 when missing or not a number.
    static int waitSeconds(const QByteArray &header);

    // Exactly 12 bytes: longer identifiers are cut, shorter ones filled with zero bytes, so
    // the fields after an identifier always sit at their offsets.
    static QByteArray fixedId(const QByteArray &bytes);

    // True once a version reply said this version is no longer supported.
    bool unsupported() const { return m_unsupported; }

signals:
    // NewVersion: a newer version exists. VersionUnsupported: this version is no longer
    // supported; the course controller shows the error overlay of that kind and hides the
    // side bar.
    void versionNotice(int kind);

private:
    // User-interface thread only, like every request and reply.
    QNetworkAccessManager *m_client; // child of this object, set once at construction
    bool m_unsupported = false;      // written by the version reply
};
