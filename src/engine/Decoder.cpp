#include "engine/Decoder.h"

#include "engine/Downloader.h"
#include "engine/MediaLog.h"
#include "engine/MediaSource.h"
#include "engine/PlaybackStats.h"
#include "engine/Player.h"
#include "engine/ResumeRule.h"
#include "engine/TavrelFormat.h"
#include "engine/audio/QtSoundDevice.h"
#include "platform/Log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
}

#include <QDir>
#include <QFile>
#include <QMetaMethod>

#include <cmath>
#include <vector>

namespace {

// A fully transparent picture, so the overlay always has its second input even when the
// course supplies none.
AVFrame *transparentPicture()
{
    AVFrame *picture = av_frame_alloc();
    if (!picture)
        return nullptr;
    picture->format = AV_PIX_FMT_YUVA420P;
    picture->width = 2;
    picture->height = 2;
    picture->sample_aspect_ratio = AVRational{1, 1};
    if (av_frame_get_buffer(picture, 0) < 0) {
        av_frame_free(&picture);
        return nullptr;
    }
    const uint8_t fill[4] = {16, 128, 128, 0}; // black, no alpha
    for (int plane = 0; plane < 4; ++plane) {
        const int rows = plane == 1 || plane == 2 ? 1 : 2;
        for (int y = 0; y < rows; ++y)
            memset(picture->data[plane] + y * picture->linesize[plane], fill[plane], size_t(picture->linesize[plane]));
    }
    return picture;
}

} // namespace

void Decoder::fail(int code, int detail)
{
    throw MediaError{code, detail, QString()};
}

Decoder::Decoder(std::unique_ptr<SoundDevice> sound)
{
    qRegisterMetaType<MediaItem *>("MediaItem*");
    qRegisterMetaType<AVFrame *>("AVFrame*");
    MediaLog::install();
    if (!sound)
        sound = std::make_unique<QtSoundDevice>();
    playback = std::make_unique<Player>(std::move(sound), &stopping);
    downloader = std::make_unique<Downloader>();
    if (AVFrame *picture = transparentPicture())
        overlayPictures.append(picture);

    // Pictures and device failures come from the Player's thread and go out as the
    // decoder's own signals; a picture nobody takes is freed rather than lost.
    connect(playback.get(), &Player::Paint, this, [this](AVFrame *frame) {
        PlaybackStats::step(statsRecord, "first_handed_on");
        if (isSignalConnected(QMetaMethod::fromSignal(&Decoder::Paint)))
            emit Paint(frame);
        else
            av_frame_free(&frame);
    }, Qt::DirectConnection);
    connect(playback.get(), &Player::Error, this, &Decoder::Error, Qt::DirectConnection);
    connect(playback.get(), &Player::Silent, this, &Decoder::Silent, Qt::DirectConnection);

    moveToThread(this);
    start(QThread::TimeCriticalPriority);
}

Decoder::~Decoder()
{
    if (isRunning())
        stop(true);
    playback->waitForRun();
    downloader.reset();
    playback.reset();
    for (AVFrame *picture : qAsConst(overlayPictures))
        av_frame_free(&picture);
}

void Decoder::setCourse(const QString &folder, const QString &base)
{
    mediaFolder = folder;
    remoteBase = base;
}

void Decoder::play(MediaItem *item, int resume, const Options &opts)
{
    ++pendingPlays;
    const bool low = opts.vlow && item->hasLow();
    Item it;
    it.item = item;
    it.folder = mediaFolder;
    it.remoteBase = remoteBase;
    it.name = item->baseName(low);
    it.size = low ? item->lowSize : item->size;
    it.hostMask = low ? item->lowHostMask : item->hostMask;
    it.sha = item->hash(low);
    {
        // Through a queue of our own rather than the captures of the queued call, so the
        // hand-over is ordered by a lock that ThreadSanitizer understands.
        std::lock_guard<std::mutex> lock(requestMutex);
        requests.push_back({it, opts, resume, stops, PlaybackStats::requested()});
    }
    QMetaObject::invokeMethod(this, &Decoder::openNext, Qt::QueuedConnection);
}

