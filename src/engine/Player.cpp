#include "engine/Player.h"

#include "engine/audio/SilentSoundDevice.h"
#include "platform/Log.h"
#include "resources/Codes.h"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
}

#include <QMetaMethod>

#include <chrono>

Player::Player(std::unique_ptr<SoundDevice> sound, std::atomic<bool> *stop, QObject *parent)
    : QThread(parent), device(std::move(sound)), silent(std::make_unique<SilentSoundDevice>()), stopFlag(stop)
{
}

Player::~Player()
{
    stopPlayer();
    waitForRun();
    clear();
}

void Player::waitForRun()
{
    wait();
    // The loop's last act is to take this lock; taking it here orders everything the loop
    // did before what follows, in a way ThreadSanitizer can see (QThread::wait it cannot).
    std::lock_guard<std::mutex> lock(mutex);
}

namespace {
// The one place that tells the log why a lesson plays without sound.
void logNoSound(QAudio::Error error, bool midPlay)
{
    static const char *const names[] = {"no error", "open error", "input/output error", "underrun", "fatal error"};
    const int e = int(error);
    qCWarning(logEngine, "No sound device: playing without sound (%s of the sound output: %s, %d)",
              midPlay ? "failure" : "opening", e >= 0 && e < 5 ? names[e] : "unknown", e);
}

qint64 bytesOf(const AVFrame *frame)
{
    qint64 bytes = 0;
    for (const AVBufferRef *buffer : frame->buf)
        if (buffer)
            bytes += qint64(buffer->size);
    return bytes;
}
} // namespace

bool Player::isFull() const
{
    return queued > queueLimit || (pictureBytes > pictureBudget && picturesQueued >= minPictures);
}

void Player::append(AVFrame *frame)
{
    std::unique_lock<std::mutex> lock(mutex);
    if (isFull())
        roomReady.wait(lock);
    if (running) {
        queue.push_back(frame);
        ++queued;
        if (frame->width != 0) {
            ++picturesQueued;
            pictureBytes += bytesOf(frame);
        }
        if (isFull())
            filled = true;
    } else {
        av_frame_free(&frame);
    }
    framesReady.notify_all();
}

void Player::clear()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (AVFrame *frame : queue)
        av_frame_free(&frame);
    queue.clear();
    queued = 0;
    picturesQueued = 0;
    pictureBytes = 0;
    ++generation;
    filled = false;
    writtenAtClear = bytesWritten.load();
    roomReady.notify_all();
    resume.notify_all(); // a picture held back is stale now
}

bool Player::isSettled() const
{
    if (filled)
        return true;
    const qint64 second = qint64(format.bytesPerFrame()) * format.sampleRate();
    return second > 0 && bytesWritten - writtenAtClear >= second;
}

int Player::count() const
{
    std::unique_lock<std::mutex> lock(mutex);
    return queued;
}

void Player::stopPlayer()
{
    {
        std::unique_lock<std::mutex> lock(mutex);
        running = false;
        playing = true;
        roomReady.notify_all();
        resume.notify_all();
        framesReady.notify_all();
    }
    clear();
}

bool Player::isDrained() const
{
    std::unique_lock<std::mutex> lock(mutex);
    return queued == 0 && !holding;
}

void Player::drainWait() const
{
    // An empty queue is not enough: the last frame may still be on its way to the screen
    // or the device, and the end of the media would be reported ahead of it.
    while (running && !isDrained())
        QThread::msleep(50);
}

void Player::startPlayback(const SoundOutputInfo &out, const QAudioFormat &f)
{
    waitForRun();
    output = out;
    format = f;
    {
        std::unique_lock<std::mutex> lock(mutex);
        running = true;
        playing = true;
        resync = false; // here, not in run: a seek may come before the thread is up
    }
    pictures = 0;
    filled = false;
    writtenAtClear = 0;
    start(QThread::TimeCriticalPriority);
}

void Player::setPlaying(bool on)
{
    std::unique_lock<std::mutex> lock(mutex);
    playing = on;
    if (on)
        resume.notify_all();
}

void Player::setResync()
{
    std::unique_lock<std::mutex> lock(mutex);
    resync = true;
    resume.notify_all();
    framesReady.notify_all();
}

static bool isFailure(QAudio::Error e)
{
    return e != QAudio::NoError && e != QAudio::UnderrunError;
}

void Player::failed(QAudio::Error error)
{
    if (stopFlag)
        *stopFlag = true;
    stopPlayer();
    emit Error(ErrorKind::AudioOutput, int(error));
}

bool Player::goSilent(QAudio::Error error, bool midPlay)
{
    logNoSound(error, midPlay);
    const int buffer = midPlay ? qMax(device->bufferSize(), periodBytes.load()) : 0;
    device->close();
    const int bytesPerFrame = format.bytesPerFrame();
    if (!silent->open(output, format, buffer > 0 ? buffer : format.sampleRate() * qMax(0, bytesPerFrame) / 10)) {
        out = nullptr;
        failed(isFailure(error) ? error : QAudio::OpenError);
        return false;
    }
    out = silent.get();
    silentRun = true;
    emit Silent(true, int(error));
    return true;
}

bool Player::recover(QAudio::Error error)
{
    if (out == device.get())
        return goSilent(error, true);
    failed(error);
    return false;
}

