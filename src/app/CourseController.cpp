#include "app/CourseController.h"

#include "app/PlaybackSession.h"
#include "app/StoreErrors.h"
#include "courses/CourseDoc.h"
#include "courses/CourseFiles.h"
#include "courses/IconTable.h"
#include "courses/MError.h"
#include "courses/PictureFetch.h"
#include "courses/ProgressBoard.h"
#include "courses/SCourse.h"
#include "courses/WContent.h"
#include "courses/WMedia.h"
#include "downloads/SDownloads.h"
#include "engine/audio/SoundDevice.h"
#include "platform/Log.h"
#include "player/MNext.h"
#include "player/WMain.h"
#include "store/CourseRows.h"
#include "store/HomeServer.h"
#include "store/LessonProgress.h"
#include "store/Outbox.h"
#include "store/PassedExams.h"
#include "widgets/MLoad.h"
#include "store/Settings.h"
#include "widgets/WDialog.h"
#include "widgets/WSide.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QScrollArea>
#include <QUrl>

#include <utility>

CourseController::CourseController(const Parts &parts, std::unique_ptr<SoundDevice> sound, QObject *parent)
    : QObject(parent)
    , m_window(parts.window)
    , m_media(parts.media)
    , m_side(parts.side)
    , m_error(parts.error)
    , m_downloads(parts.downloads)
{
    m_session = new PlaybackSession(m_window, m_media, m_downloads, std::move(sound), this);
    connect(m_session, &PlaybackSession::rangesWatched, this,
            [this](const QByteArray &itemId, const QVector<WatchedRanges::Range> &ranges, bool storeOnly) {
                Upload(HomeMessage::WatchedRanges, Outbox::watchedRanges(itemId, ranges), storeOnly);
            });
    connect(m_session, &PlaybackSession::sideWanted, this, &CourseController::revealSide);
    connect(m_session, &PlaybackSession::failed, this, &CourseController::onFailed);
    connect(m_session, &PlaybackSession::stopRequested, this, &CourseController::StopPlayback);
    connect(m_session, &PlaybackSession::watchedKept, this, &CourseController::keepWatched);
    connect(m_session, &PlaybackSession::lessonEnded, this, &CourseController::onLessonEnded);
    connect(m_session, &PlaybackSession::playingAgain, this, &CourseController::cancelNext);
    connect(m_session, &PlaybackSession::lessonRequested, this, &CourseController::OpenNeighbour);
    connectErrorOverlay();

    // The card that goes on to the next item after a lesson's end.
    m_next = new MNext(m_media);
    connect(m_next, &MNext::accepted, this, &CourseController::goOn);
    connect(m_next, &MNext::dismissed, this, &CourseController::cancelNext);

    // Home server: messages left from earlier runs go first, then the version check.
    HomeServer::trustExtraAuthorities();
    m_home = new HomeServer(this);
    m_outbox = new Outbox(m_home, this);
    m_pictures = new PictureFetch(m_home, this);
    connect(m_home, &HomeServer::versionNotice, this, &CourseController::onVersionNotice);
    m_outbox->resendStored();
    m_home->checkVersion();
}

CourseController::~CourseController()
{
    // The decoder's threads end before anything that receives their reports.
    delete m_session;
    m_session = nullptr;
}

void CourseController::connectErrorOverlay()
{
    connect(m_error, &MError::retry, this, [this] {
        if (m_currentMedia)
            OpenItem(m_currentMedia);
    });
    connect(m_error, &MError::redownload, this, [this] {
        if (!m_currentMedia)
            return;
        RemoveFiles(m_currentMedia);
        OpenItem(m_currentMedia);
    });
    connect(m_error, &MError::exam, this, [this] {
        if (m_exam)
            OpenItem(m_exam);
    });

    // The loading card of a download that keeps failing: the item opened again, as the error
    // overlay's retry opens it, or stopped.
    MLoad *loading = m_media->loading();
    connect(loading, &MLoad::retryRequested, this, [this] {
        WMedia *item = m_currentMedia;
        if (!item)
            return;
        StopItem(true, false);
        OpenItem(item);
    });
    connect(loading, &MLoad::closeRequested, this, [this] { StopItem(false, false); });
}

