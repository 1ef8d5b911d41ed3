// What a learner has seen of each item of a course, kept in the store's `watched` table, one
// row per course key (`lid`, `cid`) and item (`mid`, its 12 identifier bytes):
//   ranges  the union of every watched range the outbox sent for the item, in units of 5 s,
//           as big-endian signed 16-bit start and end pairs (the layout of the outbox
//           payload), sorted, none overlapping or touching another;
//   ended   1 once the item was seen to its end (a lesson played to its last second, a text
//           page opened);
//   at      when the row last changed, milliseconds since 1970-01-01 UTC; the newest row is
//           where the learner stopped.
// The outbox's messages are made from the ranges as they were recorded and do not depend on
// this table. Its writes are not reported: a lost write only shows less progress.
// User-interface thread only.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QPair>
#include <QVector>

struct LessonRecord {
    using Range = QPair<qint16, qint16>;
    QByteArray mid;
    QVector<Range> ranges; // merged
    bool ended = false;
    qint64 at = 0;
};

class LessonProgress
{
public:
    using Range = LessonRecord::Range;

    // The union of `ranges`: sorted by start, overlapping and touching ranges joined into one,
    // ranges that end where (or before) they start left out.
    static QVector<Range> merge(QVector<Range> ranges);
    // How many units a merged list covers.
    static int units(const QVector<Range> &merged);

    // The column's bytes, and back; a trailing odd piece is ignored.
    static QByteArray encode(const QVector<Range> &ranges);
    static QVector<Range> decode(const QByteArray &bytes);

    // Adds `ranges` to what is kept for the item and stamps it `at`; `ended` marks it seen to
    // its end (an item once ended stays ended).
    static void record(const QByteArray &lid, const QByteArray &cid, const QByteArray &mid,
                       const QVector<Range> &ranges, bool ended, qint64 at);
    // Every item of a course that has a row, by identifier bytes. Empty when the read fails.
    static QHash<QByteArray, LessonRecord> course(const QByteArray &lid, const QByteArray &cid);
    // The item of the course that changed last; an empty mid when there is none.
    static LessonRecord last(const QByteArray &lid, const QByteArray &cid);
};
