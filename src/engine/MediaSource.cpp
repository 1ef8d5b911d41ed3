/*
 * Feeds libavformat from a file that is still being downloaded. The library calls readPacket and
 * seekPacket, which run read and seek through guarded; read pauses in waitForData when the
 * position comes too near the downloaded end. Separately, availabilityAt turns a byte count into
 * playable seconds with the index that setAudioIndex copied. The downloader's mutex guards access
 * to the shared file, indexMutex the index and the announced value.
 */
#include "engine/MediaSource.h"

#include <QFile>
#include <QThread>

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>

namespace {
constexpr qint64 mebibyte = 1048576;
constexpr int pollMs = 50;
} // namespace

MediaSource::MediaSource(Downloader &downloader, QFile &file, qint64 size, const std::atomic<bool> &stop,
                         const std::atomic<bool> &seekPending, QObject *parent)
    : QObject(parent), downloader(downloader), file(file), size(size), stop(stop), seekPending(seekPending)
{
}

void MediaSource::setCacheMiB(int mib)
{
    cache = std::clamp(mib, 1, 100);
}

void MediaSource::setPlayOut(std::function<void()> function)
{
    playOut = std::move(function);
}

bool MediaSource::startDownload(const QString &name, int hostMask, const QByteArray &sha)
{
    return downloader.start(file, name, size, hostMask, [this] { availability(); }, sha);
}

// Takes the downloader's mutex itself, so it must not be called with that mutex held: std::mutex
// cannot be locked twice by one thread.
int MediaSource::fileError() const
{
    std::unique_lock<std::mutex> lock(downloader.mutex());
    return int(file.error());
}

void MediaSource::waitUntilReady()
{
    while (!downloader.isReady()) {
        // Stop is tested before the download's error, so a stopped opening ends with the empty
        // record even if the download failed too.
        if (stop)
            throw MediaError{};
        if (const int code = downloader.error())
            throw MediaError{code, fileError(), QString()};
        emit Loading(0.0, downloader.statusText());
        QThread::msleep(pollMs);
    }
}

bool MediaSource::waitForData()
{
    if (playOut)
        playOut();
    // Taken after the play-out, during which more bytes may have arrived, so progress counts from
    // here.
    const qint64 d0 = downloader.bytes();
    const qint64 remaining = size - d0;
    const qint64 deficit = std::max<qint64>(pos - d0, 0);
    // The goal counts new bytes beyond d0. With 3 MiB present, the position at 3.5 MiB and a cache
    // of 2 MiB, the deficit is 0.5 MiB and the goal 2.5 MiB; if only 1 MiB of the file remains,
    // the goal is 1 MiB.
    const qint64 goal = std::min(remaining, cache * mebibyte + deficit);
    for (;;) {
        if (stop)
            throw MediaError{};
        if (seekPending)
            break;
        const qint64 got = downloader.bytes() - d0;
        // Also ends the wait when the goal is 0, because the download finished in the meantime, so
        // the division below never has a zero divisor.
        if (got >= goal)
            break;
        if (const int code = downloader.error())
            throw MediaError{code, fileError(), QString()};
        emit Loading(std::clamp(double(got) / double(goal), 0.0, 1.0), downloader.statusText());
        QThread::msleep(pollMs);
    }
    // Reached after a pending seek as well, so the progress shown is completed in both cases.
    emit Loading(1.0, QString());
    return !seekPending;
}

int MediaSource::read(uint8_t *buffer, int n)
{
    if (stop)
        throw MediaError{};
    // A complete file never waits: its last bytes are read at once, without a pause in the
    // sound and without the progress ring.
    const qint64 have = downloader.bytes();
    // With 1,000,000 bytes present and the position at 900,000, the 100,000 ahead are below
    // bufferSize and the read waits; at 800,000 it goes straight on.
    if (have < size && have - pos < bufferSize && !waitForData())
        return AVERROR(EAGAIN);

    // Seek and read stay under one lock, since the downloader uses the same QFile and could move
    // its position between them.
    std::unique_lock<std::mutex> lock(downloader.mutex());
    if (!file.seek(pos))
        throw MediaError{ErrorKind::FileRead, int(file.error()), QString()};
    const qint64 got = file.read(reinterpret_cast<char *>(buffer), n);
    // The error is read directly here, as fileError() would lock the mutex this thread already
    // holds.
    if (got < 0)
        throw MediaError{ErrorKind::FileRead, int(file.error()), QString()};
    lock.unlock();
    pos += got;
    return got == 0 ? AVERROR_EOF : int(got);
}

