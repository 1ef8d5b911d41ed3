/*
 * Serves course packages from disk over loopback HTTP in two roles: plain listeners that deliver
 * media files from a requested offset, and an optional TLS listener that answers version, picture
 * and message requests. start() indexes the packages before it opens the listeners, and each
 * listener's host number travels through accept() and onReadable() to pick the role. onReadable()
 * gathers one complete request per connection; the serving methods then log it as a JSON entry,
 * answer and close. The package index and the options are shared by all requests, which only read
 * them.
 */
#include "tools/corvanta-devserver/DevServer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QtEndian>

#include <algorithm>
#include <memory>

namespace {

// Both the read size of an unthrottled download and the unit of its backlog limit: no more is
// queued while over four chunks (256 KiB) wait in the socket.
constexpr int kChunk = 64 * 1024;
constexpr int kMaxRequest = 1 << 20; // a request head and body of at most 1 MiB

// Hands out connections that are already set up for TLS. QSslSocket is a QTcpSocket, so accept()
// and onReadable() treat them like plain ones and see decrypted bytes.
class TlsServer : public QTcpServer {
public:
    TlsServer(const QSslCertificate &certificate, const QSslKey &key, QObject *parent)
        : QTcpServer(parent), m_certificate(certificate), m_key(key) {}

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        // A socket that cannot take over the descriptor is dropped before it is queued, so
        // accept() never meets it.
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // Certificate and key must be in place before startServerEncryption() below, since the
        // handshake presents them.
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        addPendingConnection(socket);
        socket->startServerEncryption();
    }

private:
    QSslCertificate m_certificate;
    QSslKey m_key;
};

// Accepts a single path component only. Callers append the name to a package folder, and a slash,
// a backslash or ".." would lead to a different folder.
bool plainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

QString hex(const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex()); }

QByteArray statusText(int status)
{
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 416: return "Range Not Satisfiable";
    default: return "Status";
    }
}

} // namespace

DevServer::DevServer(const Options &options, QObject *parent) : QObject(parent), m_options(options) {}

DevServer::~DevServer() = default;

// Returns false with the reason in m_error at the first step that fails. The listeners are
// children of this object, so those opened before the failure live until it is destroyed.
bool DevServer::start()
{
    scan();
    if (m_packages.isEmpty()) {
        m_error = QStringLiteral("no course package (a folder with course.json) under %1").arg(m_options.root);
        return false;
    }

    quint16 port = m_options.downloadPort;
    for (int host = 0; host < m_options.hosts; ++host) {
        auto *server = new QTcpServer(this);
        const QHostAddress address(QStringLiteral("127.0.1.%1").arg(host));
        if (!server->listen(address, port)) {
            m_error = QStringLiteral("cannot listen on %1:%2: %3").arg(address.toString()).arg(port).arg(server->errorString());
            return false;
        }
        port = server->serverPort();
        connect(server, &QTcpServer::newConnection, this, [this, server, host] { accept(server, host); });
        m_servers.append(server);
    }
    m_downloadPort = port;

    // The home side exists only when a certificate is configured; without one, start() succeeds
    // with the download hosts alone.
    if (!m_options.certFile.isEmpty()) {
        QFile certFile(m_options.certFile), keyFile(m_options.keyFile);
        if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
            m_error = QStringLiteral("cannot read the certificate or key file");
            return false;
        }
        m_certificate = QSslCertificate(&certFile, QSsl::Pem);
        m_key = QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem);
        if (m_certificate.isNull() || m_key.isNull()) {
            m_error = QStringLiteral("the certificate or key is not valid PEM");
            return false;
        }
        auto *server = new TlsServer(m_certificate, m_key, this);
        if (!server->listen(QHostAddress::LocalHost, m_options.homePort)) {
            m_error = QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(m_options.homePort).arg(server->errorString());
            return false;
        }
        m_homePort = server->serverPort();
        // Host -1 marks the home side; onReadable() sends any negative host to serveHome().
        connect(server, &QTcpServer::newConnection, this, [this, server] { accept(server, -1); });
        m_servers.append(server);
    }
    return true;
}

