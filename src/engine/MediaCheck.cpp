/*
 * Compares files with an expected SHA-256 and remembers each outcome beside the length and change
 * time the file had. check() stores a record, known() trusts it only while the file still has the
 * same stamp, and both check() and forget() announce the change through the notifier.
 */
#include "engine/MediaCheck.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <mutex>

namespace {

struct Seen {
    qint64 length = -1;
    qint64 changed = 0;
    bool good = false;
};

std::mutex seenMutex;
QHash<QString, Seen> seen; // guarded by seenMutex

Seen stamp(const QString &path)
{
    const QFileInfo info(path);
    Seen s;
    if (info.isFile()) {
        s.length = info.size();
        s.changed = info.lastModified().toMSecsSinceEpoch();
    }
    return s;
}

} // namespace

QByteArray MediaCheck::fromHex(const QString &text)
{
    if (text.size() != 2 * hashSize)
        return QByteArray();
    // QByteArray::fromHex skips invalid characters instead of failing, so each one is tested here
    // first.
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return QByteArray();
    }
    return QByteArray::fromHex(text.toLatin1());
}

QByteArray MediaCheck::sha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray piece(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(piece.data(), piece.size());
        // A read error gives an empty result, never the hash of the part read so far.
        if (n < 0)
            return QByteArray();
        if (n == 0)
            break;
        hash.addData(piece.constData(), int(n));
    }
    return hash.result();
}

bool MediaCheck::check(const QString &path, const QByteArray &sha)
{
    // Stamped before hashing, so a file that changes its length or time meanwhile no longer
    // matches its record and counts as unknown.
    Seen s = stamp(path);
    // The size test comes first: an empty `sha` would otherwise equal the empty result of an
    // unreadable file and pass as good.
    s.good = sha.size() == hashSize && sha256(path) == sha;
    {
        std::lock_guard<std::mutex> lock(seenMutex);
        seen.insert(path, s);
    }
    // Sent after the lock is released, so a directly connected receiver can call known() without a
    // deadlock.
    emit notifier()->changed(path);
    return s.good;
}

void MediaCheck::forget(const QString &path)
{
    {
        std::lock_guard<std::mutex> lock(seenMutex);
        seen.remove(path);
    }
    emit notifier()->changed(path);
}

void MediaCheck::announce(const QString &path)
{
    emit notifier()->changed(path);
}

MediaCheckNotifier *MediaCheck::notifier()
{
    static MediaCheckNotifier instance;
    return &instance;
}

MediaCheck::State MediaCheck::known(const QString &path)
{
    const Seen now = stamp(path);
    std::lock_guard<std::mutex> lock(seenMutex);
    const auto it = seen.constFind(path);
    // A missing file has length -1 and stays unknown, even if check() stored a record with that
    // same length.
    if (it == seen.constEnd() || now.length < 0 || it->length != now.length || it->changed != now.changed)
        return State::Unknown;
    return it->good ? State::Good : State::Bad;
}
