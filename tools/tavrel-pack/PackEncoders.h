// The packer's codec stages: decoders, filter graphs and the libx264 encoder that feed a
// TavrelWriter (the sound's stages are in PackSound.h). Failures are thrown as PackError and become the packer's error text. Used
// by the thread that packs.
#pragma once

#include "tools/tavrel-pack/TavrelWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
}

#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

namespace TavrelPack {

inline constexpr AVRational microsecondBase{1, 1000000};

struct InputClose { void operator()(AVFormatContext *c) const { avformat_close_input(&c); } };
struct CodecFree { void operator()(AVCodecContext *c) const { avcodec_free_context(&c); } };
struct GraphFree { void operator()(AVFilterGraph *g) const { avfilter_graph_free(&g); } };
struct PacketFree { void operator()(AVPacket *p) const { av_packet_free(&p); } };
struct FrameFree { void operator()(AVFrame *f) const { av_frame_free(&f); } };
struct BsfFree { void operator()(AVBSFContext *b) const { av_bsf_free(&b); } };
using InputPtr = std::unique_ptr<AVFormatContext, InputClose>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFree>;
using GraphPtr = std::unique_ptr<AVFilterGraph, GraphFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using BsfPtr = std::unique_ptr<AVBSFContext, BsfFree>;

// Thrown inside the packer and turned into the result's error text.
struct PackError {
    QString text;
};

QString libraryError(int code);
// "3.04 s", for the notes.
QString secondsText(int64_t microseconds);
[[noreturn]] void fail(const QString &text);
// Fails with "what: the library's message" when ret is negative.
void check(int ret, const char *what);

// Asked of tavrelPack() by a pass that cannot write a correct file the way it started: the
// packer runs again, encoding what `why` says.
struct PackRetry {
    QString why;
    bool encodeVideo = false;
    bool encodeAudio = false;
};

// The sound's packets on the clock of the input's timestamps: which audio packet a picture
// at a given time goes before (the writer's rule, with every packet packetSamples long).
struct AudioClock {
    int64_t origin = 0;       // microseconds on the input's clock where the file's sound starts
    int packetSamples = 1024;
    int sampleRate = 0;

    int64_t packetMicroseconds(int64_t k) const;  // start of audio packet k
    int64_t slot(int64_t time) const;             // first packet starting at or after time
};

// Filter graph from a buffer source through `description` to a buffer sink.
struct Graph {
    GraphPtr graph;
    AVFilterContext *source = nullptr;
    AVFilterContext *sink = nullptr;

    void build(bool video, const QString &sourceArgs, const QString &description);
};

// The main file and, when asked for, the low-complexity one; both get the same audio.
struct Writers {
    TavrelWriter *main = nullptr;
    TavrelWriter *low = nullptr;
    // samples: the packet's length at the sample rate the writers were given.
    void addAudio(const QByteArray &payload, int samples);
};

// Decoder for a stream of the input; fails with a message when there is none.
CodecPtr openDecoder(AVStream *stream, int threads);

// Sends one packet (nullptr: flush) and hands every decoded frame to `sink`. Broken
// packets are skipped, as a player would.
template <typename Sink>
void decode(AVCodecContext *decoder, const AVPacket *packet, AVFrame *frame, Sink &&sink)
{
    for (;;) {
        const int sent = avcodec_send_packet(decoder, packet);
        // A decoder that wants its frames taken first gets the same packet again.
        for (;;) {
            const int ret = avcodec_receive_frame(decoder, frame);
            if (ret < 0)
                break;
            sink(frame);
            av_frame_unref(frame);
        }
        if (sent != AVERROR(EAGAIN))
            return;
    }
}

// Receives every packet an encoder has ready.
template <typename Sink>
void drain(AVCodecContext *encoder, AVPacket *packet, Sink &&sink)
{
    for (;;) {
        const int ret = avcodec_receive_packet(encoder, packet);
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            return;
        check(ret, "encoding failed");
        sink(packet);
        av_packet_unref(packet);
    }
}

// libx264 encoding of decoded video, without B-frames, in length-prefixed form. `turn`
// is a filter chain that sets the pictures upright (empty: none). Of the pictures that
// would go before the same audio packet of `clock` only the last is encoded: the player
// shows them at the same moment, so the others would never be seen. What it changes is
// added to *notes.
class VideoEncoder {
public:
    VideoEncoder(AVCodecContext *decoder, AVStream *stream, bool low, int threads, TavrelWriter *writer,
                 const QString &turn, bool turnSwapsSize, const AudioClock *clock, QStringList *notes);
    ~VideoEncoder();

    // frame == nullptr flushes.
    void push(AVFrame *frame);
    int dropped() const { return m_dropped; }
    int pictures() const { return m_pictures; }

private:
    void send(AVFrame *frame);
    void encode();

    TavrelWriter *m_writer;
    AVRational m_timeBase;
    const AudioClock *m_clock;
    CodecPtr m_encoder;
    Graph m_graph;
    PacketPtr m_packet{av_packet_alloc()};
    FramePtr m_pending;           // the last picture seen, waiting for the next one's place
    int64_t m_pendingSlot = -1;
    int64_t m_lastPts = AV_NOPTS_VALUE;
    int m_dropped = 0;
    int m_pictures = 0;
};

} // namespace TavrelPack
