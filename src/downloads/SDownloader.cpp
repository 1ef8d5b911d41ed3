#include "downloads/SDownloader.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "engine/MediaCheck.h"
#include "engine/RangeFetch.h"
#include "platform/Log.h"
#include "resources/BuildSettings.h"

#include <algorithm>

SDownloader::SDownloader() = default;

// The thread has ended by now; shutdown() freed what lived on it.
SDownloader::~SDownloader() = default;

qint64 SDownloader::systemFreeSpace(const QString &path)
{
    return RangeFetch::volumeOf(path).available;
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

void SDownloader::setOrder(const Order &order)
{
    std::lock_guard<std::mutex> lock(m_orderMutex);
    m_order = order;
}

void SDownloader::start()
{
    Order order;
    {
        std::lock_guard<std::mutex> lock(m_orderMutex);
        std::swap(order, m_order);
    }
    begin(order.id, order.urlPattern, order.path, order.size, order.sha);
}

void SDownloader::begin(int id, const QString &urlPattern, const QString &path, qint64 size,
                        const QByteArray &sha)
{
    m_error = QueueError::Interrupted;
    m_sha = sha;
    m_refetched = false;
    m_id = id;
    // Attempts without progress count on across the controller's restarts of one entry.
    if (id != m_budgetId) {
        m_budget.progress();
        m_budget.setLimit(m_attemptLimit);
        m_budgetId = id;
    }
    m_urlPattern = urlPattern;
    m_size = size;
    if (m_file->isOpen())
        m_file->close();
    m_file->setFileName(path);

    // Unbuffered, so a block that the volume cannot take shows up as a short write at once.
    if (!m_file->open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        end(0, QueueError::FileOpen, m_file->error());
        return;
    }
    const qint64 cur = m_file->size();
    if (cur >= size) {
        end(1.0, QueueError::None, 0);
        return;
    }
    const double done = double(cur) / double(size);
    if (!m_file->seek(cur)) {
        end(done, QueueError::FileOpen, m_file->error());
        return;
    }
    const qint64 free = m_freeSpace(path);
    if (free >= 0 && free < size - cur) {
        end(done, QueueError::NoSpace, 0);
        return;
    }
    emit progress(done, m_id, QueueError::None, 0);
    request(0, 0);
}

void SDownloader::request(int server, int attempt)
{
    // A 3xx status names another server; its location is never followed.
    const qint64 offset = m_file->pos();
    const QUrl url(requestUrl(m_urlPattern, server, attempt, offset));
    qCDebug(logDownloads).noquote() << "entry" << m_id << "attempt" << attempt << Log::address(url) << "from byte" << offset;
    QNetworkReply *reply = m_net->get(RangeFetch::request(url, offset));
    m_reply = reply;
    m_fetch.begin(reply, offset, m_size);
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
    const QByteArray block = m_fetch.take();
    if (m_fetch.refused()) {
        reply->abort(); // bytes that do not belong at the offset: a server error
        return;
    }
    if (RangeFetch::writeAt(*m_file, m_file->pos(), block) < block.size()) {
        m_error = QueueError::FileWrite;
        reply->abort(); // the end step reports it
        return;
    }
    const bool complete = m_file->pos() >= m_size;
    // A file still to be checked is not reported done before the end step has checked it.
    if (!block.isEmpty())
        emit progress(complete && !m_sha.isEmpty() ? std::min(fraction(), 0.999) : fraction(), m_id,
                      QueueError::None, 0);
    // Nothing past the file's size is written; such a body ends as a server error. A
    // complete file to be checked needs nothing more of the reply either.
    if (m_fetch.overran() || (complete && !m_sha.isEmpty()))
        reply->abort();
}

void SDownloader::onEnd(int server, int attempt)
{
    QNetworkReply *reply = m_reply;
    const QNetworkReply::NetworkError e = reply->error();
    const int h = statusOf(reply);
    reply->deleteLater();
    m_reply = nullptr;

    // A complete file is done, however its reply ended (a body past the size is cut and
    // aborted); a stop or a failed write ends the download as it is.
    if (m_file->pos() >= m_size && m_error == QueueError::Interrupted && !m_sha.isEmpty()) {
        if (MediaCheck::check(m_file->fileName(), m_sha)) {
            end(fraction(), m_error, 0);
            return;
        }
        // Not the publisher's bytes: fetched once more from the start, then refused.
        if (!m_file->resize(0) || !m_file->seek(0)) {
            end(fraction(), QueueError::FileWrite, m_file->error());
            return;
        }
        if (m_refetched || !running) {
            end(fraction(), m_refetched ? QueueError::Unverified : QueueError::Interrupted, 0);
            return;
        }
        m_refetched = true;
        request(0, 0);
        return;
    }
    if (m_file->pos() >= m_size || !running || m_error != QueueError::Interrupted) {
        end(fraction(), m_error, m_file->error());
        return;
    }
    // A reply that added nothing is a failed attempt, whatever its kind: a run of them
    // backs off, and too long a run fails the entry.
    const bool progressed = m_fetch.added() > 0;
    if (progressed)
        m_budget.progress();
    auto failedAttempt = [&](FetchBudget::Failure kind) {
        if (progressed)
            return 0;
        const int pause = m_budget.fail(kind);
        if (m_budget.spent())
            m_error = QueueError::Stalled;
        return pause;
    };
    auto keepGoing = [this] { return bool(running); };

    // With redirects left to us, Qt finishes a 3xx reply without an error; it still names
    // the server to continue on, so it counts as failed here. Otherwise a server that
    // answers 3xx would be asked again at once, for ever.
    const bool failed = e != QNetworkReply::NoError || (h >= 300 && h <= 399);
    if (failed && h >= 300 && h <= 399) {
        const int pause = failedAttempt(FetchBudget::Moved);
        if (m_error == QueueError::Interrupted && RangeFetch::pause(pause, keepGoing)) {
            request(h - 300, 0);
            return;
        }
    } else if (failed && h < 300) {
        // A network error, or an answer refused for its range.
        failedAttempt(m_fetch.refused() ? FetchBudget::Refused : FetchBudget::NetworkError);
        if (m_error == QueueError::Interrupted && RangeFetch::pause(m_retrySteps * RangeFetch::pauseStepMs, keepGoing)) {
            request(server, attempt + 1);
            return;
        }
    } else if (failed && h == 400) {
        const int pause = failedAttempt(FetchBudget::StartOver);
        if (m_error == QueueError::Interrupted) {
            if (!m_file->resize(0) || !m_file->seek(0)) {
                m_error = QueueError::StartOverFailed;
            } else if (RangeFetch::pause(pause, keepGoing)) {
                request(0, 0);
                return;
            }
        }
    } else if (failed) {
        m_error = h;
    } else {
        // Ended cleanly before the file is complete: the entry is interrupted and the
        // controller takes it up again at once, unless this keeps bringing nothing.
        const int pause = failedAttempt(FetchBudget::EmptyEnd);
        if (m_error == QueueError::Interrupted)
            RangeFetch::pause(pause, keepGoing);
    }
    end(fraction(), m_error, m_file->error());
}

void SDownloader::end(double fraction, int error, int fileError)
{
    if (error > 0 || fraction >= 1)
        m_budgetId = -1; // taken up again after a reset: a fresh count
    m_file->close();
    qCDebug(logDownloads) << "entry" << m_id << "ends at" << fraction << "error" << error << "file error" << fileError;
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
