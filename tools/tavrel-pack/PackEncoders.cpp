/*
 * Takes decoded pictures through a filter graph and libx264 to a TavrelWriter, and holds the error
 * helpers, graph builder and audio clock for that work. The VideoEncoder constructor opens the
 * encoder and gives the writer its configuration before a picture can arrive. push() then filters
 * each picture and holds back the newest one until the next shows whether both fall before the
 * same audio packet; send() and encode() carry the kept ones to the writer. A null frame must come
 * last, since it ends the graph and flushes the encoder. Failures are thrown as PackError.
 */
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

QString secondsText(int64_t microseconds)
{
    return QString::number(double(microseconds) / 1e6, 'f', 2) + QStringLiteral(" s");
}

void fail(const QString &text)
{
    throw PackError{text};
}

// Only negative values are errors, so calls that return a positive count pass.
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
    // The graph owns both filter contexts; source and sink are valid only as long as it lives.
    check(avfilter_graph_create_filter(&source, avfilter_get_by_name(video ? "buffer" : "abuffer"), "in",
                                       sourceArgs.toUtf8().constData(), nullptr, graph.get()),
          "cannot set up the filter source");
    check(avfilter_graph_create_filter(&sink, avfilter_get_by_name(video ? "buffersink" : "abuffersink"), "out",
                                       nullptr, nullptr, graph.get()),
          "cannot set up the filter sink");
    // The lists are named from the outside: `outputs` is the source's open end, which feeds the
    // description's input "in", and `inputs` is the sink's, which takes its "out".
    AVFilterInOut *outputs = avfilter_inout_alloc();
    AVFilterInOut *inputs = avfilter_inout_alloc();
    int ret = AVERROR(ENOMEM);
    if (outputs && inputs) {
        // The names are allocated because avfilter_inout_free() frees them with the list.
        outputs->name = av_strdup("in");
        outputs->filter_ctx = source;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = sink;
        ret = avfilter_graph_parse_ptr(graph.get(), description.toUtf8().constData(), &inputs, &outputs, nullptr);
    }
    // Freed before ret is checked, because check() throws and would leave the lists behind.
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    check(ret, "cannot build the filter graph");
    check(avfilter_graph_config(graph.get(), nullptr), "cannot configure the filter graph");
}

void Writers::addAudio(const QByteArray &payload, int samples)
{
    // The main file comes first and a missing writer is skipped. The first refusal throws, so a
    // packet the main file refuses does not reach the low one.
    for (TavrelWriter *w : {main, low})
        if (w && !w->addAudio(payload, samples))
            fail(w->error());
}

int64_t AudioClock::packetMicroseconds(int64_t k) const
{
    // Rounded down: with 1024 samples at 48000 Hz packet 1 starts at 21333 and packet 2 at 42666.
    return sampleRate > 0 ? k * packetSamples * 1000000 / sampleRate : 0;
}

int64_t AudioClock::slot(int64_t time) const
{
    const int64_t at = time - origin;
    // A time at or before the origin belongs to packet 0. The other two tests prevent a division
    // by zero and a search below that would never end, as all packets would start at 0.
    if (at <= 0 || sampleRate <= 0 || packetSamples <= 0)
        return 0;
    const int64_t unit = int64_t(packetSamples) * 1000000;
    // The division rounded up gives a first guess, and the loops settle it on the rounded packet
    // starts. With 1024 samples at 48000 Hz a picture 21333 µs after the origin gets slot 1, one
    // at 21334 gets slot 2.
    int64_t k = (at * sampleRate + unit - 1) / unit;
    // The writer rounds packet starts down to whole microseconds; so does this.
    while (k > 0 && packetMicroseconds(k - 1) >= at)
        --k;
    while (packetMicroseconds(k) < at)
        ++k;
    return k;
}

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
    // Tells the decoder the unit of the packet timestamps it is given.
    decoder->pkt_timebase = stream->time_base;
    check(avcodec_open2(decoder.get(), codec, nullptr), "cannot open the decoder");
    return decoder;
}

