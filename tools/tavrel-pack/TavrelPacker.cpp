#include "tools/tavrel-pack/TavrelPacker.h"

#include "tools/tavrel-pack/H264Config.h"
#include "tools/tavrel-pack/TavrelWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <cmath>
#include <memory>
#include <optional>

namespace {

constexpr AVRational microsecondBase{1, 1000000};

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

QString libraryError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// Thrown inside the packer and turned into the result's error text.
struct PackError {
    QString text;
};

[[noreturn]] void fail(const QString &text) { throw PackError{text}; }
void check(int ret, const char *what)
{
    if (ret < 0)
        fail(QStringLiteral("%1: %2").arg(QString::fromUtf8(what), libraryError(ret)));
}

// Filter graph from a buffer source through `description` to a buffer sink.
struct Graph {
    GraphPtr graph;
    AVFilterContext *source = nullptr;
    AVFilterContext *sink = nullptr;

    void build(bool video, const QString &sourceArgs, const QString &description)
    {
        graph.reset(avfilter_graph_alloc());
        if (!graph)
            fail(QStringLiteral("out of memory"));
        graph->nb_threads = 1;
        check(avfilter_graph_create_filter(&source, avfilter_get_by_name(video ? "buffer" : "abuffer"), "in",
                                           sourceArgs.toUtf8().constData(), nullptr, graph.get()),
              "cannot set up the filter source");
        check(avfilter_graph_create_filter(&sink, avfilter_get_by_name(video ? "buffersink" : "abuffersink"), "out",
                                           nullptr, nullptr, graph.get()),
              "cannot set up the filter sink");
        AVFilterInOut *outputs = avfilter_inout_alloc();
        AVFilterInOut *inputs = avfilter_inout_alloc();
        int ret = AVERROR(ENOMEM);
        if (outputs && inputs) {
            outputs->name = av_strdup("in");
            outputs->filter_ctx = source;
            inputs->name = av_strdup("out");
            inputs->filter_ctx = sink;
            ret = avfilter_graph_parse_ptr(graph.get(), description.toUtf8().constData(), &inputs, &outputs, nullptr);
        }
        avfilter_inout_free(&inputs);
        avfilter_inout_free(&outputs);
        check(ret, "cannot build the filter graph");
        check(avfilter_graph_config(graph.get(), nullptr), "cannot configure the filter graph");
    }
};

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

struct Writers {
    TavrelWriter *main = nullptr;
    TavrelWriter *low = nullptr;
    void addAudio(const QByteArray &payload)
    {
        for (TavrelWriter *w : {main, low})
            if (w && !w->addAudio(payload))
                fail(w->error());
    }
};

// AAC encoding of decoded audio in 1024-sample frames.
class AudioEncoder {
public:
    AudioEncoder(AVCodecContext *decoder, AVRational timeBase, int threads)
    {
        const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!codec)
            fail(QStringLiteral("this FFmpeg has no AAC encoder"));
        static const int rates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000};
        int rate = 48000;
        for (int r : rates)
            if (r == decoder->sample_rate)
                rate = r;
        const int channels = decoder->ch_layout.nb_channels >= 2 ? 2 : 1;
        m_encoder.reset(avcodec_alloc_context3(codec));
        if (!m_encoder)
            fail(QStringLiteral("out of memory"));
        m_encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
        m_encoder->sample_rate = rate;
        av_channel_layout_default(&m_encoder->ch_layout, channels);
        m_encoder->bit_rate = channels == 2 ? 128000 : 64000;
        m_encoder->time_base = AVRational{1, rate};
        m_encoder->thread_count = threads;
        check(avcodec_open2(m_encoder.get(), codec, nullptr), "cannot open the AAC encoder");

