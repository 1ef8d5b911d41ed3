/*
 * Works out how far a course is done from its item order, the lesson records and the list of
 * passed exams. The constructor settles done, share and passed for each item, in three vectors
 * indexed like the order; the query methods only read them, so newer records need a new object. An
 * index out of range reads as not done, share 0, not passed and not locked.
 */
#include "courses/CourseProgress.h"

#include "courses/CourseDoc.h"
#include "courses/WatchedRanges.h"

#include <algorithm>
#include <cmath>

double CourseProgress::watchedShare(const QVector<LessonRecord::Range> &ranges, int seconds)
{
    if (seconds <= 0)
        return 0;
    // A part watched twice counts once.
    const double watched = double(LessonProgress::units(LessonProgress::merge(ranges))) * WatchedRanges::unitSeconds;
    // 90 seconds watched of 120 give 0.75. The cap holds the share at 1 when the watched units add
    // up to more than the length.
    return std::min(1.0, watched / seconds);
}

bool CourseProgress::lessonDone(const LessonRecord &record, int seconds)
{
    return record.ended || watchedShare(record.ranges, seconds) >= doneShare;
}

CourseProgress::CourseProgress(const CourseOrder &order, const QHash<QByteArray, LessonRecord> &records,
                               const QStringList &passed)
    : m_order(order)
{
    const int n = order.size();
    m_done.fill(false, n);
    m_share.fill(0, n);
    m_passed.fill(false, n);
    for (int i = 0; i < n; ++i) {
        const CourseOrder::Item &item = order.at(i);
        const auto record = records.constFind(item.id);
        switch (item.kind) {
        case RowKind::Media:
            if (record != records.cend()) {
                m_share[i] = record->ended ? 1.0 : watchedShare(record->ranges, item.seconds);
                m_done[i] = lessonDone(*record, item.seconds);
            }
            break;
        case RowKind::Text:
            m_done[i] = record != records.cend() && record->ended;
            break;
        case RowKind::Exam:
            // Exams are settled by the passed list, not by the records. Both spellings are tried,
            // since an "_id" written in upper case differs from the lower-case form hexId() gives.
            m_passed[i] = passed.contains(item.idText) || passed.contains(Doc::hexId(item.id));
            m_done[i] = m_passed[i];
            break;
        default:
            break;
        }
    }
}

CourseProgress CourseProgress::read(const QByteArray &lid, const QByteArray &cid, const CourseOrder &order,
                                    const QStringList &passed)
{
    return CourseProgress(order, LessonProgress::course(lid, cid), passed);
}

bool CourseProgress::done(int index) const
{
    return index >= 0 && index < m_done.size() && m_done.at(index);
}

double CourseProgress::share(int index) const
{
    return index >= 0 && index < m_share.size() ? m_share.at(index) : 0;
}

bool CourseProgress::passed(int index) const
{
    return index >= 0 && index < m_passed.size() && m_passed.at(index);
}

bool CourseProgress::locked(int index) const
{
    if (index < 0 || index >= m_order.size())
        return false;
    // Only the nearest gate is asked: with that exam passed the item is open, whatever the state
    // of an earlier exam.
    const int gate = m_order.at(index).gate;
    return gate >= 0 && !passed(gate);
}

int CourseProgress::doneCount() const
{
    return int(std::count(m_done.cbegin(), m_done.cend(), true));
}

int CourseProgress::percent() const
{
    if (m_done.isEmpty())
        return 0;
    // Rounded down, so 199 of 200 gives 99, and 100 appears only when everything is done.
    return doneCount() * 100 / m_done.size();
}

int CourseProgress::segmentItems(int segment) const
{
    int count = 0;
    // Segment -1 counts the items that stand before the first listed segment.
    for (const CourseOrder::Item &item : m_order.items())
        count += item.segment == segment;
    return count;
}

int CourseProgress::segmentDone(int segment) const
{
    int count = 0;
    for (int i = 0; i < m_order.size(); ++i)
        count += m_order.at(i).segment == segment && m_done.at(i);
    return count;
}

int CourseProgress::continueIndex(const QByteArray &lastId) const
{
    const int last = m_order.indexOf(lastId);
    if (last < 0)
        return -1;
    // Starts at the last item itself, which is returned while unfinished. With items 0 to 4, only
    // 1 not done and 3 the last, this loop finds nothing and the next one returns 1.
    for (int i = last; i < m_order.size(); ++i) {
        if (!m_done.at(i))
            return i;
    }
    // Everything after it is done: what was left out earlier is what remains to do.
    for (int i = 0; i < last; ++i) {
        if (!m_done.at(i))
            return i;
    }
    return -1;
}