// Looks at the root itself and at its direct subfolders, no deeper. Files that cannot be opened or
// lack well-formed ids are passed over without an error, so start() fails only if no package is
// left.
void DevServer::scan()
{
    QStringList files;
    if (QFileInfo::exists(m_options.root + QStringLiteral("/course.json")))
        files << m_options.root + QStringLiteral("/course.json");
    QDirIterator it(m_options.root, QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString candidate = it.next() + QStringLiteral("/course.json");
        if (QFileInfo::exists(candidate))
            files << candidate;
    }
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject course = QJsonDocument::fromJson(file.readAll()).object();
        const QString lid = course.value(QStringLiteral("lid")).toString().toLower();
        const QString cid = course.value(QStringLiteral("cid")).toString().toLower();
        // Ids are 12 bytes written as 24 hex digits. Invalid JSON yields an empty object, whose
        // ids have length 0, so it is skipped here too.
        if (lid.size() != 24 || cid.size() != 24)
            continue;
        Package package;
        package.folder = QFileInfo(path).absolutePath();
        // Each element's two cdn numbers are server masks, the first for the normal file and the
        // second for the low one. A missing number reads as 0, which serveDownload() turns into
        // server 0.
        for (const QJsonValue &value : course.value(QStringLiteral("data")).toArray()) {
            const QJsonObject item = value.toObject();
            const QJsonArray cdn = item.value(QStringLiteral("cdn")).toArray();
            package.masks.insert(item.value(QStringLiteral("_id")).toString().toLower(),
                                 {cdn.at(0).toInt(), cdn.at(1).toInt()});
        }
        // Keys are lowercase "lid/cid", matching the lookup in serveDownload(). A second package
        // with the same ids replaces the first.
        m_packages.insert(lid + QLatin1Char('/') + cid, package);
    }
}

void DevServer::accept(QTcpServer *server, int host)
{
    // One newConnection signal can stand for several waiting connections, so the queue is emptied
    // each time.
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, host] { onReadable(socket, host); });
        // The socket frees itself once disconnected, taking along the file and timer that
        // serveDownload() parents to it.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

// Runs whenever bytes arrive and starts over from the collected buffer, kept in the socket's
// "request" property until head and body are complete. Nothing is parsed while the blank line
// ending the head is absent.
void DevServer::onReadable(QTcpSocket *socket, int host)
{
    QByteArray buffer = socket->property("request").toByteArray() + socket->readAll();
    if (buffer.size() > kMaxRequest) {
        reply(socket, 400, "request too large");
        return;
    }
    const int headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        socket->setProperty("request", buffer);
        return;
    }
    Request request;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    // Header names are lowercased, so lookups must use lowercase too. If a header is repeated, the
    // later value replaces the earlier one.
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    bool ok = false;
    const int length = request.headers.value("content-length", "0").toInt(&ok);
    if (!ok || length < 0 || length > kMaxRequest) {
        reply(socket, 400, "bad content length");
        return;
    }
    // The 4 is the blank line's "\r\n\r\n". With the head ending at 100, a 110-byte buffer holds 6
    // body bytes; if 10 were announced, it waits for more.
    if (buffer.size() - headEnd - 4 < length) {
        socket->setProperty("request", buffer);
        return;
    }
    request.body = buffer.mid(headEnd + 4, length);
    socket->setProperty("request", QVariant());
    // One request per connection: later bytes no longer trigger this method, which would otherwise
    // start a second answer on a socket that is already sending.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    if (host < 0)
        serveHome(socket, request);
    else
        serveDownload(socket, host, request);
}

