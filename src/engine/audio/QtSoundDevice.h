// Qt Multimedia output in push mode. On Linux the platform's default plug-in plays the
// role of the realm "default".
//
// Listing the outputs takes Qt Multimedia about a tenth of a second (every plug-in is
// asked; ALSA's scan is the slow one), and an opening needs the list to choose the device,
// its format and to open it. The list is therefore taken in the background: once when the
// device is made and again each time outputs() has handed it out, so an opening uses the
// list taken before it began. A device plugged in meanwhile is seen from the next opening.
//
// When the chosen device will not open, ALSA's default and "pulse" devices are tried
// before giving up: they reach a sound server that Qt's own connection has lost for good.
#pragma once

#include "engine/audio/SoundDevice.h"

#include <QAudioDeviceInfo>
#include <QList>
#include <future>
#include <memory>
#include <mutex>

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
    // The device of that realm and name in the latest list; null if it is not there.
    QAudioDeviceInfo inList(const QString &realm, const QString &name) const;
    // Opens and starts `info` in push mode; on failure sets openError.
    bool start(const QAudioDeviceInfo &info, const QAudioFormat &format, int bufferBytes);
    // The latest complete list: waits for a listing in flight, lists at once when none
    // was ever taken.
    QList<QAudioDeviceInfo> devices() const;
    void refresh() const;

    // Any thread; under listMutex.
    mutable std::mutex listMutex;
    mutable QList<QAudioDeviceInfo> listed;
    mutable bool haveList = false;
    mutable std::future<QList<QAudioDeviceInfo>> listing; // the background listing, if any

    // Player thread only: created by open on that thread, deleted by close.
    std::unique_ptr<QAudioOutput> output;
    QIODevice *stream = nullptr; // owned by output
    QAudio::Error openError = QAudio::NoError;
};
