/*
 * Collects sound and video packets in two temporary files and joins them into one file with a
 * header, a table of packet sizes and the payloads. setAudio() and setVideo() fill the header,
 * addAudio() and addVideo() append payloads and remember their sizes and times, and finish()
 * writes the result. place() decides before which audio packet each picture goes, and can be asked
 * before finish() without changing anything. The first error is kept and makes later additions and
 * finish() fail.
 */
#include "tools/tavrel-pack/TavrelWriter.h"

#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

// These append big-endian numbers and drop higher bits: put16() of 0x12345 writes 0x23 0x45.
void put8(QByteArray &out, uint32_t v) { out.append(char(v & 0xFF)); }
void put16(QByteArray &out, uint32_t v) { put8(out, v >> 8); put8(out, v); }
void put24(QByteArray &out, uint32_t v) { put8(out, v >> 16); put16(out, v); }
void put32(QByteArray &out, uint32_t v) { put16(out, v >> 16); put16(out, v); }

// The whole file, offsets included, must stay below 4 GiB.
constexpr uint64_t maxFileSize = UINT32_MAX;

} // namespace

// The video fields exist only when videoFlag is set, and each configuration is preceded by its
// length, so the header's size varies. Flag and counts must be final before this is called.
QByteArray TavrelLayout::header(const TavrelHeader &h)
{
    QByteArray out("mp4s");
    put8(out, h.reserved);
    put8(out, h.videoFlag);
    put32(out, h.durationSeconds);
    put32(out, h.audioCount);
    put16(out, h.sampleFormat);
    put16(out, uint32_t(h.audioConfig.size()));
    out.append(h.audioConfig);
    put16(out, h.channels);
    put16(out, h.sampleRate);
    if (h.videoFlag) {
        put32(out, h.videoCount);
        put16(out, h.pixelFormat);
        put16(out, uint32_t(h.videoConfig.size()));
        out.append(h.videoConfig);
        put16(out, h.width);
        put16(out, h.height);
    }
    return out;
}

// Number of bytes needed for a packet size, 1 to 4.
int TavrelLayout::widthCode(uint32_t size)
{
    return size <= 0xFF ? 1 : size <= 0xFFFF ? 2 : size <= 0xFFFFFF ? 3 : 4;
}

// The upper half of kind says how many bytes of size follow, so both must come from the same size.
// A key picture of 70000 bytes has kind 0x32 and the entry 0x32 0x01 0x11 0x70.
QByteArray TavrelLayout::entry(uint8_t kind, uint32_t size)
{
    QByteArray out;
    put8(out, kind);
    switch (kind >> 4) {
    case 1: put8(out, size); break;
    case 2: put16(out, size); break;
    case 3: put24(out, size); break;
    default: put32(out, size); break;
    }
    return out;
}

uint8_t TavrelLayout::kind(bool video, bool key, uint32_t size)
{
    const int flags = video ? (key ? 2 : 1) : 0;
    return uint8_t(widthCode(size) << 4 | flags);
}

// The temporary files get the absolute output path plus a unique ending. They are created when the
// first packet is stored, so a writer without packets leaves nothing on disk.
TavrelWriter::TavrelWriter(const QString &path)
    : m_path(path)
    , m_audioData(QFileInfo(path).absoluteFilePath() + QStringLiteral(".audio.XXXXXX"))
    , m_videoData(QFileInfo(path).absoluteFilePath() + QStringLiteral(".video.XXXXXX"))
{
}

TavrelWriter::~TavrelWriter() = default;

void TavrelWriter::setAudio(uint16_t sampleFormat, const QByteArray &config, int channels, int sampleRate)
{
    m_header.sampleFormat = sampleFormat;
    m_header.audioConfig = config;
    m_header.channels = uint16_t(channels);
    m_header.sampleRate = uint16_t(sampleRate);
}

void TavrelWriter::setVideo(uint16_t pixelFormat, const QByteArray &config, int width, int height)
{
    m_header.videoFlag = 1;
    m_header.pixelFormat = pixelFormat;
    m_header.videoConfig = config;
    m_header.width = uint16_t(width);
    m_header.height = uint16_t(height);
}

// Keeps the first error, as later ones tend to follow from it, and returns false so that callers
// can return its result directly.
bool TavrelWriter::fail(const QString &text)
{
    if (m_error.isEmpty())
        m_error = text;
    return false;
}