// Answers /lid/cid/name.tavrel for one host. The package, the name and the element's server mask
// must all fit, otherwise the answer is 404; only then is the offset worked out and the file
// streamed.
void DevServer::serveDownload(QTcpSocket *socket, int host, const Request &request)
{
    const QUrl url(QString::fromLatin1(request.target));
    const QUrlQuery query(url);
    QJsonObject entry{{QStringLiteral("side"), QStringLiteral("download")}, {QStringLiteral("host"), host},
                      {QStringLiteral("path"), url.path()}, {QStringLiteral("query"), url.query()}};

    const QStringList parts = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString name = parts.value(2);
    const auto package = m_packages.constFind(parts.value(0).toLower() + QLatin1Char('/') + parts.value(1).toLower());
    if (request.method != "GET" || parts.size() != 3 || package == m_packages.cend() || !plainName(name)
        || !name.endsWith(QLatin1String(".tavrel"))) {
        entry.insert(QStringLiteral("status"), 404);
        log(entry);
        reply(socket, 404, "no such file");
        return;
    }
    // Seven characters are ".tavrel". A capital L left at the end selects the low file, so
    // "abcL.tavrel" means element "abc" and its second mask. This is tested before lowercasing,
    // which would hide the difference.
    QString id = name.chopped(7);
    const bool low = id.endsWith(QLatin1Char('L'));
    if (low)
        id.chop(1);
    int mask = package->masks.value(id.toLower(), {0, 0}).value(low ? 1 : 0);
    if (mask < 1)
        mask = 1;
    // Two neighbouring hosts stand for one server: hosts 4 and 5 are server 2. Mask 5 (binary 101)
    // therefore allows hosts 0, 1, 4 and 5 and gives 404 on hosts 2 and 3.
    const int server = host / 2;
    auto file = std::make_unique<QFile>(package->folder + QLatin1Char('/') + name);
    // The id is checked separately because an unknown one got the default mask above and would
    // otherwise pass on server 0.
    if (!package->masks.contains(id.toLower()) || !(mask & (1 << server)) || !file->open(QIODevice::ReadOnly)) {
        entry.insert(QStringLiteral("status"), 404);
        log(entry);
        reply(socket, 404, "not on this server");
        return;
    }
    // The offset like an ordinary web server: a "Range" header first (206 with
    // Content-Range, 416 past the end); without a usable one, the "bytes" query of the
    // download servers (200 with the rest); with neither, the whole file.
    const qint64 size = file->size();
    qint64 from = 0, last = size - 1;
    int status = 200;
    const ByteRange range = byteRange(request.headers.value("range"), size);
    if (range.kind == ByteRange::Unsatisfiable) {
        entry.insert(QStringLiteral("status"), 416);
        entry.insert(QStringLiteral("range"), QString::fromLatin1(request.headers.value("range")));
        log(entry);
        reply(socket, 416, "range past the end", "text/plain", "Content-Range: bytes */" + QByteArray::number(size) + "\r\n");
        return;
    }
    if (range.kind == ByteRange::Satisfiable) {
        status = 206;
        from = range.first;
        last = range.last;
        entry.insert(QStringLiteral("range"), QString::fromLatin1(request.headers.value("range")));
    } else if (query.hasQueryItem(QStringLiteral("bytes"))) {
        bool ok = false;
        from = query.queryItemValue(QStringLiteral("bytes")).toLongLong(&ok);
        // An offset equal to the size is accepted here and gives a 200 with an empty body, whereas
        // a Range header starting there gets 416.
        if (!ok || from < 0 || from > size) {
            entry.insert(QStringLiteral("status"), 416);
            log(entry);
            reply(socket, 416, "bad offset");
            return;
        }
    }
    if (!file->seek(from)) {
        entry.insert(QStringLiteral("status"), 416);
        log(entry);
        reply(socket, 416, "bad offset");
        return;
    }
    entry.insert(QStringLiteral("status"), status);
    entry.insert(QStringLiteral("bytes"), from);
    log(entry);

    // In a 1000-byte file, range 900-999 gives 100 bytes, and "bytes=300" in the query gives 700.
    // The last position counts only for a 206.
    const qint64 length = status == 206 ? last - from + 1 : size - from;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + statusText(status)
                      + "\r\nContent-Type: application/octet-stream\r\nAccept-Ranges: bytes\r\nConnection: close\r\n"
                        "Content-Length: " + QByteArray::number(length) + "\r\n";
    if (status == 206)
        head += "Content-Range: bytes " + QByteArray::number(from) + '-' + QByteArray::number(last) + '/'
                + QByteArray::number(size) + "\r\n";
    socket->write(head + "\r\n");

    // Stream the rest in chunks, paced by the socket (and by the throttle when set).
    QFile *source = file.release();
    // Ownership moves from the unique_ptr to the socket, because streaming goes on after this
    // method returns. On the early returns above, the unique_ptr still closes the file.
    source->setParent(socket);
    // The throttle is in KiB per second and the timer ticks ten times a second: 100 gives 10240
    // bytes per tick.
    const int perTick = m_options.throttle > 0 ? qMax(1, m_options.throttle * 1024 / 10) : kChunk;
    auto left = std::make_shared<qint64>(length);
    // Sends one portion per call and counts down what is left, so a range stops at its end even if
    // the file goes on. An empty read, whether at the end or on failure, closes the connection
    // after the queued bytes are sent.
    auto pump = [socket, source, perTick, left] {
        if (socket->bytesToWrite() > 4 * kChunk)
            return;
        const QByteArray data = source->read(std::min<qint64>(perTick, *left));
        *left -= data.size();
        if (data.isEmpty()) {
            socket->disconnectFromHost();
            return;
        }
        socket->write(data);
    };
    if (m_options.throttle > 0) {
        auto *timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, pump);
        timer->start(100);
    } else {
        // Without a throttle, each report of written bytes calls for the next portion, so memory
        // use stays bounded for large files.
        connect(socket, &QTcpSocket::bytesWritten, socket, pump);
    }
    // The first portion is sent at once; a zero-length answer finds nothing to read and closes
    // here.
    pump();
}

