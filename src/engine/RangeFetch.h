// What the two fetchers of media files share: the stream reader (Downloader), which fills
// the file of the item being played, and the download queue's worker (SDownloader), which
// fetches whole files in the background. Both ask a download server for the bytes of one
// file from an offset on and append what arrives; their retry rules differ and stay with
// them. This piece holds the rest:
//   - the request for the bytes from an offset (no redirect followed, nothing cached);
//   - taking a reply's body block by block, only while the reply carries media;
//   - writing a block at its offset, the whole block or a failure;
//   - the free room on the volume that holds the file;
//   - the pause between retries, in steps that a stop request cuts short.
//
// One RangeFetch per fetcher, used on the fetcher's own thread only; the static parts
// are safe anywhere.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QFile;
class QNetworkReply;
class QNetworkRequest;
class QUrl;

class RangeFetch
{
public:
    // Pauses are slept in steps of this length, so a stop ends them at once.
    static constexpr int pauseStepMs = 100;

    // The volume that holds a file.
    struct Volume {
        qint64 available = -1; // bytes this user may still write; -1 when the volume reports nothing valid
        QString root;          // the volume's root path
    };
    static Volume volumeOf(const QString &filePath);

    // A GET of `url` for a file's bytes from `offset` on. A 3xx answer names another server
    // to the caller, so redirects are never followed; nothing comes from a cache.
    static QNetworkRequest request(const QUrl &url, qint64 offset);

    // A new reply for the bytes from `offset` of a file of `size` bytes.
    void begin(QNetworkReply *reply, qint64 offset, qint64 size);
    // The reply's body that has arrived since the last call. Empty when nothing has, and
    // while the reply is not media (a network error or a status of 300 or above): that
    // body is read and dropped, the end of the reply decides.
    QByteArray take();
    // Bytes that take() has handed out for the current reply.
    qint64 added() const { return m_added; }

    // Writes `data` at `offset`: positions the file and writes until the whole block is in
    // or a write fails. Returns the bytes written; fewer than data.size() means a failure,
    // whose cause the file's error names.
    static qint64 writeAt(QFile &file, qint64 offset, const QByteArray &data);

    // Sleeps `ms` milliseconds in steps of pauseStepMs while `keepGoing` says so. Returns
    // keepGoing() at the end.
    static bool pause(int ms, const std::function<bool()> &keepGoing);

private:
    QNetworkReply *m_reply = nullptr;
    qint64 m_offset = 0;
    qint64 m_size = 0;
    qint64 m_added = 0;
};
