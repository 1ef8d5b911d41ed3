// The decoder's two filter graphs: their arguments, their set-up for each opening and the
// commands that change speed, volume and picture size while an item plays.
#include "engine/Decoder.h"

#include "engine/PlaybackStats.h"
#include "engine/Player.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

QString Decoder::number(double value)
{
    return QString::number(value, 'g', 6);
}

QString Decoder::audioSourceArgs(int rate, const char *format, quint64 mask, int num, int den)
{
    return QStringLiteral("sample_rate=%1:sample_fmt=%2:channel_layout=0x%3:time_base=%4/%5")
        .arg(rate)
        .arg(QString::fromLatin1(format))
        .arg(mask, 0, 16)
        .arg(num)
        .arg(den);
}

QString Decoder::videoSourceArgs(int width, int height, int pixelFormat, int sarNum, int sarDen, int num, int den)
{
    return QStringLiteral("width=%1:height=%2:pix_fmt=%3:sar=%4/%5:time_base=%6/%7")
        .arg(width)
        .arg(height)
        .arg(pixelFormat)
        .arg(sarNum)
        .arg(sarDen)
        .arg(num)
        .arg(den);
}

QString Decoder::rasterFormatArgs(bool scaled)
{
    // A scaled picture keeps its chroma at full height: as sharp as scaling straight into
    // RGB was, where 4:2:0 at the output size lost 5 dB on coloured edges. A picture that
    // is not scaled passes in the decoder's own 4:2:0, untouched.
    return scaled ? QStringLiteral("pix_fmts=yuv422p") : QStringLiteral("pix_fmts=yuv420p");
}

bool Decoder::scalesDown(QSize target, QSize video)
{
    const QSize box = scaleBox(target, video);
    return (box.width() > 0 && box.width() < video.width()) || (box.height() > 0 && box.height() < video.height());
}

QSize Decoder::scaleBox(QSize target, QSize video)
{
    // 0 asks the scaler for the input's own size.
    return QSize(target.width() > 0 ? qMin(target.width(), video.width()) : 0,
                 target.height() > 0 ? qMin(target.height(), video.height()) : 0);
}

QString Decoder::scaleArgs(int width, int height, int quality)
{
    const char *flags = quality == 3 ? "neighbor" : quality == 2 ? "bilinear" : "bicubic";
    return QStringLiteral("w=%1:h=%2:force_original_aspect_ratio=decrease:flags=%3")
        .arg(width)
        .arg(height)
        .arg(QLatin1String(flags));
}

AVFilterContext *Decoder::makeFilter(AVFilterGraph *graph, const char *filter, const char *name,
                                     const QString &args, int createError, int initError, int threads,
                                     int threadType)
{
    const AVFilter *type = avfilter_get_by_name(filter);
    AVFilterContext *ctx = type ? avfilter_graph_alloc_filter(graph, type, name) : nullptr;
    if (!ctx)
        fail(createError);
    if (threads > 0)
        ctx->nb_threads = threads;
    if (threadType != 0)
        ctx->thread_type = threadType;
    const QByteArray a = args.toUtf8();
    const int r = avfilter_init_str(ctx, a.isEmpty() ? nullptr : a.constData());
    if (r < 0)
        fail(initError, r);
    return ctx;
}

