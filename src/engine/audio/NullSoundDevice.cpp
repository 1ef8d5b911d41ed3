/*
 * Accepts whatever it is given and keeps only a byte total, with sizes worked out in open so that
 * the player can still write by the period.
 */
#include "engine/audio/NullSoundDevice.h"

QAudioFormat NullSoundDevice::openedFormat() const
{
    return format;
}

QVector<SoundOutputInfo> NullSoundDevice::outputs() const
{
    return {defaultOutput()};
}

SoundOutputInfo NullSoundDevice::defaultOutput() const
{
    return {QStringLiteral("default"), QStringLiteral("Default Output Device")};
}

QAudioFormat NullSoundDevice::preferredFormat(const SoundOutputInfo &) const
{
    return pcmFormat(44100, 2);
}

bool NullSoundDevice::open(const SoundOutputInfo &, const QAudioFormat &f, int bufferBytes)
{
    format = f;
    const int bpf = qMax(1, f.bytesPerFrame());
    period = qMax(1, f.sampleRate() / 50) * bpf;
    // At 44100 Hz with 4-byte frames the period is 882 * 4 = 3528 bytes, so the buffer is at least
    // 7056.
    buffer = qMax(bufferBytes / bpf * bpf, 2 * period);
    return true;
}

qint64 NullSoundDevice::write(const char *, qint64 length)
{
    written += length;
    return length;
}
