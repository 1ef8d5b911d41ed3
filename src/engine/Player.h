// The playback thread: takes filtered frames off the decoder's queue in decoding order,
// writes the sound to the device in whole periods and hands each picture on as soon as
// the sound decoded before it has been written. The device's consumption is the only
// clock: the player blocks while the device is full, the decoder while the queue is full.
//
// A machine without sound still plays: when the output will not open, fails, or takes
// nothing for stallMs while playing, the run goes on with a silent device that drains at
// the same rate on a monotonic clock, keeping what was queued, so pictures, position and
// the end of the media come as with sound. Each run tries the real output again first.
#pragma once

#include "engine/audio/SoundDevice.h"

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

struct AVFrame;

class Player : public QThread
{
    Q_OBJECT
public:
    static constexpr int queueLimit = 30; // append waits once the queue holds more
    // Pictures are also held to a budget of bytes: at the size of a small window thirty
    // frames are a few MiB, at full-screen size thirty frames (a dozen pictures) would be
    // forty. Past the budget append waits too, though always room for minPictures.
    static constexpr qint64 pictureBudget = 9 * 1024 * 1024;
    static constexpr int minPictures = 3;
    // An output that takes nothing for this long while it is written to has gone (a sound
    // server that died is not always reported as an error). Well above the couple of
    // seconds an idle server may take to start a new stream.
    static constexpr int stallMs = 4000;

    // `stopFlag` is the decoder's stop flag, set when the device fails. The player owns
    // the sound device.
    Player(std::unique_ptr<SoundDevice> sound, std::atomic<bool> *stopFlag, QObject *parent = nullptr);
    ~Player() override; // stops and waits; frees what is still queued

    SoundDevice &sound() const { return *device; }

    // Decoder thread. Waits once for room while the queue is full (more than queueLimit
    // frames, or pictures past the budget), then takes ownership of `frame`: queued while
    // running, freed otherwise.
    void append(AVFrame *frame);
    // Any thread. Frees every queued frame.
    void clear();
    // Any thread.
    int count() const;
    // Decoder thread, and the main window's through the decoder's stop. Ends the loop,
    // wakes every waiter and frees the queue. Does not wait for the thread.
    void stopPlayer();
    // Decoder thread. Returns when the queue is empty and the frame taken last has been
    // handed on (shown, or its sound written), or when the player no longer runs (polled
    // every 50 ms).
    void drainWait() const;
    // Any thread: frames queued or taken and not yet handed on.
    bool isDrained() const;
    // Decoder thread, at audio set-up: waits for the previous run to end, then runs the
    // loop on `output` with `format` at the highest priority, playing.
    void startPlayback(const SoundOutputInfo &output, const QAudioFormat &format);
    // Waits for the loop's thread to end (after stopPlayer or a device failure).
    void waitForRun();

    // Any thread.
    void setPlaying(bool on);
    bool isPlaying() const { return playing; }
    bool isRunningLoop() const { return running; }
    // Decoder thread, after a seek with video: audio is discarded until the next picture
    // has been shown, even while paused.
    void setResync();
    bool isResyncing() const { return resync; }

    // Counters for the harness and the tests; any thread.
    qint64 audioBytesTaken() const { return bytesTaken; }     // audio taken off the queue and kept
    qint64 audioBytesWritten() const { return bytesWritten; } // accepted by the device
    qint64 picturesHandedOn() const { return pictures; }       // since the run started
    // Since the run started or the queue was last cleared, the queue has once been full
    // or a second of sound has gone to the device: a queue that runs low now means the
    // decoder is behind, not that playback is still filling its buffers.
    bool isSettled() const;
    int period() const { return periodBytes; }
    // The format of the current or last run; read it only while the loop is not starting.
    QAudioFormat outputFormat() const { return format; }
    // The current or last run plays on the silent device.
    bool isSilent() const { return silentRun; }

signals:
    // Emitted on the player's thread. The receiver owns the frame; with no receiver the
    // player frees it.
    void Paint(AVFrame *frame);
    // Emitted on the player's thread when not even the silent device opens: code 4, the
    // device's error.
    void Error(int code, int detail = 0, QString text = QString());
    // Emitted on the player's thread as each run starts (on with the output's error when
    // it plays silently) and when a run loses its output (on). The last one holds.
    void Silent(bool on, int error = 0);

protected:
    void run() override;

private:
    bool isFull() const; // under mutex
    bool writePeriods(QByteArray &fifo, QByteArray &transfer, int period);
    // Holds a picture back until the sound taken since the picture before has had time to
    // play (audioBytes at bytesPerSecond), at most maxPictureWaitMs and never longer than
    // the device has sound for; returns when a clear makes the picture stale, or on a
    // stop or a seek's resync.
    void pace(quint64 takenIn, qint64 audioBytes, double bytesPerSecond, int period);
    void failed(QAudio::Error error);
    // Closes the output that failed to open or, midPlay, while playing, and goes on with
    // the silent one; false, with the failure reported, if that will not open either.
    bool goSilent(QAudio::Error error, bool midPlay);
    // After the run's output failed with `error`: true when the run goes on silently;
    // otherwise the failure has been reported.
    bool recover(QAudio::Error error);

    std::unique_ptr<SoundDevice> device; // listing on the decoder's thread, output on this one
    std::unique_ptr<SoundDevice> silent; // the fallback; this thread only
    SoundDevice *out = nullptr;          // the run's output: device or silent; this thread only
    std::atomic<bool> silentRun{false};
    std::atomic<bool> *stopFlag;         // the decoder's

    // Written by the decoder's thread before start; read by the loop.
    SoundOutputInfo output;
    QAudioFormat format;

    // Plain flags written by the other threads and re-read by the loop after each wake-up;
    // their transitions happen under `mutex`.
    std::atomic<bool> running{false};
    std::atomic<bool> playing{false};
    std::atomic<bool> resync{false};

    // Standard mutex and conditions rather than Qt's, so that ThreadSanitizer sees them.
    mutable std::mutex mutex;             // guards the queue and its counts, holding and generation
    std::condition_variable framesReady;  // a frame was appended, or the player stopped
    std::condition_variable roomReady;    // a frame was taken, the queue cleared, or the player stopped
    std::condition_variable resume;       // playing switched on, a seek with video, a clear, or a stop
    std::deque<AVFrame *> queue;  // owns its frames
    int queued = 0;
    int picturesQueued = 0;
    qint64 pictureBytes = 0;      // the queued pictures' buffers
    bool holding = false;         // the loop has taken a frame and not yet handed it on
    quint64 generation = 0;       // counts clears, so the loop can tell stale pictures

    // The loop's own.
    static constexpr int maxPictureWaitMs = 60; // well inside the device's tenth of a second
    QElapsedTimer pictureClock;
    qint64 lastPictureNs = -1; // on pictureClock; -1 before the first picture of a run
    qint64 audioAtLastPicture = 0;

    // Written by the loop only.
    std::atomic<qint64> bytesTaken{0};
    std::atomic<qint64> bytesWritten{0};
    std::atomic<qint64> pictures{0}; // reset by startPlayback before the loop starts
    std::atomic<bool> filled{false};  // under mutex when set; reset by clear and startPlayback
    std::atomic<qint64> writtenAtClear{0};
    std::atomic<int> periodBytes{0};
};