void Decoder::openNext()
{
    Request request;
    {
        std::lock_guard<std::mutex> lock(requestMutex);
        if (requests.empty())
            return;
        request = requests.front();
        requests.pop_front();
    }
    open(request);
    --pendingPlays;
    emit Closed();
}

void Decoder::stop(bool wait)
{
    // In this order: open() relies on a counted stop setting the flag after it.
    ++stops;
    stopping = true;
    playback->stopPlayer();
    if (wait) {
        quit();
        QThread::wait();
        std::lock_guard<std::mutex> lock(endMutex);
    }
}

bool Decoder::setPlaying(int state)
{
    if (stopping)
        return false;
    if (!playback->isRunningLoop() && state == 0)
        return false;
    const bool on = state < 0 ? !playback->isPlaying() : state != 0;
    playback->setPlaying(on);
    return on;
}

void Decoder::setRate(double factor)
{
    rate = factor;
    ratePending = true;
}

void Decoder::setVolume(double factor)
{
    volume = factor;
    volumePending = true;
}

void Decoder::seek(int seconds, int flags)
{
    std::lock_guard<std::mutex> lock(seekMutex);
    if (seekPending || !opened)
        return;
    seekSeconds = seconds;
    if (seconds <= available) {
        seekFlags = flags;
        seekPending = true;
        playback->clear();
    }
}

void Decoder::setSize(QSize size)
{
    targetWidth = size.width();
    targetHeight = size.height();
    resizePending = true;
}

void Decoder::setOverlayPictures(const QVector<AVFrame *> &pictures)
{
    QMetaObject::invokeMethod(this, [this, pictures] {
        for (AVFrame *picture : qAsConst(overlayPictures))
            av_frame_free(&picture);
        overlayPictures = pictures;
        if (overlayPictures.isEmpty()) {
            if (AVFrame *picture = transparentPicture())
                overlayPictures.append(picture);
        }
    }, Qt::QueuedConnection);
}

// ---- Opening -------------------------------------------------------------------------

void Decoder::open(const Request &request)
{
    const Item &item = request.item;
    const Options &opts = request.options;
    // The flag is cleared first and the stops counted after: stop() counts before it sets
    // the flag, so a stop at any moment either is counted here or sets the flag again
    // after this clear. Checking first would let a stop between the check and the clear
    // be undone, and a stopped item would run on while the item played next waits.
    stopping = false;
    if (openingHook)
        openingHook();
    if (stops != request.stopsAtPlay) {
        stopping = true;
        return;
    }
    statsRecord = request.statsRecord;
    const qint64 decodedBefore = videoDecoded;
    const qint64 droppedBefore = videoDropped;
    droppedBeforeFirstPicture = 0;
    options = opts;
    seekPending = false;
    seeked = false;
    videoFrameCount = 0;
    available = -1;
    lastAudioSecond = -1;
    durationSeconds = -1;
    emit Playing(PlayingReport::OpeningStarts);

    downloader->setRemoteBase(item.remoteBase);
    QFile file(QDir(item.folder).filePath(item.name + QStringLiteral(".tavrel")));
    MediaSource source(*downloader, file, item.size, stopping, seekPending);
    source.setCacheMiB(opts.pcache);
    source.setPlayOut([this] { playback->drainWait(); });
    connect(&source, &MediaSource::Loading, this, &Decoder::Loading, Qt::DirectConnection);
    connect(&source, &MediaSource::Downloading, this, [this](int seconds) {
        available = seconds;
        emit Downloading(seconds);
    }, Qt::DirectConnection);

    qCDebug(logEngine).noquote() << "opening" << file.fileName() << "at second" << request.resume;
    try {
        openItem(item, file, source, request.resume);
    } catch (const MediaError &e) {
        // The error card logs what the user sees; here only the media library's words.
        if (!stopping && e.code != 0) {
            char words[AV_ERROR_MAX_STRING_SIZE] = {};
            if (e.detail < 0)
                av_strerror(e.detail, words, sizeof words);
            qCDebug(logEngine).noquote() << "opening ended with" << e.code << e.detail << words;
            emit Error(e.code, e.detail, e.text);
        }
    }
    qCDebug(logEngine).noquote() << "closed" << file.fileName();

    playback->stopPlayer();
    downloader->stop();
    file.close();
    cleanup();
    PlaybackStats::finish(statsRecord, videoDecoded - decodedBefore, videoDropped - droppedBefore,
                          droppedBeforeFirstPicture);
    std::lock_guard<std::mutex> lock(endMutex);
}

