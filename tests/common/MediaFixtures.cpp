/*
 * Makes media files for tests by running FFmpeg's synthetic picture and tone sources through
 * encoders into a muxer. A Track joins one source graph, its encoder and its output stream;
 * writeSource() sets up the tracks, opens the file, writes the header, lets step() move one track
 * forward at a time until all are drained, and then writes the trailer. Errors travel up as text,
 * with an empty string for success. makeTavrel() builds on makeSource(): it hands a temporary
 * Matroska file to tavrelPack().
 */
#include "common/MediaFixtures.h"

#include "tools/tavrel-pack/TavrelPacker.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

// FFmpeg's free functions take the address of a pointer and set it to null, so each deleter passes
// the address of its own by-value copy.
struct CodecFree { void operator()(AVCodecContext *c) const { avcodec_free_context(&c); } };
struct GraphFree { void operator()(AVFilterGraph *g) const { avfilter_graph_free(&g); } };
struct PacketFree { void operator()(AVPacket *p) const { av_packet_free(&p); } };
struct FrameFree { void operator()(AVFrame *f) const { av_frame_free(&f); } };
// avformat_free_context() does not close the file, so that is done first. pb is still null when
// set-up failed before avio_open().
struct OutputFree {
    void operator()(AVFormatContext *c) const
    {
        if (c->pb)
            avio_closep(&c->pb);
        avformat_free_context(c);
    }
};
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFree>;
using GraphPtr = std::unique_ptr<AVFilterGraph, GraphFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using OutputPtr = std::unique_ptr<AVFormatContext, OutputFree>;

QString libraryError(const char *what, int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QStringLiteral("%1: %2").arg(QString::fromUtf8(what), QString::fromUtf8(text));
}

// One generated stream: a test source graph, its encoder and its output stream.
struct Track {
    GraphPtr graph;
    // Owned by the graph, as stream is by the output context; neither is freed through the Track.
    AVFilterContext *sink = nullptr;
    CodecPtr encoder;
    AVStream *stream = nullptr;
    // Video counts frames and audio counts samples, each being one tick of its encoder's time
    // base.
    int64_t next = 0;         // pts of the next frame, encoder time base
    bool sourceDone = false;
    bool done = false;
};

QString buildSource(Track &track, const QString &description, bool video)
{
    track.graph.reset(avfilter_graph_alloc());
    if (!track.graph)
        return QStringLiteral("out of memory");
    int ret = avfilter_graph_create_filter(&track.sink, avfilter_get_by_name(video ? "buffersink" : "abuffersink"),
                                           "out", nullptr, nullptr, track.graph.get());
    if (ret < 0)
        return libraryError("buffer sink", ret);
    AVFilterInOut *inputs = avfilter_inout_alloc();
    if (!inputs)
        return QStringLiteral("out of memory");
    // FFmpeg gives the label "out" to the unlabelled end of a graph description, so this name is
    // what ties the last filter to the sink.
    inputs->name = av_strdup("out");
    inputs->filter_ctx = track.sink;
    ret = avfilter_graph_parse_ptr(track.graph.get(), description.toUtf8().constData(), &inputs, nullptr, nullptr);
    avfilter_inout_free(&inputs);
    if (ret < 0)
        return libraryError("test source graph", ret);
    ret = avfilter_graph_config(track.graph.get(), nullptr);
    if (ret < 0)
        return libraryError("test source graph", ret);
    return {};
}

