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
    volume.available = storage.isValid() && storage.isReady() ? storage.bytesAvailable() : -1;
    volume.root = storage.rootPath();
    return volume;
}

QNetworkRequest RangeFetch::request(const QUrl &url, qint64 offset)
{
    Q_UNUSED(offset)
    QNetworkRequest get(url);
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
}

QByteArray RangeFetch::take()
{
    if (!m_reply)
        return QByteArray();
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_reply->error() != QNetworkReply::NoError || status >= 300) {
        m_reply->readAll(); // not media; the end of the reply decides
        return QByteArray();
    }
    const QByteArray data = m_reply->readAll();
    m_added += data.size();
    return data;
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
    for (int slept = 0; slept < ms && keepGoing(); slept += pauseStepMs)
        QThread::msleep(pauseStepMs);
    return keepGoing();
}
