#include "engine/audio/QtSoundDevice.h"

#include <QAudioOutput>
#include <QCoreApplication>

namespace {
QList<QAudioDeviceInfo> listOutputs()
{
    return QAudioDeviceInfo::availableDevices(QAudio::AudioOutput);
}
} // namespace

QtSoundDevice::QtSoundDevice()
{
    refresh();
}

QtSoundDevice::~QtSoundDevice()
{
    close();
    std::lock_guard<std::mutex> lock(listMutex);
    if (listing.valid())
        listing.wait();
}

void QtSoundDevice::refresh() const
{
    std::lock_guard<std::mutex> lock(listMutex);
    if (!listing.valid())
        listing = std::async(std::launch::async, listOutputs);
}

QList<QAudioDeviceInfo> QtSoundDevice::devices() const
{
    std::unique_lock<std::mutex> lock(listMutex);
    if (listing.valid()) {
        std::future<QList<QAudioDeviceInfo>> pending = std::move(listing);
        lock.unlock();
        QList<QAudioDeviceInfo> fresh = pending.get();
        lock.lock();
        listed = fresh;
        haveList = true;
    } else if (!haveList) {
        lock.unlock();
        QList<QAudioDeviceInfo> fresh = listOutputs();
        lock.lock();
        listed = fresh;
        haveList = true;
    }
    return listed;
}

static SoundOutputInfo infoOf(const QAudioDeviceInfo &d)
{
    return {d.realm(), d.deviceName()};
}

QVector<SoundOutputInfo> QtSoundDevice::outputs() const
{
    QVector<SoundOutputInfo> list;
    const QList<QAudioDeviceInfo> all = devices();
    for (const QAudioDeviceInfo &d : all)
        list.append(infoOf(d));
    refresh(); // for the next opening
    return list;
}

SoundOutputInfo QtSoundDevice::defaultOutput() const
{
    return infoOf(QAudioDeviceInfo::defaultOutputDevice());
}

QAudioDeviceInfo QtSoundDevice::find(const SoundOutputInfo &device) const
{
    QList<QAudioDeviceInfo> all;
    {
        std::lock_guard<std::mutex> lock(listMutex);
        all = listed;
    }
    if (all.isEmpty())
        all = devices();
    for (const QAudioDeviceInfo &d : qAsConst(all)) {
        if (d.realm() == device.realm && d.deviceName() == device.name)
            return d;
    }
    return QAudioDeviceInfo::defaultOutputDevice();
}

QAudioFormat QtSoundDevice::preferredFormat(const SoundOutputInfo &device) const
{
    return find(device).preferredFormat();
}

QAudioDeviceInfo QtSoundDevice::inList(const QString &realm, const QString &name) const
{
    std::lock_guard<std::mutex> lock(listMutex);
    for (const QAudioDeviceInfo &d : qAsConst(listed))
        if (d.realm() == realm && d.deviceName() == name)
            return d;
    return QAudioDeviceInfo();
}

bool QtSoundDevice::start(const QAudioDeviceInfo &info, const QAudioFormat &format, int bufferBytes)
{
    if (info.isNull()) {
        openError = QAudio::OpenError;
        return false;
    }
    output = std::make_unique<QAudioOutput>(info, format);
    output->setBufferSize(bufferBytes);
    stream = output->start();
    // ALSA's output hands out its stream even when the device did not open.
    const QAudio::Error e = output->error();
    if (!stream || (e != QAudio::NoError && e != QAudio::UnderrunError)) {
        openError = e == QAudio::NoError ? QAudio::OpenError : e;
        close();
        return false;
    }
    openError = QAudio::NoError;
    return true;
}

bool QtSoundDevice::open(const SoundOutputInfo &device, const QAudioFormat &format, int bufferBytes)
{
    close();
    if (start(find(device), format, bufferBytes))
        return true;
    // Qt's own PulseAudio connection, once lost, is tried again only once, three seconds
    // later, and never after that; ALSA's devices connect afresh at every opening, so a
    // sound server that has come back (or a machine with ALSA alone) is reached there.
    const QAudio::Error first = openError;
    for (const QString &name : {QStringLiteral("default"), QStringLiteral("pulse")}) {
        const QAudioDeviceInfo other = inList(QStringLiteral("alsa"), name);
        if (!(other.realm() == device.realm && other.deviceName() == device.name) && start(other, format, bufferBytes))
            return true;
    }
    openError = first;
    return false;
}

int QtSoundDevice::bufferSize() const
{
    return output ? output->bufferSize() : 0;
}

int QtSoundDevice::periodSize() const
{
    return output ? output->periodSize() : 0;
}

int QtSoundDevice::bytesFree() const
{
    if (!output)
        return 0;
    // The player's thread has no event loop; the back end posts its state changes
    // (underrun, errors) to objects of this thread, so deliver them here, where the
    // player polls anyway.
    QCoreApplication::sendPostedEvents();
    return output->bytesFree();
}

qint64 QtSoundDevice::write(const char *data, qint64 length)
{
    return stream ? stream->write(data, length) : -1;
}

QAudio::Error QtSoundDevice::error() const
{
    if (!output)
        return openError;
    return output->error();
}

void QtSoundDevice::close()
{
    if (output) {
        output->stop();
        output.reset();
    }
    stream = nullptr;
}
