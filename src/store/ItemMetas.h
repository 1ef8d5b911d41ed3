// One number per course item in the store's `metas` table (row key 0): for a media item the
// second to resume from, for an exam the time of its last failed attempt, from which the
// retake wait is counted (an attempt counts as failed at its start until it ends). Item identifiers are their 12 bytes. The results of the writes are
// not checked by anyone: a lost position resumes from the start, a lost failure time only
// allows the next attempt sooner. User-interface thread only.
#pragma once

#include <QByteArray>
#include <QtGlobal>

class ItemMetas
{
public:
    // The stored playback position in whole seconds; 0 without a row or when the read fails.
    static int resumeSecond(const QByteArray &mediaId);
    static void storeResumeSecond(const QByteArray &mediaId, int second);

    // Seconds since 1970-01-01 UTC of the exam's last failed attempt; 0 without a row or
    // when the read fails (no earlier attempt).
    static qint64 lastExamFailure(const QByteArray &examId);
    static void storeExamFailure(const QByteArray &examId, qint64 when);
    // The exam was passed: no failure counts any more.
    static void clearExamFailure(const QByteArray &examId);
};