bool CourseController::ReportDbError(const QSqlError &error)
{
    return StoreErrors::report(error, m_window);
}

void CourseController::ShowCourses()
{
    m_side->showCourses();
}

void CourseController::EndLoading()
{
    QApplication::restoreOverrideCursor();
    m_side->setEnabled(true);
    QApplication::processEvents();
}

void CourseController::revealSide()
{
    // In full screen the picture keeps the screen; the window gives the side bar back when
    // it leaves full screen.
    if (m_window && m_window->isFullScreen())
        return;
    m_side->show();
    m_media->setSideOpen(true);
}

void CourseController::Course(const QByteArray &lid, const QByteArray &cid)
{
    if (m_courseOpen)
        return;
    m_courseOpen = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_side->setEnabled(false);
    m_media->onLoading(0, QString());
    QApplication::processEvents();

    CourseRow row;
    QSqlError error;
    const bool found = CourseRows::read(lid, cid, &row, &error);
    if (error.isValid()) {
        // The dialog's reset is the way out.
        ReportDbError(error);
        return;
    }
    if (!found) {
        // Removed meanwhile (another instance, the import tool): say so and list again.
        m_courseOpen = false;
        EndLoading();
        // The notices the controller shows keep the window's translation context.
        m_media->showError(ErrorKind::Notice, 0,
                           QCoreApplication::translate("Win", "This course is no longer in the library."));
        m_side->showCourses();
        return;
    }
    m_lid = lid;
    m_cid = cid;
    m_courseFolder = row.path;
    const QJsonObject info = Doc::parseInfo(row.info);
    const QJsonArray data = Doc::parseData(row.data);
    m_order = CourseOrder(data);
    QDir(m_courseFolder).mkpath(QStringLiteral("data"));
    m_session->setCourse(m_courseFolder, remoteMediaBase(lid, cid), Doc::stringAt(info, "name"),
                         Doc::stringAt(info, "img"));

    QSqlError passedError;
    const QStringList passed = PassedExams::list(lid, cid, &passedError);
    // Before the page: its rows read their marks as they are made.
    ProgressBoard::get()->open(lid, cid, m_order);
    m_side->showCourse(m_courseFolder, info, data, passed);
    EndLoading();
    ReportDbError(passedError);

    const QString pictures = Doc::pictureFolder(m_courseFolder);
    m_pictures->fetch(pictures, Doc::stringAt(info, "img"), this, [this, pictures](const QString &name, bool) {
        m_media->prepare(name, pictures);
    });
    Images(data);

    CourseRows::setLastOpened(lid, cid, QDateTime::currentMSecsSinceEpoch());
}

void CourseController::Continue(const QByteArray &lid, const QByteArray &cid, const QByteArray &itemId)
{
    Course(lid, cid);
    if (!m_courseOpen || m_lid != lid || m_cid != cid)
        return;
    WContent *row = rowOf(itemId);
    if (!row)
        return;
    OpenItem(row);
    if (auto *page = qobject_cast<SCourse *>(m_side->page(WSide::Course)))
        page->scrollArea()->ensureWidgetVisible(row);
}

void CourseController::DownloadCourse(const QByteArray &lid, const QByteArray &cid)
{
    CourseRow row;
    QSqlError error;
    const bool found = CourseRows::read(lid, cid, &row, &error);
    if (ReportDbError(error) || !found)
        return;
    const QJsonArray data = Doc::parseData(row.data);
    for (const CourseFiles::Missing &item : CourseFiles::missingMedia(row.path, data, Settings::get().vlow))
        m_downloads->Add(lid, cid, item.id, item.low ? 1 : 0, item.size, item.name);
}

void CourseController::Images(const QJsonArray &data)
{
    m_pictures->fetchImages(m_courseFolder, data);
}

