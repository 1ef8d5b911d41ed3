// libFuzzer target for the tavrel reader: open, read every packet, seek with each kind of
// flag, read again. Inputs without the magic are skipped. The input context answers try again once, at an offset the input picks,
// so the retry path is fuzzed too. Built with clang (-fsanitize=fuzzer,address,undefined).
#include "engine/TavrelFormat.h"

#include <cstdlib>
#include <cstring>

namespace {

struct Memory {
    const uint8_t *data;
    int64_t size;
    int64_t pos;
    int64_t cutAt;
};

int readMemory(void *opaque, uint8_t *buf, int n)
{
    auto *m = static_cast<Memory *>(opaque);
    if (m->pos >= m->size)
        return AVERROR_EOF;
    if (m->cutAt >= m->pos && m->cutAt < m->pos + n) {
        if (m->cutAt == m->pos) {
            m->cutAt = -1;
            return AVERROR(EAGAIN);
        }
        n = int(m->cutAt - m->pos);
    }
    if (n > m->size - m->pos)
        n = int(m->size - m->pos);
    std::memcpy(buf, m->data + m->pos, size_t(n));
    m->pos += n;
    return n;
}

int64_t seekMemory(void *opaque, int64_t offset, int whence)
{
    auto *m = static_cast<Memory *>(opaque);
    if (whence == AVSEEK_SIZE)
        return m->size;
    if ((whence & ~AVSEEK_FORCE) != SEEK_SET || offset < 0)
        return AVERROR(EINVAL);
    m->pos = offset;
    return offset;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void readSome(AVFormatContext *ctx, AVPacket *packet, int limit)
{
    const int64_t count = tavrelEntryCount(ctx);
    for (int i = 0; i < limit; ++i) {
        const int64_t before = tavrelNextPosition(ctx);
        const int ret = av_read_frame(ctx, packet);
        if (ret == AVERROR(EAGAIN)) {
            check(tavrelNextPosition(ctx) == before);
            continue;
        }
        if (ret < 0)
            return;
        check(before >= 0 && before < count);
        check(tavrelNextPosition(ctx) == before + 1);
        check(packet->stream_index >= 0 && unsigned(packet->stream_index) < ctx->nb_streams);
        check(packet->size >= 0 && packet->pts >= 0 && packet->pts <= ctx->duration);
        // Touch the payload and its padding so that out-of-range bytes show.
        volatile uint8_t sum = 0;
        for (int b = 0; b < packet->size + AV_INPUT_BUFFER_PADDING_SIZE; ++b)
            sum = uint8_t(sum + packet->data[b]);
        av_packet_unref(packet);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = (av_log_set_level(AV_LOG_QUIET), true);
    (void)quiet;
    // Other files go to the library's own demuxers, which are not what is fuzzed here.
    if (tavrelProbe(data, int(size)) == 0)
        return 0;
    Memory memory{data, int64_t(size), 0, size > 0 ? int64_t(data[size - 1]) * 7 : -1};
    const int bufferSize = 4096;
    auto *buffer = static_cast<uint8_t *>(av_malloc(bufferSize));
    AVIOContext *io = avio_alloc_context(buffer, bufferSize, 0, &memory, readMemory, nullptr, seekMemory);
    AVFormatContext *ctx = nullptr;
    if (tavrelOpenInput(&ctx, io) == 0) {
        AVPacket *packet = av_packet_alloc();
        if (tavrelIsTavrel(ctx)) {
            check(ctx->nb_streams == 1 || ctx->nb_streams == 2);
            check(avformat_index_get_entries_count(ctx->streams[0]) == tavrelPacketCount(ctx, 0));
            readSome(ctx, packet, 20000);
            const int64_t duration = ctx->duration;
            const int flags[] = {0, Tavrel::seekBackward, Tavrel::seekForward};
            for (int i = 0; i < 6; ++i) {
                const int64_t target = duration * i / 5 + (i == 5 ? 1000000 : 0);
                check(av_seek_frame(ctx, 0, target, flags[i % 3]) >= 0);
                const int64_t next = tavrelNextPosition(ctx);
                check(next >= -1 && next <= tavrelEntryCount(ctx));
                readSome(ctx, packet, 50);
            }
        }
        av_packet_free(&packet);
        avformat_close_input(&ctx);
    }
    av_freep(&io->buffer);
    avio_context_free(&io);
    return 0;
}