// Decoder's thread, once the audio decoder is open: ain -> atempo -> avolume -> aformat -> aout.
// Returns the device and format the Player is to open.
OutputChoice Decoder::setUpAudioGraph()
{
    audioGraph = avfilter_graph_alloc();
    if (!audioGraph)
        fail(ErrorKind::AudioGraphAlloc);
    audioGraph->nb_threads = 1;

    // A decoder that names only a channel count gets the usual layout for it.
    quint64 mask = audioCodec->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? audioCodec->ch_layout.u.mask : 0;
    if (mask == 0) {
        AVChannelLayout layout;
        av_channel_layout_default(&layout, qMax(1, audioCodec->ch_layout.nb_channels));
        mask = layout.u.mask;
    }
    const char *sampleFormat = av_get_sample_fmt_name(audioCodec->sample_fmt);
    audioIn = makeFilter(audioGraph, "abuffer", "ain",
                         audioSourceArgs(sampleRate, sampleFormat ? sampleFormat : "", mask, audioTimeBaseNum,
                                         audioTimeBaseDen),
                         ErrorKind::AudioInCreate, ErrorKind::AudioInInit);
    AVFilterContext *tempo = makeFilter(audioGraph, "atempo", "atempo",
                                        QStringLiteral("tempo=%1").arg(number(rate)),
                                        ErrorKind::TempoCreate, ErrorKind::TempoInit);
    AVFilterContext *gain = makeFilter(audioGraph, "volume", "avolume",
                                       QStringLiteral("volume=%1").arg(number((options.aamp + 1) * volume)),
                                       ErrorKind::VolumeCreate, ErrorKind::VolumeInit);

    PlaybackStats::step(statsRecord, "audio_filters");
    const OutputChoice choice = chooseOutput(playback->sound(), options.audio, audioCodec->ch_layout.nb_channels,
                                             sampleRate);
    PlaybackStats::step(statsRecord, "output_chosen");
    AVFilterContext *format = makeFilter(audioGraph, "aformat", "aformat",
                                         QStringLiteral("sample_rates=%1:sample_fmts=%2:channel_layouts=%3c")
                                             .arg(choice.format.sampleRate())
                                             .arg(QString::fromLatin1(choice.sampleFormat))
                                             .arg(choice.format.channelCount()),
                                         ErrorKind::AudioFormatCreate, ErrorKind::AudioFormatInit);
    audioOut = makeFilter(audioGraph, "abuffersink", "aout", QString(), ErrorKind::AudioOutCreate,
                          ErrorKind::AudioOutInit);

    if (avfilter_link(audioIn, 0, tempo, 0) < 0)
        fail(ErrorKind::AudioInTempoLink);
    if (avfilter_link(tempo, 0, gain, 0) < 0)
        fail(ErrorKind::TempoVolumeLink);
    if (avfilter_link(gain, 0, format, 0) < 0)
        fail(ErrorKind::VolumeFormatLink);
    if (avfilter_link(format, 0, audioOut, 0) < 0)
        fail(ErrorKind::FormatAudioOutLink);
    const int r = avfilter_graph_config(audioGraph, nullptr);
    if (r < 0)
        fail(ErrorKind::AudioGraphConfig, r);

    return choice;
}

