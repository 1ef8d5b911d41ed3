// Filling speed of the stream reader and of the download queue's worker through nginx on
// loopback (scripts/publish/nginx.conf), next to curl fetching the same file from the same
// server. Prints MB/s (10^6 bytes per second): the median of interleaved rounds, with the
// slowest and fastest run beside it, and the client's CPU time per MB (nginx's not counted);
// next to curl, the median of the rounds' ratios.
//     fill_bench [MB] [rounds] [which]
// MB defaults to 200, rounds to 5; which is a comma list of curl, reader, playing, queue
// (all by default). "playing" is the reader as the player uses it: a decoder-like thread
// reads behind the fill under the file mutex and every block runs the availability search
// over an audio index. Pin it for steady figures: taskset -c 2-5 fill_bench.
#include "downloads/SDownloader.h"
#include "engine/Downloader.h"
#include "engine/MediaItem.h"
#include "engine/MediaSource.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {
const QByteArray lid = QByteArray(12, 0x11), cid = QByteArray(12, 0x22), mid = QByteArray(12, 0x44);

double rate(qint64 bytes, qint64 ns) { return ns > 0 ? double(bytes) * 1000.0 / double(ns) : 0; }

// CPU seconds (user + system) used so far by this process, or by its children that ended.
double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Figures {
    QVector<double> runs;
    QVector<double> cpu; // CPU milliseconds per MB of each run
    double median() const
    {
        QVector<double> sorted = runs;
        std::sort(sorted.begin(), sorted.end());
        return sorted.isEmpty() ? 0 : sorted.at(sorted.size() / 2);
    }
    double low() const { return runs.isEmpty() ? 0 : *std::min_element(runs.begin(), runs.end()); }
    double high() const { return runs.isEmpty() ? 0 : *std::max_element(runs.begin(), runs.end()); }
    double cpuMedian() const
    {
        QVector<double> sorted = cpu;
        std::sort(sorted.begin(), sorted.end());
        return sorted.isEmpty() ? 0 : sorted.at(sorted.size() / 2);
    }
};