QString openEncoder(Track &track, AVFormatContext *out, const QString &name, const MediaFixtures::Media &m, bool video)
{
    const AVCodec *codec = avcodec_find_encoder_by_name(name.toUtf8().constData());
    if (!codec)
        return QStringLiteral("no encoder %1").arg(name);
    track.encoder.reset(avcodec_alloc_context3(codec));
    AVCodecContext *enc = track.encoder.get();
    AVDictionary *options = nullptr;
    if (video) {
        enc->width = m.width;
        enc->height = m.height;
        enc->pix_fmt = AV_PIX_FMT_YUV420P;
        enc->time_base = AVRational{1, m.fps};
        enc->framerate = AVRational{m.fps, 1};
        enc->gop_size = m.keyInterval;
        enc->max_b_frames = m.bFrames ? 2 : 0;
        if (name == QLatin1String("libx264")) {
            av_dict_set(&options, "preset", m.bFrames ? "veryfast" : "ultrafast", 0);
            // A fixed keyframe cadence, so tests know where keyframes are.
            av_dict_set(&options, "x264-params", "scenecut=0", 0);
        }
    } else {
        enc->sample_rate = m.sampleRate;
        // The first format the encoder lists; writeSource() then has the tone source convert to
        // it.
        enc->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
        av_channel_layout_default(&enc->ch_layout, m.channels);
        enc->time_base = AVRational{1, m.sampleRate};
        enc->bit_rate = 64000;
    }
    enc->thread_count = 1;
    // Containers with this flag keep the codec headers in the file header. It must be set before
    // avcodec_open2(), which produces those headers.
    if (out->oformat->flags & AVFMT_GLOBALHEADER)
        enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int ret = avcodec_open2(enc, codec, &options);
    av_dict_free(&options);
    if (ret < 0)
        return libraryError("cannot open the encoder", ret);
    track.stream = avformat_new_stream(out, nullptr);
    if (!track.stream)
        return QStringLiteral("out of memory");
    // Copied only after opening, when the encoder has filled in its headers and frame size.
    ret = avcodec_parameters_from_context(track.stream->codecpar, enc);
    if (ret < 0)
        return libraryError("stream parameters", ret);
    // Only a wish: avformat_write_header() may choose another time base, which is why
    // writePackets() rescales each packet.
    track.stream->time_base = enc->time_base;
    return {};
}

// Writes out whatever the encoder has ready. EAGAIN means it wants another frame first; EOF comes
// only after a flush and ends the track.
QString writePackets(Track &track, AVFormatContext *out, AVPacket *packet)
{
    for (;;) {
        const int ret = avcodec_receive_packet(track.encoder.get(), packet);
        if (ret == AVERROR(EAGAIN))
            return {};
        if (ret == AVERROR_EOF) {
            track.done = true;
            return {};
        }
        if (ret < 0)
            return libraryError("encoding", ret);
        // Each picture lasts one frame.
        if (track.encoder->codec_type == AVMEDIA_TYPE_VIDEO && packet->duration == 0)
            packet->duration = 1;
        // At 25 frames a second, pts 3 becomes 120 in a stream that counts milliseconds.
        av_packet_rescale_ts(packet, track.encoder->time_base, track.stream->time_base);
        packet->stream_index = track.stream->index;
        // Takes over the packet's data and leaves the packet blank, so the same one serves the
        // next round.
        const int written = av_interleaved_write_frame(out, packet);
        if (written < 0)
            return libraryError("writing", written);
    }
}

// Encodes the next frame of the track, or flushes the encoder when the source has ended.
QString step(Track &track, AVFormatContext *out, AVPacket *packet)
{
    FramePtr frame(av_frame_alloc());
    int ret = AVERROR_EOF;
    if (!track.sourceDone)
        ret = av_buffersink_get_frame(track.sink, frame.get());
    if (ret == AVERROR_EOF) {
        track.sourceDone = true;
        // A null frame starts the flush. The encoder then gives its remaining packets up to EOF,
        // so writePackets() sets done within this same step.
        ret = avcodec_send_frame(track.encoder.get(), nullptr);
        if (ret < 0 && ret != AVERROR_EOF)
            return libraryError("encoding", ret);
        return writePackets(track, out, packet);
    }
    if (ret < 0)
        return libraryError("test source", ret);
    frame->pts = track.next;
    track.next += track.encoder->codec_type == AVMEDIA_TYPE_AUDIO ? frame->nb_samples : 1;
    // libx264 takes a picture type on the frame as a request for that type; cleared, the choice
    // stays with the encoder and its keyframe interval.
    frame->pict_type = AV_PICTURE_TYPE_NONE;
    ret = avcodec_send_frame(track.encoder.get(), frame.get());
    if (ret < 0)
        return libraryError("encoding", ret);
    return writePackets(track, out, packet);
}

