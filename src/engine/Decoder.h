// The decoder: opens a media item's local file (filled by the Downloader while it plays),
// decodes its AAC audio and optional H.264 video, runs each stream through a filter graph
// and hands every filtered frame, in decoding order, to the Player.
//
//   audio: ain (abuffer) -> atempo -> avolume -> aformat (the device's format) -> aout
//   video: vin + voin (overlay picture) -> vover -> [vscale -> vformat] -> vout
//          (the bracket is left out for the OpenGL surface, which scales itself; for
//          the raster surface the graph scales down to the media area only, and the
//          surface enlarges and converts to RGB what it paints)
//
// Threads: the Decoder is a thread object moved to itself; its event loop runs the
// openings (queued by play) and, inside each, the decode loop at time-critical priority.
// The main window's thread calls the setters below; they only set flags and values that
// the loop reads between packets. Teardown is stop(true) (stop, quit, wait), then delete.
//
// Trust what a signal carries: Playing reports are made on the decoder's thread as
// packets are read, about 31 frames ahead of what is heard; a query made right after a
// report may already see a later state.
#pragma once

#include "engine/MediaItem.h"
#include "engine/audio/OutputChoice.h"
#include "resources/Codes.h"

#include <QMetaType>
#include <QSize>
#include <QString>
#include <QThread>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

extern "C" {
#include <libavutil/frame.h>
}

struct AVCodecContext;
struct AVFilterContext;
struct AVFilterGraph;
struct AVFormatContext;
struct AVIOContext;
struct AVPacket;
struct AVStream;
struct MediaError;
class Downloader;
class MediaSource;
class Player;
class QFile;
class SoundDevice;

Q_DECLARE_METATYPE(MediaItem *)
Q_DECLARE_METATYPE(AVFrame *)

class Decoder : public QThread
{
    Q_OBJECT
public:
    // The settings an opening uses, filled by the caller from its own settings when it calls
    // play, so that the decoder's thread never reads them.
    struct Options {
        bool vlow = false;
        bool vgpu = false;
        int vquality = 1;
        int aamp = 0;
        int pcache = 2;
        AudioPreferences audio;
    };

    // Without a device the platform's own output (Qt Multimedia) is used.
    explicit Decoder(std::unique_ptr<SoundDevice> sound = nullptr);
    ~Decoder() override; // stop(true) if still running; then the Player and the Downloader

    // Main window's thread.
    void setCourse(const QString &mediaFolder, const QString &remoteBase);
    // Queues the opening of `item`, to resume at second `resume` (0 = from the start; used
    // only inside the playable range and when ResumeRule finds it worth resuming). The main
    // window stops the current item first and queues no new one while more than one play is
    // pending.
    void play(MediaItem *item, int resume, const Options &options);
    int pending() const { return pendingPlays; }
    // Ends the current opening; with wait also ends the thread and waits for it.
    void stop(bool wait = false);
    // A PlayRequest: play, pause or toggle. Returns the new playing flag, false when nothing
    // plays.
    bool setPlaying(int state);
    void setRate(double factor);
    void setVolume(double factor);
    // flags: a SeekFlag (back, forward, nearest). Ignored while a seek is pending,
    // when nothing is open, or beyond what is playable.
    void seek(int seconds, int flags);
    // The media area's size in device pixels.
    void setSize(QSize size);
    // The pictures composed over the video from the next opening on; the decoder owns
    // them. An empty list brings back the transparent default.
    void setOverlayPictures(const QVector<AVFrame *> &pictures);

    // For the playback tool and its benchmark: with false every decoded video frame is
    // filtered and queued.
    void setFrameDropping(bool on) { dropping = on; }
    // For the tests: run on the decoder's thread by each opening between clearing the stop
    // flag and looking for a stop made since its play. Set before play.
    void setOpeningHookForTests(std::function<void()> hook) { openingHook = std::move(hook); }

    // Queries for the tools and tests (any thread).
    Player &player() const { return *playback; }
    bool isOpened() const { return opened; }
    bool isStopped() const { return stopping; }
    // The end of the media was read; the player is playing out what is queued.
    bool isAtEnd() const { return atEnd; }
    int availableSeconds() const { return available; }
    int duration() const { return durationSeconds; }
    qint64 framesDecoded() const { return videoDecoded; }
    qint64 framesDropped() const { return videoDropped; }
    double currentRate() const { return rate; }

