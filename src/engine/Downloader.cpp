#include "engine/Downloader.h"

#include "resources/BuildSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QThread>
#include <QUrl>

#include <algorithm>

namespace {
constexpr qint64 mebibyte = 1048576;
constexpr int servers = 10; // download servers are numbered 0 to 9

Downloader::Volume storageOf(const QString &filePath)
{
    const QStorageInfo storage(QFileInfo(filePath).absolutePath());
    Downloader::Volume volume;
    volume.available = storage.isValid() ? storage.bytesAvailable() : -1;
    volume.root = storage.rootPath();
    return volume;
}
} // namespace

Downloader::Downloader()
{
    thread = new QThread;
    thread->setObjectName(QStringLiteral("Downloader"));
    moveToThread(thread);
    // The thread's last act, on the thread itself: with the destructor's lock after wait(),
    // this orders everything the thread did before the object is freed, in a way
    // ThreadSanitizer can see (QThread::wait it cannot).
    connect(thread, &QThread::finished, thread, [this] { std::lock_guard<std::mutex> lock(endMutex); },
            Qt::DirectConnection);
    thread->start(QThread::InheritPriority);
}

Downloader::~Downloader()
{
    stop();
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        returnThread = QThread::currentThread();
    }
    QMetaObject::invokeMethod(this, "shutdown", Qt::BlockingQueuedConnection);
    thread->quit();
    thread->wait();
    { std::lock_guard<std::mutex> ended(endMutex); } // see the constructor
    delete thread;
}

// Downloader's thread, from the destructor: frees the web client on its own thread and hands
// this object back to the destroying thread, so nothing of it stays on a thread that ends.
void Downloader::shutdown()
{
    delete network;
    network = nullptr;
    std::lock_guard<std::mutex> lock(stateMutex);
    moveToThread(returnThread);
}

void Downloader::setRemoteBase(const QString &base)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    remoteBase = base;
}

QString Downloader::statusText() const
{
    std::lock_guard<std::mutex> lock(stateMutex);
    return text;
}

void Downloader::setStatusText(const QString &value)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    text = value;
}

void Downloader::setVolumeProbe(VolumeProbe probe)
{
    volumeProbe = std::move(probe);
}

QVector<int> Downloader::hostList(int hostMask, const std::function<quint32()> &random)
{
    const int mask = hostMask < 1 ? 1 : hostMask;
    QVector<int> list;
    for (int i = 0; i < servers; ++i)
        if (mask & (1 << i))
            list.append(i);
    for (int n = list.size() - 1; n >= 1; --n) {
        const quint64 r = random();
        const int j = int((r * quint64(n + 1)) >> 32);
        std::swap(list[n], list[j]);
    }
    return list;
}

int Downloader::hostNumber(const QVector<int> &hosts, int attempt)
{
    const int s = hosts.size();
    return 2 * hosts.at(attempt % s) + (attempt / s) % 2;
}

int Downloader::transferTimeout(int attempt, int servers)
{
    return int(std::min<qint64>((qint64(attempt) / (2 * servers) + 1) * 1000, 20000));
}

int Downloader::retryPause(int attempt, int servers)
{
    const int k = attempt / (2 * servers);
    return (std::min(k, 9) * 2 + 2) * 100;
}

bool Downloader::start(QFile &target, const QString &name, qint64 itemSize, int hostMask,
                       std::function<void()> block)
{
    Q_ASSERT(QThread::currentThread() != thread);
    if (running)
        stop();
    errorCode = 0;
    attempt = 0;
    stopping = false;
    ready = false;
    setStatusText(QString());

    std::unique_lock<std::mutex> lock(stateMutex);
    file = &target;
    size = itemSize;
    onBlock = std::move(block);
    format = formatNumber;
    fileBytes = target.size();
    if (fileBytes >= size) {
        ready = true;
        return true;
    }

    const Volume volume = volumeProbe ? volumeProbe(target.fileName()) : storageOf(target.fileName());
    const qint64 needed = size - fileBytes;
    if (volume.available >= 0 && volume.available < needed) {
        // Left-to-right mark: the path stays readable inside a right-to-left message.
        throw MediaError{14, int((needed - volume.available) / mebibyte), volume.root + QChar(0x200E)};
    }

    hosts = hostList(hostMask, [] { return QRandomGenerator::system()->generate(); });
    urlPath = remoteBase + name + QStringLiteral(".tavrel");
    running = true;
    lock.unlock();
    QMetaObject::invokeMethod(this, "request", Qt::QueuedConnection);

    if (fileBytes > 0) {
        ready = true;
        return true;
    }
    return false;
}

