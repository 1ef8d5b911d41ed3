// Folders and files for the stream reader's tests: a "remote" folder laid out like the
// download servers (/<lid>/<cid>/<name>.tavrel) served by TestDownloadServer, and a local
// media folder that the reader fills.
#pragma once

#include "common/TestDownloadServer.h"
#include "engine/Downloader.h"
#include "engine/MediaItem.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVector>

#include <memory>
#include <mutex>

struct ReaderFixture {
    QTemporaryDir dir;
    const QByteArray lid = QByteArray::fromHex("0123456789abcdef01234567");
    const QByteArray cid = QByteArray::fromHex("89abcdef0123456789abcdef");

    QString remoteRoot() const { return dir.path() + QStringLiteral("/remote"); }
    QString localFolder() const { return dir.path() + QStringLiteral("/local"); }
    QString remoteBase() const { return remoteMediaBase(lid, cid); }
    QString localPath(const QString &name) const { return localFolder() + QLatin1Char('/') + name + QStringLiteral(".tavrel"); }
    QString remotePath(const QString &name) const { return remoteRoot() + remoteBase() + name + QStringLiteral(".tavrel"); }

    // Deterministic bytes that differ at every offset class, so a block written out of
    // place cannot go unnoticed.
    static QByteArray pattern(int size, quint32 seed)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        quint32 x = seed | 1u;
        for (int i = 0; i < size; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            bytes[i] = char(x >> 24);
        }
        return bytes;
    }

    static bool write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }

    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Puts `source` on the remote side and its first `local` bytes into the local folder
    // (no local file at all when `local` is negative).
    bool prepare(const QString &name, const QByteArray &source, int local)
    {
        if (!write(remotePath(name), source))
            return false;
        QDir().mkpath(localFolder());
        QFile::remove(localPath(name));
        return local < 0 || write(localPath(name), source.left(local));
    }

    // What every reader test stands on: prepare(name, source, local), a download server over
    // the remote folder that the download hosts point to, a Downloader for the course, and
    // `file` named after the local copy (not opened yet). False when a step fails.
    bool serve(const QString &name, const QByteArray &source, int local, std::unique_ptr<TestDownloadServer> &server,
               std::unique_ptr<Downloader> &downloader, QFile &file)
    {
        if (!dir.isValid() || !prepare(name, source, local))
            return false;
        server = std::make_unique<TestDownloadServer>(remoteRoot());
        if (!server->start())
            return false;
        server->useForDownloads();
        downloader = std::make_unique<Downloader>();
        downloader->setRemoteBase(remoteBase());
        file.setFileName(localPath(name));
        return true;
    }
};

// Blocks reported by Downloader::Written, recorded from the downloader's thread.
struct BlockLog {
    struct Block {
        qint64 offset, length;
    };
    mutable std::mutex mutex;
    QVector<Block> blocks;

    void add(qint64 offset, qint64 length)
    {
        std::lock_guard<std::mutex> lock(mutex);
        blocks.append({offset, length});
    }
    QVector<Block> all() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return blocks;
    }
};
