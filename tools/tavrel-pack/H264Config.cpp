/*
 * Turns Annex B H.264 into length-prefixed units and an avcC record. Both conversions start from
 * annexBUnits(), which cuts the stream at its start codes, and rely on it giving no empty unit.
 */
#include "tools/tavrel-pack/H264Config.h"

namespace {
constexpr int spsType = 7;
constexpr int ppsType = 8;

// Appends v with the high byte first; only its low 16 bits are kept.
void put16(QByteArray &out, int v)
{
    out.append(char((v >> 8) & 0xFF));
    out.append(char(v & 0xFF));
}
} // namespace

QVector<QByteArray> H264Config::annexBUnits(const QByteArray &stream)
{
    QVector<QByteArray> units;
    const auto *d = reinterpret_cast<const uint8_t *>(stream.constData());
    const int n = stream.size();
    int start = -1; // first byte of the current unit
    int i = 0;
    // For 00 00 00 01 67 00 00 01 68 the start codes are found at 1 and 5, which gives the units
    // 67 and 68.
    while (i + 2 < n) {
        if (d[i] == 0 && d[i + 1] == 0 && d[i + 2] == 1) {
            if (start >= 0) {
                int end = i;
                // A zero before the start code belongs to a four-byte start code.
                while (end > start && d[end - 1] == 0)
                    --end;
                // Adjacent start codes give no unit, so every unit has the first byte that
                // avcConfigFromAnnexB() reads.
                if (end > start)
                    units.append(stream.mid(start, end - start));
            }
            i += 3;
            start = i;
        } else {
            ++i;
        }
    }
    if (start >= 0 && start < n)
        units.append(stream.mid(start));
    return units;
}

QByteArray H264Config::lengthPrefixed(const QByteArray &annexB)
{
    QByteArray out;
    out.reserve(annexB.size() + 16);
    for (const QByteArray &unit : annexBUnits(annexB)) {
        const uint32_t size = uint32_t(unit.size());
        out.append(char(size >> 24)).append(char(size >> 16)).append(char(size >> 8)).append(char(size));
        out.append(unit);
    }
    return out;
}

QByteArray H264Config::avcConfigFromAnnexB(const QByteArray &annexB)
{
    QVector<QByteArray> sps, pps;
    for (const QByteArray &unit : annexBUnits(annexB)) {
        // The low five bits are the unit type: 0x67 gives 7, 0x68 gives 8.
        const int type = uint8_t(unit[0]) & 0x1F;
        // Bytes 1 to 3 are read below, hence the four bytes; the record counts these sets in five
        // bits, hence 31.
        if (type == spsType && unit.size() >= 4 && sps.size() < 31)
            sps.append(unit);
        else if (type == ppsType && pps.size() < 255)
            pps.append(unit);
    }
    if (sps.isEmpty() || pps.isEmpty())
        return {};
    QByteArray out;
    out.append(char(1));        // configuration version
    out.append(sps[0][1]);      // profile
    out.append(sps[0][2]);      // profile compatibility
    out.append(sps[0][3]);      // level
    out.append(char(0xFF));     // 4-byte NAL lengths
    // The upper three bits are reserved ones, so a single set is written as 0xE1.
    out.append(char(0xE0 | sps.size()));
    for (const QByteArray &unit : sps) {
        put16(out, unit.size());
        out.append(unit);
    }
    out.append(char(pps.size()));
    for (const QByteArray &unit : pps) {
        put16(out, unit.size());
        out.append(unit);
    }
    return out;
}
