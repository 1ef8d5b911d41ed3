/*
 * Builds a stored zip in memory and writes it to disk in one call. The small builders only pair a
 * name with a Unix mode, and write() turns each entry into a local header plus bytes in one buffer
 * and a directory record in another. It then joins body, directory and end record in that order,
 * which the recorded offsets depend on. Names are copied exactly as given.
 */
#include "common/ZipFixture.h"

#include <QDataStream>
#include <QFile>

namespace {

quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= quint8(c);
        // The subtraction gives all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in only for a set bit.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

} // namespace

namespace ZipFixture {

Entry folder(const QByteArray &name)
{
    // "d" becomes "d/", while "d/" stays as it is.
    return {name.endsWith('/') ? name : name + '/', QByteArray(), 040755};
}

Entry link(const QByteArray &name, const QByteArray &target)
{
    return {name, target, 0120777};
}

Entry device(const QByteArray &name)
{
    return {name, QByteArray(), 020644};
}

Entry blockDevice(const QByteArray &name)
{
    return {name, QByteArray(), 060644};
}

Entry socket(const QByteArray &name)
{
    return {name, QByteArray(), 0140644};
}

bool write(const QString &path, const QList<Entry> &entries)
{
    QByteArray body, directory;
    QDataStream out(&body, QIODevice::WriteOnly);
    QDataStream dir(&directory, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    dir.setByteOrder(QDataStream::LittleEndian);
    const quint16 time = 0, date = (45 << 9) | (1 << 5) | 1; // 2025-01-01
    for (const Entry &e : entries) {
        // Taken before the header is appended, because the directory record must point at the
        // header's first byte.
        const quint32 offset = quint32(body.size());
        const quint32 crc = crc32(e.data);
        const quint32 size = quint32(e.data.size());
        out << quint32(0x04034b50) << quint16(10) << quint16(0) << quint16(0) << time << date << crc << size << size
            << quint16(e.name.size()) << quint16(0);
        // Raw writes, since streaming a QByteArray with << would put a length in front of it.
        out.writeRawData(e.name.constData(), e.name.size());
        out.writeRawData(e.data.constData(), e.data.size());
        // Made by Unix (3), version 1.0; the mode in the high half of the external attributes.
        dir << quint32(0x02014b50) << quint16((3 << 8) | 10) << quint16(10) << quint16(0) << quint16(0) << time << date
            << crc << size << size << quint16(e.name.size()) << quint16(0) << quint16(0) << quint16(0) << quint16(0)
            << quint32(e.mode << 16) << offset;
        dir.writeRawData(e.name.constData(), e.name.size());
    }
    QByteArray end;
    QDataStream tail(&end, QIODevice::WriteOnly);
    tail.setByteOrder(QDataStream::LittleEndian);
    tail << quint32(0x06054b50) << quint16(0) << quint16(0) << quint16(entries.size()) << quint16(entries.size())
         << quint32(directory.size()) << quint32(body.size()) << quint16(0);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write also counts as failure.
    return file.write(body + directory + end) == body.size() + directory.size() + end.size();
}

} // namespace ZipFixture
