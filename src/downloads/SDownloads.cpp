#include "downloads/SDownloads.h"

#include <algorithm>

#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "downloads/SDownloader.h"
#include "downloads/WDownload.h"
#include "downloads/WFinished.h"
#include "engine/MediaCheck.h"
#include "engine/MediaItem.h"
#include "resources/BuildSettings.h"
#include "store/CourseRows.h"
#include "store/DownloadRows.h"
#include "store/Settings.h"
#include "widgets/BButton.h"

static QLabel *makeNotice(const QString &text, QWidget *parent)
{
    auto *notice = new QLabel(parent);
    notice->setTextFormat(Qt::RichText);
    notice->setText(text);
    notice->setWordWrap(true);
    notice->setAlignment(Qt::AlignCenter);
    // The application style sheet zeroes a label's padding, which would override plain
    // contents margins; the 15 pixels go into the notice's own style.
    notice->setContentsMargins(15, 15, 15, 15);
    notice->setStyleSheet(QStringLiteral("background: #402; border-top: 1px solid #102; padding: 15px;"));
    return notice;
}

SDownloads::SDownloads(QWidget *parent, SDownloader *worker)
    : WPane(parent), m_worker(worker ? worker : new SDownloader)
{
    title()->setText(tr("Download List"));
    m_reset = new BButton(QStringLiteral("refresh"), tr("Reset Errors"), 18, 30);
    m_pauseButton = new BButton(QStringLiteral("pause"), tr("Pause/Download"), 18, 30);
    m_help = new BButton(QStringLiteral("help"), tr("Downloads Help"), 18, 30);
    headerRow()->addWidget(m_reset);
    headerRow()->addWidget(m_pauseButton);
    headerRow()->addWidget(m_help);
    m_reset->hide();
    connect(m_reset, &BButton::clicked, this, &SDownloads::ResetErrors);
    connect(m_pauseButton, &BButton::clicked, this, [this] {
        // Pausing ends a run of "Download now" too.
        if (!m_paused)
            endRun();
        Pause(!m_paused);
    });
    connect(m_help, &BButton::clicked, this, [] {
        QDesktopServices::openUrl(
            QUrl(QStringLiteral("https://") + Settings::get().helpBase + QStringLiteral("/player/help/downloads")));
    });

    // Both go directly under the header, the off notice above the empty one.
    m_empty = makeNotice(tr("Downloads Empty."), this);
    outerLayout()->insertWidget(1, m_empty);
    m_off = makeNotice(tr("Downloads Off."), this);
    outerLayout()->insertWidget(1, m_off);

    auto *column = new QVBoxLayout(content());
    column->setContentsMargins(15, 15, 15, 15);
    column->setSpacing(0);
    m_nowButton = new QPushButton(tr("Download Now"), content());
    m_nowButton->setObjectName(QStringLiteral("now"));
    m_nowButton->setCursor(Qt::PointingHandCursor);
    m_nowButton->setToolTip(tr("Download Now Tip"));
    m_nowButton->setStyleSheet(QStringLiteral("QPushButton {padding: 4px 14px 6px; border-radius: 4px; color: #FFF;"
                                              " background: ")
                               + QLatin1String(Build::accentColor) + QStringLiteral("}"));
    column->addWidget(m_nowButton, 0, Qt::AlignLeading);
    column->addSpacing(15);
    connect(m_nowButton, &QPushButton::clicked, this, &SDownloads::DownloadNow);
    auto *container = new QWidget(content());
    m_list = new QVBoxLayout(container);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(15);
    column->addWidget(container);
    m_finished = new WFinished(content());
    column->addWidget(m_finished);
    column->addStretch();

    // The window is off until the settings page hands it over.
    m_pauseButton->hide();

    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SDownloads::Schedule);

    load();
    if (!m_rows.isEmpty())
        m_empty->hide();
    updateButtons();

    // Calls into the worker are posted by name: Qt then makes and frees the queued call
    // itself, and the data of a start crosses under the worker's order lock.
    m_thread.setObjectName(QStringLiteral("SDownloader"));
    m_worker->moveToThread(&m_thread);
    connect(m_worker, &SDownloader::progress, this, &SDownloads::Progress, Qt::QueuedConnection);
    connect(m_worker, &SDownloader::finished, this, &SDownloads::Finished, Qt::QueuedConnection);
    // The thread's last act, on the thread itself: with the destructor's lock after wait(),
    // everything the worker did is ordered before it is freed, in a way ThreadSanitizer can
    // see (QThread::wait it cannot).
    connect(&m_thread, &QThread::finished, &m_thread, [this] { std::lock_guard<std::mutex> lock(m_endMutex); },
            Qt::DirectConnection);
    m_thread.start();
    QMetaObject::invokeMethod(m_worker, "setup", Qt::QueuedConnection);
}