    // Filter arguments, exposed for the tests.
    static QString number(double value); // general form, six significant digits
    static QString audioSourceArgs(int sampleRate, const char *sampleFormat, quint64 layoutMask,
                                   int timeBaseNum, int timeBaseDen);
    static QString videoSourceArgs(int width, int height, int pixelFormat, int sarNum, int sarDen,
                                   int timeBaseNum, int timeBaseDen);
    static QString scaleArgs(int width, int height, int quality);
    // "vformat": the picture format the raster surface gets, scaled or not.
    static QString rasterFormatArgs(bool scaled);
    // The box "vscale" fits the picture into: the media area, but never larger than the
    // video (the raster surface enlarges); 0 keeps the video's own size.
    static QSize scaleBox(QSize target, QSize video);
    static bool scalesDown(QSize target, QSize video);
    // What an opening learns of its streams beyond the container's header (the library's
    // stream probe, which decodes no picture); 0 or a negative library error code.
    static int probeStreams(AVFormatContext *context);

signals:
    void Started(MediaItem *item, int width, int height);
    void Downloading(int t);
    void Loading(double progress, QString text = QString());
    void Playing(int second, bool seeked = false);
    // Emitted by the Player's thread; the receiver owns the frame (of several receivers,
    // exactly one may keep or free it). With no receiver the decoder frees it.
    void Paint(AVFrame *frame);
    void Error(int code, int detail = 0, QString text = QString());
    // Emitted by the Player's thread as its sound output starts (on: playing without
    // sound, with the output's error) and when the output is lost midway (on).
    void Silent(bool on, int error = 0);
    // An opening is over: its file is closed and the stream reader has stopped writing to it.
    // Emitted once for every play request, also for one dropped before it began, after
    // pending() has counted it off; nothing holds the file once pending() is 0.
    void Closed();

private:
    struct Item {
        MediaItem *item = nullptr;
        QString folder;     // the course's media folder
        QString remoteBase; // the course's remote media base
        QString name; // identifier in hexadecimal, plus "L" for the low-complexity file
        qint64 size = 0;
        int hostMask = 0;
        QByteArray sha; // of the complete file, empty = not given
    };

    struct Request {
        Item item;
        Options options;
        int resume = 0;
        int stopsAtPlay = 0;
        int statsRecord = 0; // PlaybackStats
    };
    void openNext();
    void open(const Request &request);
    void openItem(const Item &item, QFile &file, MediaSource &source, int resume);
    void openContainer(MediaSource &source);
    void setUpAudio(AVStream *stream);
    void setUpVideo(AVStream *stream);
    OutputChoice setUpAudioGraph();
    void setUpVideoGraph();
    void decodeLoop(MediaSource &source);
    void runSeek();
    void runCommands();
    void audioStep(AVPacket *packet);
    void videoStep(AVPacket *packet);
    void endOfMedia();
    void cleanup();
    // Ends the opening with the error (code, detail): throws a MediaError.
    [[noreturn]] static void fail(int code, int detail = 0);
    AVFilterContext *makeFilter(AVFilterGraph *graph, const char *filter, const char *name,
                                const QString &args, int createError, int initError,
                                int threads = 0, int threadType = 0);

    std::unique_ptr<Player> playback;
    std::unique_ptr<Downloader> downloader;

    // Written by the main window's thread, read by the decoder's between packets.
    std::atomic<double> rate{1.0};
    std::atomic<double> volume{1.0};
    std::atomic<bool> stopping{true};  // "stop": ends the current opening
    std::atomic<bool> resizePending{false}, ratePending{false}, volumePending{false};
    std::atomic<bool> seekPending{false};
    std::atomic<int> seekSeconds{0};
    std::atomic<int> seekFlags{0};
    // Orders a seek request against the end of the media's decision to rewind: one of the
    // two claims the pending seek, never both.
    std::mutex seekMutex;
    std::atomic<bool> atEnd{false};
    std::atomic<int> targetWidth{0}, targetHeight{0};
    std::atomic<int> pendingPlays{0};
    std::atomic<int> stops{0}; // counts stop calls: an opening queued before a stop is dropped
    std::atomic<bool> dropping{true};
    std::function<void()> openingHook; // handed over with the play request's lock
    // Taken by the decoder's thread at the end of each opening and by whoever waited for
    // that thread, so ThreadSanitizer sees the order that QThread::wait gives.
    std::mutex endMutex;

    // Play requests, handed from the main window's thread to the decoder's.
    std::mutex requestMutex;
    std::deque<Request> requests;

    // Main window's thread only; play() hands copies to the opening.
    QString mediaFolder;
    QString remoteBase;

    // Written by the decoder's thread, read anywhere.
    std::atomic<bool> opened{false};
    std::atomic<int> durationSeconds{-1};
    std::atomic<int> available{-1}; // also written by the Downloader's thread (availability)
    std::atomic<qint64> videoDecoded{0};
    std::atomic<qint64> videoDropped{0};
    std::atomic<int> statsRecord{0}; // the opening's PlaybackStats record; read by the Player's thread

    // Decoder's thread only.
    Options options;
    qint64 droppedBeforeFirstPicture = 0;
    bool seeked = false;
    double videoFrameCount = 0;
    int lastAudioSecond = -1;
    int sampleRate = 0;
    int audioTimeBaseNum = 1, audioTimeBaseDen = 1;
    int videoTimeBaseNum = 1, videoTimeBaseDen = 1;
    bool videoGraphScales = false; // the raster graph scales down (4:2:2) or passes through (4:2:0)
    QVector<AVFrame *> overlayPictures; // owned; the first is composed over the video

    // Library objects of one opening, decoder's thread only; cleanup() frees them all.
    AVFormatContext *formatContext = nullptr;
    AVIOContext *io = nullptr;
    AVStream *audioStream = nullptr;
    AVStream *videoStream = nullptr;
    AVCodecContext *audioCodec = nullptr;
    AVCodecContext *videoCodec = nullptr;
    AVFilterGraph *audioGraph = nullptr;
    AVFilterGraph *videoGraph = nullptr;
    AVFilterContext *audioIn = nullptr, *audioOut = nullptr;
    AVFilterContext *videoIn = nullptr, *overlayIn = nullptr, *videoOut = nullptr;
    AVPacket *packet = nullptr;
    AVFrame *audioFrame = nullptr;
    AVFrame *videoFrame = nullptr;
};