        AVChannelLayout layout{};
        if (decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&layout, decoder->ch_layout.nb_channels);
        else
            av_channel_layout_copy(&layout, &decoder->ch_layout);
        char layoutName[128] = {};
        av_channel_layout_describe(&layout, layoutName, sizeof layoutName);
        av_channel_layout_uninit(&layout);
        char outName[128] = {};
        av_channel_layout_describe(&m_encoder->ch_layout, outName, sizeof outName);
        const QString args = QStringLiteral("time_base=%1/%2:sample_rate=%3:sample_fmt=%4:channel_layout=%5")
                                 .arg(timeBase.num).arg(timeBase.den).arg(decoder->sample_rate)
                                 .arg(QString::fromUtf8(av_get_sample_fmt_name(decoder->sample_fmt)),
                                      QString::fromUtf8(layoutName));
        m_graph.build(false, args,
                      QStringLiteral("aresample=%1,aformat=sample_fmts=fltp:channel_layouts=%2")
                          .arg(rate).arg(QString::fromUtf8(outName)));
        av_buffersink_set_frame_size(m_graph.sink, m_encoder->frame_size);
    }

    const AVCodecContext *context() const { return m_encoder.get(); }

    // frame == nullptr flushes.
    void push(AVFrame *frame, Writers &writers, double *duration)
    {
        check(av_buffersrc_add_frame_flags(m_graph.source, frame, AV_BUFFERSRC_FLAG_KEEP_REF), "cannot filter audio");
        for (;;) {
            FramePtr out(av_frame_alloc());
            const int ret = av_buffersink_get_frame(m_graph.sink, out.get());
            if (ret == AVERROR(EAGAIN))
                return;
            if (ret == AVERROR_EOF) {
                check(avcodec_send_frame(m_encoder.get(), nullptr), "encoding failed");
                encode(writers, duration);
                return;
            }
            check(ret, "cannot filter audio");
            out->pts = m_samples;
            m_samples += out->nb_samples;
            check(avcodec_send_frame(m_encoder.get(), out.get()), "encoding failed");
            encode(writers, duration);
        }
    }

private:
    void encode(Writers &writers, double *duration)
    {
        drain(m_encoder.get(), m_packet.get(), [&](AVPacket *p) {
            writers.addAudio(QByteArray(reinterpret_cast<const char *>(p->data), p->size));
            const int64_t samples = p->duration > 0 ? p->duration : m_encoder->frame_size;
            *duration += double(samples) / m_encoder->sample_rate;
        });
    }

    CodecPtr m_encoder;
    Graph m_graph;
    PacketPtr m_packet{av_packet_alloc()};
    int64_t m_samples = 0;
};

