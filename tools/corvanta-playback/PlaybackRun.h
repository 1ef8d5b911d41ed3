// One headless playback of a tavrel file through the Decoder and the Player, with a
// frame-counting picture sink, scripted seeks and a JSON account of what happened.
#pragma once

#include "engine/Decoder.h"

class QCommandLineParser;

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <mutex>
#include <QObject>
#include <QSize>
#include <QTemporaryDir>
#include <QVector>

#include <atomic>
#include <memory>

struct PlaybackOptions {
    struct Seek {
        int target = 0;        // second, or a jump when relative
        int at = 0;            // when the position report reaches this second
        bool relative = false; // "+10@20" / "-10@40": a jump from the reported second
    };
    QString file;
    double rate = 1.0;
    double volume = 1.0;
    QVector<Seek> seeks;
    QString audio = QStringLiteral("capture"); // "qt", "capture" or "fast"
    bool vgpu = false;
    int quality = 1;
    QSize size;              // empty: the video's own size
    QString remote;          // "LIDHEX/CIDHEX": fill the file from the download hosts
    qint64 bytes = 0;        // the item's size with remote
    int hosts = 0;           // the item's host mask with remote
    bool dropping = true;    // false: every frame is filtered (benchmark)
    bool mark = false;       // announce the first picture and each seek's on stderr
    int timeoutSeconds = 0;  // 0: none

    // The options and the file, declared on the program's parser.
    static void declare(QCommandLineParser &parser);
    // Takes the values that `parser` parsed; returns what is wrong with them, or "".
    QString read(const QCommandLineParser &parser);
    // declare(), parse and read() at once, for a command line without the program name.
    QString parse(const QStringList &arguments);
};

class PlaybackRun : public QObject
{
    Q_OBJECT
public:
    explicit PlaybackRun(const PlaybackOptions &options);
    ~PlaybackRun() override;

    // Sets up the item and the decoder and starts playing; the error text, or "".
    QString start();
    QJsonObject result() const;
    bool failed() const { return !errors.isEmpty(); }

signals:
    void finished();

private:
    void onPlaying(int second, bool seeked);
    void onPaint(AVFrame *frame); // on the Player's thread
    void finish();

    PlaybackOptions options;
    std::unique_ptr<Decoder> decoder;
    MediaItem item;
    QTemporaryDir folder; // holds a link when the file's name is not an identifier
    QElapsedTimer clock;
    bool done = false;

    // Main thread.
    QVector<int> positions;
    QJsonArray errors;
    int nextSeek = 0;
    int lastSecond = -1;
    qint64 seekStartedMs = -1;
    QVector<qint64> seekMs;
    bool hasVideo = false;
    qint64 firstAudioMs = -1;

    // Player's thread writes, main thread reads after the decoder stopped or under mutex.
    mutable std::mutex paintMutex;
    bool ended = false; // the end report was made (decoder's thread); later pictures are the rewind's
    qint64 firstPaintMs = -1;
    qint64 framesShown = 0;
    qint64 maxAudioLag = 0;       // audio bytes taken but not yet written at a picture
    qint64 picturesEarly = 0;     // pictures shown while a period or more of audio before them was unwritten
    QSize lastPictureSize;
    int lastPictureFormat = -1;
};