// Appends one payload behind a zero byte and reports the size including that byte. *storedSize is
// set only on success.
bool TavrelWriter::store(QTemporaryFile &file, const QByteArray &payload, uint32_t *storedSize)
{
    if (!m_error.isEmpty())
        return false;
    const uint64_t stored = uint64_t(payload.size()) + 1;
    // Table entry (up to 5 bytes) plus the stored packet.
    m_totalSize += stored + 5;
    if (m_totalSize > maxFileSize)
        return fail(QStringLiteral("the media does not fit into a tavrel file (4 GiB at most)"));
    if (!file.isOpen() && !file.open())
        return fail(QStringLiteral("cannot create a temporary file next to %1: %2").arg(m_path, file.errorString()));
    const char flagByte = 0;
    if (file.write(&flagByte, 1) != 1 || file.write(payload) != payload.size())
        return fail(QStringLiteral("cannot write a temporary file next to %1: %2").arg(m_path, file.errorString()));
    *storedSize = uint32_t(stored);
    return true;
}

bool TavrelWriter::addAudio(const QByteArray &payload, int samples)
{
    uint32_t size;
    if (!store(m_audioData, payload, &size))
        return false;
    m_audio.append(AudioPacket{size, samples});
    // One packet of unknown length is enough to make the sample count useless as a clock, so
    // place() then spaces all packets evenly.
    if (samples > 0)
        m_audioSamples += samples;
    else
        m_audioTimed = false;
    return true;
}

int64_t TavrelWriter::audioMicroseconds() const
{
    // Three packets of 1024 samples at 48000 Hz give 64000 microseconds. Without a sample rate the
    // result is 0.
    return m_header.sampleRate > 0 ? m_audioSamples * 1000000 / m_header.sampleRate : 0;
}

bool TavrelWriter::addVideo(const QByteArray &payload, bool key, int64_t decodeTime)
{
    if (!hasVideo())
        return fail(QStringLiteral("video packet for %1 before its video description").arg(m_path));
    uint32_t size;
    if (!store(m_videoData, payload, &size))
        return false;
    m_video.append(VideoPacket{size, key, decodeTime});
    return true;
}

// Gives each picture a place: k means before audio packet k, the packet count means after the last
// one, and -1 means left out. places is indexed in arrival order, and no place is given twice.
TavrelWriter::Placement TavrelWriter::place(uint32_t durationSeconds, int64_t audioStart) const
{
    Placement placement;
    placement.places.fill(-1, m_video.size());
    const int count = m_audio.size();
    if (count == 0)
        return placement;
    // Start of every audio packet in sound time, and the end of the last one.
    const bool timed = m_audioTimed && m_header.sampleRate > 0;
    // Spacing for sound without usable lengths: 10 seconds over 400 packets make 25000
    // microseconds each.
    const int64_t d = int64_t(std::max<uint32_t>(durationSeconds, 1)) * 1000000 / count;
    QVector<int64_t> start(count + 1);
    int64_t samples = 0;
    for (int k = 0; k <= count; ++k) {
        // Computed from the running sample total, so rounding does not add up from packet to
        // packet.
        start[k] = timed ? samples * 1000000 / m_header.sampleRate : k * d;
        if (k < count)
            samples += m_audio[k].samples;
    }

    // Decoding order; equal times keep the order they came in.
    QVector<int> order(m_video.size());
    for (int j = 0; j < order.size(); ++j)
        order[j] = j;
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) { return m_video[a].time < m_video[b].time; });
    int previous = -1;
    for (int j : order) {
        // Negative for a picture before the first sound; it then gets place 0, or the next free
        // one.
        const int64_t at = m_video[j].time - audioStart;
        // First packet that starts at or after the picture. With starts 0, 21333 and 42666, a time
        // of 30000 gives 2, and a time past the end gives count + 1.
        const int ideal = int(std::lower_bound(start.begin(), start.end(), at) - start.begin());
        const int slot = std::max(ideal, previous + 1);
        // Left out either because the picture begins after the sound has ended or because earlier
        // ones used up the places. previous stays as it is, since no place was taken.
        if (ideal > count || slot > count) {
            ++placement.dropped;
            continue;
        }
        if (slot > ideal) {
            ++placement.moved;
            // Only pictures pushed past their ideal place count as late; waiting for the next
            // packet start is normal. Times before the sound are measured from 0.
            placement.latest = std::max(placement.latest, start[slot] - std::max(at, int64_t(0)));
        }
        placement.places[j] = slot;
        previous = slot;
    }
    return placement;
}

