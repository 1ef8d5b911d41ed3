#include "tools/tavrel-pack/PackEncoders.h"

#include "tools/tavrel-pack/H264Config.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>

namespace TavrelPack {

QString libraryError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

void fail(const QString &text)
{
    throw PackError{text};
}

void check(int ret, const char *what)
{
    if (ret < 0)
        fail(QStringLiteral("%1: %2").arg(QString::fromUtf8(what), libraryError(ret)));
}

void Graph::build(bool video, const QString &sourceArgs, const QString &description)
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

void Writers::addAudio(const QByteArray &payload)
{
    for (TavrelWriter *w : {main, low})
        if (w && !w->addAudio(payload))
            fail(w->error());
}

namespace {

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

} // namespace

AudioEncoder::AudioEncoder(AVCodecContext *decoder, AVRational timeBase, int threads)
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

void AudioEncoder::push(AVFrame *frame, Writers &writers, double *duration)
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

void AudioEncoder::encode(Writers &writers, double *duration)
{
    drain(m_encoder.get(), m_packet.get(), [&](AVPacket *p) {
        writers.addAudio(QByteArray(reinterpret_cast<const char *>(p->data), p->size));
        const int64_t samples = p->duration > 0 ? p->duration : m_encoder->frame_size;
        *duration += double(samples) / m_encoder->sample_rate;
    });
}

VideoEncoder::VideoEncoder(AVCodecContext *decoder, AVStream *stream, bool low, int threads, TavrelWriter *writer)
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

void VideoEncoder::push(AVFrame *frame)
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

void VideoEncoder::encode()
{
    drain(m_encoder.get(), m_packet.get(), [&](AVPacket *p) {
        const QByteArray payload = H264Config::lengthPrefixed(
            QByteArray::fromRawData(reinterpret_cast<const char *>(p->data), p->size));
        const int64_t time = av_rescale_q(p->dts != AV_NOPTS_VALUE ? p->dts : p->pts, m_timeBase, microsecondBase);
        if (!m_writer->addVideo(payload, p->flags & AV_PKT_FLAG_KEY, time))
            fail(m_writer->error());
    });
}

} // namespace TavrelPack