void CourseController::OpenItem(WContent *row)
{
    if (!row || row == m_current || m_session->busy() || ExamGuard())
        return;
    StopItem(false, false);
    m_media->onLoading(0, QString());

    m_exam = row->gate;
    if (m_exam && !m_exam->passed) {
        m_media->showError(ErrorKind::ExamGate, 0, QString());
        return;
    }
    m_current = row;
    row->SetCurrent(true);
    // The item is where the learner is now; a text page is read once it is open.
    LessonProgress::record(m_lid, m_cid, row->itemId, {}, row->kind == RowKind::Text,
                           QDateTime::currentMSecsSinceEpoch());
    if (row->kind == RowKind::Text)
        ProgressBoard::get()->reload();
    if (auto *media = qobject_cast<WMedia *>(row)) {
        // The download queue leaves this file alone while it plays (Downloads page).
        m_currentMedia = media;
        m_session->begin(media);
        m_session->setNeighbours(hasNeighbour(-1), hasNeighbour(1));
    } else if (auto *exam = qobject_cast<WExam *>(row)) {
        m_exam = exam;
        m_media->showExam(row);
    } else {
        m_media->showText(row);
    }
}

void CourseController::StopItem(bool keepScreen, bool shuttingDown)
{
    // A running attempt outlives every stop: only its own end lets the learner leave it.
    if (attemptRunning())
        return;
    cancelNext();
    m_session->Play(PlayRequest::Pause);
    if (!keepScreen)
        m_media->showPicture();
    if (!m_current)
        return;
    m_current->SetCurrent(false);
    if (qobject_cast<WMedia *>(m_current.data()))
        m_session->end(shuttingDown);
    m_current = nullptr;
    m_exam = nullptr;
    m_session->updatePower();
}

void CourseController::StopPlayback()
{
    // The desktop's Stop is about the lesson that plays; a text or an exam stays.
    if (m_current && m_current.data() == static_cast<WContent *>(m_session->item()))
        StopItem(false, false);
}

void CourseController::CloseCourse(int code, int detail, const QString &text)
{
    if (!m_courseOpen || ExamGuard())
        return;
    StopItem(true, false);
    m_courseOpen = false;
    QApplication::processEvents();
    if (code != ErrorKind::None)
        m_media->showError(code, detail, text);
    else
        m_media->showIdle();
    revealSide();
    m_side->showCourses();
}

int CourseController::neighbourLesson(int step) const
{
    return m_currentMedia ? m_order.neighbourLesson(m_currentMedia->itemId, step) : -1;
}

bool CourseController::hasNeighbour(int step) const
{
    return neighbourLesson(step) >= 0;
}

void CourseController::OpenNeighbour(int step)
{
    const int index = neighbourLesson(step);
    if (!m_courseOpen || index < 0 || !m_currentMedia->page)
        return;
    OpenItem(m_currentMedia->page->row(m_order.at(index).id));
}

void CourseController::Shutdown()
{
    StopItem(true, true);
    m_session->storeControls();
}

bool CourseController::attemptRunning() const
{
    return m_exam && m_exam->active;
}

bool CourseController::ExamGuard()
{
    if (!attemptRunning())
        return false;
    auto *dialog = new WDialog(m_window);
    dialog->addButton(QCoreApplication::translate("WDialog", "Close"));
    dialog->setMessage(QCoreApplication::translate("Win", "Exam Active."), true);
    return true;
}

void CourseController::StartCheck(const QByteArray &payload, QObject *context, CheckDone done)
{
    m_home->request(m_lid, payload, context, std::move(done));
}

void CourseController::ExamDone(WExam *exam, const QByteArray &message)
{
    Upload(HomeMessage::ExamResult, message, false);
    if (exam && exam->passed)
        ReportDbError(PassedExams::add(m_lid, m_cid, Doc::hexId(exam->itemId)));
    // Locks open, the exam's row says passed or failed.
    ProgressBoard::get()->reload();
}

void CourseController::Upload(int kind, const QByteArray &payload, bool storeOnly)
{
    m_outbox->upload(kind, m_lid, m_cid, payload, storeOnly);
}

