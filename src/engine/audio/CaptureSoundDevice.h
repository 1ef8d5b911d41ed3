// A sound device that plays nothing: it keeps every byte written and the format it was
// opened with, and drains its buffer at the format's real-time rate, so the player is
// paced as by a real device. Tests use it to check what would have been heard; the
// listing and the preferred format are set by the test.
#pragma once

#include "engine/audio/SoundDevice.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <mutex>

class CaptureSoundDevice : public SoundDevice
{
public:
    CaptureSoundDevice();

    // Set up before the player uses the device.
    void setOutputs(const QVector<SoundOutputInfo> &list, int defaultIndex);
    void setPreferredFormat(const QAudioFormat &format);
    // Once `bytes` bytes have been written the device keeps reporting `error`.
    void failAfter(qint64 bytes, QAudio::Error error);
    // Once `bytes` bytes have been written the device takes nothing more and reports no
    // error, as a sound server that went away unannounced (-1: never).
    void stallAfter(qint64 bytes);
    // Period length in milliseconds (default 20).
    void setPeriodMs(int ms);
    // Plays its buffer out in steps of this many milliseconds instead of continuously, as a
    // sound server that takes its data in blocks (0, the default: continuously).
    void setDrainStepMs(int ms);
    // Whether written bytes are kept (default true).
    void setRecording(bool on);

    // Readable from any thread.
    QAudioFormat openedFormat() const;
    SoundOutputInfo openedDevice() const;
    int requestedBuffer() const;
    int openCount() const;
    qint64 bytesWritten() const;
    QByteArray captured() const;
    double secondsWritten() const;
    bool underrunSeen() const;

    QVector<SoundOutputInfo> outputs() const override;
    SoundOutputInfo defaultOutput() const override;
    QAudioFormat preferredFormat(const SoundOutputInfo &device) const override;

    bool open(const SoundOutputInfo &device, const QAudioFormat &format, int bufferBytes) override;
    int bufferSize() const override;
    int periodSize() const override;
    int bytesFree() const override;
    qint64 write(const char *data, qint64 length) override;
    QAudio::Error error() const override;
    void close() override;

private:
    // Bytes still in the simulated buffer after draining up to now. Under mutex.
    qint64 levelNow() const;

    mutable std::mutex mutex; // guards everything below
    QVector<SoundOutputInfo> list;
    int defaultIndex = 0;
    QAudioFormat preferred;
    qint64 failAt = -1;
    qint64 stallAt = -1;
    QAudio::Error failError = QAudio::NoError;
    int periodMs = 20;
    int drainStepMs = 0;
    bool recording = true;

    bool isOpen = false;
    bool openFailed = false;
    QAudioFormat format;
    SoundOutputInfo device;
    int requested = 0;
    int opens = 0;
    int buffer = 0;
    int period = 0;
    qint64 written = 0;
    QByteArray data;
    mutable qint64 level = 0;     // bytes in the simulated buffer at `drainedAt`
    mutable qint64 drainedAt = 0; // nanoseconds on `clock`
    mutable bool underrun = false;
    mutable bool underrunEver = false;
    QElapsedTimer clock;
};