// Returns positions that are inclusive and clipped to the file. A header it cannot read leaves the
// range's default kind, and the caller then tries the "bytes" query or sends the whole file.
// Unsatisfiable is kept for well-formed ranges with nothing to deliver.
DevServer::ByteRange DevServer::byteRange(const QByteArray &header, qint64 size)
{
    ByteRange range;
    const QByteArray value = header.trimmed();
    // One range of bytes only: "bytes=A-", "bytes=A-B" or the last N bytes, "bytes=-N".
    if (!value.startsWith("bytes=") || value.contains(','))
        return range;
    const QByteArray bounds = value.mid(6).trimmed();
    const int dash = bounds.indexOf('-');
    if (dash < 0)
        return range;
    const QByteArray a = bounds.left(dash).trimmed(), b = bounds.mid(dash + 1).trimmed();
    auto number = [](const QByteArray &text, qint64 *out) {
        // Eighteen digits always fit in a qint64, so the conversion cannot overflow. Signs and
        // inner spaces are refused by the digit check.
        if (text.isEmpty() || text.size() > 18)
            return false;
        for (const char c : text)
            if (c < '0' || c > '9')
                return false;
        *out = text.toLongLong();
        return true;
    };
    qint64 first = 0, last = 0;
    if (a.isEmpty()) {
        if (!number(b, &last) || last == 0)
            return range; // "bytes=-" or "bytes=-0": nothing sensible asked
        // With 1000 bytes, "bytes=-200" gives 800 to 999. Asking for more than the file holds
        // starts at 0 instead of going negative.
        range.first = std::max<qint64>(size - last, 0);
        range.last = size - 1;
        range.kind = size > 0 ? ByteRange::Satisfiable : ByteRange::Unsatisfiable;
        return range;
    }
    if (!number(a, &first) || (!b.isEmpty() && (!number(b, &last) || last < first)))
        return range; // not a range this server reads: the header is ignored
    if (first >= size) {
        range.kind = ByteRange::Unsatisfiable;
        return range;
    }
    range.kind = ByteRange::Satisfiable;
    range.first = first;
    // An open or too large end stops at the last byte: with 1000 bytes, "900-" and "900-5000" both
    // give 900 to 999.
    range.last = b.isEmpty() ? size - 1 : std::min(last, size - 1);
    return range;
}

// Tries its endpoints in turn: the version text, pictures, then posted messages; anything else
// gets 404. Each path logs its status before it replies.
void DevServer::serveHome(QTcpSocket *socket, const Request &request)
{
    const QUrl url(QString::fromLatin1(request.target));
    const QString path = url.path();
    QJsonObject entry{{QStringLiteral("side"), QStringLiteral("home")}, {QStringLiteral("method"), QString::fromLatin1(request.method)},
                      {QStringLiteral("path"), path}, {QStringLiteral("query"), url.query()}};

    if (request.method == "GET" && path == QLatin1String("/player/")) {
        entry.insert(QStringLiteral("status"), 200);
        log(entry);
        reply(socket, 200, m_options.version.toUtf8());
        return;
    }
    if (request.method == "GET" && path.startsWith(QLatin1String("/img/"))) {
        const QString name = path.mid(5);
        if (plainName(name)) {
            // The request names no package, so the first one that has the picture in its "data"
            // folder supplies it. Equal names in two packages cannot be told apart here.
            for (const Package &package : qAsConst(m_packages)) {
                QFile picture(package.folder + QStringLiteral("/data/") + name);
                if (picture.open(QIODevice::ReadOnly)) {
                    entry.insert(QStringLiteral("status"), 200);
                    log(entry);
                    reply(socket, 200, picture.readAll(), "application/octet-stream");
                    return;
                }
            }
        }
        entry.insert(QStringLiteral("status"), 404);
        log(entry);
        reply(socket, 404, "no such picture");
        return;
    }
    if (request.method == "POST" && path == QLatin1String("/")) {
        // The decoded form goes only to the log. A malformed message is still answered with 200,
        // and its "error" field shows up in the entry.
        const QJsonObject message = decodeMessage(request.body);
        entry.insert(QStringLiteral("status"), 200);
        entry.insert(QStringLiteral("message"), message);
        log(entry);
        QByteArray extra;
        // Only a start check (kind 50) gets the x-wait header, and a negative wait setting leaves
        // it out; zero is sent as a real value.
        if (request.body.startsWith(char(50)) && m_options.wait >= 0)
            extra = "x-wait: " + QByteArray::number(m_options.wait) + "\r\n";
        reply(socket, 200, QByteArray(), "text/plain", extra);
        return;
    }
    entry.insert(QStringLiteral("status"), 404);
    log(entry);
    reply(socket, 404, "unknown endpoint");
}

