// The main window and the program's controller: the media area beside (or above) the side
// bar with its pages, the one decoder, the home server's client and outbox, and the state of
// the open course. It turns keys, mouse, the bars' buttons and the media key into player and
// window operations, opens and closes courses and items for the pages, records the watched
// ranges of a lesson and writes the speed and volume back on exit.
//
// Everything here runs on the user-interface thread. Decoder signals arrive queued from the
// decoder's threads; trust the item a signal carries only while it is still the open item.
#pragma once

#include "courses/CourseHost.h"
#include "courses/WMedia.h"
#include "courses/WatchedRanges.h"
#include "engine/audio/SoundDevice.h"
#include "exams/ExamHost.h"

#include <QByteArray>
#include <QFrame>
#include <QJsonArray>
#include <QPointer>
#include <QSqlError>
#include <QString>

#include <memory>

class Decoder;
class HomeServer;
class MError;
class Mpris;
class Outbox;
class PictureFetch;
class PowerInhibit;
class QGridLayout;
class SDownloads;
class QSizeGrip;
class SCourse;
class SCourses;
class WDialog;
class WMain;
class WSide;
struct MediaItem;

class Win : public QFrame, public CourseHost, public ExamHost
{
    Q_OBJECT
public:
    // Without a device the decoder uses the platform's sound output.
    explicit Win(std::unique_ptr<SoundDevice> sound = nullptr);
    ~Win() override;

    // The running main window, or nullptr before it exists and after it is gone.
    static Win *instance();

    // False when `error` is no error; otherwise opens the "DB %1 Error." dialog with its
    // "Reset APP" button (over the main window when there is one) and returns true.
    static bool DbError(const QSqlError &error);

    // Course library (CourseHost).
    void Course(const QByteArray &lid, const QByteArray &cid) override;
    void OpenItem(WContent *row) override;
    void AddDownload(WMedia *row, bool low) override;
    void RemoveFiles(WMedia *row) override;
    bool ReportDbError(const QSqlError &error) override { return DbError(error); }
    void ShowCourses() override;

    void StopItem(bool keepScreen, bool shuttingDown);
    void CloseCourse(int code, int detail, const QString &text);
    void EndLoading();
    // 1 play, 0 pause, -1 toggle; returns the playing flag.
    bool Play(int state);
    void Rate(int step);
    void SetVolume(int value);
    bool ExamGuard();
    // The exam overlay (ExamHost).
    void StartCheck(const QByteArray &payload, QObject *context, CheckDone done) override;
    void ExamDone(WExam *exam, const QByteArray &message) override;
    void Images(const QJsonArray &data);
    void Upload(int kind, const QByteArray &payload, bool storeOnly);

    // Decoder reports.
    void onPlaying(int second, bool seeked);
    void onError(int code, int detail, const QString &text);

    // State, for the pages and the tests.
    bool isPinned() const { return m_pinned; }
    bool isPlaying() const { return m_playing; }
    bool isCourseOpen() const { return m_courseOpen; }
    int narrow() const { return m_narrow; }
    QByteArray lid() const { return m_lid; }
    QByteArray cid() const { return m_cid; }
    QString courseFolder() const { return m_courseFolder; }
    WContent *current() const { return m_current; }
    WMedia *currentMedia() const { return m_currentMedia; }
    WExam *gateExam() const { return m_exam; }
    const WatchedRanges &watched() const { return m_watched; }
    WMain *media() const { return m_media; }
    WSide *side() const { return m_side; }
    SCourses *coursesPage() const { return m_courses; }
    SCourse *coursePage() const { return m_course; }
    MError *errorOverlay() const { return m_error; }
    Decoder *decoder() const { return m_decoder.get(); }
    HomeServer *homeServer() const { return m_home; }
    Outbox *outbox() const { return m_outbox; }
    Mpris *mpris() const { return m_mpris; }
    PowerInhibit *power() const { return m_power; }
    SDownloads *downloads() const { return m_downloads; }
    QGridLayout *grid() const { return m_layout; }

    static constexpr int wideThreshold = 650;
    static constexpr int sideWidth = 350;
    static constexpr int seekStep = 10;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void adaptLayout();
    void connectControls();
    void setPinned(bool pinned);
    void updatePower();
    void seekBy(int seconds);
    bool keyPress(QKeyEvent *event);
    void onStarted(MediaItem *item, int width, int height);

    // User-interface thread only, like everything of the window.
    bool m_pinned = false;
    bool m_dragging = false;
    bool m_courseOpen = false;
    bool m_playing = false;
    bool m_opening = false;       // the decoder began the open media item's opening (-1)
    bool m_positionKnown = false; // a position report came for the open media item
    int m_narrow = -1;
    QPoint m_dragOrigin;
    QString m_courseFolder;
    QByteArray m_lid, m_cid;
    // Rows live as long as the course page's build; the pointers clear themselves when the
    // page's next build deletes them.
    QPointer<WContent> m_current;
    QPointer<WMedia> m_currentMedia;
    QPointer<WExam> m_exam;
    QPointer<WDialog> m_rateWarning;
    WatchedRanges m_watched;
    int m_timer = 0;

    QGridLayout *m_layout = nullptr;
    QSizeGrip *m_grip = nullptr;
    WMain *m_media = nullptr;
    WSide *m_side = nullptr;
    SCourses *m_courses = nullptr;
    SCourse *m_course = nullptr;
    MError *m_error = nullptr;
    HomeServer *m_home = nullptr;
    Outbox *m_outbox = nullptr;
    PictureFetch *m_pictures = nullptr;
    Mpris *m_mpris = nullptr;
    PowerInhibit *m_power = nullptr;
    SDownloads *m_downloads = nullptr;
    std::unique_ptr<Decoder> m_decoder; // stopped and deleted first in the destructor
};
