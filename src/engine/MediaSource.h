// The decoder's input-context side of the stream reader: delivers the bytes of the item's
// local file to libavformat while the Downloader is still filling it, waits when playback
// catches up with the download, and reports how much of the item is playable.
//
// One MediaSource per opening, created by the decoder on its thread after opening the
// local file:
//
//     MediaSource source(downloader, file, size, stopFlag, seekPendingFlag);
//     source.setCacheMiB(Settings::get().pcache);
//     source.setPlayOut([&] { player.drainWait(); });
//     connect(&source, &MediaSource::Loading, this, &Decoder::Loading);         // signal to signal
//     connect(&source, &MediaSource::Downloading, this, &Decoder::Downloading);
//     if (!source.startDownload(name, hostMask)) source.waitUntilReady();     // may throw MediaError
//     AVIOContext *io = avio_alloc_context(buffer, MediaSource::bufferSize, 0, &source,
//                                          &MediaSource::readPacket, nullptr, &MediaSource::seekPacket);
//     ... open the container ...
//     source.setAudioIndex(audioStream, durationSeconds);
//     source.availability();
//     ... decode; after any failed library call: source.rethrow(); ...
//     downloader.stop();  // before the source and the format context go away
//
// The callbacks never throw through libavformat: a failure (error 12, a download error,
// or the stop record) is kept and AVERROR_EXIT returned; rethrow() then throws it on the
// decoder's own frame. read() and seek() themselves throw MediaError.
//
// Threads: read, seek, the callbacks, waitUntilReady and setAudioIndex run on the decoder's
// thread; availability() on either the decoder's or the Downloader's thread (after every
// written block). Loading is emitted on the decoder's thread, Downloading on whichever
// thread ran availability(); connect across threads with queued connections.
#pragma once

#include "engine/Downloader.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

class QFile;
struct AVStream;

class MediaSource : public QObject
{
    Q_OBJECT
public:
    // The input context's buffer size, and the read-ahead below which a read waits.
    static constexpr int bufferSize = 131072;

    // `stop` and `seekPending` are the decoder's flags, set from other threads; the source
    // only reads them. `size` is the item's size in bytes.
    MediaSource(Downloader &downloader, QFile &file, qint64 size, const std::atomic<bool> &stop,
                const std::atomic<bool> &seekPending, QObject *parent = nullptr);

    // The read-ahead in MiB a wait collects (the pcache setting, clamped to 1..100).
    void setCacheMiB(int mib);
    // Blocks until the player has played out its queue; called before a wait.
    void setPlayOut(std::function<void()> playOut);

    // Starts the download of the rest of the file (Downloader::start with this source's
    // availability as the block report). True when reading can begin at once.
    // With `sha` the complete file is checked (Downloader::start).
    bool startDownload(const QString &name, int hostMask, const QByteArray &sha = QByteArray());
    // Waits for the first block: every 50 ms throws the stop record when stop is set or the
    // download's error, else emits Loading(0, status text).
    void waitUntilReady();

    // Input-context operations. read() returns the number of bytes, AVERROR_EOF, or
    // AVERROR(EAGAIN) when a pending seek ended a wait; seek() answers AVSEEK_SIZE with
    // the size and otherwise moves the position and returns 0.
    int read(uint8_t *buffer, int n);
    int64_t seek(int64_t offset, int whence);

    // Callbacks for avio_alloc_context with this source as the opaque pointer.
    static int readPacket(void *opaque, uint8_t *buffer, int n);
    static int64_t seekPacket(void *opaque, int64_t offset, int whence);
    // Throws the failure a callback met, if any, and forgets it.
    void rethrow();
    bool hasFailure() const { return failure.has_value(); }

    // Decoder's thread, once the container is open: copies the audio stream's index
    // (offsets and timestamps) for the availability search. Until then availability is -1.
    void setAudioIndex(AVStream *audio, int durationSeconds);

    // Playable whole seconds: the duration once the file is complete, else the start time
    // of the last audio packet that the downloaded bytes reach past. Emits Downloading
    // when the value grows; returns the largest value announced so far (-1 before
    // setAudioIndex). Receivers of a direct connection must not call back into it.
    int availability();
    // The same for an explicit byte count.
    int availabilityAt(qint64 bytes);

    qint64 position() const { return pos; }
    qint64 mediaSize() const { return size; }
    int available() const;
    int cursor() const;
    int audioIndexCount() const;
    int cacheMiB() const { return cache; }

signals:
    void Loading(double progress, QString text = QString());
    void Downloading(int seconds);

private:
    bool waitForData(); // false when a pending seek ended the wait
    int fileError() const;
    // The callbacks' body: runs `call` on the source, keeping a failure for rethrow().
    template <typename Result, typename Call>
    static Result guarded(void *opaque, Call call);

    Downloader &downloader;
    QFile &file;
    const qint64 size;
    const std::atomic<bool> &stop;
    const std::atomic<bool> &seekPending;

    // Decoder's thread only.
    qint64 pos = 0;
    int cache = 2;
    std::function<void()> playOut;
    std::optional<MediaError> failure;

    // Availability: written by setAudioIndex and availability() under indexMutex.
    mutable std::mutex indexMutex;
    bool opened = false;
    int durationSeconds = 0;
    QVector<qint64> offsets;    // audio index: packet offsets in table order
    QVector<qint64> timestamps; // and their timestamps in the stream's time base
    int timeBaseNum = 1, timeBaseDen = 1;
    int searchCursor = 0;
    int announced = -1;
};
