// A sound device without a clock: it takes every period at once and only counts bytes.
// The benchmark uses it to measure decoding and filtering at full speed.
#pragma once

#include "engine/audio/SoundDevice.h"

#include <atomic>

class NullSoundDevice : public SoundDevice
{
public:
    qint64 bytesWritten() const { return written; }
    QAudioFormat openedFormat() const; // only meaningful once the player has stopped

    QVector<SoundOutputInfo> outputs() const override;
    SoundOutputInfo defaultOutput() const override;
    QAudioFormat preferredFormat(const SoundOutputInfo &device) const override;

    bool open(const SoundOutputInfo &device, const QAudioFormat &format, int bufferBytes) override;
    int bufferSize() const override { return buffer; }
    int periodSize() const override { return period; }
    int bytesFree() const override { return buffer; }
    qint64 write(const char *data, qint64 length) override;
    QAudio::Error error() const override { return QAudio::NoError; }
    void close() override {}

private:
    // Player thread writes; `written` is read by the benchmark from its own thread.
    QAudioFormat format;
    int buffer = 0;
    int period = 0;
    std::atomic<qint64> written{0};
};
