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
    QAudioFormat f;
    f.setSampleRate(44100);
    f.setChannelCount(2);
    f.setSampleSize(16);
    f.setSampleType(QAudioFormat::SignedInt);
    f.setByteOrder(QAudioFormat::LittleEndian);
    f.setCodec(QStringLiteral("audio/pcm"));
    return f;
}

bool NullSoundDevice::open(const SoundOutputInfo &, const QAudioFormat &f, int bufferBytes)
{
    format = f;
    const int bpf = qMax(1, f.bytesPerFrame());
    period = qMax(1, f.sampleRate() / 50) * bpf;
    buffer = qMax(bufferBytes / bpf * bpf, 2 * period);
    return true;
}

qint64 NullSoundDevice::write(const char *, qint64 length)
{
    written += length;
    return length;
}
