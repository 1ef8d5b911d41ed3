#include "downloads/SDownloader.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStorageInfo>
#include <QThread>
#include <QUrl>

#include "resources/BuildSettings.h"

SDownloader::SDownloader() = default;

// The thread has ended by now; shutdown() freed what lived on it.
SDownloader::~SDownloader() = default;

qint64 SDownloader::systemFreeSpace(const QString &path)
{
    const QStorageInfo info(path);
    if (!info.isValid() || !info.isReady())
        return -1;
    return info.bytesAvailable();
}

QString SDownloader::requestUrl(const QString &pattern, int server, int attempt, qint64 bytes)
{
    const QString scheme = attempt % 2 == 1 ? QStringLiteral("s") : QString();
    return pattern.arg(scheme, QString::number(server))
           + QStringLiteral("?r=%1&f=%2&v=%3&bytes=%4")
                 .arg(attempt)
                 .arg(mediaFormat)
                 .arg(Build::clientVersion)
                 .arg(bytes);
}

void SDownloader::setup()
{
    m_net = new QNetworkAccessManager(this);
    m_net->setAutoDeleteReplies(true);
    m_net->setTransferTimeout(m_transferTimeout);
    m_file = new QFile(this);
}

double SDownloader::fraction() const
{
    return m_size > 0 ? double(m_file->pos()) / double(m_size) : 1.0;
}

void SDownloader::start(int id, const QString &urlPattern, const QString &path, qint64 size)
{
    m_error = -1;
    m_id = id;
    m_urlPattern = urlPattern;
    m_size = size;
    if (m_file->isOpen())
        m_file->close();
    m_file->setFileName(path);

    // Unbuffered, so a block that the volume cannot take shows up as a short write at once.
    if (!m_file->open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        end(0, 2, m_file->error());
        return;
    }
    const qint64 cur = m_file->size();
    if (cur >= size) {
        end(1.0, 0, 0);
        return;
    }
    const double done = double(cur) / double(size);
    if (!m_file->seek(cur)) {
        end(done, 2, m_file->error());
        return;
    }
    const qint64 free = m_freeSpace(path);
    if (free >= 0 && free < size - cur) {
        end(done, 1, 0);
        return;
    }
    emit progress(done, m_id, 0, 0);
    request(0, 0);
}

void SDownloader::request(int server, int attempt)
{
    QNetworkRequest req(QUrl(requestUrl(m_urlPattern, server, attempt, m_file->pos())));
    // A 3xx status names another server; its location is never followed.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply *reply = m_net->get(req);
    m_reply = reply;
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (reply == m_reply)
            onData();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, server, attempt] {
        if (reply == m_reply)
            onEnd(server, attempt);
    });
}

static int statusOf(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

void SDownloader::onData()
{
    QNetworkReply *reply = m_reply;
    if (!running || reply->error() != QNetworkReply::NoError || statusOf(reply) >= 300)
        return;
    const QByteArray block = reply->readAll();
    // The system may take part of a block; the rest goes again until a write fails, so the
    // file's error names the real cause (a full volume, a size limit).
    qint64 written = 0;
    while (written < block.size()) {
        const qint64 n = m_file->write(block.constData() + written, block.size() - written);
        if (n <= 0)
            break;
        written += n;
    }
    if (written < block.size()) {
        m_error = 3;
        reply->abort(); // the end step reports it
        return;
    }
    emit progress(fraction(), m_id, 0, 0);
}

void SDownloader::onEnd(int server, int attempt)
{
    QNetworkReply *reply = m_reply;
    const QNetworkReply::NetworkError e = reply->error();
    const int h = statusOf(reply);
    reply->deleteLater();
    m_reply = nullptr;
    const double done = fraction();

    // With redirects left to us, Qt finishes a 3xx reply without an error; it still names
    // the server to continue on, so it counts as failed here. Otherwise a server that
    // answers 3xx would be asked again at once, for ever.
    const bool failed = e != QNetworkReply::NoError || (h >= 300 && h <= 399);
    if (running && failed && m_error == -1) {
        if (h >= 300 && h <= 399) {
            request(h - 300, 0);
            return;
        }
        if (h < 300) {
            for (int step = 0; step < m_retrySteps && running; ++step)
                QThread::msleep(retryStepMs);
            if (running) {
                request(server, attempt + 1);
                return;
            }
        } else if (h == 400) {
            if (m_file->resize(0) && m_file->seek(0)) {
                request(0, 0);
                return;
            }
            m_error = 400;
        } else {
            m_error = h;
        }
    }
    end(done, m_error, m_file->error());
}

void SDownloader::end(double fraction, int error, int fileError)
{
    m_file->close();
    emit progress(fraction, m_id, error, fileError);
    busy = false;
    emit finished();
}

void SDownloader::stop()
{
    if (m_reply)
        m_reply->abort();
}

void SDownloader::shutdown()
{
    running = false;
    stop();
    delete m_net;
    m_net = nullptr;
    if (m_file)
        m_file->close();
}