// libx264 encoding of decoded video, without B-frames, in length-prefixed form.
class VideoEncoder {
public:
    VideoEncoder(AVCodecContext *decoder, AVStream *stream, bool low, int threads, TavrelWriter *writer)
        : m_writer(writer), m_timeBase(stream->time_base)
    {
        const AVCodec *codec = avcodec_find_encoder_by_name("libx264");
        if (!codec)
            fail(QStringLiteral("this FFmpeg has no libx264 encoder"));
        int width = decoder->width & ~1;
        int height = decoder->height & ~1;
        if (low) {
            width = std::max(2, (decoder->width / 2) & ~1);
            height = std::max(2, (decoder->height / 2) & ~1);
        }
        if (width < 2 || height < 2)
            fail(QStringLiteral("the video is too small (%1×%2)").arg(decoder->width).arg(decoder->height));
        AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
        if (rate.num <= 0 || rate.den <= 0)
            rate = AVRational{25, 1};

        m_encoder.reset(avcodec_alloc_context3(codec));
        if (!m_encoder)
            fail(QStringLiteral("out of memory"));
        m_encoder->width = width;
        m_encoder->height = height;
        m_encoder->pix_fmt = AV_PIX_FMT_YUV420P;
        m_encoder->time_base = m_timeBase;
        m_encoder->framerate = rate;
        m_encoder->sample_aspect_ratio = decoder->sample_aspect_ratio;
        // A keyframe every two seconds keeps seeking close to the target.
        m_encoder->gop_size = std::max(1, int(std::lround(2 * av_q2d(rate))));
        m_encoder->max_b_frames = 0;
        m_encoder->thread_count = threads;
        m_encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary *options = nullptr;
        av_dict_set(&options, "preset", "veryfast", 0);
        if (low) {
            av_dict_set(&options, "profile", "baseline", 0);
            m_encoder->bit_rate = std::clamp<int64_t>(int64_t(width) * height * 2, 100000, 800000);
            m_encoder->rc_max_rate = m_encoder->bit_rate * 3 / 2;
            m_encoder->rc_buffer_size = int(m_encoder->bit_rate * 2);
        } else {
            av_dict_set(&options, "crf", "23", 0);
        }
        const int ret = avcodec_open2(m_encoder.get(), codec, &options);
        av_dict_free(&options);
        check(ret, "cannot open the libx264 encoder");

        const QByteArray config = H264Config::avcConfigFromAnnexB(
            QByteArray(reinterpret_cast<const char *>(m_encoder->extradata), m_encoder->extradata_size));
        if (config.isEmpty())
            fail(QStringLiteral("the H.264 encoder gave no parameter sets"));
        m_writer->setVideo(AV_PIX_FMT_YUV420P, config, width, height);

        const QString args = QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=%4/%5:pixel_aspect=%6/%7")
                                 .arg(decoder->width).arg(decoder->height).arg(int(decoder->pix_fmt))
                                 .arg(m_timeBase.num).arg(m_timeBase.den)
                                 .arg(std::max(decoder->sample_aspect_ratio.num, 0))
                                 .arg(std::max(decoder->sample_aspect_ratio.den, 1));
        m_graph.build(true, args, QStringLiteral("scale=%1:%2,format=yuv420p").arg(width).arg(height));
    }

    // frame == nullptr flushes.
    void push(AVFrame *frame)
    {
        check(av_buffersrc_add_frame_flags(m_graph.source, frame, AV_BUFFERSRC_FLAG_KEEP_REF), "cannot filter video");
        for (;;) {
            FramePtr out(av_frame_alloc());
            const int ret = av_buffersink_get_frame(m_graph.sink, out.get());
            if (ret == AVERROR(EAGAIN))
                return;
            if (ret == AVERROR_EOF) {
                check(avcodec_send_frame(m_encoder.get(), nullptr), "encoding failed");
                encode();
                return;
            }
            check(ret, "cannot filter video");
            // The encoder needs strictly rising timestamps.
            if (out->pts == AV_NOPTS_VALUE || (m_lastPts != AV_NOPTS_VALUE && out->pts <= m_lastPts))
                out->pts = m_lastPts == AV_NOPTS_VALUE ? 0 : m_lastPts + 1;
            m_lastPts = out->pts;
            out->pict_type = AV_PICTURE_TYPE_NONE;
            check(avcodec_send_frame(m_encoder.get(), out.get()), "encoding failed");
            encode();
        }
    }

private:
    void encode()
    {
        drain(m_encoder.get(), m_packet.get(), [&](AVPacket *p) {
            const QByteArray payload = H264Config::lengthPrefixed(
                QByteArray::fromRawData(reinterpret_cast<const char *>(p->data), p->size));
            const int64_t time = av_rescale_q(p->dts != AV_NOPTS_VALUE ? p->dts : p->pts, m_timeBase, microsecondBase);
            if (!m_writer->addVideo(payload, p->flags & AV_PKT_FLAG_KEY, time))
                fail(m_writer->error());
        });
    }

    TavrelWriter *m_writer;
    AVRational m_timeBase;
    CodecPtr m_encoder;
    Graph m_graph;
    PacketPtr m_packet{av_packet_alloc()};
    int64_t m_lastPts = AV_NOPTS_VALUE;
};