void Decoder::openItem(const Item &item, QFile &file, MediaSource &source, int resume)
{
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        fail(ErrorKind::FileOpen, int(file.error()));
    if (!source.startDownload(item.name, item.hostMask, item.sha))
        source.waitUntilReady();
    PlaybackStats::step(statsRecord, "file_ready");

    openContainer(source);
    for (unsigned i = 0; i < formatContext->nb_streams; ++i) {
        if (stopping)
            fail(ErrorKind::Stopped);
        AVStream *stream = formatContext->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !videoStream)
            setUpVideo(stream);
        else if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && !audioStream)
            setUpAudio(stream);
    }
    if (stopping)
        fail(ErrorKind::Stopped);
    PlaybackStats::step(statsRecord, "decoders_and_graphs");
    opened = true;
    emit Started(item.item, videoCodec ? videoCodec->width : 0, videoCodec ? videoCodec->height : 0);

    if (audioStream)
        source.setAudioIndex(audioStream, durationSeconds);
    if (resume < source.availability() && ResumeRule::worthResuming(resume, durationSeconds)) {
        seekSeconds = resume;
        seekPending = true;
    }
    decodeLoop(source);
}

void Decoder::openContainer(MediaSource &source)
{
    formatContext = avformat_alloc_context();
    if (!formatContext)
        fail(ErrorKind::ContainerAlloc);
    auto *buffer = static_cast<uint8_t *>(av_malloc(MediaSource::bufferSize));
    if (buffer)
        io = avio_alloc_context(buffer, MediaSource::bufferSize, 0, &source, &MediaSource::readPacket,
                                nullptr, &MediaSource::seekPacket);
    if (!io) {
        av_free(buffer);
        fail(ErrorKind::InputContextAlloc);
    }
    int r = tavrelOpenInput(&formatContext, io);
    if (r < 0) {
        source.rethrow();
        fail(ErrorKind::ContainerOpen, r);
    }
    PlaybackStats::step(statsRecord, "container_opened");
    r = probeStreams(formatContext);
    if (r < 0) {
        source.rethrow();
        fail(ErrorKind::StreamInfo, r);
    }
    PlaybackStats::step(statsRecord, "stream_info");
    durationSeconds = int(formatContext->duration / 1000000);
    packet = av_packet_alloc();
    audioFrame = av_frame_alloc();
    videoFrame = av_frame_alloc();
    if (!packet || !audioFrame || !videoFrame)
        fail(ErrorKind::ContainerAlloc);
}

