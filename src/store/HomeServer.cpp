/*
 * Builds requests to one HTTPS address, sends them through a single network client and limits how
 * much of each reply is taken in. post() and get() hand every reply to bound(), which aborts it
 * once it is too large; callers then act on its finished signal. checkVersion() turns a short text
 * reply into a notice, and request() passes an error code and a wait time to a callback. Extra
 * certificate authorities are installed in the constructor, before the client sends anything.
 */
#include "store/HomeServer.h"

#include "platform/Log.h"
#include "resources/BuildSettings.h"

#include <QFile>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <memory>

namespace {

constexpr int kIdSize = 12;

// An empty result means either that the variable is unset or that the certificates were installed.
// The default configuration is replaced only after the file has yielded at least one certificate,
// so a bad file changes nothing.
QString loadExtraAuthorities()
{
    const QString path = qEnvironmentVariable("CORVANTA_CA_CERTS");
    if (path.isEmpty())
        return QString();
    QList<QSslCertificate> extra;
    const QString problem = HomeServer::readAuthorities(path, &extra);
    if (!problem.isEmpty())
        return problem;

    // Setting the list turns off Qt's loading of system roots on demand, so the system's
    // store goes into the list explicitly.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> authorities = QSslConfiguration::systemCaCertificates();
    authorities += extra;
    configuration.setCaCertificates(authorities);
    // This default is process-wide and applies to connections set up afterwards, so it has to be
    // in place before the first request.
    QSslConfiguration::setDefaultConfiguration(configuration);
    return QString();
}

} // namespace

HomeServer::HomeServer(QObject *parent) : QObject(parent), m_client(new QNetworkAccessManager(this))
{
    trustExtraAuthorities();
    m_client->setTransferTimeout(transferTimeout);
    m_client->setAutoDeleteReplies(true);
    // sslErrors is deliberately left unconnected: a handshake that fails verification
    // ends the request with its network error.
}

HomeServer::~HomeServer() = default;

QString HomeServer::address()
{
    // The multi-argument arg() replaces all markers in one pass, so a percent sign inside a value
    // is not taken for another marker.
    return QStringLiteral("https://%1/?p=%2&v=%3&u=%4")
        .arg(Build::homeHost(), QString::number(1), QString::number(Build::clientVersion),
             QString::fromLatin1(Build::publisherId));
}

QUrl HomeServer::address(const QString &path)
{
    QUrl url(address());
    // The base path is "/", so "img/a?b" gives "/img/a?b" with the question mark percent-encoded,
    // and the query p, v, u stays intact. Without DecodedMode, a percent sign in a name could be
    // read as an escape.
    url.setPath(url.path(QUrl::FullyDecoded) + path, QUrl::DecodedMode);
    return url;
}

QString HomeServer::trustExtraAuthorities()
{
    // A function-local static is initialised once, so a failure is remembered too and later
    // changes to the variable have no effect.
    static const QString outcome = loadExtraAuthorities();
    return outcome;
}

QString HomeServer::readAuthorities(const QString &path, QList<QSslCertificate> *certificates)
{
    certificates->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("CORVANTA_CA_CERTS: cannot read %1: %2").arg(path, file.errorString());
    const QList<QSslCertificate> read = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    for (const QSslCertificate &certificate : read) {
        if (!certificate.isNull())
            certificates->append(certificate);
    }
    if (certificates->isEmpty())
        return QStringLiteral("CORVANTA_CA_CERTS: %1 holds no PEM certificate").arg(path);
    return QString();
}

QByteArray HomeServer::fixedId(const QByteArray &bytes)
{
    // For example, 14 bytes lose their last two, and 5 bytes gain seven zero bytes.
    QByteArray id = bytes.left(kIdSize);
    if (id.size() < kIdSize)
        id.append(kIdSize - id.size(), '\0');
    return id;
}

bool HomeServer::accepted(const QNetworkReply *reply)
{
    if (reply->error() != QNetworkReply::NoError)
        return false;
    // A reply without a status attribute gives 0 here and is refused.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 200 && status < 300;
}