// Holds a picture back; see the header.
void Player::pace(quint64 takenIn, qint64 audioBytes, double bytesPerSecond, int period)
{
    if (lastPictureNs < 0 || bytesPerSecond <= 0)
        return;
    // Held no longer than the sound the device still has to play, less a period: holding a
    // picture never lets the device run dry (and a device without a clock holds nothing).
    const qint64 buffered = qint64(out->bufferSize()) - out->bytesFree() - period;
    const auto nanos = [bytesPerSecond](qint64 bytes) { return qint64(double(bytes) / bytesPerSecond * 1e9); };
    const qint64 now = pictureClock.nsecsElapsed();
    // A millisecond early is on time: waking overshoots.
    const qint64 due = qMin(qMin(lastPictureNs + nanos(audioBytes) - 1000000, now + nanos(buffered)),
                            now + qint64(maxPictureWaitMs) * 1000000);
    if (due <= now)
        return;
    std::unique_lock<std::mutex> lock(mutex);
    resume.wait_for(lock, std::chrono::nanoseconds(due - now),
                    [&] { return !running || !playing || resync || takenIn != generation; });
}

// Writes whole periods while the FIFO holds one; false when the loop has to end. A period
// the failing output did not take goes to the silent one.
bool Player::writePeriods(QByteArray &fifo, QByteArray &transfer, int period)
{
    int head = 0;
    while (fifo.size() - head >= period) {
        memcpy(transfer.data(), fifo.constData() + head, size_t(period));
        head += period;
        QElapsedTimer waited;
        waited.start();
        qint64 done = 0;
        while (done < period) {
            QAudio::Error e = out->error();
            if (!isFailure(e) && waited.elapsed() >= stallMs)
                e = QAudio::IOError; // took nothing all that time: gone
            if (isFailure(e)) {
                if (!recover(e))
                    return false;
                waited.start();
                done = 0; // the period goes again, whole, to the silent output
                continue;
            }
            if (done == 0 && out->bytesFree() < period) {
                if (!running)
                    return false;
                QThread::msleep(3);
                continue;
            }
            const qint64 n = out->write(transfer.constData() + done, period - done);
            if (n < 0) {
                if (!recover(isFailure(out->error()) ? out->error() : QAudio::IOError))
                    return false;
                waited.start();
                done = 0;
                continue;
            }
            if (n == 0) {
                if (!running)
                    return false;
                QThread::msleep(3);
            } else {
                waited.start();
            }
            done += n;
        }
        bytesWritten += period;
    }
    fifo.remove(0, head);
    return true;
}

void Player::run()
{
    const int bytesPerFrame = format.bytesPerFrame();
    silentRun = false;
    out = device.get();
    if (bytesPerFrame <= 0) {
        failed(QAudio::OpenError);
        device->close();
        std::lock_guard<std::mutex> lock(mutex); // see waitForRun
        return;
    }
    if (device->open(output, format, format.sampleRate() * bytesPerFrame / 10)) {
        emit Silent(false);
    } else {
        const QAudio::Error e = device->error();
        if (!goSilent(isFailure(e) ? e : QAudio::OpenError, false)) {
            std::lock_guard<std::mutex> lock(mutex); // see waitForRun
            return;
        }
    }
    int period = out->periodSize();
    const int buffer = out->bufferSize();
    if (period <= 0)
        period = qMax(1, format.sampleRate() / 50) * bytesPerFrame;
    if (buffer > 0 && period > buffer)
        period = buffer;
    periodBytes = period;
    QByteArray fifo;
    fifo.reserve(2 * qMax(buffer, period));
    QByteArray transfer(period, Qt::Uninitialized);
    const QMetaMethod paintSignal = QMetaMethod::fromSignal(&Player::Paint);
    const double bytesPerSecond = double(bytesPerFrame) * format.sampleRate();
    pictureClock.start();
    lastPictureNs = -1;

    while (running) {
        AVFrame *frame = nullptr;
        quint64 takenIn = 0;
        {
            std::unique_lock<std::mutex> lock(mutex);
            while (running && !playing && !resync)
                resume.wait(lock);
            while (running && queue.empty() && (playing || resync))
                framesReady.wait(lock);
            if (!running || queue.empty() || (!playing && !resync))
                continue;
            frame = queue.front();
            takenIn = generation;
            queue.pop_front();
            --queued;
            if (frame->width != 0) {
                --picturesQueued;
                pictureBytes -= bytesOf(frame);
            }
            holding = true;
            roomReady.notify_all();
        }
        bool keepGoing = true;
        bool endsResync = false;
        if (frame->width != 0) {
            // A device that takes its sound in bursts releases several pictures at once;
            // the surface would paint only the last of them.
            if (!resync)
                pace(takenIn, bytesTaken - audioAtLastPicture, bytesPerSecond, period);
            lastPictureNs = pictureClock.nsecsElapsed();
            audioAtLastPicture = bytesTaken;
            ++pictures;
            if (isSignalConnected(paintSignal))
                emit Paint(frame);
            else
                av_frame_free(&frame);
            // A picture taken before the latest clear belongs to the old position and
            // must not end the resync of a seek.
            endsResync = true;
        } else if (resync) {
            av_frame_free(&frame);
        } else if (const QAudio::Error e = out->error(); isFailure(e) && !recover(e)) {
            av_frame_free(&frame);
            keepGoing = false;
        } else {
            const int bytes = bytesPerFrame * frame->nb_samples;
            fifo.append(reinterpret_cast<const char *>(frame->data[0]), bytes);
            av_frame_free(&frame);
            bytesTaken += bytes;
            keepGoing = writePeriods(fifo, transfer, period);
        }
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (endsResync && takenIn == generation)
                resync = false;
            holding = false;
        }
        if (!keepGoing)
            break;
    }
    if (out)
        out->close();
    out = nullptr;
    std::lock_guard<std::mutex> lock(mutex); // see waitForRun
}