int Decoder::probeStreams(AVFormatContext *context)
{
    // The container's header already names every parameter of its streams; the probe
    // would decode the first picture only to learn the decoder's delay, which playing
    // does not use, and the opening would wait for it twice.
    std::vector<AVDictionary *> options(context->nb_streams, nullptr);
    for (unsigned i = 0; i < context->nb_streams; ++i)
        if (context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            av_dict_set(&options[i], "skip_frame", "all", 0);
    const int r = avformat_find_stream_info(context, options.empty() ? nullptr : options.data());
    for (AVDictionary *&o : options)
        av_dict_free(&o);
    return r;
}

void Decoder::setUpAudio(AVStream *stream)
{
    audioStream = stream;
    audioTimeBaseNum = stream->time_base.num;
    audioTimeBaseDen = stream->time_base.den;

    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        fail(ErrorKind::AudioDecoderFind);
    audioCodec = avcodec_alloc_context3(codec);
    if (!audioCodec)
        fail(ErrorKind::AudioDecoderAlloc);
    audioCodec->thread_count = 1;
    int r = avcodec_parameters_to_context(audioCodec, stream->codecpar);
    if (r < 0)
        fail(ErrorKind::AudioDecoderParams, r);
    r = avcodec_open2(audioCodec, codec, nullptr);
    if (r < 0)
        fail(ErrorKind::AudioDecoderOpen, r);
    sampleRate = audioCodec->sample_rate;

    const OutputChoice choice = setUpAudioGraph();
    PlaybackStats::step(statsRecord, "audio_graph");
    playback->startPlayback(choice.device, choice.format);
    PlaybackStats::step(statsRecord, "audio_started");
}

void Decoder::setUpVideo(AVStream *stream)
{
    videoStream = stream;
    videoTimeBaseNum = stream->time_base.num;
    videoTimeBaseDen = stream->time_base.den;

    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        fail(ErrorKind::VideoDecoderFind);
    videoCodec = avcodec_alloc_context3(codec);
    if (!videoCodec)
        fail(ErrorKind::VideoDecoderAlloc);
    int r = avcodec_parameters_to_context(videoCodec, stream->codecpar);
    if (r < 0)
        fail(ErrorKind::VideoDecoderParams, r);
    videoCodec->thread_count = 1;
    videoCodec->thread_type = FF_THREAD_FRAME;
    r = avcodec_open2(videoCodec, codec, nullptr);
    if (r < 0)
        fail(ErrorKind::VideoDecoderOpen, r);
    PlaybackStats::step(statsRecord, "video_decoder");
    setUpVideoGraph();
    PlaybackStats::step(statsRecord, "video_graph");
}

// ---- Decode loop ---------------------------------------------------------------------

void Decoder::decodeLoop(MediaSource &source)
{
    while (!stopping) {
        if (seekPending)
            runSeek();
        runCommands();

        av_packet_unref(packet);
        const int r = av_read_frame(formatContext, packet);
        if (r < 0) {
            source.rethrow(); // a failure met inside the input context, or the stop record
            if (stopping)
                break;
            if (r == AVERROR(EAGAIN))
                continue;
            if (r != AVERROR_EOF)
                fail(ErrorKind::PacketRead, r);
            endOfMedia();
            continue;
        }
        if (audioStream && packet->stream_index == audioStream->index)
            audioStep(packet);
        else if (videoStream && packet->stream_index == videoStream->index)
            videoStep(packet);
    }
}

void Decoder::runSeek()
{
    AVStream *stream = videoStream ? videoStream : audioStream;
    const AVRational tb = stream->time_base;
    int64_t target = int64_t(seekSeconds) * tb.den / qMax(1, tb.num);
    if (stream->duration > 0)
        target = qMin<int64_t>(target, stream->duration);
    target = qMax<int64_t>(target, 0);
    if (videoStream) {
        av_seek_frame(formatContext, videoStream->index, target, seekFlags);
        avcodec_flush_buffers(videoCodec);
        playback->clear();
        playback->setResync();
    } else {
        av_seek_frame(formatContext, audioStream->index, target, AVSEEK_FLAG_ANY);
        // The loop may have queued a frame or two of the old position after the caller's
        // clear; they would be heard as a click.
        playback->clear();
    }
    if (audioCodec)
        avcodec_flush_buffers(audioCodec);
    avformat_flush(formatContext);
    avio_flush(io);
    videoFrameCount = 0;
    seekPending = false;
    seeked = true;
}

void Decoder::audioStep(AVPacket *k)
{
    if (avcodec_send_packet(audioCodec, k) < 0 || avcodec_receive_frame(audioCodec, audioFrame) < 0)
        return;
    const int second = int(int64_t(audioTimeBaseNum) * k->pts / qMax(1, audioTimeBaseDen));
    if (second != lastAudioSecond) {
        lastAudioSecond = second;
        emit Playing(second, seeked);
        seeked = false;
    }
    const int r = av_buffersrc_add_frame_flags(audioIn, audioFrame,
                                               AV_BUFFERSRC_FLAG_KEEP_REF | AV_BUFFERSRC_FLAG_NO_CHECK_FORMAT);
    av_frame_unref(audioFrame);
    if (r < 0)
        return;
    for (;;) {
        AVFrame *out = av_frame_alloc();
        if (!out || av_buffersink_get_frame(audioOut, out) < 0) {
            av_frame_free(&out);
            break;
        }
        playback->append(out);
    }
}

void Decoder::videoStep(AVPacket *k)
{
    if (avcodec_send_packet(videoCodec, k) < 0 || avcodec_receive_frame(videoCodec, videoFrame) < 0)
        return;
    PlaybackStats::step(statsRecord, "first_decoded");
    ++videoDecoded;
    const double m = videoFrameCount;
    videoFrameCount = m + 1;
    // Nothing is dropped before the first picture has gone out, and a short queue counts
    // only once playback has filled its buffers: at the start the device's empty buffer
    // takes the sound as fast as it comes, and the queue is short for a moment although
    // the decoder is well ahead.
    if (dropping && m != 0 && !playback->isResyncing() && playback->picturesHandedOn() > 0
        && (std::fmod(videoFrameCount, rate) >= 1 || (playback->count() <= 3 && playback->isSettled()))) {
        av_frame_unref(videoFrame);
        ++videoDropped;
        if (playback->picturesHandedOn() == 0)
            ++droppedBeforeFirstPicture;
        return;
    }
    AVFrame *picture = overlayPictures.first();
    picture->pts = videoFrame->pts;
    if (av_buffersrc_add_frame_flags(overlayIn, picture, AV_BUFFERSRC_FLAG_KEEP_REF) < 0) {
        av_frame_unref(videoFrame);
        fail(ErrorKind::OverlayPush);
    }
    const int r = av_buffersrc_add_frame_flags(videoIn, videoFrame, AV_BUFFERSRC_FLAG_KEEP_REF);
    av_frame_unref(videoFrame);
    if (r < 0)
        fail(ErrorKind::FramePush, r);
    AVFrame *out = av_frame_alloc();
    if (out && av_buffersink_get_frame(videoOut, out) >= 0) {
        PlaybackStats::step(statsRecord, "first_filtered");
        playback->append(out);
    } else {
        av_frame_free(&out);
    }
}

void Decoder::endOfMedia()
{
    atEnd = true;
    playback->drainWait();
    bool rewind = false;
    {
        std::lock_guard<std::mutex> lock(seekMutex);
        atEnd = false;
        // A seek while waiting (it clears the queue) moves away from the end: no end report.
        if (seekPending)
            return;
        // Claimed here, so that a seek coming after this point waits for the rewind
        // instead of being taken and then paused.
        if (opened && available >= 0) {
            seekSeconds = 0;
            seekFlags = SeekFlag::Nearest;
            seekPending = true;
            rewind = true;
        }
    }
    emit Playing(PlayingReport::MediaEnded);
    if (!stopping && playback->isRunningLoop())
        playback->setPlaying(false);
    if (rewind) {
        playback->clear();
        return;
    }
    // Nothing to rewind to: wait for a seek or the stop instead of reading the end again.
    while (!stopping && !seekPending)
        QThread::msleep(50);
}

void Decoder::cleanup()
{
    audioStream = nullptr;
    videoStream = nullptr;
    opened = false;
    avcodec_free_context(&audioCodec);
    avfilter_graph_free(&audioGraph);
    avcodec_free_context(&videoCodec);
    avfilter_graph_free(&videoGraph);
    audioIn = audioOut = videoIn = overlayIn = videoOut = nullptr;
    // The format context goes first: closing it may still touch the input context.
    avformat_close_input(&formatContext);
    if (io) {
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
    av_packet_free(&packet);
    av_frame_free(&audioFrame);
    av_frame_free(&videoFrame);
}
