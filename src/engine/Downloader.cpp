#include "engine/Downloader.h"

#include "engine/MediaCheck.h"
#include "platform/Log.h"
#include "resources/BuildSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QThread>
#include <QUrl>

#include <algorithm>

namespace {
constexpr qint64 mebibyte = 1048576;
constexpr int servers = 10; // download servers are numbered 0 to 9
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
    // The web client is made on its thread at once, so the first item's first request does
    // not wait for it.
    QMetaObject::invokeMethod(this, "makeNetwork", Qt::QueuedConnection);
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

void Downloader::makeNetwork()
{
    if (!network)
        network = new QNetworkAccessManager(this);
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

void Downloader::setAttemptLimit(int attempts)
{
    attemptLimit = attempts;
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
                       std::function<void()> block, const QByteArray &sha)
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
    budget.progress();
    budget.setLimit(attemptLimit);
    expected = sha;
    refetched = false;
    fileBytes = target.size();
    if (fileBytes >= size) {
        ready = true;
        return true;
    }

    const Volume volume = volumeProbe ? volumeProbe(target.fileName()) : RangeFetch::volumeOf(target.fileName());
    const qint64 needed = size - fileBytes;
    if (volume.available >= 0 && volume.available < needed) {
        // Left-to-right mark: the path stays readable inside a right-to-left message.
        throw MediaError{ErrorKind::FileSpace, int((needed - volume.available) / mebibyte),
                         volume.root + QChar(0x200E)};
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
        errorCode = ErrorKind::ServerUnknownFile;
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
    makeNetwork();
    // A 3xx answer means "not here": it removes the server and is never followed.
    QNetworkRequest get = RangeFetch::request(QUrl(url), fileBytes);
    get.setTransferTimeout(transferTimeout(a, s));
    attempt = a + 1;
    qCDebug(logReader).noquote() << "attempt" << a + 1 << Log::address(url) << "from byte" << fileBytes.load();
    reply = network->get(get);
    fetch.begin(reply, fileBytes, size);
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
    const bool media = reply->error() == QNetworkReply::NoError
                       && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() < 300;
    const QByteArray data = fetch.take(); // a body that is not media is dropped; onFinished decides
    if (!media)
        return;
    if (fetch.refused()) {
        reply->abort(); // bytes that do not belong at the offset: a server error
        return;
    }
    setStatusText(QString());
    if (!data.isEmpty() && !append(data))
        return;
    // Nothing past the item's size is written; such a body ends as a server error.
    if (fetch.overran())
        reply->abort();
}

bool Downloader::append(const QByteArray &data)
{
    std::unique_lock<std::mutex> lock(fileMutex);
    const qint64 at = fileBytes;
    const bool written = RangeFetch::writeAt(*file, at, data) == data.size() && file->flush();
    if (!written) {
        stopping = true;
        errorCode = ErrorKind::FileWrite;
        lock.unlock();
        reply->abort();
        return false;
    }
    fileBytes = at + data.size();
    lock.unlock();
    ready = true;
    emit Written(at, data.size());
    if (onBlock)
        onBlock();
    return true;
}

bool Downloader::truncate()
{
    fileBytes = 0;
    bool truncated;
    {
        std::lock_guard<std::mutex> lock(fileMutex);
        truncated = file->resize(0);
    }
    if (!truncated)
        errorCode = ErrorKind::FileWrite;
    return truncated;
}

bool Downloader::completed()
{
    if (expected.isEmpty()) {
        MediaCheck::announce(file->fileName());
        return true;
    }
    if (MediaCheck::check(file->fileName(), expected))
        return true;
    // Not the publisher's bytes: fetched once more from the start, then refused.
    if (!truncate())
        return true;
    if (refetched) {
        errorCode = ErrorKind::FetchUnverified;
        running = false;
        return true;
    }
    refetched = true;
    format = formatNumber;
    request();
    return false;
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
    qCDebug(logReader).noquote() << "reply of" << Log::address(url) << "network error" << int(e) << "status" << h
                                 << "bytes added" << fetch.added();

    // An answer that ends cleanly before the file is complete is treated like a cut
    // connection: otherwise playback would wait for bytes no request asks for. Whatever
    // ended the reply, a complete file ends the download.
    const bool cleanEnd = e == QNetworkReply::NoError && h <= 299;
    if (!stopping && fileBytes >= size && !completed())
        return; // started over after a mismatch
    if (stopping || fileBytes >= size || fetch.complete()) {
        running = false;
        return;
    }
    // A reply that added nothing is a failed attempt, whatever its kind; a run of them
    // backs off, and too long a run ends the download.
    const bool progressed = fetch.added() > 0;
    if (progressed)
        budget.progress();
    auto failed = [&](FetchBudget::Failure kind) {
        if (progressed)
            return 0;
        const int pause = budget.fail(kind);
        if (budget.spent())
            errorCode = ErrorKind::FetchStalled;
        return pause;
    };

    if (!cleanEnd && h >= 300 && h <= 399) {
        if (slot < hosts.size())
            hosts.remove(slot);
        const int pause = failed(FetchBudget::Moved);
        if (errorCode == 0 && RangeFetch::pause(pause, [this] { return !stopping; }))
            request();
    } else if (!cleanEnd && h == 500) {
        const int pause = failed(FetchBudget::StartOver);
        if (errorCode == 0) {
            format = formatNumber;
            if (truncate() && RangeFetch::pause(pause, [this] { return !stopping; }))
                request();
        }
    } else if (!cleanEnd && h > 500) {
        errorCode = h;
    } else {
        // A network error, any other status, a clean but early end, an answer refused for
        // its range: the pause of the request schedule, which grows by itself.
        failed(fetch.refused() ? FetchBudget::Refused : FetchBudget::NetworkError);
        if (errorCode == 0) {
            const int pause = retryPause(attempt, s);
            if (pause > 1000) {
                // The loading overlay shows it from now on: logged when it first appears.
                if (statusText().isEmpty())
                    qCWarning(logReader).noquote() << QStringLiteral("downloading keeps failing: network error %1 from %2")
                                                          .arg(QString::number(int(e)), Log::address(url));
                setStatusText(QCoreApplication::translate("QObject", "Error %1 while downloading from %2")
                                  .arg(int(e))
                                  .arg(url));
            }
            RangeFetch::pause(pause, [this] { return !stopping; });
            request();
        }
    }
    if (errorCode != 0 || (stopping && !reply))
        running = false;
}