CodecPtr openDecoder(AVStream *stream, int threads)
{
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        fail(QStringLiteral("no decoder for %1").arg(QString::fromUtf8(avcodec_get_name(stream->codecpar->codec_id))));
    CodecPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder)
        fail(QStringLiteral("out of memory"));
    check(avcodec_parameters_to_context(decoder.get(), stream->codecpar), "cannot set up the decoder");
    decoder->thread_count = threads;
    decoder->pkt_timebase = stream->time_base;
    check(avcodec_open2(decoder.get(), codec, nullptr), "cannot open the decoder");
    return decoder;
}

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

class Packer {
public:
    explicit Packer(const TavrelPackOptions &options) : m_options(options) {}

    TavrelPackResult run()
    {
        TavrelPackResult result;
        try {
            pack(result);
            result.ok = true;
        } catch (const PackError &error) {
            result.error = error.text;
        }
        return result;
    }

private:
    void openInput()
    {
        AVFormatContext *raw = nullptr;
        const QByteArray path = m_options.input.toUtf8();
        const int ret = avformat_open_input(&raw, path.constData(), nullptr, nullptr);
        if (ret < 0)
            fail(QStringLiteral("cannot open %1: %2").arg(m_options.input, libraryError(ret)));
        m_input.reset(raw);
        const int info = avformat_find_stream_info(raw, nullptr);
        if (info < 0)
            fail(QStringLiteral("cannot read the streams of %1: %2").arg(m_options.input, libraryError(info)));
        m_audioIndex = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (m_audioIndex < 0)
            fail(QStringLiteral("%1 has no audio stream; a lesson needs sound").arg(m_options.input));
        m_videoIndex = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, m_audioIndex, nullptr, 0);
        if (m_videoIndex >= 0 && (raw->streams[m_videoIndex]->disposition & AV_DISPOSITION_ATTACHED_PIC))
            m_videoIndex = -1; // cover art is not a video
    }

    void setUpAudio(TavrelPackResult &result)
    {
        AVStream *stream = m_input->streams[m_audioIndex];
        const AVCodecParameters *par = stream->codecpar;
        if (par->codec_id == AV_CODEC_ID_AAC) {
            // Raw AAC frames and their configuration, whether the input carries ADTS or not.
            const AVBitStreamFilter *filter = av_bsf_get_by_name("aac_adtstoasc");
            AVBSFContext *bsf = nullptr;
            if (!filter)
                fail(QStringLiteral("this FFmpeg has no aac_adtstoasc filter"));
            check(av_bsf_alloc(filter, &bsf), "cannot set up the AAC filter");
            m_bsf.reset(bsf);
            check(avcodec_parameters_copy(bsf->par_in, par), "cannot set up the AAC filter");
            bsf->time_base_in = stream->time_base;
            check(av_bsf_init(bsf), "cannot set up the AAC filter");
            m_audioConfig = QByteArray(reinterpret_cast<const char *>(bsf->par_out->extradata), bsf->par_out->extradata_size);
            m_channels = par->ch_layout.nb_channels;
            m_sampleRate = par->sample_rate;
            m_frameSize = par->frame_size > 0 ? par->frame_size : 1024;
            result.audioCopied = true;
        } else {
            m_audioDecoder = openDecoder(stream, m_options.threads);
            m_audioEncoder.emplace(m_audioDecoder.get(), stream->time_base, m_options.threads);
            const AVCodecContext *enc = m_audioEncoder->context();
            m_audioConfig = QByteArray(reinterpret_cast<const char *>(enc->extradata), enc->extradata_size);
            m_channels = enc->ch_layout.nb_channels;
            m_sampleRate = enc->sample_rate;
        }
        if (m_sampleRate <= 0 || m_sampleRate > 65535)
            fail(QStringLiteral("unusable audio sample rate %1").arg(m_sampleRate));
    }

    void describeAudio()
    {
        for (TavrelWriter *w : {m_writers.main, m_writers.low})
            if (w)
                w->setAudio(AV_SAMPLE_FMT_FLTP, m_audioConfig, m_channels, m_sampleRate);
    }

    void setUpVideo(TavrelPackResult &result)
    {
        if (m_videoIndex < 0)
            return;
        AVStream *stream = m_input->streams[m_videoIndex];
        const AVCodecParameters *par = stream->codecpar;
        const bool avcc = par->extradata_size > 6 && par->extradata[0] == 1;
        // Timestamps are derived from decoding order, so reordered frames cannot be copied.
        m_copyVideo = par->codec_id == AV_CODEC_ID_H264 && avcc && par->video_delay == 0;
        if (m_copyVideo) {
            if (par->width <= 0 || par->width > 65535 || par->height <= 0 || par->height > 65535)
                fail(QStringLiteral("unusable video size %1×%2").arg(par->width).arg(par->height));
            m_writers.main->setVideo(uint16_t(std::max(par->format, 0)),
                                     QByteArray(reinterpret_cast<const char *>(par->extradata), par->extradata_size),
                                     par->width, par->height);
            result.videoCopied = true;
        }
        if (!m_copyVideo || m_writers.low) {
            m_videoDecoder = openDecoder(stream, m_options.threads);
            if (m_videoDecoder->width <= 0 || m_videoDecoder->height <= 0)
                fail(QStringLiteral("the video stream of %1 has no picture size").arg(m_options.input));
            if (!m_copyVideo)
                m_mainVideo.emplace(m_videoDecoder.get(), stream, false, m_options.threads, m_writers.main);
            if (m_writers.low)
                m_lowVideo.emplace(m_videoDecoder.get(), stream, true, m_options.threads, m_writers.low);
        }
    }

    void audioPacket(AVPacket *packet)
    {
        AVStream *stream = m_input->streams[m_audioIndex];
        if (m_audioStart == AV_NOPTS_VALUE && packet && packet->pts != AV_NOPTS_VALUE)
            m_audioStart = av_rescale_q(packet->pts, stream->time_base, microsecondBase);
        if (m_bsf) {
            check(av_bsf_send_packet(m_bsf.get(), packet), "cannot filter AAC");
            for (;;) {
                const int ret = av_bsf_receive_packet(m_bsf.get(), m_filtered.get());
                if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
                    break;
                check(ret, "cannot filter AAC");
                if (m_audioConfig.isEmpty()) {
                    size_t size = 0;
                    if (const uint8_t *data = av_packet_get_side_data(m_filtered.get(), AV_PKT_DATA_NEW_EXTRADATA, &size))
                        m_audioConfig = QByteArray(reinterpret_cast<const char *>(data), int(size));
                    describeAudio();
                }
                m_writers.addAudio(QByteArray(reinterpret_cast<const char *>(m_filtered->data), m_filtered->size));
                m_audioSeconds += m_filtered->duration > 0 ? av_q2d(stream->time_base) * double(m_filtered->duration)
                                                           : double(m_frameSize) / m_sampleRate;
                av_packet_unref(m_filtered.get());
            }
        } else {
            decode(m_audioDecoder.get(), packet, m_frame.get(),
                   [&](AVFrame *frame) { m_audioEncoder->push(frame, m_writers, &m_audioSeconds); });
            if (!packet)
                m_audioEncoder->push(nullptr, m_writers, &m_audioSeconds);
        }
    }

    void videoPacket(AVPacket *packet)
    {
        AVStream *stream = m_input->streams[m_videoIndex];
        if (m_copyVideo && packet) {
            const int64_t time = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
            if (!m_writers.main->addVideo(QByteArray(reinterpret_cast<const char *>(packet->data), packet->size),
                                          packet->flags & AV_PKT_FLAG_KEY,
                                          time == AV_NOPTS_VALUE ? m_lastVideoTime
                                                                 : av_rescale_q(time, stream->time_base, microsecondBase)))
                fail(m_writers.main->error());
            if (time != AV_NOPTS_VALUE)
                m_lastVideoTime = av_rescale_q(time, stream->time_base, microsecondBase);
        }
        if (!m_videoDecoder)
            return;
        decode(m_videoDecoder.get(), packet, m_frame.get(), [&](AVFrame *frame) {
            frame->pts = frame->best_effort_timestamp;
            if (m_mainVideo)
                m_mainVideo->push(frame);
            if (m_lowVideo)
                m_lowVideo->push(frame);
        });
        if (!packet) {
            if (m_mainVideo)
                m_mainVideo->push(nullptr);
            if (m_lowVideo)
                m_lowVideo->push(nullptr);
        }
    }

    void pack(TavrelPackResult &result)
    {
        if (m_options.input.isEmpty() || m_options.output.isEmpty())
            fail(QStringLiteral("no input or output file given"));
        openInput();
        TavrelWriter main(m_options.output);
        std::optional<TavrelWriter> low;
        m_writers.main = &main;
        if (!m_options.lowOutput.isEmpty())
            m_writers.low = &low.emplace(m_options.lowOutput);
        setUpAudio(result);
        if (!m_audioConfig.isEmpty() || !m_bsf)
            describeAudio();
        setUpVideo(result);

        const int64_t start = m_input->start_time != AV_NOPTS_VALUE ? m_input->start_time : 0;
        const int64_t length = m_input->duration > 0 ? m_input->duration : 0;
        PacketPtr packet(av_packet_alloc());
        for (;;) {
            const int ret = av_read_frame(m_input.get(), packet.get());
            if (ret == AVERROR_EOF)
                break;
            if (ret < 0)
                fail(QStringLiteral("cannot read %1: %2").arg(m_options.input, libraryError(ret)));
            AVStream *stream = m_input->streams[packet->stream_index];
            if (packet->stream_index == m_audioIndex)
                audioPacket(packet.get());
            else if (packet->stream_index == m_videoIndex)
                videoPacket(packet.get());
            if (m_options.progress && length > 0 && packet->dts != AV_NOPTS_VALUE) {
                const int64_t at = av_rescale_q(packet->dts, stream->time_base, microsecondBase) - start;
                m_options.progress(std::clamp(double(at) / double(length), 0.0, 1.0));
            }
            av_packet_unref(packet.get());
        }
        audioPacket(nullptr);
        if (m_videoIndex >= 0)
            videoPacket(nullptr);
        if (m_options.progress)
            m_options.progress(1.0);

        if (main.audioCount() == 0)
            fail(QStringLiteral("%1 gave no audio packets").arg(m_options.input));
        if (m_audioConfig.isEmpty())
            fail(QStringLiteral("%1 carries no AAC configuration").arg(m_options.input));
        const uint32_t seconds = uint32_t(std::max<int64_t>(1, std::llround(m_audioSeconds)));
        const int64_t origin = m_audioStart == AV_NOPTS_VALUE ? 0 : m_audioStart;
        for (TavrelWriter *w : {m_writers.main, m_writers.low})
            if (w && !w->finish(seconds, origin))
                fail(w->error());
        result.audioPackets = main.audioCount();
        result.videoPackets = main.videoCount();
    }

    TavrelPackOptions m_options;
    InputPtr m_input;
    int m_audioIndex = -1;
    int m_videoIndex = -1;
    Writers m_writers;

    BsfPtr m_bsf;
    PacketPtr m_filtered{av_packet_alloc()};
    CodecPtr m_audioDecoder;
    std::optional<AudioEncoder> m_audioEncoder;
    QByteArray m_audioConfig;
    int m_channels = 0;
    int m_sampleRate = 0;
    int m_frameSize = 1024;
    double m_audioSeconds = 0;
    int64_t m_audioStart = AV_NOPTS_VALUE;

    bool m_copyVideo = false;
    int64_t m_lastVideoTime = 0;
    CodecPtr m_videoDecoder;
    std::optional<VideoEncoder> m_mainVideo;
    std::optional<VideoEncoder> m_lowVideo;
    FramePtr m_frame{av_frame_alloc()};
};

} // namespace

TavrelPackResult tavrelPack(const TavrelPackOptions &options)
{
    return Packer(options).run();
}
