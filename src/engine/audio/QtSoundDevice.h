// Qt Multimedia output in push mode. On Linux the platform's default plug-in plays the
// role of the realm "default".
#pragma once

#include "engine/audio/SoundDevice.h"

#include <QAudioDeviceInfo>
#include <memory>

class QAudioOutput;
class QIODevice;

class QtSoundDevice : public SoundDevice
{
public:
    QtSoundDevice();
    ~QtSoundDevice() override;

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
    QAudioDeviceInfo find(const SoundOutputInfo &device) const;

    // Player thread only: created by open on that thread, deleted by close.
    std::unique_ptr<QAudioOutput> output;
    QIODevice *stream = nullptr; // owned by output
    QAudio::Error openError = QAudio::NoError;
};
