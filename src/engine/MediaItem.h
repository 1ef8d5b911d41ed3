// What the engine needs to know of a media item. The course page's row class WMedia
// derives from it, so the engine never sees a widget.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// Name of a media file without ".tavrel": the identifier in lower-case hexadecimal, plus "L"
// for the low-complexity variant.
inline QString mediaBaseName(const QByteArray &id, bool low)
{
    return QString::fromLatin1(id.toHex()) + (low ? QStringLiteral("L") : QString());
}
inline QString mediaFileName(const QByteArray &id, bool low) { return mediaBaseName(id, low) + QStringLiteral(".tavrel"); }

struct Chapter {
    QString name;
    int start = 0; // second at which the chapter begins
};

struct MediaItem {
    QByteArray id;            // 12 identifier bytes
    bool video = false;       // "vid" (true) or "aud" (false)
    QString name;             // title
    QString picture;          // "img": picture shown behind an audio item, "" = none
    int size = 0;             // byte length of the normal file
    int lowSize = 0;          // byte length of the low-complexity file, 0 = none
    int hostMask = 0;         // download servers holding the normal file; < 1 = server 0
    int lowHostMask = 0;      // the same for the low-complexity file
    int durationMs = 0;       // "time"
    QByteArray sha, lowSha;   // "sha": SHA-256 of the normal and the low file, empty = not given
    QVector<Chapter> chapters;

    virtual ~MediaItem() = default;

    bool hasLow() const { return lowSize > 0; }
    QString hexId() const { return QString::fromLatin1(id.toHex()); }
    QString baseName(bool low) const { return mediaBaseName(id, low); }
    QString fileName(bool low) const { return mediaFileName(id, low); }
    const QByteArray &hash(bool low) const { return low ? lowSha : sha; }
};

// Path of a course's media on the download hosts: "/" + lid + "/" + cid + "/" in lower-case
// hexadecimal. The host itself comes from Build::downloadHost(k).
inline QString remoteMediaBase(const QByteArray &lid, const QByteArray &cid)
{
    return QStringLiteral("/%1/%2/").arg(QString::fromLatin1(lid.toHex()), QString::fromLatin1(cid.toHex()));
}