// Reads byte 0 as the kind, byte 1 as the version and bytes 2 to 13 as the lid. Kind 50 has its
// payload from byte 14; other kinds put the cid there and the payload from byte 26. Lengths are
// checked before the fields are cut, and what cannot be decoded yields an "error" entry.
QJsonObject DevServer::decodeMessage(const QByteArray &body)
{
    QJsonObject out;
    if (body.isEmpty()) {
        out.insert(QStringLiteral("error"), QStringLiteral("empty message"));
        return out;
    }
    const int kind = quint8(body[0]);
    out.insert(QStringLiteral("kind"), kind);
    if (kind == 50) {
        if (body.size() < 14) {
            out.insert(QStringLiteral("error"), QStringLiteral("start check shorter than 14 bytes"));
            return out;
        }
        out.insert(QStringLiteral("version"), quint8(body[1]));
        out.insert(QStringLiteral("lid"), hex(body.mid(2, 12)));
        out.insert(QStringLiteral("payload"), hex(body.mid(14)));
        return out;
    }
    if (body.size() < 26) {
        out.insert(QStringLiteral("error"), QStringLiteral("message shorter than its 26-byte head"));
        return out;
    }
    out.insert(QStringLiteral("version"), quint8(body[1]));
    out.insert(QStringLiteral("lid"), hex(body.mid(2, 12)));
    out.insert(QStringLiteral("cid"), hex(body.mid(14, 12)));
    const QByteArray payload = body.mid(26);
    if (kind == 110) {
        // A 12-byte item id comes first, then 4 bytes per range. 20 bytes hold two ranges, 12 hold
        // none and are still valid, and 22 are refused with the raw payload shown.
        if (payload.size() < 12 || (payload.size() - 12) % 4 != 0) {
            out.insert(QStringLiteral("error"), QStringLiteral("watched ranges of a bad length"));
            out.insert(QStringLiteral("payload"), hex(payload));
            return out;
        }
        out.insert(QStringLiteral("item"), hex(payload.left(12)));
        QJsonArray ranges;
        for (int at = 12; at + 4 <= payload.size(); at += 4) {
            // Start and end are big-endian 16-bit numbers: bytes 00 02 00 06 become 2 and 6,
            // logged as [10, 30].
            const auto *p = reinterpret_cast<const uchar *>(payload.constData() + at);
            // Units of five seconds; shown in seconds.
            ranges.append(QJsonArray{qFromBigEndian<qint16>(p) * 5, qFromBigEndian<qint16>(p + 2) * 5});
        }
        out.insert(QStringLiteral("ranges"), ranges);
    } else {
        out.insert(QStringLiteral("payload"), hex(payload));
    }
    return out;
}

// Sends a complete short answer and closes. The extra text goes in raw before the blank line, so
// it must consist of whole header lines, each ending in "\r\n".
void DevServer::reply(QTcpSocket *socket, int status, const QByteArray &body, const QByteArray &type, const QByteArray &extra)
{
    socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + statusText(status) + "\r\nContent-Type: " + type
                  + "\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + extra
                  + "\r\n" + body);
    // Closes only after the bytes queued above have been written, so the answer is not cut off.
    socket->disconnectFromHost();
}

void DevServer::log(QJsonObject entry)
{
    emit logged(entry);
}