int64_t MediaSource::seek(int64_t offset, int whence)
{
    if (stop)
        throw MediaError{};
    // libavformat may add this flag to any whence value, so it is removed before the comparisons.
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE)
        return size;
    int64_t target;
    switch (whence) {
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = pos + offset; break;
    case SEEK_END: target = size + offset; break;
    default: return AVERROR(EINVAL);
    }
    if (target < 0)
        return AVERROR(EINVAL);
    pos = target;
    return 0;
}

// libavformat is C: nothing may unwind through it. A failure is kept for rethrow().
template <typename Result, typename Call>
Result MediaSource::guarded(void *opaque, Call call)
{
    auto *self = static_cast<MediaSource *>(opaque);
    // Once a failure is kept, further callbacks do no work until rethrow() clears it, so the first
    // cause is the one reported.
    if (self->failure)
        return AVERROR_EXIT;
    try {
        return call(*self);
    } catch (const MediaError &error) {
        self->failure = error;
    } catch (...) {
        self->failure = MediaError{ErrorKind::FileRead, 0, QString()};
    }
    return AVERROR_EXIT;
}

int MediaSource::readPacket(void *opaque, uint8_t *buffer, int n)
{
    return guarded<int>(opaque, [=](MediaSource &self) { return self.read(buffer, n); });
}

int64_t MediaSource::seekPacket(void *opaque, int64_t offset, int whence)
{
    return guarded<int64_t>(opaque, [=](MediaSource &self) { return self.seek(offset, whence); });
}

void MediaSource::rethrow()
{
    if (!failure)
        return;
    // Copied before the reset, which destroys the kept one; afterwards the callbacks work again.
    const MediaError error = *failure;
    failure.reset();
    throw error;
}

void MediaSource::setAudioIndex(AVStream *audio, int seconds)
{
    QVector<qint64> entryOffsets, entryTimes;
    const int count = audio ? avformat_index_get_entries_count(audio) : 0;
    entryOffsets.reserve(count);
    entryTimes.reserve(count);
    for (int i = 0; i < count; ++i) {
        const AVIndexEntry *entry = avformat_index_get_entry(audio, i);
        if (!entry)
            break;
        entryOffsets.append(entry->pos);
        entryTimes.append(entry->timestamp);
    }
    // The tables were built without the lock; only the swap needs it, so availability() on the
    // downloader's thread is held up briefly.
    std::lock_guard<std::mutex> lock(indexMutex);
    offsets.swap(entryOffsets);
    timestamps.swap(entryTimes);
    if (audio && audio->time_base.num > 0 && audio->time_base.den > 0) {
        timeBaseNum = audio->time_base.num;
        timeBaseDen = audio->time_base.den;
    }
    durationSeconds = seconds;
    searchCursor = 0;
    opened = true;
}

int MediaSource::availability()
{
    return availabilityAt(downloader.bytes());
}

int MediaSource::availabilityAt(qint64 bytes)
{
    std::lock_guard<std::mutex> lock(indexMutex);
    if (!opened)
        return announced;
    int value = durationSeconds;
    if (bytes < size) {
        // Offsets grow in table order, so the search resumes where the last one ended.
        int i = std::max(searchCursor, 0);
        // An entry that begins exactly at the downloaded end does not count as reached. With
        // offsets 0, 1000 and 2000, 1500 bytes stop the search at i = 2, and entry 1 gives the
        // time: timestamp 441000 at 1/44100 is 10 seconds, any fraction dropped.
        while (i < offsets.size() && offsets.at(i) < bytes)
            ++i;
        if (i < offsets.size()) {
            // Becomes -1 when not even the first entry is reached; the next search starts from 0
            // then.
            searchCursor = i - 1;
            // Entry i - 1 starts before the downloaded end: playable up to its start.
            value = i == 0 ? 0 : int(timestamps.at(i - 1) * timeBaseNum / timeBaseDen);
        }
    }
    // The announced value never falls, and repeated blocks within the same second emit nothing.
    if (value > announced) {
        announced = value;
        // Emitted with indexMutex held, so a direct receiver that asked for available() would
        // deadlock.
        emit Downloading(value);
    }
    return announced;
}

int MediaSource::available() const
{
    std::lock_guard<std::mutex> lock(indexMutex);
    return announced;
}

int MediaSource::cursor() const
{
    std::lock_guard<std::mutex> lock(indexMutex);
    return searchCursor;
}

int MediaSource::audioIndexCount() const
{
    std::lock_guard<std::mutex> lock(indexMutex);
    return offsets.size();
}
