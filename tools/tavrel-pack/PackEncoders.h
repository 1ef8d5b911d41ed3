// The packer's codec stages: filter graphs and the AAC and libx264 encoders that feed a
// TavrelWriter. Failures are thrown as PackError and become the packer's error text. Used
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
[[noreturn]] void fail(const QString &text);
// Fails with "what: the library's message" when ret is negative.
void check(int ret, const char *what);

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
    void addAudio(const QByteArray &payload);
};

// AAC encoding of decoded audio in 1024-sample frames.
class AudioEncoder {
public:
    AudioEncoder(AVCodecContext *decoder, AVRational timeBase, int threads);

    const AVCodecContext *context() const { return m_encoder.get(); }

    // frame == nullptr flushes.
    void push(AVFrame *frame, Writers &writers, double *duration);

private:
    void encode(Writers &writers, double *duration);

    CodecPtr m_encoder;
    Graph m_graph;
    PacketPtr m_packet{av_packet_alloc()};
    int64_t m_samples = 0;
};

// libx264 encoding of decoded video, without B-frames, in length-prefixed form.
class VideoEncoder {
public:
    VideoEncoder(AVCodecContext *decoder, AVStream *stream, bool low, int threads, TavrelWriter *writer);

    // frame == nullptr flushes.
    void push(AVFrame *frame);

private:
    void encode();

    TavrelWriter *m_writer;
    AVRational m_timeBase;
    CodecPtr m_encoder;
    Graph m_graph;
    PacketPtr m_packet{av_packet_alloc()};
    int64_t m_lastPts = AV_NOPTS_VALUE;
};

} // namespace TavrelPack
