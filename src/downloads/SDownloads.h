// The downloads page and the download queue's controller. It runs on the user-interface
// thread and owns the entries (one WDownload row each, in queue order), the store access,
// the daily download window, the pause state and the worker with its thread.
//
// How the main window and the course controller use it:
//   auto *downloads = new SDownloads;               // after the store is open
//   side->setPage(WSide::Downloads, downloads);
//   connect(downloads->backButton(), &QPushButton::clicked, side, &WSide::openCoursesPage);
//   connect(downloads, &SDownloads::dbError, ...the store error dialog);
//   "Add to Download List":  downloads->Add(lid, cid, row->id, low, low ? row->lowSize : row->size, row->name)
//   before the player opens a media item: downloads->Pause(true, row->id)   (may wait for the worker)
//   after the player closed it:           downloads->Pause(false, {})
// The settings page hands the window over with Window(dlfrom, dltill) while it is built.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QSqlError>
#include <QThread>
#include <QTimer>
#include <QVector>

#include <functional>
#include <mutex>

#include "widgets/WPane.h"

class BButton;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SDownloader;
class WDownload;
class WFinished;

class SDownloads : public WPane
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // Loads the entries from the store and starts the worker's thread. `worker` lets a test
    // hand in a worker with its own seams; the page takes it over. Nothing downloads
    // before Window() has been called.
    explicit SDownloads(QWidget *parent = nullptr, SDownloader *worker = nullptr);
    // Stops the download, ends the worker's thread and waits for it.
    ~SDownloads() override;

    // The download window's clock (local time); tests set their own.
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // Queues one variant of an item; an item already queued in that variant is left alone.
    void Add(const QByteArray &lid, const QByteArray &cid, const QByteArray &mid, int low, qint64 size,
             const QString &name);
    // Takes an entry off the queue; a download of it in progress is stopped first. The
    // local file stays.
    void Remove(WDownload *row);
    // Starts the first eligible entry if the queue may run.
    void Next();
    // The daily window: from 0..23 and till from + 1 .. 24, or from = -1 for off.
    void Window(int from, int till);
    // Re-evaluates the window against the clock and re-arms the timer.
    void Schedule();
    // The moment local clocks show `hour`:00 on `day` (24 = the next day's midnight). On a
    // day the clocks go forward over that time it is the moment they jump to; on a day they
    // show it twice, the first time.
    static QDateTime localHour(const QDate &day, int hour);
    // Suspends or resumes the queue. With the identifier of the item being downloaded it
    // returns only once the worker has closed that file.
    void Pause(bool paused, const QByteArray &mid = QByteArray());
    // Clears every entry's error and takes the queue up again.
    void ResetErrors();
    // "Download now": the queue runs outside the window until it is empty or the learner
    // pauses it; what is queued after that waits for the window again. A file the player
    // holds stays held: the run goes on once the player lets go.
    void DownloadNow();
    bool runningNow() const { return m_now; }

    const QVector<WDownload *> &rows() const { return m_rows; }
    bool paused() const { return m_paused; }
    bool inWindow() const { return m_inWindow; }
    int from() const { return m_from; }
    int till() const { return m_till; }
    const QTimer &timer() const { return m_timer; }
    SDownloader *worker() const { return m_worker; }
    // Entry most recently handed to the worker, -1 before the first.
    int currentId() const { return m_current.id; }

    BButton *resetButton() const { return m_reset; }
    BButton *pauseButton() const { return m_pauseButton; }
    BButton *helpButton() const { return m_help; }
    QLabel *emptyNotice() const { return m_empty; }
    QLabel *offNotice() const { return m_off; }
    QPushButton *nowButton() const { return m_nowButton; }
    WFinished *finished() const { return m_finished; }

signals:
    // Reading the queue from the store failed (for the store error dialog); emitted from the event
    // loop right after construction, so a connection made after `new` receives it.
    void dbError(const QSqlError &error);

private slots:
    // A report of the worker, about entry `id`.
    void Progress(double fraction, int id, int error, int fileError);
    // The worker has sent its final report and let go of the file.
    void Finished();

private:
    void load();
    WDownload *appendRow(int id, const QByteArray &lid, const QByteArray &cid, const QByteArray &mid, int low,
                         qint64 size, const QString &name);
    WDownload *rowOf(int id) const;
    // The storage folder of a course; false when the course has no row (or no folder).
    // With `row`, also the SHA-256 its course document gives for that entry's file.
    bool courseFolder(const QByteArray &lid, const QByteArray &cid, QString *folder,
                      const WDownload *row = nullptr, QByteArray *sha = nullptr) const;
    void stopWorker();
    void updatePauseIcon();
    // The queue may start a download now: not paused, and inside the window or a run of
    // "Download now".
    bool mayRun() const { return !m_paused && (m_inWindow || m_now); }
    // A run of "Download now" is over.
    void endRun();
    void updateButtons();
    // A file of the queue is complete: listed as finished, and the pages told.
    void finish(const WDownload *row);

    // All of this is user-interface thread only.
    int m_from = -1;
    int m_till = 0;
    bool m_inWindow = false;
    bool m_paused = false;
    bool m_now = false;    // "Download now" runs the queue outside the window
    QByteArray m_held;     // the file the player holds, while it plays
    QTimer m_timer; // single shot, at the next window boundary
    Clock m_clock = &QDateTime::currentDateTime;
    struct Current {
        int id = -1;
        QByteArray mid;
    } m_current;
    QVector<WDownload *> m_rows;
    // From posting a start until the worker's finished notice has been handled here. The
    // worker's busy flag clears before its final report reaches this thread, so busy alone
    // would let a second start in while the report of the first is still on its way.
    bool m_inFlight = false;

    QThread m_thread;
    SDownloader *m_worker; // lives on m_thread; shares only its flags and its order
    // Taken by the worker's thread as it ends and by the destructor after waiting for it.
    std::mutex m_endMutex;

    BButton *m_reset;
    BButton *m_pauseButton;
    BButton *m_help;
    QLabel *m_empty;
    QLabel *m_off;
    QPushButton *m_nowButton;
    QVBoxLayout *m_list;
    WFinished *m_finished;
};