VideoEncoder::VideoEncoder(AVCodecContext *decoder, AVStream *stream, bool low, int threads, TavrelWriter *writer,
                           const QString &turn, bool turnSwapsSize, const AudioClock *clock, QStringList *notes)
    : m_writer(writer), m_timeBase(stream->time_base), m_clock(clock)
{
    const AVCodec *codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        fail(QStringLiteral("this FFmpeg has no libx264 encoder"));
    // The size as shown, after the turn.
    const int shownWidth = turnSwapsSize ? decoder->height : decoder->width;
    const int shownHeight = turnSwapsSize ? decoder->width : decoder->height;
    AVRational aspect = decoder->sample_aspect_ratio;
    // A quarter turn also lays each pixel on its side: 4:3 becomes 3:4.
    if (turnSwapsSize)
        std::swap(aspect.num, aspect.den);
    // Clearing the lowest bit rounds down to even, 1281 to 1280. The low file halves first: 854
    // gives 427, then 426.
    int width = shownWidth & ~1;
    int height = shownHeight & ~1;
    if (low) {
        width = std::max(2, (shownWidth / 2) & ~1);
        height = std::max(2, (shownHeight / 2) & ~1);
    }
    if (width < 2 || height < 2)
        fail(QStringLiteral("the video is too small (%1×%2)").arg(decoder->width).arg(decoder->height));
    if (notes && !low && (width != shownWidth || height != shownHeight))
        notes->append(QStringLiteral("the picture size %1×%2 becomes %3×%4 (the encoder takes even sizes only)")
                          .arg(shownWidth).arg(shownHeight).arg(width).arg(height));
    // The average rate is preferred; 25 is used only when the stream gives no usable rate. It sets
    // the keyframe distance, while picture times come from the timestamps.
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
    m_encoder->sample_aspect_ratio = aspect;
    // A keyframe every two seconds keeps seeking close to the target.
    m_encoder->gop_size = std::max(1, int(std::lround(2 * av_q2d(rate))));
    // Without B-frames packets leave in display order, so encode() can use the decoding time as
    // the picture's time.
    m_encoder->max_b_frames = 0;
    m_encoder->thread_count = threads;
    // Makes libx264 put its parameter sets into extradata, where the avcC record is built from
    // below. Without the flag there would be none to read and the constructor would fail.
    m_encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary *options = nullptr;
    av_dict_set(&options, "preset", "veryfast", 0);
    if (low) {
        av_dict_set(&options, "profile", "baseline", 0);
        // Two bits per pixel and second within fixed limits: 640×360 gives 460800, with a peak of
        // 691200.
        m_encoder->bit_rate = std::clamp<int64_t>(int64_t(width) * height * 2, 100000, 800000);
        m_encoder->rc_max_rate = m_encoder->bit_rate * 3 / 2;
        m_encoder->rc_buffer_size = int(m_encoder->bit_rate * 2);
    } else {
        av_dict_set(&options, "crf", "23", 0);
    }
    const int ret = avcodec_open2(m_encoder.get(), codec, &options);
    // avcodec_open2() leaves unused options in the dictionary; it is freed before check() can
    // throw.
    av_dict_free(&options);
    check(ret, "cannot open the libx264 encoder");

    const QByteArray config = H264Config::avcConfigFromAnnexB(
        QByteArray(reinterpret_cast<const char *>(m_encoder->extradata), m_encoder->extradata_size));
    if (config.isEmpty())
        fail(QStringLiteral("the H.264 encoder gave no parameter sets"));
    m_writer->setVideo(AV_PIX_FMT_YUV420P, config, width, height);

    // The graph's source takes pictures as decoded, before the turn. The turn therefore runs first
    // and the scaling to the final size after it: 1920×1080 is transposed to 1080×1920, then
    // scaled.
    const QString args = QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=%4/%5:pixel_aspect=%6/%7")
                             .arg(decoder->width).arg(decoder->height).arg(int(decoder->pix_fmt))
                             .arg(m_timeBase.num).arg(m_timeBase.den)
                             .arg(std::max(decoder->sample_aspect_ratio.num, 0))
                             .arg(std::max(decoder->sample_aspect_ratio.den, 1));
    const QString chain = QStringLiteral("scale=%1:%2,format=yuv420p").arg(width).arg(height);
    m_graph.build(true, args, turn.isEmpty() ? chain : turn + QLatin1Char(',') + chain);
}

