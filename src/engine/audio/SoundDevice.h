// The sound device seen by the player: one small contract with four implementations.
//   QtSoundDevice      - Qt Multimedia in push mode, the program's output
//   SilentSoundDevice  - plays nothing at real-time pace; the player's fallback
//   CaptureSoundDevice - records format and bytes, consumed at real-time pace (tests)
//   NullSoundDevice    - swallows bytes as fast as they come (benchmarks)
//
// Push mode: the player owns the pace. It asks how many bytes the device can take, sleeps
// while that is less than one period and then writes exactly one period. Nothing calls
// back into the player, so an implementation may be driven from a thread without an
// event loop.
//
// Threads: the listing calls (outputs, defaultOutput, preferredFormat) come from the
// decoder's thread at audio set-up and must not touch an open output. Everything from
// open to close comes from the player's thread, one output at a time.
#pragma once

#include <QAudio>
#include <QAudioFormat>
#include <QString>
#include <QVector>

struct SoundOutputInfo {
    QString realm; // back end that lists the device; "default" is the platform's own
    QString name;  // name shown in the settings and stored in `adevice`
    bool operator==(const SoundOutputInfo &o) const { return realm == o.realm && name == o.name; }
};

// Interleaved little-endian PCM, the format the capturing and unpaced devices offer.
inline QAudioFormat pcmFormat(int sampleRate, int channels, int sampleSize = 16,
                              QAudioFormat::SampleType type = QAudioFormat::SignedInt)
{
    QAudioFormat f;
    f.setSampleRate(sampleRate);
    f.setChannelCount(channels);
    f.setSampleSize(sampleSize);
    f.setSampleType(type);
    f.setByteOrder(QAudioFormat::LittleEndian);
    f.setCodec(QStringLiteral("audio/pcm"));
    return f;
}

class SoundDevice
{
public:
    virtual ~SoundDevice() = default;

    // Decoder thread. Every output device present, in the system's order; an
    // implementation may answer with a list taken shortly before.
    virtual QVector<SoundOutputInfo> outputs() const = 0;
    // Decoder thread. The system's default output device.
    virtual SoundOutputInfo defaultOutput() const = 0;
    // Decoder thread. The format the device would choose itself.
    virtual QAudioFormat preferredFormat(const SoundOutputInfo &device) const = 0;

    // Player thread. Opens `device` with `format`, asks for a buffer of `bufferBytes` and
    // starts it in push mode. False on failure; error() then says why.
    virtual bool open(const SoundOutputInfo &device, const QAudioFormat &format, int bufferBytes) = 0;
    // Player thread, while open. The buffer size the device actually took, in bytes.
    virtual int bufferSize() const = 0;
    // Player thread, while open. The device's period in bytes: the unit of every write.
    virtual int periodSize() const = 0;
    // Player thread, while open. Bytes that a write would take now without blocking.
    virtual int bytesFree() const = 0;
    // Player thread, while open. Writes up to `length` bytes; returns how many it took.
    virtual qint64 write(const char *data, qint64 length) = 0;
    // Player thread. The output's error state. UnderrunError only means that the device
    // ran dry and is not a failure.
    virtual QAudio::Error error() const = 0;
    // Player thread. Stops and closes the output; safe to call when nothing is open.
    virtual void close() = 0;
};