// Decoder's thread, once the video decoder is open: vin + voin -> vover [-> vscale -> vformat]
// -> vout.
void Decoder::setUpVideoGraph()
{
    videoGraph = avfilter_graph_alloc();
    if (!videoGraph)
        fail(ErrorKind::VideoGraphAlloc);
    // One thread: slice threads cost a third more CPU in all than they save in time, and
    // the scaler keeps well ahead of real time on one.
    videoGraph->thread_type = AVFILTER_THREAD_SLICE;
    videoGraph->nb_threads = 1;

    videoIn = makeFilter(videoGraph, "buffer", "vin",
                         videoSourceArgs(videoCodec->width, videoCodec->height, videoCodec->pix_fmt,
                                         videoCodec->sample_aspect_ratio.num, videoCodec->sample_aspect_ratio.den,
                                         videoTimeBaseNum, videoTimeBaseDen),
                         ErrorKind::VideoInCreate, ErrorKind::VideoInInit);
    const AVFrame *picture = overlayPictures.value(0);
    if (!picture)
        fail(ErrorKind::OverlayInCreate);
    overlayIn = makeFilter(videoGraph, "buffer", "voin",
                           videoSourceArgs(picture->width, picture->height, picture->format,
                                           picture->sample_aspect_ratio.num, picture->sample_aspect_ratio.den,
                                           videoTimeBaseNum, videoTimeBaseDen),
                           ErrorKind::OverlayInCreate, ErrorKind::OverlayInInit);
    AVFilterContext *over = makeFilter(videoGraph, "overlay", "vover", QStringLiteral("x=0:y=0:eval=init"),
                                       ErrorKind::OverlayCreate, ErrorKind::OverlayInit, 1);
    if (avfilter_link(videoIn, 0, over, 0) < 0)
        fail(ErrorKind::VideoInOverlayLink);
    if (avfilter_link(overlayIn, 0, over, 1) < 0)
        fail(ErrorKind::OverlayInOverlayLink);
    videoOut = makeFilter(videoGraph, "buffersink", "vout", QString(), ErrorKind::VideoOutCreate,
                          ErrorKind::VideoOutInit);

    if (options.vgpu) {
        if (avfilter_link(over, 0, videoOut, 0) < 0)
            fail(ErrorKind::OverlayVideoOutLink);
    } else {
        // Down to the media area, never up: a larger picture would only fill the queue; the
        // raster surface enlarges what it paints (MVideoC).
        const QSize target(targetWidth, targetHeight), video(videoCodec->width, videoCodec->height);
        const QSize box = scaleBox(target, video);
        videoGraphScales = scalesDown(target, video);
        AVFilterContext *scale = makeFilter(videoGraph, "scale", "vscale",
                                            scaleArgs(box.width(), box.height(), options.vquality),
                                            ErrorKind::ScaleCreate, ErrorKind::ScaleInit, 0,
                                            AVFILTER_THREAD_SLICE);
        // Scaled in planar YUV 4:2:2, which the scaler does at half the cost of scaling
        // straight into packed RGB; the raster surface converts each painted picture. A
        // picture that is not scaled passes in the decoder's 4:2:0 untouched.
        AVFilterContext *format = makeFilter(videoGraph, "format", "vformat", rasterFormatArgs(videoGraphScales),
                                             ErrorKind::VideoFormatCreate, ErrorKind::VideoFormatInit);
        if (avfilter_link(over, 0, scale, 0) < 0)
            fail(ErrorKind::OverlayScaleLink);
        if (avfilter_link(scale, 0, format, 0) < 0)
            fail(ErrorKind::ScaleFormatLink);
        if (avfilter_link(format, 0, videoOut, 0) < 0)
            fail(ErrorKind::FormatVideoOutLink);
    }
    const int r = avfilter_graph_config(videoGraph, nullptr);
    if (r < 0)
        fail(ErrorKind::VideoGraphConfig, r);
}

void Decoder::runCommands()
{
    const auto send = [](AVFilterGraph *graph, const char *target, const char *command, const QByteArray &value,
                         int error) {
        char reply[64];
        const int r = avfilter_graph_send_command(graph, target, command, value.constData(), reply, sizeof reply, 0);
        if (r < 0)
            fail(error, r);
    };
    if (resizePending && videoGraph && !options.vgpu) {
        const QSize target(targetWidth, targetHeight), video(videoCodec->width, videoCodec->height);
        resizePending = false;
        if (scalesDown(target, video) != videoGraphScales) {
            // From scaling to passing through or back: the picture format changes with it,
            // which a command cannot do. Nothing is kept inside the graph between pictures.
            avfilter_graph_free(&videoGraph);
            videoIn = overlayIn = videoOut = nullptr;
            setUpVideoGraph();
        } else {
            const QSize box = scaleBox(target, video);
            send(videoGraph, "vscale", "w", QByteArray::number(box.width()), ErrorKind::ScaleWidthCommand);
            send(videoGraph, "vscale", "h", QByteArray::number(box.height()), ErrorKind::ScaleHeightCommand);
        }
    }
    if (ratePending && audioGraph)
        send(audioGraph, "atempo", "tempo", number(rate).toLatin1(), ErrorKind::TempoCommand);
    if (volumePending && audioGraph)
        send(audioGraph, "avolume", "volume", number((options.aamp + 1) * volume).toLatin1(),
             ErrorKind::VolumeCommand);
    if (audioGraph) {
        ratePending = false;
        volumePending = false;
    }
}
