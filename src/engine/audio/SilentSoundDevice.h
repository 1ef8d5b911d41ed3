// The device the player falls back on when no sound output can be had: it plays nothing,
// but drains its buffer at the format's real rate on a monotonic clock, so the player is
// paced exactly as by a sound card. Pictures, the position, pause, speed (the tempo acts
// in the audio graph) and the end of the media then behave as they do with sound.
#pragma once

#include "engine/audio/SoundDevice.h"

#include <QElapsedTimer>

class SilentSoundDevice : public SoundDevice
{
public:
    static constexpr int periodMs = 20;

    // Listing, for a caller that picks this device on purpose: one output, two channels
    // at 44.1 kHz.
    QVector<SoundOutputInfo> outputs() const override;
    SoundOutputInfo defaultOutput() const override;
    QAudioFormat preferredFormat(const SoundOutputInfo &device) const override;

    // Player thread. Never fails for a format with a size and a rate.
    bool open(const SoundOutputInfo &device, const QAudioFormat &format, int bufferBytes) override;
    int bufferSize() const override { return buffer; }
    int periodSize() const override { return period; }
    int bytesFree() const override;
    qint64 write(const char *data, qint64 length) override;
    QAudio::Error error() const override;
    void close() override;

    // Player thread, while open: bytes taken since the opening, and how many of them have
    // been played out by now.
    qint64 bytesWritten() const { return written; }
    qint64 bytesPlayed() const;

private:
    qint64 level() const; // bytes still waiting to be played

    bool isOpen = false;
    bool failedOpen = false;
    double bytesPerNs = 0;
    int buffer = 0;
    int period = 0;
    qint64 written = 0;
    qint64 base = 0;     // bytes written when the clock last started
    QElapsedTimer clock; // monotonic; restarted by a write to a device that ran dry
};
