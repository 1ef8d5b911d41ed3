// The exam overlay: the exam's title and rules, a start button, the questions, a countdown
// clock, the result and, after a failure, the time left until the next attempt.
//
// MExam knows nothing of the program around it. installOverlays (exams/Overlays.h) connects
// WMain::examRequested -> ShowItem and WMain::examFolder -> Folder, and hands the start check,
// ExamDone and AttemptEnded to an ExamHost (exams/ExamHost.h), which queues the result
// message, records a pass and learns when the window may be used for other things again.
// Everything runs on the user-interface thread; the store is the default database connection.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QScrollArea>

#include "widgets/LRich.h"

#include "courses/WContent.h"
#include "exams/ExamHost.h"

#include <functional>

class BLoad;
class QLabel;
class QTimer;

class WQuestion;

class MExam : public QScrollArea
{
    Q_OBJECT
public:
    // The start check's answer: the network error code (0 = none) and the seconds the
    // server's "x-wait" header asks to wait (0 = the attempt may begin).
    using CheckDone = ExamHost::CheckDone;
    // Posts the start check for the exam whose 12 id bytes are `payload` and calls `done`
    // once with the outcome. May answer at once or later; a late answer for an exam that is
    // no longer shown is dropped.
    using StartCheck = std::function<void(const QByteArray &payload, CheckDone done)>;
    // Seconds since 1970-01-01 UTC.
    using Clock = std::function<qint64()>;

    explicit MExam(QWidget *parent = nullptr);
    ~MExam() override;

    // Without a start check an online exam cannot start: its check fails as a network error.
    void setStartCheck(StartCheck check) { m_check = std::move(check); }
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // Bands at the top and the bottom of the overlay over which others float their controls
    // (the title bar, the side-bar toggle). The content scrolls between them; the bottom band
    // is at least clockRoom high, for the overlay's own clock.
    void setFloatingBars(int top, int bottom);
    static constexpr int clockRoom = 48;

    WExam *current() const { return m_current; }
    QString folder() const { return m_folder; }
    QWidget *content() const { return m_content; }
    const QList<WQuestion *> &questions() const { return m_questions; }
    QLabel *clockLabel() const { return m_clockLabel; }
    LRich *titleLabel() const { return m_title; }
    QLabel *rulesLabel() const { return m_rules; } // nullptr when no rule applies
    QWidget *questionBox() const { return m_box; }
    BLoad *startButton() const { return m_start; }
    BLoad *endButton() const { return m_end; }
    QLabel *serverErrorLabel() const { return m_serverError; }
    QLabel *timeUpLabel() const { return m_timeUp; }
    QLabel *resultLabel() const { return m_result; }
    QLabel *countdownLabel() const { return m_countdown; }
    QTimer *clockTimer() const { return m_clockTimer; }
    QTimer *waitTimer() const { return m_waitTimer; }
    qint64 counter() const { return m_counter; }
    qint64 waitLeft() const { return m_left; }

    // One step of the attempt's clock and of the retake countdown; the one-second timers call
    // them (and tests, to step through a countdown without waiting for it).
    void clockTick();
    void waitTick();

    // "hh:mm:ss" with at least two digits for the hours.
    static QString formatClock(qint64 seconds);
    // The retake countdown: "1d/1:1:1", "1:30:0", "1:0", "59" (no padding).
    static QString formatWait(qint64 seconds);
    // The retake rule's value: minutes up to an hour, hours up to a day, then days.
    static QString retakeText(int wait);
    // The rules line under the title, or "" when no rule applies.
    static QString rulesText(bool passed, bool preq, int mark, int time, int wait);
    // Correct answers as a percentage of `count`, halves rounded up. An exam without
    // questions counts as 100: nothing in it can be answered wrongly.
    static int percent(int correct, int count);
    // Exam id, the number of correct answers (mod 256), then for every answered question
    // its 12 id bytes and the checked option's index.
    static QByteArray resultMessage(const QByteArray &examId, const QList<WQuestion *> &questions);
    // The content widget's style sheet.
    static QString contentStyle();

public slots:
    void Show(WExam *exam);
    // WMain hands its items over as QObject; anything but an exam row is ignored.
    void ShowItem(QObject *item);
    // The open course's picture folder (its storage folder's "data").
    void Folder(const QString &folder) { m_folder = folder; }

signals:
    // An attempt's result for the home server. Sent for every attempt of an online exam
    // that was not passed before, and for the first pass of any exam; exam->passed already
    // tells whether this attempt passed.
    void ExamDone(WExam *exam, const QByteArray &message);
    // Every attempt's end, after its result was shown (and handed over by ExamDone).
    void AttemptEnded(WExam *exam);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void build();
    void startClicked();
    void Check();
    void checked(int error, int wait);
    void Begin();
    void Finish();
    void Wait(qint64 seconds);
    void setClockText(qint64 seconds);
    qint64 now() const;
    // The retake row in metas: seconds of the last failed attempt, or of the start of one that
    // never ended (0 = none, or unreadable).
    qint64 lastFailure() const;
    void storeFailure(qint64 when);

    StartCheck m_check;
    Clock m_clock;
    QString m_folder;

    // The exam shown; the row belongs to the course page and may go away with it.
    QPointer<WExam> m_current;
    // Copied when the exam is shown, so a vanished row still leaves a consistent overlay.
    QByteArray m_id;
    int m_mark = 0;
    int m_time = 0;
    int m_wait = 0;
    bool m_online = false;
    bool m_passed = false;
    bool m_active = false;
    // Counts content builds, so a start check answered after its exam left is dropped.
    quint64 m_build = 0;

    QLabel *m_clockLabel;
    QWidget *m_content = nullptr;
    QList<WQuestion *> m_questions;
    LRich *m_title = nullptr;
    QLabel *m_rules = nullptr;
    QWidget *m_box = nullptr;
    BLoad *m_end = nullptr;
    BLoad *m_start = nullptr;
    QLabel *m_serverError = nullptr;
    QLabel *m_timeUp = nullptr;
    QLabel *m_result = nullptr;
    QLabel *m_countdown = nullptr;
    QTimer *m_clockTimer = nullptr; // children of the content, replaced with it
    QTimer *m_waitTimer = nullptr;
    qint64 m_counter = 0; // the attempt's clock, seconds
    qint64 m_left = 0;    // the retake countdown, seconds
    bool m_waiting = false; // the retake countdown runs
};