void Downloader::stop()
{
    Q_ASSERT(QThread::currentThread() != thread);
    stopping = true;
    QMetaObject::invokeMethod(this, "abortReply", Qt::QueuedConnection);
    while (running)
        QThread::msleep(100);
}

void Downloader::abortReply()
{
    if (reply)
        reply->abort();
}

void Downloader::request()
{
    // Pairs with start(): its settings are complete before the first request reads them.
    std::unique_lock<std::mutex> settled(stateMutex);
    settled.unlock();

    if (stopping) {
        running = false;
        return;
    }
    if (hosts.isEmpty()) {
        errorCode = 580;
        running = false;
        return;
    }
    if (errorCode != 0) {
        running = false;
        return;
    }
    running = true;
    const int s = hosts.size();
    const int a = attempt;
    const int slot = a % s;
    const QString url = QStringLiteral("http://") + Build::downloadHost(hostNumber(hosts, a)) + urlPath
                        + QStringLiteral("?bytes=%1&r=%2&f=%3&v=%4")
                              .arg(fileBytes.load())
                              .arg(a)
                              .arg(format)
                              .arg(Build::clientVersion);
    if (!network)
        network = new QNetworkAccessManager(this);
    QNetworkRequest get{QUrl(url)};
    get.setTransferTimeout(transferTimeout(a, s));
    // A 3xx answer means "not here": it removes the server and is never followed.
    get.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    get.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    attempt = a + 1;
    reply = network->get(get);
    connect(reply, &QNetworkReply::readyRead, this, &Downloader::onData);
    requestUrl = url;
    requestSlot = slot;
    requestServers = s;
    connect(reply, &QNetworkReply::finished, this, &Downloader::onFinished);
}

void Downloader::onData()
{
    if (!reply || sender() != reply)
        return;
    if (stopping) {
        reply->abort();
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status >= 300) {
        reply->readAll(); // the answer's body is not media; onFinished decides
        return;
    }
    setStatusText(QString());
    const QByteArray data = reply->readAll();
    if (data.isEmpty())
        return;

    std::unique_lock<std::mutex> lock(fileMutex);
    const qint64 at = fileBytes;
    const bool written = file->seek(at) && file->write(data) == data.size() && file->flush();
    if (written) {
        fileBytes = at + data.size();
        lock.unlock();
        ready = true;
        emit Written(at, data.size());
        if (onBlock)
            onBlock();
    } else {
        stopping = true;
        errorCode = 13;
        lock.unlock();
        reply->abort();
    }
}

void Downloader::onFinished()
{
    const QString url = requestUrl;
    const int slot = requestSlot;
    const int s = requestServers;
    QNetworkReply *done = reply;
    if (!done || sender() != done)
        return; // a reply that is no longer the one in flight
    reply = nullptr;
    const QNetworkReply::NetworkError e = done->error();
    const int h = done->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    done->deleteLater();

    // An answer that ends cleanly before the file is complete is treated like a cut
    // connection: otherwise playback would wait for bytes no request asks for.
    const bool cleanEnd = e == QNetworkReply::NoError && h <= 299;
    if (stopping || (cleanEnd && fileBytes >= size)) {
        running = false;
        return;
    }
    if (!cleanEnd && h >= 300 && h <= 399) {
        if (slot < hosts.size())
            hosts.remove(slot);
        request();
    } else if (!cleanEnd && h == 500) {
        format = formatNumber;
        fileBytes = 0;
        bool truncated;
        {
            std::lock_guard<std::mutex> lock(fileMutex);
            truncated = file->resize(0);
        }
        if (truncated)
            request();
        else
            errorCode = 13;
    } else if (!cleanEnd && h > 500) {
        errorCode = h;
    } else {
        const int pause = retryPause(attempt, s);
        if (pause > 1000)
            setStatusText(QCoreApplication::translate("QObject", "Error %1 while downloading from %2")
                              .arg(int(e))
                              .arg(url));
        for (int slept = 0; slept < pause && !stopping; slept += 100)
            QThread::msleep(100);
        request();
    }
    if (errorCode != 0)
        running = false;
}
