// How far a learner is in one course: for every item of its CourseOrder whether it is done,
// how much of each lesson was watched, how many items of each segment are done, the course's
// percentage, and the item to go on with.
//
// A lesson is done once 90 % of it was watched (the union of its watched ranges) or once it
// was played to its end; a text page once it was opened; an exam once it was passed.
#pragma once

#include "courses/CourseOrder.h"
#include "store/LessonProgress.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>

class CourseProgress
{
public:
    static constexpr double doneShare = 0.9;

    // The share of a lesson of `seconds` that the union of `ranges` covers, 0 to 1; 0 for a
    // lesson of unknown length.
    static double watchedShare(const QVector<LessonRecord::Range> &ranges, int seconds);
    // The done rule for a lesson.
    static bool lessonDone(const LessonRecord &record, int seconds);

    CourseProgress() = default;
    // `passed` lists the passed exams as the store keeps them (24 lower-case hexadecimal
    // digits); a document may write an "_id" in either case.
    CourseProgress(const CourseOrder &order, const QHash<QByteArray, LessonRecord> &records,
                   const QStringList &passed);
    // What the store holds for the course.
    static CourseProgress read(const QByteArray &lid, const QByteArray &cid, const CourseOrder &order,
                               const QStringList &passed);

    const CourseOrder &order() const { return m_order; }
    bool done(int index) const;
    // A lesson's watched share; 1 for a lesson played to its end; 0 for the other kinds.
    double share(int index) const;
    bool passed(int index) const;
    // The item's gate exists and is not passed.
    bool locked(int index) const;

    int doneCount() const;
    // Done items / items, rounded down: 100 only when everything is done.
    int percent() const;
    // Items of a segment (-1: the items before the first segment) and how many are done.
    int segmentItems(int segment) const;
    int segmentDone(int segment) const;

    // Where the learner goes on, given the item they touched last: that item while it is not
    // done, else the first item after it that is not done, else the first one before it that
    // is not done. -1 when nothing was begun, the item is no longer in the course, or
    // everything is done.
    int continueIndex(const QByteArray &lastId) const;

private:
    CourseOrder m_order;
    QVector<bool> m_done;
    QVector<double> m_share;
    QVector<bool> m_passed;
};
