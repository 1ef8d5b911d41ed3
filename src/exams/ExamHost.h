// What the exam overlay asks of the program: the online start check, the hand-over of an
// attempt's result and the news that an attempt is over. The course controller implements it; installOverlays (exams/Overlays.h)
// connects the overlay to it, and tests give a recorder. User-interface thread only.
#pragma once

#include <QByteArray>

#include <functional>

class QObject;
class WExam;

class ExamHost
{
public:
    // The start check's answer: the network error code (0 = none) and the seconds the
    // server's "x-wait" header asks to wait (0 = the attempt may begin).
    using CheckDone = std::function<void(int error, int wait)>;

    virtual ~ExamHost() = default;

    // Post the start check for the exam whose 12 id bytes are `payload` and call `done` once
    // with the outcome, now or later; `done` is dropped when `context` is destroyed first.
    virtual void StartCheck(const QByteArray &payload, QObject *context, CheckDone done) = 0;
    // An attempt's result: `message` goes to the home server; when exam->passed is set the
    // exam joins the open course's list of passed exams.
    virtual void ExamDone(WExam *exam, const QByteArray &message) = 0;
    // An attempt of `exam` ended (finished, failed or passed, reported or not); the exam is
    // no longer active.
    virtual void AttemptEnded(WExam *exam) = 0;
};
