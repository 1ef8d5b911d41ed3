/*
 * Simulates playback by arithmetic: no thread or timer empties the buffer. Each query works out
 * from the elapsed time how much has drained, and write takes only what fits in the space left.
 * The count of bytes written and the clock's starting point together define the fill level.
 */
#include "engine/audio/SilentSoundDevice.h"

#include <cmath>

QVector<SoundOutputInfo> SilentSoundDevice::outputs() const
{
    return {defaultOutput()};
}

SoundOutputInfo SilentSoundDevice::defaultOutput() const
{
    return {QStringLiteral("default"), QStringLiteral("Default Output Device")};
}

QAudioFormat SilentSoundDevice::preferredFormat(const SoundOutputInfo &) const
{
    return pcmFormat(44100, 2);
}

bool SilentSoundDevice::open(const SoundOutputInfo &, const QAudioFormat &format, int bufferBytes)
{
    close();
    const int bpf = format.bytesPerFrame();
    if (bpf <= 0 || format.sampleRate() <= 0) {
        failedOpen = true;
        return false;
    }
    // 44100 Hz with 4-byte frames gives 0.0001764 bytes per nanosecond, or 3528 bytes in 20 ms.
    bytesPerNs = double(bpf) * format.sampleRate() / 1e9;
    period = qMax(1, format.sampleRate() * periodMs / 1000) * bpf;
    buffer = qMax(bufferBytes / bpf * bpf, 2 * period);
    written = 0;
    base = 0;
    isOpen = true;
    clock.start();
    return true;
}

qint64 SilentSoundDevice::bytesPlayed() const
{
    if (!isOpen)
        return written;
    // Only what was written is played: a device that ran dry waits for more instead of
    // banking the time (write restarts the clock then).
    return qMin(written, base + qint64(std::floor(double(clock.nsecsElapsed()) * bytesPerNs)));
}

qint64 SilentSoundDevice::level() const
{
    return written - bytesPlayed();
}

int SilentSoundDevice::bytesFree() const
{
    return isOpen ? int(qMax<qint64>(0, buffer - level())) : 0;
}

qint64 SilentSoundDevice::write(const char *, qint64 length)
{
    if (!isOpen)
        return -1;
    const qint64 n = qMin<qint64>(length, bytesFree());
    if (n <= 0)
        return 0;
    // After running dry, counting starts again from here. With the old base and clock, the idle
    // time would count as playing time and the new bytes would seem played at once.
    if (level() == 0) {
        base = written;
        clock.start();
    }
    written += n;
    return n;
}

QAudio::Error SilentSoundDevice::error() const
{
    return failedOpen ? QAudio::OpenError : QAudio::NoError;
}

void SilentSoundDevice::close()
{
    // The byte count survives, so bytesPlayed then equals it and the level is zero.
    isOpen = false;
    failedOpen = false;
}