QNetworkReply *HomeServer::post(const QByteArray &body, qint64 limit)
{
    // The braces matter: with parentheses this line would declare a function instead of a request.
    QNetworkRequest request{QUrl(address())};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    QNetworkReply *reply = m_client->post(request, body);
    bound(reply, limit, false);
    return reply;
}

QNetworkReply *HomeServer::get(const QUrl &url, qint64 limit)
{
    QNetworkReply *reply = m_client->get(QNetworkRequest(url));
    bound(reply, limit, true);
    return reply;
}

void HomeServer::bound(QNetworkReply *reply, qint64 limit, bool keep)
{
    // One byte more than the limit may wait unread: enough to tell that it was exceeded.
    reply->setReadBufferSize(limit + 1);
    // The lambda is copied into two connections; the shared counter makes both copies add to one
    // total.
    auto dropped = std::make_shared<qint64>(0);
    auto check = [reply, limit, keep, dropped] {
        if (!reply->isRunning())
            return;
        // An announced length ends the reply before its body arrives: with a limit of 256, 256
        // passes and 257 is aborted.
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        bool over = announced.isValid() && announced.toLongLong() > limit;
        if (!over && !keep) {
            *dropped += reply->readAll().size();
            over = *dropped > limit;
        }
        // This measures the whole body only while nobody has read from the reply, so users of
        // get() must wait for finished before reading.
        if (!over && keep)
            over = reply->bytesAvailable() > limit;
        if (over)
            reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, check);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, check);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply] {
        qCDebug(logNet).noquote() << (reply->operation() == QNetworkAccessManager::PostOperation ? "post" : "get")
                                  << Log::address(reply->url()) << "network error" << int(reply->error()) << "status"
                                  << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    });
}

void HomeServer::checkVersion()
{
    QNetworkReply *reply = get(address(QStringLiteral("player/")), ReplyLimit::versionText);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (!accepted(reply))
            return;
        const int kind = versionKind(reply->readAll());
        // Set before the signal goes out, so a slot that asks unsupported() already gets the new
        // answer. Nothing here resets it.
        if (kind == ErrorKind::VersionUnsupported)
            m_unsupported = true;
        if (kind != ErrorKind::None)
            emit versionNotice(kind);
    });
}

int HomeServer::versionKind(const QByteArray &reply)
{
    // The reply is "oldest-newest". With client version 33, "30-33" gives None, "30-40" gives
    // NewVersion and "34-40" gives VersionUnsupported. A minus sign in front of a number makes a
    // third part and so gives None.
    const QList<QByteArray> parts = reply.trimmed().split('-');
    if (parts.size() != 2)
        return ErrorKind::None;
    bool oldestOk = false, newestOk = false;
    const int oldest = parts[0].toInt(&oldestOk, 10);
    const int newest = parts[1].toInt(&newestOk, 10);
    if (!oldestOk || !newestOk || newest <= Build::clientVersion)
        return ErrorKind::None;
    return oldest > Build::clientVersion ? ErrorKind::VersionUnsupported : ErrorKind::NewVersion;
}

void HomeServer::request(const QByteArray &lid, const QByteArray &payload, QObject *context, CheckDone done)
{
    QByteArray body;
    // Two leading bytes, then the 12-byte identifier, so the payload always starts at offset 14.
    body.reserve(2 + kIdSize + payload.size());
    body.append(char(HomeMessage::StartCheckByte));
    body.append(char(HomeMessage::FormatVersion));
    body += fixedId(lid);
    body += payload;
    QNetworkReply *reply = post(body, ReplyLimit::startCheck);
    // The callback runs for failed requests too. The client deletes finished replies by itself, so
    // everything needed from `reply` is read inside this handler.
    connect(reply, &QNetworkReply::finished, context ? context : this, [reply, done = std::move(done)] {
        if (done)
            done(int(reply->error()), waitSeconds(reply->rawHeader(QByteArrayLiteral("x-wait"))));
    });
}

int HomeServer::waitSeconds(const QByteArray &header)
{
    bool ok = false;
    // " 30 " gives 30, while an empty header, "1.5" or a date gives 0.
    const int seconds = header.trimmed().toInt(&ok, 10);
    return ok ? seconds : 0;
}
