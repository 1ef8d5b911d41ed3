// The course controller: what the learner does with a course. It opens courses for the
// courses page and items for the course page (CourseHost), hands exams their start check and
// takes their results (ExamHost), sends the watched ranges and exam results through the
// outbox, queues downloads, removes an item's files, answers the error overlay's buttons and
// shows the start-up version notice. The lesson itself plays in its PlaybackSession.
//
// It drives the parts the window lays out (the media area, the side bar with its pages, the
// error overlay, the download queue) and opens its notices over the window; it never reads
// input itself. Everything here runs on the user-interface thread.
#pragma once

#include "courses/CourseHost.h"
#include "courses/CourseOrder.h"
#include "courses/WMedia.h"
#include "courses/WatchedRanges.h"
#include "engine/audio/SoundDevice.h"
#include "exams/ExamHost.h"
#include "resources/Codes.h"

#include <QByteArray>
#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <QSqlError>
#include <QString>

#include <memory>

class HomeServer;
class MError;
class MNext;
class Outbox;
class PictureFetch;
class PlaybackSession;
class SDownloads;
class WMain;
class WSide;

class CourseController : public QObject, public CourseHost, public ExamHost
{
    Q_OBJECT
public:
    // What the controller drives; all of it outlives the controller.
    struct Parts {
        QWidget *window = nullptr;      // notices and dialogs open over it
        WMain *media = nullptr;         // built
        WSide *side = nullptr;
        MError *error = nullptr;        // the media area's error overlay
        SDownloads *downloads = nullptr;
    };

    // Makes the playback session (with `sound`, or the platform's output without one),
    // connects the error overlay's buttons, sends the messages left from earlier runs and
    // starts the version check.
    CourseController(const Parts &parts, std::unique_ptr<SoundDevice> sound, QObject *parent = nullptr);
    ~CourseController() override;

    // Course library (CourseHost).
    void Course(const QByteArray &lid, const QByteArray &cid) override;
    void Continue(const QByteArray &lid, const QByteArray &cid, const QByteArray &itemId) override;
    void DownloadCourse(const QByteArray &lid, const QByteArray &cid) override;
    void OpenItem(WContent *row) override;
    void AddDownload(WMedia *row, bool low) override;
    void RemoveFiles(WMedia *row) override;
    bool ReportDbError(const QSqlError &error) override;
    void ShowCourses() override;

    // The exam overlay (ExamHost).
    void StartCheck(const QByteArray &payload, QObject *context, CheckDone done) override;
    void ExamDone(WExam *exam, const QByteArray &message) override;
    // Shows a version notice that came while the attempt ran.
    void AttemptEnded(WExam *exam) override;

    // Stops the current item; the media area shows its default picture unless keepScreen.
    // While shuttingDown the messages are only stored and the decoder's thread is waited for.
    // A running exam attempt is left as it is.
    void StopItem(bool keepScreen, bool shuttingDown);
    // The desktop's media Stop: stops the current item only when it is the lesson playing.
    void StopPlayback();
    // Closes the open course: an ErrorKind shows the error overlay, None the idle splash.
    // Refused, with the "Exam Active." notice, while an attempt runs.
    void CloseCourse(int code, int detail, const QString &text);
    void EndLoading();
    // True (with the "Exam Active." notice) while an attempt of the current exam runs.
    bool ExamGuard();
    // An attempt of the current exam runs (no notice).
    bool attemptRunning() const;
    void Images(const QJsonArray &data);
    // A new outbox message of `kind` (HomeMessage) for the open course.
    void Upload(int kind, const QByteArray &payload, bool storeOnly);
    // The window closes: the current item stops as at shutdown (its messages only stored)
    // and the speed step and volume are written.
    void Shutdown();
    // Opens the lesson after (step 1) or before (step -1) the media item opened last, in
    // page order; nothing when there is none. The row comes from the course page by its
    // identifier, so the page builds it if it has not yet.
    void OpenNeighbour(int step);
    // Whether there is such a lesson.
    bool hasNeighbour(int step) const;

    // The item after `row` in the course's order, when the page has it; none after the last.
    WContent *nextRow(const WContent *row) const;
    // The row of the open course's page with these identifier bytes, or none.
    WContent *rowOf(const QByteArray &id) const;

    PlaybackSession *session() const { return m_session; }
    MNext *nextCard() const { return m_next; }
    const CourseOrder &order() const { return m_order; }
    HomeServer *homeServer() const { return m_home; }
    Outbox *outbox() const { return m_outbox; }

    bool isCourseOpen() const { return m_courseOpen; }
    QByteArray lid() const { return m_lid; }
    QByteArray cid() const { return m_cid; }
    QString courseFolder() const { return m_courseFolder; }
    WContent *current() const { return m_current; }
    // The media item opened last; it stays when the item stops, for the error overlay's
    // retry and re-download.
    WMedia *currentMedia() const { return m_currentMedia; }
    WExam *gateExam() const { return m_exam; }

private:
    // The error overlay's buttons and those of the loading card.
    void connectErrorOverlay();
    // The side bar shown again, and the media area told so; in full screen it stays hidden.
    void revealSide();
    void onFailed(int code, int detail, const QString &text);
    void onVersionNotice(int kind);
    void showVersionNotice(int kind);
    void showErrorCard(int kind);
    // What the learner's progress keeps of an item, stored for the open course.
    void keepWatched(const QByteArray &itemId, const QVector<WatchedRanges::Range> &ranges, bool ended);
    // A lesson played to its end: with pnext the card counts down to the next item.
    void onLessonEnded(WMedia *item);
    void goOn();
    void cancelNext();
    // The lesson `step` lessons from the media item opened last, as an index of the course's
    // order; -1 when there is none.
    int neighbourLesson(int step) const;

    QWidget *m_window;
    WMain *m_media;
    WSide *m_side;
    MError *m_error;
    SDownloads *m_downloads;

    // User-interface thread only.
    bool m_courseOpen = false;
    QString m_courseFolder;
    QByteArray m_lid, m_cid;
    // Rows live as long as the course page's build; the pointers clear themselves when the
    // page's next build deletes them.
    QPointer<WContent> m_current;
    QPointer<WMedia> m_currentMedia;
    QPointer<WExam> m_exam;
    // A version notice (ErrorKind) that came during an attempt, shown when it ends.
    int m_heldNotice = ErrorKind::None;
    CourseOrder m_order;        // the open course's items, in page order
    QPointer<WContent> m_nextRow; // what the next-item card goes on to

    PlaybackSession *m_session = nullptr; // child; its decoder ends first in the destructor
    HomeServer *m_home = nullptr;
    Outbox *m_outbox = nullptr;
    PictureFetch *m_pictures = nullptr;
    MNext *m_next = nullptr; // the media area's child
};
