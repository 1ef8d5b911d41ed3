/*
 * Records which parts of a lesson were watched as a list of start and end pairs, packed into a
 * byte column. record() reads the stored row, merges the new ranges into it and writes it back, so
 * coverage only grows while the row can be read. course() and last() return rows through the same
 * decoding and merging, so their ranges come out sorted and without overlaps.
 */
#include "store/LessonProgress.h"

#include "store/Statement.h"

#include <QDataStream>

#include <algorithm>

QVector<LessonProgress::Range> LessonProgress::merge(QVector<Range> ranges)
{
    // Empty and reversed ranges such as (5, 5) or (9, 3) go first, so later steps can rely on end
    // being greater than start.
    ranges.erase(std::remove_if(ranges.begin(), ranges.end(), [](const Range &r) { return r.second <= r.first; }),
                 ranges.end());
    std::sort(ranges.begin(), ranges.end());
    QVector<Range> merged;
    // For example (10, 20), (0, 5), (5, 12) sort to (0, 5), (5, 12), (10, 20) and merge into (0,
    // 20). Taking the larger end keeps (0, 20) whole when (5, 8) follows.
    for (const Range &range : qAsConst(ranges)) {
        // Sorted by start: a range joins the last one when it starts inside it or at its end.
        if (!merged.isEmpty() && range.first <= merged.last().second)
            merged.last().second = std::max(merged.last().second, range.second);
        else
            merged.append(range);
    }
    return merged;
}

// Needs merged input: (0, 10) and (5, 15) would count 20 units, but merged to (0, 15) they count
// 15.
int LessonProgress::units(const QVector<Range> &merged)
{
    int total = 0;
    for (const Range &range : merged)
        total += range.second - range.first;
    return total;
}

QByteArray LessonProgress::encode(const QVector<Range> &ranges)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    for (const Range &range : ranges)
        out << range.first << range.second;
    return bytes;
}

QVector<LessonProgress::Range> LessonProgress::decode(const QByteArray &bytes)
{
    QVector<Range> ranges;
    QDataStream in(bytes);
    in.setByteOrder(QDataStream::BigEndian);
    // Each range takes four bytes: 00 05 00 0C reads as (5, 12). One to three bytes left at the
    // end are ignored, so 10 bytes give two ranges.
    for (int i = 0; i + 4 <= bytes.size(); i += 4) {
        qint16 start = 0, end = 0;
        in >> start >> end;
        ranges.append({start, end});
    }
    return ranges;
}

namespace {

// The query must stand on a row whose columns from `offset` on are mid, ranges, ended, at, in that
// order.
LessonRecord recordOf(const Statement &query, int offset)
{
    LessonRecord record;
    record.mid = query.value(offset).toByteArray();
    // A row written by hand or by a later version is read for what it holds, merged again.
    record.ranges = LessonProgress::merge(LessonProgress::decode(query.value(offset + 1).toByteArray()));
    record.ended = query.value(offset + 2).toLongLong() != 0;
    record.at = query.value(offset + 3).toLongLong();
    return record;
}

} // namespace

void LessonProgress::record(const QByteArray &lid, const QByteArray &cid, const QByteArray &mid,
                            const QVector<Range> &ranges, bool ended, qint64 at)
{
    Statement read(QStringLiteral("SELECT mid, ranges, ended, at FROM watched WHERE lid=? AND cid=? AND mid=?"));
    read.bind(lid).bind(cid).bind(mid);
    // Without a stored row this stays as constructed, and only the new ranges are written.
    LessonRecord kept;
    if (read.exec() && read.next())
        kept = recordOf(read, 0);
    // A stored (0, 30) and a new (20, 50) become (0, 50). Once set, `ended` stays set when a later
    // viewing stops early, while `at` takes this call's time.
    Statement(QStringLiteral("REPLACE INTO watched (lid, cid, mid, ranges, ended, at) VALUES (?, ?, ?, ?, ?, ?)"))
        .bind(lid)
        .bind(cid)
        .bind(mid)
        .bind(encode(merge(kept.ranges + ranges)))
        .bind((kept.ended || ended) ? 1 : 0)
        .bind(at)
        .exec();
}

QHash<QByteArray, LessonRecord> LessonProgress::course(const QByteArray &lid, const QByteArray &cid)
{
    QHash<QByteArray, LessonRecord> records;
    Statement query(QStringLiteral("SELECT mid, ranges, ended, at FROM watched WHERE lid=? AND cid=?"));
    query.bind(lid).bind(cid);
    const bool ok = query.exec();
    while (ok && query.next()) {
        const LessonRecord record = recordOf(query, 0);
        records.insert(record.mid, record);
    }
    return records;
}

LessonRecord LessonProgress::last(const QByteArray &lid, const QByteArray &cid)
{
    // When two lessons share the same time, rowid decides: REPLACE inserts a fresh row, so the one
    // written last wins.
    Statement query(QStringLiteral(
        "SELECT mid, ranges, ended, at FROM watched WHERE lid=? AND cid=? ORDER BY at DESC, rowid DESC LIMIT 1"));
    query.bind(lid).bind(cid);
    if (query.exec() && query.next())
        return recordOf(query, 0);
    // Its empty mid tells the caller that nothing was found.
    return LessonRecord();
}