// Needs the same arguments as an earlier place() call for the placement to agree with what was
// checked then.
bool TavrelWriter::finish(uint32_t durationSeconds, int64_t audioStart)
{
    if (!m_error.isEmpty())
        return false;
    if (m_audio.isEmpty())
        return fail(QStringLiteral("the media has no audio packets"));
    if (durationSeconds == 0)
        durationSeconds = 1;

    const Placement placement = place(durationSeconds, audioStart);
    // At most one video packet per place, so the table is audio packet k preceded by the
    // video packet of place k, if any; place audioCount() comes last.
    QVector<int> videoAt(m_audio.size() + 1, -1);
    for (int j = 0; j < m_video.size(); ++j)
        if (placement.places[j] >= 0)
            videoAt[placement.places[j]] = j;
    const int kept = m_video.size() - placement.dropped;

    // A video stream without packets has no keyframe to seek to; every seek would end
    // the media. Such a file is written as audio only.
    if (kept == 0)
        m_header.videoFlag = 0;
    m_header.durationSeconds = durationSeconds;
    m_header.audioCount = uint32_t(m_audio.size());
    m_header.videoCount = uint32_t(kept);

    // The payloads sit in the temporary file in arrival order; find each one's offset.
    QVector<uint64_t> videoOffset(m_video.size());
    // Pictures left out count too, because their payloads are still in the temporary file: sizes
    // 100, 50 and 70 give offsets 0, 100 and 150.
    uint64_t offset = 0;
    for (int j = 0; j < m_video.size(); ++j) {
        videoOffset[j] = offset;
        offset += m_video[j].size;
    }

    struct Item { bool video; int index; };
    QVector<Item> order;
    order.reserve(m_audio.size() + kept);
    // Runs one step past the last audio packet to reach the place after it, which can hold a
    // picture but has no sound.
    for (int k = 0; k <= m_audio.size(); ++k) {
        if (videoAt[k] >= 0)
            order.append(Item{true, videoAt[k]});
        if (k < m_audio.size())
            order.append(Item{false, k});
    }

    // QSaveFile writes beside the target and replaces it only in commit(), so every return before
    // that leaves an existing file as it was.
    QSaveFile out(m_path);
    if (!out.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write %1: %2").arg(m_path, out.errorString()));
    QByteArray head = TavrelLayout::header(m_header);
    // Table and payloads must follow the same order, since the entries hold sizes but no offsets.
    for (const Item &item : order) {
        const uint32_t size = item.video ? m_video[item.index].size : m_audio[item.index].size;
        head.append(TavrelLayout::entry(TavrelLayout::kind(item.video, item.video && m_video[item.index].key, size), size));
    }
    uint64_t fileSize = uint64_t(head.size());
    for (const Item &item : order)
        fileSize += item.video ? m_video[item.index].size : m_audio[item.index].size;
    if (fileSize > maxFileSize)
        return fail(QStringLiteral("the media does not fit into a tavrel file (4 GiB at most)"));
    if (out.write(head) != head.size())
        return fail(QStringLiteral("cannot write %1: %2").arg(m_path, out.errorString()));

    // Audio payloads are read in order; video payloads by their offset.
    if (m_audioData.isOpen())
        m_audioData.seek(0);
    QByteArray buffer;
    for (const Item &item : order) {
        QTemporaryFile &source = item.video ? m_videoData : m_audioData;
        const uint32_t size = item.video ? m_video[item.index].size : m_audio[item.index].size;
        // Video needs a seek each time because the sorted order can differ from arrival and
        // pictures may have been left out.
        if (item.video && !source.seek(qint64(videoOffset[item.index])))
            return fail(QStringLiteral("cannot read back a temporary file: %1").arg(source.errorString()));
        buffer.resize(int(size));
        if (source.read(buffer.data(), size) != qint64(size))
            return fail(QStringLiteral("cannot read back a temporary file: %1").arg(source.errorString()));
        if (out.write(buffer) != buffer.size())
            return fail(QStringLiteral("cannot write %1: %2").arg(m_path, out.errorString()));
    }
    if (!out.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(m_path, out.errorString()));
    return true;
}