QString writeSource(const QString &path, const MediaFixtures::Media &m)
{
    av_log_set_level(AV_LOG_ERROR);
    AVFormatContext *raw = nullptr;
    const QByteArray file = path.toUtf8();
    int ret = avformat_alloc_output_context2(&raw, nullptr, nullptr, file.constData());
    if (ret < 0 || !raw)
        return libraryError("no muxer for this file name", ret);
    OutputPtr out(raw);

    Track video, audio;
    QString error;
    if (m.video) {
        error = buildSource(video, QStringLiteral("testsrc=size=%1x%2:rate=%3:duration=%4,format=yuv420p")
                                       .arg(m.width).arg(m.height).arg(m.fps).arg(m.seconds), true);
        if (error.isEmpty())
            error = openEncoder(video, raw, m.videoCodec, m, true);
        if (!error.isEmpty())
            return error;
    }
    // For audio the encoder comes before the source, the reverse of video, because the source
    // description needs the encoder's sample format.
    error = openEncoder(audio, raw, m.audioCodec, m, false);
    if (!error.isEmpty())
        return error;
    // With 2 channels this is "2c", FFmpeg's notation for the default layout of two channels,
    // which is also what openEncoder() gave the encoder.
    const QString layout = m.channels == 1 ? QStringLiteral("mono") : QStringLiteral("%1c").arg(m.channels);
    error = buildSource(audio, QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2,aformat=sample_fmts=%3:channel_layouts=%4")
                                   .arg(m.sampleRate).arg(m.seconds)
                                   .arg(QString::fromUtf8(av_get_sample_fmt_name(audio.encoder->sample_fmt)), layout), false);
    if (!error.isEmpty())
        return error;
    // Encoders such as AAC take a fixed number of samples per frame, so the sink regroups the tone
    // to that size. 0 means there is no fixed size.
    if (audio.encoder->frame_size > 0)
        av_buffersink_set_frame_size(audio.sink, audio.encoder->frame_size);

    // Opened only once the encoders and graphs stand, so a missing encoder, for example, creates
    // no file.
    ret = avio_open(&raw->pb, file.constData(), AVIO_FLAG_WRITE);
    if (ret < 0)
        return libraryError("cannot create the file", ret);
    ret = avformat_write_header(raw, nullptr);
    if (ret < 0)
        return libraryError("cannot write the header", ret);

    PacketPtr packet(av_packet_alloc());
    // Feed whichever stream is behind, so the muxer interleaves without piling up.
    while (!audio.done || (m.video && !video.done)) {
        // Both tracks start at 0 and video wins the tie. At 25 frames a second and 48000 Hz, video
        // is then at 0.04 s; audio steps of 1024 samples reach 0.021 s and 0.043 s, and after the
        // second it is video's turn again.
        Track *track = &audio;
        if (m.video && !video.done
            && (audio.done || av_compare_ts(video.next, video.encoder->time_base, audio.next, audio.encoder->time_base) <= 0))
            track = &video;
        error = step(*track, raw, packet.get());
        if (!error.isEmpty())
            return error;
    }
    // Also writes the packets the muxer still holds back for interleaving, so it must come before
    // the file is closed.
    ret = av_write_trailer(raw);
    if (ret < 0)
        return libraryError("cannot finish the file", ret);
    return {};
}

} // namespace

QString MediaFixtures::makeSource(const QString &path, const Media &media)
{
    const QString error = writeSource(path, media);
    // writeSource() has closed the file by now, as its output context went with its return.
    if (!error.isEmpty())
        QFile::remove(path);
    return error;
}

QString MediaFixtures::makeTavrel(const QString &path, const Media &media, const QString &lowPath)
{
    // The .mkv ending makes writeSource() choose the Matroska muxer: for "a.tavrel" the source is
    // "a.tavrel.source.mkv". It is removed below whether packing worked or not.
    const QString source = path + QStringLiteral(".source.mkv");
    QString error = makeSource(source, media);
    if (error.isEmpty()) {
        TavrelPackOptions options;
        options.input = source;
        options.output = path;
        options.lowOutput = lowPath;
        options.threads = 1;
        const TavrelPackResult result = tavrelPack(options);
        if (!result.ok)
            error = result.error;
    }
    QFile::remove(source);
    return error;
}