void CourseController::AddDownload(WMedia *row, bool low)
{
    if (!row)
        return;
    const qint64 size = low ? row->lowSize : row->MediaItem::size;
    m_downloads->Add(m_lid, m_cid, row->itemId, low ? 1 : 0, size, row->name);
}

void CourseController::RemoveFiles(WMedia *row)
{
    if (!row)
        return;
    // Only the lesson playing now lets go of its file; the one played last may be followed
    // by a text or an exam that stays.
    if (m_current.data() == static_cast<WContent *>(row))
        StopItem(false, false);
    CourseFiles::removeMedia(m_courseFolder, row->itemId);
}

void CourseController::onFailed(int code, int detail, const QString &text)
{
    StopItem(false, false);
    revealSide();
    m_media->showError(code, detail, text);
}

void CourseController::keepWatched(const QByteArray &itemId, const QVector<WatchedRanges::Range> &ranges,
                                   bool ended)
{
    // The outbox has its own copy of the ranges as they were watched; this only adds them up.
    LessonProgress::record(m_lid, m_cid, itemId, ranges, ended, QDateTime::currentMSecsSinceEpoch());
    ProgressBoard::get()->reload();
}

WContent *CourseController::rowOf(const QByteArray &id) const
{
    auto *page = qobject_cast<SCourse *>(m_side->page(WSide::Course));
    return page && m_courseOpen ? page->row(id) : nullptr;
}

WContent *CourseController::nextRow(const WContent *row) const
{
    if (!row)
        return nullptr;
    const int next = m_order.next(row->itemId);
    return next >= 0 ? rowOf(m_order.at(next).id) : nullptr;
}

void CourseController::onLessonEnded(WMedia *item)
{
    cancelNext();
    if (!Settings::get().pnext || item != m_current)
        return;
    WContent *next = nextRow(item);
    if (!next)
        return;
    m_nextRow = next;
    m_next->start(m_order.at(m_order.indexOf(next->itemId)).name);
}

void CourseController::goOn()
{
    WContent *row = m_nextRow;
    m_nextRow = nullptr;
    // A gated item is refused with its error card, which ends the run.
    if (row)
        OpenItem(row);
}

void CourseController::cancelNext()
{
    m_nextRow = nullptr;
    if (m_next)
        m_next->stop();
}

void CourseController::onVersionNotice(int kind)
{
    // A slow home server may answer while an attempt runs: the notice would hide the exam and
    // leave the attempt running unseen, so it waits for the attempt's end.
    if (attemptRunning()) {
        m_heldNotice = kind;
        return;
    }
    showVersionNotice(kind);
}

void CourseController::AttemptEnded(WExam *exam)
{
    if (exam)
        exam->refreshMarks();
    const int kind = std::exchange(m_heldNotice, int(ErrorKind::None));
    if (kind != ErrorKind::None)
        showVersionNotice(kind);
}

void CourseController::showVersionNotice(int kind)
{
    // Over an open item (a lesson playing, a text page, an exam's result) the news of a new
    // version comes as a dialog, so the item stays as the learner sees and hears it.
    if (kind == ErrorKind::NewVersion && m_current) {
        qCInfo(logApp) << "a new version of the program is out (shown as a dialog)";
        auto *dialog = new WDialog(m_window);
        dialog->addButton(QCoreApplication::translate("MError", "App DL"),
                          [] { openExternal(QUrl(MError::newVersionAddress())); });
        dialog->addButton(QCoreApplication::translate("WDialog", "Close"));
        dialog->setMessage(QCoreApplication::translate("MError", "App UpNew."), true);
        return;
    }
    // An unsupported version opens no course: what is open closes first.
    if (kind == ErrorKind::VersionUnsupported && m_current)
        StopItem(false, false);
    showErrorCard(kind);
}

void CourseController::showErrorCard(int kind)
{
    m_media->showError(kind, 0, QString());
    if (kind == ErrorKind::VersionUnsupported)
        m_side->hide();
}
