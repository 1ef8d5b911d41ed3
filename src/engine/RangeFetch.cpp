/*
 * Reads a file over HTTP from a given byte onwards, coping with servers that ignore the range
 * asked for. begin() attaches a reply and resets the state kept for it; take() then returns the
 * newly arrived bytes that belong at the current position, having first judged from the status and
 * headers whether the body fits. FetchBudget stands apart: it counts failures since the last
 * progress and turns repeats of one kind into growing pauses.
 */
#include "engine/RangeFetch.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStorageInfo>
#include <QThread>
#include <QUrl>

#include <algorithm>

RangeFetch::Volume RangeFetch::volumeOf(const QString &filePath)
{
    const QStorageInfo storage(QFileInfo(filePath).absolutePath());
    Volume volume;
    // -1 stands for unknown, which keeps it distinct from a full volume's 0.
    volume.available = storage.isValid() && storage.isReady() ? storage.bytesAvailable() : -1;
    volume.root = storage.rootPath();
    return volume;
}

QNetworkRequest RangeFetch::request(const QUrl &url, qint64 offset)
{
    QNetworkRequest get(url);
    // Servers of this program read the query; any other web server or CDN reads the header.
    if (offset > 0)
        get.setRawHeader(QByteArrayLiteral("Range"), QByteArrayLiteral("bytes=") + QByteArray::number(offset) + '-');
    // Redirects are not followed by Qt: a 3xx reply comes back as it is, and take() yields no data
    // for it.
    get.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    get.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    return get;
}

void RangeFetch::begin(QNetworkReply *reply, qint64 offset, qint64 size)
{
    m_reply = reply;
    m_offset = offset;
    m_size = size;
    m_added = 0;
    m_overran = false;
    m_verdict = Undecided;
    m_skip = 0;
    reply->setReadBufferSize(readBuffer);
}

QByteArray RangeFetch::take()
{
    if (!m_reply)
        return QByteArray();
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_reply->error() != QNetworkReply::NoError || status >= 300) {
        // Reading the body away keeps the bounded read buffer from filling up and holding back the
        // end of the reply.
        m_reply->readAll(); // not media; the end of the reply decides
        return QByteArray();
    }
    // Judged once per reply and then kept, so the headers must have arrived by the first call: a
    // status still at 0 would be refused for good.
    if (m_verdict == Undecided)
        judge(status);
    QByteArray data = m_reply->readAll();
    if (m_verdict == Refused)
        return QByteArray();
    // The skip may span several calls: with 100 bytes to skip and 64 arrived, all 64 go and 36
    // remain for the next call.
    if (m_skip > 0) {
        const qint64 cut = std::min<qint64>(m_skip, data.size());
        data.remove(0, int(cut));
        m_skip -= cut;
    }
    // Bytes still missing up to the known size. Anything beyond is cut off and noted in m_overran,
    // so the caller never gets data past the end.
    const qint64 room = std::max<qint64>(m_size - m_offset - m_added, 0);
    if (data.size() > room) {
        data.truncate(int(room));
        m_overran = true;
    }
    m_added += data.size();
    return data;
}

void RangeFetch::judge(int status)
{
    const QVariant lengthHeader = m_reply->header(QNetworkRequest::ContentLengthHeader);
    const qint64 length = lengthHeader.isValid() ? lengthHeader.toLongLong() : -1;
    const qint64 rest = m_size - m_offset;
    // Refused unless a case below accepts it, so the early returns for a malformed range need no
    // verdict of their own.
    m_verdict = Refused;
    if (status == 206) {
        // "bytes A-B/T"
        const QByteArray range = m_reply->rawHeader(QByteArrayLiteral("Content-Range")).trimmed();
        if (!range.startsWith("bytes "))
            return;
        const int dash = range.indexOf('-'), slash = range.indexOf('/');
        if (dash < 0 || slash < dash)
            return;
        bool firstOk = false, lastOk = false, totalOk = false;
        const qint64 first = range.mid(6, dash - 6).trimmed().toLongLong(&firstOk);
        const qint64 last = range.mid(dash + 1, slash - dash - 1).trimmed().toLongLong(&lastOk);
        const QByteArray totalText = range.mid(slash + 1).trimmed();
        // "*" means the server does not state the total, so the expected size is taken in its
        // place.
        const qint64 total = totalText == "*" ? m_size : totalText.toLongLong(&totalOk);
        if (totalText == "*")
            totalOk = true;
        // With offset 100 and size 1000, "bytes 100-999/1000" passes. A different first byte or
        // total is refused, as its data would land in the wrong place or come from another file. A
        // range ending early is accepted.
        if (firstOk && lastOk && totalOk && first == m_offset && last >= first && last < m_size && total == m_size)
            m_verdict = Accepted;
    } else if (status == 200) {
        // From byte 0 every reading agrees; a body past the size is cut where it ends.
        if (m_offset == 0 || length < 0 || length == rest) {
            // Without a length, or with exactly the remaining length, the body is taken to start
            // at the offset: at offset 100 of 1000, a length of 900.
            m_verdict = Accepted;
        } else if (length == m_size) {
            m_verdict = Accepted; // the whole file: skip to the offset
            m_skip = m_offset;
        }
    }
}

bool RangeFetch::complete() const
{
    // 416 means the range cannot be satisfied; with the offset at or past the size, that is
    // because nothing is left to fetch.
    return m_reply && m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 416
           && m_offset >= m_size;
}

qint64 RangeFetch::writeAt(QFile &file, qint64 offset, const QByteArray &data)
{
    if (!file.seek(offset))
        return 0;
    // The system may take part of a block; the rest goes again until a write fails, so the
    // file's error names the real cause (a full volume, a size limit).
    qint64 written = 0;
    while (written < data.size()) {
        const qint64 n = file.write(data.constData() + written, data.size() - written);
        if (n <= 0)
            break;
        written += n;
    }
    return written;
}

bool RangeFetch::pause(int ms, const std::function<bool()> &keepGoing)
{
    // Sleeps in short steps so that a stop is noticed within about one step; the total is rounded
    // up to whole steps.
    for (int slept = 0; slept < ms && keepGoing(); slept += pauseStepMs)
        QThread::msleep(pauseStepMs);
    return keepGoing();
}

void FetchBudget::progress()
{
    m_fruitless = 0;
    m_kind = 0;
    m_repeats = 0;
}

int FetchBudget::fail(int kind)
{
    ++m_fruitless;
    // Only an unbroken run of the same kind lengthens the pause; another kind starts again at 1,
    // while m_fruitless goes on counting until progress().
    if (m_repeats > 0 && kind == m_kind) {
        ++m_repeats;
    } else {
        m_kind = kind;
        m_repeats = 1;
    }
    return backoff(m_repeats);
}

int FetchBudget::backoff(int repeats)
{
    if (repeats <= 1)
        return 0;
    // The first failure retries at once, the second waits 200 ms, the third 400, the fourth 800,
    // up to longestPauseMs. Capping the shift at 8 keeps the value within an int however many
    // repeats there are.
    const int shift = std::min(repeats - 2, 8);
    return std::min(200 << shift, longestPauseMs);
}
