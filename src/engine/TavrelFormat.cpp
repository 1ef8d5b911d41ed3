#include "engine/TavrelFormat.h"

extern "C" {
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// One packet of the table. Timestamps are not stored: a packet's timestamp is the audio
// time reached at its place in the table, audioBefore × D.
struct TavrelEntry {
    uint32_t offset;      // file offset of the stored packet
    uint32_t size;        // stored size, flag byte included (at least 1)
    uint32_t audioBefore; // audio packets that precede this entry in the table
    uint8_t flags;        // index flags: 0 audio; video 2 key, 1 ordinary, 3 ordinary but key
    uint8_t video;
};

// The demuxer's private data: allocated zeroed by libavformat, freed after read_close.
// Used only by the thread that reads the format context.
struct TavrelContext {
    const AVClass *avClass;  // libavformat writes the class here
    TavrelEntry *table;      // count entries in storage order
    uint32_t *audioEntries;  // table position of each audio packet (NA entries)
    uint32_t *keyframes;     // table positions of the entries with index flags 2, ascending
    int64_t keyframeCount;
    int hasVideo;
    int64_t count;           // entries accepted from the table
    int64_t current;         // table position of the next packet; outside 0..count-1 = end
    int64_t audioCount;      // NA
    int64_t videoCount;      // NV
    int64_t audioDuration;   // D, microseconds
    int64_t window;          // W: audio packets in five seconds
    int retry;               // the last read was cut short: reposition before the next one
};

constexpr int keyframeFlags = 2;
constexpr int ordinaryFlags = 1;

// A file is smaller than 4 GiB and every entry takes at least two table bytes and one
// packet byte, so no valid table is longer than this.
constexpr int64_t maxEntries = int64_t(UINT32_MAX) / 3;

void freeTables(TavrelContext *c)
{
    av_freep(&c->table);
    av_freep(&c->audioEntries);
    av_freep(&c->keyframes);
    c->count = 0;
    c->keyframeCount = 0;
}

// The error behind a short read: the input's own error, else `atEnd` when it reached
// its end, else 0.
int inputFailure(AVIOContext *pb, int atEnd)
{
    if (pb->error < 0 && pb->error != AVERROR_EOF)
        return pb->error;
    if (avio_feof(pb))
        return atEnd;
    return 0;
}

int readExtradata(AVIOContext *pb, AVCodecParameters *par, int size)
{
    par->extradata = static_cast<uint8_t *>(av_mallocz(size_t(size) + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!par->extradata)
        return AVERROR(ENOMEM);
    par->extradata_size = size;
    if (size > 0 && avio_read(pb, par->extradata, size) != size) {
        const int error = inputFailure(pb, AVERROR_INVALIDDATA);
        return error ? error : AVERROR_INVALIDDATA;
    }
    return 0;
}

void setTiming(AVStream *st, int64_t packets, int64_t durationSeconds)
{
    st->time_base = AVRational{1, int(Tavrel::microseconds)};
    // Timestamps never wrap; the default 33 bits would wrap after 2.4 hours.
    st->pts_wrap_bits = 64;
    st->start_time = 0;
    st->duration = durationSeconds * Tavrel::microseconds;
    AVRational rate{0, 1};
    av_reduce(&rate.num, &rate.den, packets, durationSeconds, INT_MAX);
    st->r_frame_rate = rate;
    st->avg_frame_rate = rate;
}

int readTable(AVFormatContext *s, TavrelContext *c, int64_t videoCount)
{
    AVIOContext *pb = s->pb;
    const int64_t total = c->audioCount + videoCount;
    if (total > maxEntries)
        return AVERROR_INVALIDDATA;
    // A size known beforehand tells at once whether the table can fit; without one the
    // table grows only as entries actually arrive.
    const int64_t fileSize = avio_size(pb);
    if (fileSize > 0 && total * 2 > fileSize - avio_tell(pb))
        return AVERROR_EXIT;

    int64_t capacity = std::min<int64_t>(total, 4096);
    c->table = static_cast<TavrelEntry *>(av_malloc_array(size_t(capacity), sizeof(TavrelEntry)));
    if (!c->table)
        return AVERROR(ENOMEM);

    int64_t audio = 0, video = 0;
    for (int64_t pos = 0; pos < total; ++pos) {
        const int kind = avio_r8(pb);
        uint32_t size;
        switch (kind >> 4) {
        case 1: size = avio_r8(pb); break;
        case 2: size = avio_rb16(pb); break;
        case 3: size = avio_rb24(pb); break;
        default: size = avio_rb32(pb); break;
        }
        if (const int error = inputFailure(pb, AVERROR_EXIT))
            return error;
        // Without video every entry is audio, whatever its low nibble says.
        const bool isVideo = c->hasVideo && (kind & 0x0F) != 0;
        // Surplus entries of one kind would leave holes in the other's timing.
        if (isVideo ? video >= videoCount : audio >= c->audioCount)
            return AVERROR_INVALIDDATA;
        if (size == 0) // a stored packet holds at least its flag byte
            return AVERROR_INVALIDDATA;
        if (pos == capacity) {
            capacity = std::min(total, capacity * 2);
            void *grown = av_realloc_array(c->table, size_t(capacity), sizeof(TavrelEntry));
            if (!grown)
                return AVERROR(ENOMEM);
            c->table = static_cast<TavrelEntry *>(grown);
        }
        TavrelEntry &entry = c->table[pos];
        entry.offset = 0;
        entry.size = size;
        entry.audioBefore = uint32_t(audio);
        entry.flags = isVideo ? uint8_t(kind & 3) : 0;
        entry.video = isVideo;
        if (isVideo)
            ++video;
        else
            ++audio;
        c->count = pos + 1;
    }

    // Offsets follow the table, packets back to back; the whole file stays below 4 GiB.
    uint64_t offset = uint64_t(avio_tell(pb));
    for (int64_t pos = 0; pos < c->count; ++pos) {
        if (offset + c->table[pos].size > UINT32_MAX)
            return AVERROR_INVALIDDATA;
        c->table[pos].offset = uint32_t(offset);
        offset += c->table[pos].size;
    }
    return 0;
}

int buildIndex(AVFormatContext *s, TavrelContext *c)
{
    c->audioEntries = static_cast<uint32_t *>(av_malloc_array(size_t(c->audioCount), sizeof(uint32_t)));
    if (!c->audioEntries)
        return AVERROR(ENOMEM);
    int64_t keyframes = 0;
    for (int64_t pos = 0; pos < c->count; ++pos)
        keyframes += c->table[pos].flags == keyframeFlags;
    if (keyframes > 0) {
        c->keyframes = static_cast<uint32_t *>(av_malloc_array(size_t(keyframes), sizeof(uint32_t)));
        if (!c->keyframes)
            return AVERROR(ENOMEM);
    }

    int64_t audio = 0;
    for (int64_t pos = 0; pos < c->count; ++pos) {
        const TavrelEntry &entry = c->table[pos];
        const int64_t timestamp = int64_t(entry.audioBefore) * c->audioDuration;
        int ret;
        if (entry.video) {
            ret = av_add_index_entry(s->streams[1], entry.offset, timestamp, int(entry.size), 0, entry.flags);
            if (entry.flags == keyframeFlags)
                c->keyframes[c->keyframeCount++] = uint32_t(pos);
        } else {
            ret = av_add_index_entry(s->streams[0], entry.offset, timestamp, int(entry.size), int(pos), 0);
            c->audioEntries[audio++] = uint32_t(pos);
        }
        if (ret < 0)
            return ret;
    }
    return 0;
}

int readHeaderFields(AVFormatContext *s, TavrelContext *c)
{
    AVIOContext *pb = s->pb;
    c->current = 0;
    const int64_t start = avio_seek(pb, 0, SEEK_SET);
    if (start < 0)
        return int(start);

    avio_rb32(pb); // magic, already checked by the probe
    avio_r8(pb);   // reserved
    c->hasVideo = avio_r8(pb) != 0;
    const int64_t durationSeconds = avio_rb32(pb);
    c->audioCount = avio_rb32(pb);
    const int sampleFormat = avio_rb16(pb);
    const int audioConfigSize = avio_rb16(pb);
    if (const int error = inputFailure(pb, AVERROR_INVALIDDATA))
        return error;
    // Both are divisors of the timing; a D of 0 would make every timestamp 0.
    if (durationSeconds == 0 || c->audioCount == 0)
        return AVERROR_INVALIDDATA;
    c->audioDuration = durationSeconds * Tavrel::microseconds / c->audioCount;
    if (c->audioDuration == 0)
        return AVERROR_INVALIDDATA;
    c->window = c->audioCount / durationSeconds * 5;

    AVStream *audio = avformat_new_stream(s, nullptr);
    if (!audio)
        return AVERROR(ENOMEM);
    AVCodecParameters *apar = audio->codecpar;
    apar->codec_type = AVMEDIA_TYPE_AUDIO;
    apar->codec_id = AV_CODEC_ID_AAC;
    apar->codec_tag = MKTAG('m', 'p', '4', 'a');
    apar->format = sampleFormat;
    if (const int ret = readExtradata(pb, apar, audioConfigSize))
        return ret;
    const int channels = avio_rb16(pb);
    apar->sample_rate = avio_rb16(pb);
    if (const int error = inputFailure(pb, AVERROR_INVALIDDATA))
        return error;
    av_channel_layout_default(&apar->ch_layout, channels);
    setTiming(audio, c->audioCount, durationSeconds);

    int64_t videoCount = 0;
    if (c->hasVideo) {
        videoCount = avio_rb32(pb);
        const int pixelFormat = avio_rb16(pb);
        const int videoConfigSize = avio_rb16(pb);
        if (const int error = inputFailure(pb, AVERROR_INVALIDDATA))
            return error;
        AVStream *video = avformat_new_stream(s, nullptr);
        if (!video)
            return AVERROR(ENOMEM);
        AVCodecParameters *vpar = video->codecpar;
        vpar->codec_type = AVMEDIA_TYPE_VIDEO;
        vpar->codec_id = AV_CODEC_ID_H264;
        vpar->codec_tag = MKTAG('a', 'v', 'c', '1');
        vpar->format = pixelFormat;
        if (const int ret = readExtradata(pb, vpar, videoConfigSize))
            return ret;
        vpar->width = avio_rb16(pb);
        vpar->height = avio_rb16(pb);
        if (const int error = inputFailure(pb, AVERROR_INVALIDDATA))
            return error;
        setTiming(video, videoCount, durationSeconds);
    }

    s->start_time = 0;
    s->duration = durationSeconds * Tavrel::microseconds;

    c->videoCount = videoCount;
    if (const int ret = readTable(s, c, videoCount))
        return ret;
    return buildIndex(s, c);
}

int tavrelReadProbe(const AVProbeData *p)
{
    return tavrelProbe(p->buf, p->buf_size);
}

int tavrelReadHeader(AVFormatContext *s)
{
    TavrelContext *c = static_cast<TavrelContext *>(s->priv_data);
    const int ret = readHeaderFields(s, c);
    // libavformat does not call read_close when the header fails.
    if (ret < 0)
        freeTables(c);
    return ret;
}

int tavrelReadPacket(AVFormatContext *s, AVPacket *pkt)
{
    TavrelContext *c = static_cast<TavrelContext *>(s->priv_data);
    if (c->current < 0 || c->current >= c->count)
        return AVERROR_EOF;
    const TavrelEntry &entry = c->table[c->current];
    AVIOContext *pb = s->pb;

    // A cut-short read leaves the input context flagged (end reached, error kept); the
    // seek clears the flag and the error is forgotten so that the retry starts afresh.
    if (c->retry)
        pb->error = 0;
    if (c->retry || avio_tell(pb) != int64_t(entry.offset)) {
        const int64_t landed = avio_seek(pb, entry.offset, SEEK_SET);
        if (landed < 0) {
            c->retry = 1;
            return int(landed);
        }
        if (landed != int64_t(entry.offset)) {
            c->retry = 1;
            return AVERROR(EAGAIN);
        }
    }

    const int got = av_get_packet(pb, pkt, int(entry.size));
    if (got < 0) {
        c->retry = 1;
        // The table promises this packet: an input that has nothing more is cut short,
        // which is not the end of the media.
        return got == AVERROR_EOF ? AVERROR_INVALIDDATA : got;
    }
    if (got < int(entry.size)) {
        av_packet_unref(pkt);
        c->retry = 1;
        // An input that simply ended cannot deliver this packet later: the file is cut.
        if (pb->error == 0 && avio_feof(pb))
            return AVERROR_INVALIDDATA;
        return AVERROR(EAGAIN);
    }
    c->retry = 0;
    ++c->current;

    pkt->stream_index = entry.video ? 1 : 0;
    pkt->flags = (entry.flags != ordinaryFlags ? AV_PKT_FLAG_KEY : 0) | pkt->data[0];
    pkt->pts = pkt->dts = int64_t(entry.audioBefore) * c->audioDuration;
    pkt->duration = entry.video ? 0 : c->audioDuration;
    pkt->pos = entry.offset;
    // The payload follows the flag byte; the buffer's zeroed padding stays behind it.
    pkt->data += 1;
    pkt->size -= 1;
    return 0;
}

int tavrelReadClose(AVFormatContext *s)
{
    freeTables(static_cast<TavrelContext *>(s->priv_data));
    return 0;
}

int tavrelReadSeek(AVFormatContext *s, int, int64_t timestamp, int flags)
{
    TavrelContext *c = static_cast<TavrelContext *>(s->priv_data);
    // A target before the start is the start.
    const uint64_t k = uint64_t(std::max<int64_t>(timestamp, 0)) / uint64_t(c->audioDuration);
    if (!c->hasVideo) {
        // Audio packets are the whole table; beyond it the next read reports the end.
        c->current = int64_t(std::min<uint64_t>(k, uint64_t(c->count)));
        return 0;
    }
    const int64_t p = c->audioEntries[std::min<uint64_t>(k, uint64_t(c->audioCount - 1))];
    const uint32_t *keys = c->keyframes;
    const uint32_t *keysEnd = keys + c->keyframeCount;
    const uint32_t *after = std::lower_bound(keys, keysEnd, uint32_t(p));
    const int64_t i = after == keysEnd ? c->count : int64_t(*after);
    const uint32_t *atOrBefore = std::upper_bound(keys, keysEnd, uint32_t(p));
    const int64_t b = atOrBefore == keys ? -1 : int64_t(*(atOrBefore - 1));

    const int64_t current = c->current;
    int64_t choice;
    if (flags == Tavrel::seekBackward)
        choice = i < std::max<int64_t>(current - c->window, 0) ? i : b;
    else if (flags == Tavrel::seekForward)
        choice = b > current + c->window ? b : i;
    else
        choice = p - b < i - p ? b : i; // halfway: the later keyframe

    if (choice == -1)
        c->current = i;
    else if (c->count >= 100 && choice > c->count - 100)
        c->current = b; // near the end: the keyframe at or before the target
    else
        c->current = choice;
    c->retry = 0;
    return 0;
}

const TavrelContext *tavrelContext(const AVFormatContext *ctx)
{
    if (!tavrelIsTavrel(ctx))
        return nullptr;
    return static_cast<const TavrelContext *>(ctx->priv_data);
}

} // namespace

const AVInputFormat *tavrelInputFormat()
{
    static const AVClass avClass = [] {
        AVClass cls{};
        cls.class_name = "tavrel";
        cls.item_name = av_default_item_name;
        cls.version = LIBAVUTIL_VERSION_INT;
        cls.category = AV_CLASS_CATEGORY_DEMUXER;
        return cls;
    }();
    static const AVInputFormat format = [] {
        AVInputFormat f{};
        f.name = "tavrel";
        f.long_name = "TavrelPlayer";
        f.flags = AVFMT_NO_BYTE_SEEK | AVFMT_SEEK_TO_PTS;
        f.extensions = "tavrel";
        f.priv_class = &avClass;
        f.priv_data_size = sizeof(TavrelContext);
        f.read_probe = tavrelReadProbe;
        f.read_header = tavrelReadHeader;
        f.read_packet = tavrelReadPacket;
        f.read_close = tavrelReadClose;
        f.read_seek = tavrelReadSeek;
        return f;
    }();
    return &format;
}

int tavrelProbe(const uint8_t *data, int size)
{
    if (data && size >= Tavrel::magicSize && std::memcmp(data, Tavrel::magic, Tavrel::magicSize) == 0)
        return AVPROBE_SCORE_MAX;
    return 0;
}

int tavrelOpenInput(AVFormatContext **ctx, AVIOContext *io)
{
    if (!ctx || !io)
        return AVERROR(EINVAL);
    if (!*ctx && !(*ctx = avformat_alloc_context()))
        return AVERROR(ENOMEM);
    uint8_t head[Tavrel::magicSize];
    const int got = avio_read(io, head, sizeof head);
    // The bytes are still in the context's buffer, so going back needs no seek callback.
    const int64_t back = avio_seek(io, 0, SEEK_SET);
    const int failure = got < 0 && got != AVERROR_EOF ? got : back < 0 ? int(back) : 0;
    if (failure) {
        avformat_free_context(*ctx);
        *ctx = nullptr;
        return failure;
    }
    const AVInputFormat *format = tavrelProbe(head, std::max(got, 0)) ? tavrelInputFormat() : nullptr;
    (*ctx)->pb = io;
    return avformat_open_input(ctx, "", format, nullptr);
}

int tavrelOpenFile(AVFormatContext **ctx, const char *path)
{
    if (!ctx || !path)
        return AVERROR(EINVAL);
    uint8_t head[Tavrel::magicSize];
    size_t got = 0;
    if (FILE *file = std::fopen(path, "rb")) {
        got = std::fread(head, 1, sizeof head, file);
        std::fclose(file);
    }
    // An unreadable file goes to the library, which reports why it cannot be opened.
    const AVInputFormat *format = tavrelProbe(head, int(got)) ? tavrelInputFormat() : nullptr;
    return avformat_open_input(ctx, path, format, nullptr);
}

bool tavrelIsTavrel(const AVFormatContext *ctx)
{
    return ctx && ctx->iformat == tavrelInputFormat() && ctx->priv_data;
}

int64_t tavrelNextPosition(const AVFormatContext *ctx)
{
    const TavrelContext *c = tavrelContext(ctx);
    return c ? c->current : -1;
}

int64_t tavrelEntryCount(const AVFormatContext *ctx)
{
    const TavrelContext *c = tavrelContext(ctx);
    return c ? c->count : -1;
}

int64_t tavrelPacketCount(const AVFormatContext *ctx, int streamIndex)
{
    const TavrelContext *c = tavrelContext(ctx);
    if (!c || streamIndex < 0 || streamIndex > c->hasVideo)
        return -1;
    return streamIndex == 0 ? c->audioCount : c->videoCount;
}