SDownloads::~SDownloads()
{
    m_timer.stop();
    disconnect(m_worker, nullptr, this, nullptr);
    // Stop, quit, wait, delete. The shutdown runs on the worker's thread, where its web
    // client and file live; it returns within one retry step at most.
    m_worker->running = false;
    QMetaObject::invokeMethod(m_worker, "shutdown", Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    { std::lock_guard<std::mutex> ended(m_endMutex); } // see the constructor
    delete m_worker;
}

void SDownloads::load()
{
    QSqlError error;
    const QVector<DownloadRow> rows = DownloadRows::all(&error);
    if (error.isValid()) {
        // Reported once the caller has had the chance to connect.
        QTimer::singleShot(0, this, [this, error] { emit dbError(error); });
        return;
    }
    for (const DownloadRow &row : rows)
        appendRow(row.id, row.lid, row.cid, row.mid, row.low, row.size, row.name);
}

WDownload *SDownloads::appendRow(int id, const QByteArray &lid, const QByteArray &cid, const QByteArray &mid,
                                 int low, qint64 size, const QString &name)
{
    auto *row = new WDownload(id, lid, cid, mid, low, size, name);
    connect(row, &WDownload::removeRequested, this, &SDownloads::Remove);
    m_list->addWidget(row);
    m_rows.append(row);
    return row;
}

WDownload *SDownloads::rowOf(int id) const
{
    for (WDownload *row : m_rows)
        if (row->id == id)
            return row;
    return nullptr;
}

void SDownloads::Add(const QByteArray &lid, const QByteArray &cid, const QByteArray &mid, int low, qint64 size,
                     const QString &name)
{
    DownloadRow entry;
    entry.lid = lid;
    entry.cid = cid;
    entry.mid = mid;
    entry.low = low ? 1 : 0;
    entry.size = size;
    entry.name = name;
    // Fails notably when this variant of the item is queued already.
    const int id = DownloadRows::insert(entry);
    if (id < 0)
        return;
    appendRow(id, lid, cid, mid, entry.low, size, name);
    m_empty->hide();
    updateButtons();
    Next();
}

void SDownloads::Remove(WDownload *row)
{
    if (!m_rows.contains(row))
        return;
    DownloadRows::remove(row->id);

    row->hide();
    m_list->removeWidget(row);
    m_rows.removeOne(row);
    row->deleteLater(); // its own delete button may be what called us
    if (m_rows.isEmpty())
        m_empty->show();
    updateButtons();
    // Nothing left to reset once the last failed entry is gone.
    if (std::none_of(m_rows.cbegin(), m_rows.cend(), [](const WDownload *r) { return r->error > 0; }))
        m_reset->hide();

    // The worker's final report for it takes the queue on (Finished).
    if (row->id == m_current.id && m_inFlight) {
        stopWorker();
        return;
    }
    Next();
}

bool SDownloads::courseFolder(const QByteArray &lid, const QByteArray &cid, QString *folder, const WDownload *row,
                              QByteArray *sha) const
{
    CourseRow course;
    if (!CourseRows::read(lid, cid, &course))
        return false;
    *folder = course.path;
    if (row && sha) {
        // The media element with the entry's identifier: "sha" holds the normal and the
        // low file's hash.
        const QJsonArray data = QJsonDocument::fromJson(course.data).array();
        for (const QJsonValue &value : data) {
            const QJsonObject element = value.toObject();
            if (QByteArray::fromHex(element.value(QLatin1String("_id")).toString().toLatin1()) != row->mid)
                continue;
            const QJsonArray shas = element.value(QLatin1String("sha")).toArray();
            *sha = MediaCheck::fromHex(row->low < shas.size() ? shas.at(row->low).toString() : QString());
            break;
        }
    }
    return !folder->isEmpty();
}

void SDownloads::Next()
{
    if (!mayRun() || m_inFlight || m_worker->busy)
        return;
    for (WDownload *row : qAsConst(m_rows)) {
        if (row->error > 0)
            continue;
        QString folder;
        QByteArray sha;
        if (!courseFolder(row->lid, row->cid, &folder, row, &sha)) {
            // Without its course the entry has nowhere to go; it waits, failed, until the
            // course is back and the errors are reset.
            row->Fail(QueueError::CourseMissing, 0);
            m_reset->show();
            continue;
        }
        m_current.id = row->id;
        m_current.mid = row->mid;
        const QString file = row->fileName();
        const QString pattern = QStringLiteral("http%1://")
                                + Build::downloadHostPattern().replace(QLatin1String("%1"), QLatin1String("%2"))
                                + remoteMediaBase(row->lid, row->cid) + file;
        const QString path = QDir(folder).filePath(file);
        m_inFlight = true;
        m_worker->busy = true;
        m_worker->running = true;
        m_worker->setOrder({row->id, pattern, path, row->size, sha});
        QMetaObject::invokeMethod(m_worker, "start", Qt::QueuedConnection);
        row->Busy();
        return;
    }
    // Nothing left that may download: a run of "Download now" is over.
    endRun();
}

void SDownloads::DownloadNow()
{
    if (m_rows.isEmpty())
        return;
    m_now = true;
    updateButtons();
    if (m_held.isEmpty())
        Pause(false);
    else
        updatePauseIcon();
}

void SDownloads::endRun()
{
    if (!m_now)
        return;
    m_now = false;
    updateButtons();
}

void SDownloads::updateButtons()
{
    m_pauseButton->setVisible(m_from != -1 || m_now);
    m_nowButton->setVisible(!m_rows.isEmpty() && !m_now);
    updatePauseIcon();
}

void SDownloads::finish(const WDownload *row)
{
    FinishedDownload entry;
    entry.lid = row->lid;
    entry.cid = row->cid;
    entry.mid = row->mid;
    entry.low = row->low;
    entry.name = row->name;
    m_finished->add(entry);
    QString folder;
    if (courseFolder(row->lid, row->cid, &folder))
        MediaCheck::announce(QDir(folder).filePath(row->fileName()));
}

void SDownloads::Progress(double fraction, int id, int error, int fileError)
{
    WDownload *row = rowOf(id);
    if (!row) {
        // A report about an entry already removed.
        if (fraction >= 1 || error != 0)
            Next();
        return;
    }
    if (fraction < 1) {
        row->SetPercent(fraction);
        if (error != 0)
            row->Fail(error, fileError);
    }
    if (fraction >= 1) {
        // Done, whatever the report carries.
        finish(row);
        Remove(row);
    }
    else if (error != 0)
        Next();
    if (error > 0)
        m_reset->show();
}

void SDownloads::Finished()
{
    m_inFlight = false;
    Next();
}

void SDownloads::stopWorker()
{
    m_worker->running = false;
    QMetaObject::invokeMethod(m_worker, "stop", Qt::QueuedConnection);
}

void SDownloads::Window(int from, int till)
{
    m_off->setVisible(from == -1);
    m_from = from;
    m_till = till;
    m_inWindow = false;
    m_timer.stop();
    updateButtons();
    if (from != -1)
        Schedule();
    else if (!m_now)
        stopWorker();
}

QDateTime SDownloads::localHour(const QDate &day, int hour)
{
    const QDate date = hour >= 24 ? day.addDays(1) : day;
    const QTime time(hour >= 24 ? 0 : hour, 0);
    QDateTime moment(date, time);
    if (!moment.isValid()) {
        // The clocks skip this time: the window's moment is the one they jump to, the first
        // valid minute after it. Gaps are an hour or two; a whole skipped day is the most.
        const QDateTime wall(date, time, Qt::UTC);
        for (int minute = 1; minute <= 2 * 24 * 60 && !moment.isValid(); ++minute) {
            const QDateTime later = wall.addSecs(qint64(minute) * 60);
            moment = QDateTime(later.date(), later.time());
        }
        return moment;
    }
    // The clocks show this time twice: the window's moment is the first time they do.
    for (int quarters = 12; quarters > 0; --quarters) {
        const QDateTime earlier = moment.addSecs(-qint64(quarters) * 15 * 60);
        if (earlier.date() == date && earlier.time() == time)
            return earlier;
    }
    return moment;
}

void SDownloads::Schedule()
{
    if (m_from < 0)
        return;
    const QDateTime now = m_clock();
    const QDate today = now.date();
    const QDateTime start = localHour(today, m_from);
    const QDateTime end = localHour(today, m_till);
    const qint64 toStart = now.msecsTo(start);
    const qint64 toEnd = now.msecsTo(end);
    qint64 wait;
    if (toStart < 0 && toEnd > 0) {
        m_inWindow = true;
        wait = toEnd;
    } else {
        m_inWindow = false;
        wait = toStart >= 0 ? toStart : now.msecsTo(localHour(today.addDays(1), m_from));
    }
    // The extra second puts the next evaluation safely beyond the boundary.
    m_timer.start(int(wait + 1000));
    Pause(m_paused);
}

void SDownloads::Pause(bool paused, const QByteArray &mid)
{
    m_paused = paused;
    if (!paused)
        m_held.clear();
    else if (!mid.isEmpty())
        m_held = mid;
    if (mayRun()) {
        Next();
    } else {
        stopWorker();
        // The player is about to open the file being written: wait until it is closed.
        if (!mid.isEmpty() && m_current.id >= 0 && m_current.mid == mid)
            while (m_worker->busy)
                QThread::msleep(10);
    }
    updatePauseIcon();
}

void SDownloads::updatePauseIcon()
{
    // Cyan while the queue may run by the clock or by "Download now".
    const QString name = m_paused ? QStringLiteral("play") : QStringLiteral("pause");
    m_pauseButton->setIconName(m_inWindow || m_now ? name + QStringLiteral("_on") : name);
}

void SDownloads::ResetErrors()
{
    for (WDownload *row : qAsConst(m_rows))
        row->ClearError();
    m_reset->hide();
    Next();
}
