/*
 * Plays the part of a sound output without hardware: bytes written go into a simulated buffer that
 * a running clock empties at the opened format's byte rate, and they can be kept for later
 * inspection. open() sizes the buffer and resets the counters; write(), bytesFree() and error()
 * first bring the fill level up to date through levelNow(), so no thread or timer drains it.
 * Stalls and errors are set in advance as byte counts, compared with what has been written since
 * the last open(). One mutex guards the state that the setters, the queries and the playing side
 * share.
 */
#include "engine/audio/CaptureSoundDevice.h"


CaptureSoundDevice::CaptureSoundDevice()
{
    list = {{QStringLiteral("default"), QStringLiteral("Default Output Device")}};
    preferred = pcmFormat(44100, 2);
    clock.start();
}

void CaptureSoundDevice::setOutputs(const QVector<SoundOutputInfo> &outputs, int index)
{
    std::lock_guard<std::mutex> lock(mutex);
    list = outputs;
    defaultIndex = index;
}

void CaptureSoundDevice::setPreferredFormat(const QAudioFormat &f)
{
    std::lock_guard<std::mutex> lock(mutex);
    preferred = f;
}

// The error shows once `bytes` have been written since open(): 0 fails right after opening, a
// negative count never. write() doesn't look at it and goes on accepting data.
void CaptureSoundDevice::failAfter(qint64 bytes, QAudio::Error error)
{
    std::lock_guard<std::mutex> lock(mutex);
    failAt = bytes;
    failError = error;
}

// The threshold is tested before a write, not within it: with 1000 set and 900 written, a write of
// 400 still goes in whole if there is room, and the next one gets 0.
void CaptureSoundDevice::stallAfter(qint64 bytes)
{
    std::lock_guard<std::mutex> lock(mutex);
    stallAt = bytes;
}

// Read only by open(), so a device already open keeps its period.
void CaptureSoundDevice::setPeriodMs(int ms)
{
    std::lock_guard<std::mutex> lock(mutex);
    periodMs = ms;
}

void CaptureSoundDevice::setDrainStepMs(int ms)
{
    std::lock_guard<std::mutex> lock(mutex);
    drainStepMs = qMax(0, ms);
}

void CaptureSoundDevice::setRecording(bool on)
{
    std::lock_guard<std::mutex> lock(mutex);
    recording = on;
}

// The format last asked for, even if open() refused it or the device has since been closed.
QAudioFormat CaptureSoundDevice::openedFormat() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return format;
}

SoundOutputInfo CaptureSoundDevice::openedDevice() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return device;
}

int CaptureSoundDevice::requestedBuffer() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return requested;
}

int CaptureSoundDevice::openCount() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return opens;
}

qint64 CaptureSoundDevice::bytesWritten() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return written;
}

QByteArray CaptureSoundDevice::captured() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return data;
}

double CaptureSoundDevice::secondsWritten() const
{
    std::lock_guard<std::mutex> lock(mutex);
    const int bpf = format.bytesPerFrame();
    return bpf > 0 && format.sampleRate() > 0 ? double(written) / bpf / format.sampleRate() : 0.0;
}

// Not reset by open(), so it covers every opening of this object.
bool CaptureSoundDevice::underrunSeen() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return underrunEver;
}

QVector<SoundOutputInfo> CaptureSoundDevice::outputs() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return list;
}

SoundOutputInfo CaptureSoundDevice::defaultOutput() const
{
    std::lock_guard<std::mutex> lock(mutex);
    if (defaultIndex >= 0 && defaultIndex < list.size())
        return list.at(defaultIndex);
    return {};
}

QAudioFormat CaptureSoundDevice::preferredFormat(const SoundOutputInfo &) const
{
    std::lock_guard<std::mutex> lock(mutex);
    return preferred;
}

bool CaptureSoundDevice::open(const SoundOutputInfo &d, const QAudioFormat &f, int bufferBytes)
{
    std::lock_guard<std::mutex> lock(mutex);
    ++opens;
    device = d;
    format = f;
    requested = bufferBytes;
    written = 0;
    data.clear();
    underrun = false;
    const int bpf = f.bytesPerFrame();
    // Like a real device: only a listed output opens, and only with a usable format.
    if (!list.contains(d) || !f.isValid() || bpf <= 0 || f.codec() != QLatin1String("audio/pcm")) {
        isOpen = false;
        openFailed = true;
        return false;
    }
    openFailed = false;
    // At least one frame, in whole frames: 44100 Hz, 10 ms and 4-byte frames give 441 frames, 1764
    // bytes.
    period = qMax(1, f.sampleRate() * periodMs / 1000) * bpf;
    // Rounded down to whole frames, then raised to two periods if smaller: with that period, a
    // request for 1001 bytes becomes 1000, then 3528.
    buffer = qMax(bufferBytes / bpf * bpf, 2 * period);
    level = 0;
    drainedAt = clock.nsecsElapsed();
    isOpen = true;
    return true;
}

// Call with the mutex held and the device open: std::mutex can't be locked twice by one thread,
// and the rate is a divisor.
qint64 CaptureSoundDevice::levelNow() const
{
    const qint64 now = clock.nsecsElapsed();
    const qint64 rate = qint64(format.sampleRate()) * format.bytesPerFrame();
    qint64 drained = (now - drainedAt) * rate / 1000000000;
    if (drainStepMs > 0) {
        // Whole steps only; the clock then advances by whole steps too.
        const qint64 step = qMax<qint64>(1, rate * drainStepMs / 1000);
        // At 176400 bytes/s and a 10 ms step, 25 ms drain 3528 bytes, not 4410; the other 5 ms
        // count towards the next step.
        drained = drained / step * step;
    }
    if (drained > 0) {
        // Advance the clock only by what was drained so no fraction of a byte is lost.
        drainedAt += drained * 1000000000 / rate;
        // Reaching exactly zero counts as an underrun, but a buffer that was already empty raises
        // none, so an opened device that has had no data yet reports no error.
        if (level > 0 && drained >= level) {
            underrun = true;
            underrunEver = true;
        }
        level = qMax<qint64>(0, level - drained);
    }
    return level;
}

int CaptureSoundDevice::bufferSize() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return isOpen ? buffer : 0;
}

int CaptureSoundDevice::periodSize() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return isOpen ? period : 0;
}

int CaptureSoundDevice::bytesFree() const
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!isOpen || (stallAt >= 0 && written >= stallAt))
        return 0;
    return int(buffer - levelNow());
}

qint64 CaptureSoundDevice::write(const char *bytes, qint64 length)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!isOpen)
        return -1;
    const qint64 n = stallAt >= 0 && written >= stallAt ? 0 : qMin<qint64>(length, buffer - levelNow());
    if (n <= 0)
        return 0;
    if (recording)
        data.append(bytes, int(n));
    written += n;
    level += n;
    // levelNow() above may just have set this; accepted data ends the underrun, while underrunEver
    // keeps the trace.
    underrun = false;
    return n;
}

QAudio::Error CaptureSoundDevice::error() const
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!isOpen)
        return openFailed ? QAudio::OpenError : QAudio::NoError;
    if (failAt >= 0 && written >= failAt)
        return failError;
    // Called for its side effect: it may set underrun when the buffer has run dry since the last
    // call.
    levelNow();
    return underrun ? QAudio::UnderrunError : QAudio::NoError;
}

// The captured bytes, counters and format stay readable until the next open() resets them.
void CaptureSoundDevice::close()
{
    std::lock_guard<std::mutex> lock(mutex);
    isOpen = false;
}