// An audio index like a lesson's: one packet of ~4 KB every 23 ms of a file of `size` bytes.
struct AudioIndex {
    AVFormatContext *context = avformat_alloc_context();
    AVStream *stream = avformat_new_stream(context, nullptr);
    int seconds = 0;
    explicit AudioIndex(qint64 size)
    {
        stream->time_base = AVRational{1, 44100};
        qint64 pts = 0;
        for (qint64 offset = 0; offset < size; offset += 4000, pts += 1024)
            av_add_index_entry(stream, offset, pts, 400, 0, AVINDEX_KEYFRAME);
        seconds = int(pts / 44100);
    }
    ~AudioIndex() { avformat_free_context(context); }
};
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 size = (argc > 1 ? QByteArray(argv[1]).toLongLong() : 200) * 1000 * 1000;
    const int rounds = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 5;
    const QStringList which = QString::fromLatin1(argc > 3 ? argv[3] : "curl,reader,playing,queue").split(QLatin1Char(','));

    QTemporaryDir prefix;
    const QString root = prefix.filePath(QStringLiteral("root"));
    const QString served = root + remoteMediaBase(lid, cid) + mediaFileName(mid, false);
    QDir().mkpath(QFileInfo(served).absolutePath());
    {
        QFile file(served);
        file.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (int i = 0; i < block.size(); ++i)
            block[i] = char(i * 2654435761u >> 24);
        for (qint64 left = size; left > 0; left -= block.size())
            file.write(block.constData(), std::min<qint64>(left, block.size()));
    }
    QTcpServer probe;
    probe.listen(QHostAddress(QStringLiteral("127.0.1.0")));
    const quint16 port = probe.serverPort();
    probe.close();
    QFile conf(QStringLiteral(CORVANTA_SOURCE_DIR "/scripts/publish/nginx.conf"));
    conf.open(QIODevice::ReadOnly);
    QByteArray text = conf.readAll();
    text.replace("@ROOT@", root.toUtf8());
    text.replace("@LISTEN@", "127.0.1.0:" + QByteArray::number(port));
    text.replace("@PREFIX@", prefix.path().toUtf8());
    if (geteuid() == 0)
        text.prepend("user root;\n");
    QFile filled(prefix.filePath(QStringLiteral("nginx.conf")));
    filled.open(QIODevice::WriteOnly);
    filled.write(text);
    filled.close();
    QProcess nginx;
    nginx.start(QStringLiteral("/usr/sbin/nginx"), {QStringLiteral("-p"), prefix.path(), QStringLiteral("-c"), filled.fileName(),
                                                   QStringLiteral("-e"), QStringLiteral("stderr"), QStringLiteral("-g"),
                                                   QStringLiteral("daemon off;")});
    if (!nginx.waitForStarted(5000)) {
        std::fprintf(stderr, "fill_bench: nginx did not start\n");
        return 1;
    }
    QThread::msleep(500);
    qputenv("CORVANTA_DOWNLOAD_HOSTS", QByteArray("127.0.1.%1:") + QByteArray::number(port));
    const QString path = remoteMediaBase(lid, cid) + mediaFileName(mid, false);
    const QString url = QStringLiteral("http://127.0.1.0:%1%2?bytes=0&r=0&f=3&v=33").arg(port).arg(path);
    const QString local = prefix.filePath(QStringLiteral("local.tavrel"));

    // curl's own clock: from its start of the request to the last byte, without the cost of
    // starting the process, as the fetchers' runs leave out making their threads.
    auto curl = [&] {
        QProcess process;
        process.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), local, QStringLiteral("-w"),
                                               QStringLiteral("%{time_total}"), url});
        process.waitForFinished(120000);
        const double seconds = QByteArray(process.readAllStandardOutput()).trimmed().toDouble();
        return rate(QFileInfo(local).size() == size ? size : 0, qint64(seconds * 1e9));
    };

    const AudioIndex index(size);
    auto reader = [&](bool playing) {
        QFile file(local);
        file.open(QIODevice::ReadWrite | QIODevice::Unbuffered);
        Downloader downloader;
        downloader.setRemoteBase(remoteMediaBase(lid, cid));
        std::atomic<bool> stop{false}, seekPending{false};
        MediaSource source(downloader, file, size, stop, seekPending);
        source.setAudioIndex(index.stream, index.seconds);
        std::thread decoder;
        QElapsedTimer timer;
        timer.start();
        // Server 0 alone: its first attempt goes to host number 0, where nginx listens.
        if (playing) {
            source.startDownload(mediaBaseName(mid, false), 1);
            // Reads of the input context's size at a brisk playing pace (about 8 MB/s),
            // each waiting for its bytes as the decoder does.
            decoder = std::thread([&] {
                QByteArray buffer(MediaSource::bufferSize, Qt::Uninitialized);
                while (!stop && downloader.isRunning()) {
                    if (downloader.bytes() - source.position() > MediaSource::bufferSize)
                        source.read(reinterpret_cast<uint8_t *>(buffer.data()), buffer.size());
                    QThread::msleep(15);
                }
            });
        } else {
            downloader.start(file, mediaBaseName(mid, false), size, 1);
        }
        while (downloader.isRunning())
            QThread::usleep(500);
        const qint64 ns = timer.nsecsElapsed();
        stop = true;
        if (decoder.joinable())
            decoder.join();
        return rate(downloader.error() == 0 && downloader.bytes() == size ? size : 0, ns);
    };

    auto queue = [&] {
        QThread thread;
        thread.setObjectName(QStringLiteral("Queue worker"));
        auto *worker = new SDownloader;
        worker->moveToThread(&thread);
        QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
        thread.start();
        QMetaObject::invokeMethod(worker, "setup", Qt::BlockingQueuedConnection);
        const QString pattern = QStringLiteral("http%1://127.0.1.%2:") + QString::number(port) + path;
        worker->busy = true;
        worker->running = true;
        QElapsedTimer timer;
        timer.start();
        QMetaObject::invokeMethod(worker, [worker, pattern, local, size] { worker->start(1, pattern, local, size); });
        while (worker->busy)
            QThread::usleep(500);
        const qint64 ns = timer.nsecsElapsed();
        QMetaObject::invokeMethod(worker, "shutdown", Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
        return rate(QFileInfo(local).size() == size ? size : 0, ns);
    };

    struct Entry {
        QString name;
        const char *label;
        int who; // whose CPU time the run spends: this process or curl
        std::function<double()> run;
        Figures figures;
    };
    QVector<Entry> entries = {
        {QStringLiteral("curl"), "curl", RUSAGE_CHILDREN, curl, {}},
        {QStringLiteral("reader"), "stream reader", RUSAGE_SELF, [&] { return reader(false); }, {}},
        {QStringLiteral("playing"), "reader, playing", RUSAGE_SELF, [&] { return reader(true); }, {}},
        {QStringLiteral("queue"), "download queue", RUSAGE_SELF, queue, {}},
    };
    entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const Entry &e) { return !which.contains(e.name); }),
                  entries.end());
    // Interleaved: each round runs every entry once, starting one further along each time.
    for (int round = 0; round < rounds; ++round)
        for (int i = 0; i < entries.size(); ++i) {
            Entry &entry = entries[(round + i) % entries.size()];
            // The last run's file goes before the clocks start: freeing its pages is no one's fill.
            QFile::remove(local);
            const double cpu = cpuSeconds(entry.who);
            entry.figures.runs.append(entry.run());
            entry.figures.cpu.append((cpuSeconds(entry.who) - cpu) * 1000.0 / (double(size) / 1e6));
        }

    // Against curl: the median of each round's ratio, so load that changes between rounds
    // weighs on both sides alike.
    const Entry *curlEntry = nullptr;
    for (const Entry &entry : entries)
        if (entry.name == QLatin1String("curl"))
            curlEntry = &entry;
    std::printf("fill through nginx on loopback, %lld MB file, median of %d interleaved rounds\n", size / 1000000, rounds);
    for (const Entry &entry : entries) {
        std::printf("  %-16s %8.1f MB/s  (%.1f .. %.1f)  CPU %.2f ms/MB", entry.label, entry.figures.median(),
                    entry.figures.low(), entry.figures.high(), entry.figures.cpuMedian());
        if (curlEntry && &entry != curlEntry) {
            Figures ratios;
            for (int round = 0; round < rounds; ++round)
                ratios.runs.append(curlEntry->figures.runs.at(round) > 0
                                       ? entry.figures.runs.at(round) / curlEntry->figures.runs.at(round) : 0);
            std::printf("  %.2f x curl (%.2f .. %.2f)", ratios.median(), ratios.low(), ratios.high());
        }
        std::printf("\n");
    }
    nginx.terminate();
    nginx.waitForFinished(5000);
    return 0;
}
