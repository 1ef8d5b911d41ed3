// Filling speed of the stream reader and of the download queue's worker through nginx on
// loopback (scripts/publish/nginx.conf), next to curl fetching the same file from the same
// server. Prints MB/s (10^6 bytes per second), best of three runs each.
//     fill_bench [MB]      (default 200)
#include "downloads/SDownloader.h"
#include "engine/Downloader.h"
#include "engine/MediaItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <unistd.h>

namespace {
const QByteArray lid = QByteArray(12, 0x11), cid = QByteArray(12, 0x22), mid = QByteArray(12, 0x44);

double rate(qint64 bytes, qint64 ms) { return ms > 0 ? double(bytes) / 1000.0 / double(ms) : 0; }

template <typename Run> double best(Run run)
{
    double top = 0;
    for (int i = 0; i < 3; ++i)
        top = std::max(top, run());
    return top;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 size = (argc > 1 ? QByteArray(argv[1]).toLongLong() : 200) * 1000 * 1000;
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
    const QString url = QStringLiteral("http://127.0.1.0:%1%2?bytes=0&r=0&f=3&v=33").arg(port).arg(remoteMediaBase(lid, cid) + mediaFileName(mid, false));
    const QString local = prefix.filePath(QStringLiteral("local.tavrel"));

    const double curl = best([&] {
        QFile::remove(local);
        QElapsedTimer timer;
        timer.start();
        QProcess::execute(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), local, url});
        return rate(QFileInfo(local).size() == size ? size : 0, timer.elapsed());
    });

    const double reader = best([&] {
        QFile::remove(local);
        QFile file(local);
        file.open(QIODevice::ReadWrite | QIODevice::Unbuffered);
        Downloader downloader;
        downloader.setRemoteBase(remoteMediaBase(lid, cid));
        QElapsedTimer timer;
        timer.start();
        // Server 0 alone: its first attempt goes to host number 0, where nginx listens.
        downloader.start(file, mediaBaseName(mid, false), size, 1);
        while (downloader.isRunning())
            QThread::msleep(5);
        return rate(downloader.error() == 0 ? downloader.bytes() : 0, timer.elapsed());
    });

    std::printf("fill through nginx on loopback, %lld MB file, best of 3\n", size / 1000000);
    std::printf("  curl           %8.1f MB/s\n", curl);
    std::printf("  stream reader  %8.1f MB/s  (%.2f x curl)\n", reader, curl > 0 ? reader / curl : 0);
    nginx.terminate();
    nginx.waitForFinished(5000);
    return 0;
}