VideoEncoder::~VideoEncoder() = default;

void VideoEncoder::push(AVFrame *frame)
{
    // The graph takes its own reference, so the caller still owns the frame; decode() unreferences
    // it after this call. A null frame marks the end of the input.
    check(av_buffersrc_add_frame_flags(m_graph.source, frame, AV_BUFFERSRC_FLAG_KEEP_REF), "cannot filter video");
    for (;;) {
        FramePtr out(av_frame_alloc());
        const int ret = av_buffersink_get_frame(m_graph.sink, out.get());
        if (ret == AVERROR(EAGAIN))
            return;
        // Reached after a null frame. The held picture has to go out before the encoder gets its
        // own null frame, after which it accepts no more pictures.
        if (ret == AVERROR_EOF) {
            if (m_pending)
                send(m_pending.get());
            m_pending.reset();
            check(avcodec_send_frame(m_encoder.get(), nullptr), "encoding failed");
            encode();
            return;
        }
        check(ret, "cannot filter video");
        // The encoder needs strictly rising timestamps.
        if (out->pts == AV_NOPTS_VALUE || (m_lastPts != AV_NOPTS_VALUE && out->pts <= m_lastPts))
            out->pts = m_lastPts == AV_NOPTS_VALUE ? 0 : m_lastPts + 1;
        m_lastPts = out->pts;
        // Counts dropped pictures too. Without a clock this number serves as the slot, which
        // differs for each picture, so none is dropped.
        ++m_pictures;
        // A picture waits for the next one: when both go before the same audio packet,
        // only the later one is kept.
        const int64_t slot = m_clock ? m_clock->slot(av_rescale_q(out->pts, m_timeBase, microsecondBase)) : m_pictures;
        // With packets starting at 21333 and 42666 µs, pictures at 22000 and 40000 both get slot
        // 2: the first is dropped when the second arrives.
        if (m_pending) {
            if (slot == m_pendingSlot)
                ++m_dropped;
            else
                send(m_pending.get());
        }
        m_pending = std::move(out);
        m_pendingSlot = slot;
    }
}

void VideoEncoder::send(AVFrame *frame)
{
    // The type can still be the one from the source video, and libx264 would take it as an order;
    // cleared, the encoder places keyframes by its own settings.
    frame->pict_type = AV_PICTURE_TYPE_NONE;
    check(avcodec_send_frame(m_encoder.get(), frame), "encoding failed");
    encode();
}

void VideoEncoder::encode()
{
    drain(m_encoder.get(), m_packet.get(), [&](AVPacket *p) {
        // fromRawData() only points into the packet; that is enough, since lengthPrefixed()
        // returns a buffer of its own before drain() releases the packet.
        const QByteArray payload = H264Config::lengthPrefixed(
            QByteArray::fromRawData(reinterpret_cast<const char *>(p->data), p->size));
        // Times are given to the writer on the input's clock, in microseconds; the origin of the
        // sound is not subtracted here.
        const int64_t time = av_rescale_q(p->dts != AV_NOPTS_VALUE ? p->dts : p->pts, m_timeBase, microsecondBase);
        if (!m_writer->addVideo(payload, p->flags & AV_PKT_FLAG_KEY, time))
            fail(m_writer->error());
    });
}

} // namespace TavrelPack
