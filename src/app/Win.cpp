#include "app/Win.h"

#include "courses/CourseDoc.h"
#include "courses/CourseFiles.h"
#include "courses/IconTable.h"
#include "courses/MError.h"
#include "courses/PictureFetch.h"
#include "courses/SCourse.h"
#include "courses/SCourses.h"
#include "courses/WMedia.h"
#include "downloads/SDownloads.h"
#include "engine/Decoder.h"
#include "engine/audio/SoundDevice.h"
#include "exams/MExam.h"
#include "exams/Overlays.h"
#include "platform/AlwaysOnTop.h"
#include "platform/Mpris.h"
#include "platform/PowerInhibit.h"
#include "platform/Relaunch.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/WHead.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "resources/BuildSettings.h"
#include "settings/SSettings.h"
#include "store/CourseRows.h"
#include "store/HomeServer.h"
#include "store/ItemMetas.h"
#include "store/Outbox.h"
#include "store/PassedExams.h"
#include "store/Settings.h"
#include "store/Store.h"
#include "widgets/BButton.h"
#include "widgets/WDialog.h"
#include "widgets/WSide.h"
#include "widgets/WSlider.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QSizeGrip>
#include <QWheelEvent>
#include <QWindow>

namespace {

Win *running = nullptr; // user-interface thread only

// What an opening takes from the settings record, read when the item is played.
Decoder::Options decoderOptions(const Settings &s)
{
    Decoder::Options o;
    o.vlow = s.vlow;
    o.vgpu = s.vgpu;
    o.vquality = s.vquality;
    o.aamp = s.aamp;
    o.pcache = s.pcache;
    o.audio.device = s.adevice;
    o.audio.mono = s.amono;
    o.audio.rate = s.arate;
    o.audio.sample = s.asample;
    return o;
}

} // namespace

Win::Win(std::unique_ptr<SoundDevice> sound)
    : QFrame(nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    running = this;
    // The decoder owns the device; the settings page only lists its outputs.
    const SoundDevice *soundList = sound.get();
    // The frame, built hidden.
    setObjectName(QStringLiteral("Win"));
    setWindowTitle(QString::fromLatin1(Build::appName));
    setFocusPolicy(Qt::ClickFocus);
    // The media area never mirrors; the side bar mirrors itself.
    setLayoutDirection(Qt::LeftToRight);
    setMinimumSize(352, 198);
    resize(900, 600);

    // Titles are elided with these metrics from the first page on.
    elideMetrics();

    // The media area and the side bar.
    m_layout = new QGridLayout(this);
    m_layout->setSpacing(1);
    m_layout->setContentsMargins(1, 1, 1, 1);
    m_media = new WMain(this);
    m_layout->addWidget(m_media, 0, 0);
    m_side = new WSide(this);
    m_courses = new SCourses(this);
    m_side->setPage(WSide::Courses, m_courses);
    adaptLayout();
    m_grip = new QSizeGrip(this);
    m_grip->setFixedSize(16, 16);
    show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::processEvents();

    // Icons, pages and the media area's parts.
    fillIconTable();
    m_media->build();
    m_error = new MError;
    m_media->setOverlay(WMain::Error, m_error);
    connect(m_media, &WMain::errorRequested, m_error, &MError::Show);
    // The exam and text overlays are placed as their tests place them; the exam's start
    // check and its results are the window's.
    installOverlays(m_media, this);
    // The side bar's pages, in this order: downloads, settings, course.
    m_downloads = new SDownloads;
    m_side->setPage(WSide::Downloads, m_downloads);
    connect(m_downloads->backButton(), &QPushButton::clicked, m_side, &WSide::openCoursesPage);
    connect(m_downloads, &SDownloads::dbError, this, [](const QSqlError &error) { DbError(error); });
    auto *settingsPage = new SSettings([this](int from, int till) { m_downloads->Window(from, till); }, soundList);
    m_side->setPage(WSide::Settings, settingsPage);
    connect(settingsPage->backButton(), &QPushButton::clicked, m_side, &WSide::openCoursesPage);
    m_course = new SCourse(this);
    m_side->setPage(WSide::Course, m_course);
    connect(m_side, &WSide::coursesRequested, m_courses, &SCourses::Load);
    connect(m_side, &WSide::leavingCourses, m_courses, &SCourses::Leave);
    connect(m_side, &WSide::courseRequested, m_course, &SCourse::Load);
    connect(m_side, &WSide::idleRequested, m_media, &WMain::showIdle);
    connect(m_side, &WSide::closeCourseRequested, this, [this] { CloseCourse(0, 0, QString()); });
    connect(m_course->backButton(), &QPushButton::clicked, m_side, &WSide::closeCourse);
    connect(m_courses->downloadsButton(), &QPushButton::clicked, m_side, &WSide::openDownloads);
    connect(m_courses->settingsButton(), &QPushButton::clicked, m_side, &WSide::openSettings);

    // The decoder and its reports.
    m_decoder = std::make_unique<Decoder>(std::move(sound));
    qRegisterMetaType<MediaItem *>("MediaItem*");
    qRegisterMetaType<AVFrame *>("AVFrame*");
    connect(m_decoder.get(), &Decoder::Paint, m_media, &WMain::onPaint);
    connect(m_decoder.get(), &Decoder::Loading, m_media, &WMain::onLoading);
    connect(m_decoder.get(), &Decoder::Started, this, &Win::onStarted);
    connect(m_decoder.get(), &Decoder::Downloading, m_media->foot()->seekBar(), &WSlider::setAvailable);
    connect(m_decoder.get(), &Decoder::Playing, this, &Win::onPlaying);
    connect(m_decoder.get(), &Decoder::Error, this, &Win::onError);
    m_decoder->setSize(m_media->size() * devicePixelRatioF());
    m_media->installEventFilter(this);

    // The bars' buttons and the error overlay's.
    connectControls();

    // Home server: messages left from earlier runs go first, then the version check.
    HomeServer::trustExtraAuthorities();
    m_home = new HomeServer(this);
    m_outbox = new Outbox(m_home, this);
    m_pictures = new PictureFetch(m_home, this);
    connect(m_home, &HomeServer::versionNotice, this, [this](int kind) {
        m_media->showError(kind, 0, QString());
        if (kind == 550)
            m_side->hide();
    });
    m_outbox->resendStored();
    m_home->checkVersion();

    // The media key and the desktop's media controls, and the power requests.
    m_mpris = new Mpris(QString::fromLatin1(Build::appName), this);
    m_power = new PowerInhibit(QString::fromLatin1(Build::appName), this);
    connect(m_mpris, &Mpris::playPauseRequested, this, [this] {
        if (Play(-1))
            activateWindow();
    });
    connect(m_mpris, &Mpris::playRequested, this, [this] { Play(1); });
    connect(m_mpris, &Mpris::pauseRequested, this, [this] { Play(0); });
    connect(m_mpris, &Mpris::stopRequested, this, [this] { StopItem(false, false); });
    connect(m_mpris, &Mpris::raiseRequested, this, [this] {
        showNormal();
        raise();
        activateWindow();
    });

    // The bars' auto-hide while playing.
    m_timer = startTimer(1000, Qt::CoarseTimer);
    QApplication::restoreOverrideCursor();

    m_side->showCourses();
}

Win::~Win()
{
    // The decoder's threads end before the widgets that receive their reports.
    m_decoder.reset();
    if (running == this)
        running = nullptr;
}

Win *Win::instance()
{
    return running;
}

bool Win::DbError(const QSqlError &error)
{
    if (error.type() == QSqlError::NoError)
        return false;
    auto *dialog = new WDialog(running);
    dialog->addButton(tr("Reset APP"), [] { Store::reset(Platform::relaunch); });
    // The driver's text is the database's, not ours: shown as plain text.
    dialog->setMessage(tr("DB %1 Error.").arg(int(error.type())) + QStringLiteral("</div><div>")
                           + error.driverText().toHtmlEscaped(),
                       true);
    return true;
}

void Win::connectControls()
{
    WHead *head = m_media->head();
    WFoot *foot = m_media->foot();
    connect(head->pinButton(), &QPushButton::clicked, this, [this] { setPinned(!m_pinned); });
    connect(head->restoreButton(), &QPushButton::clicked, this, &QWidget::showNormal);
    connect(head->fullScreenButton(), &QPushButton::clicked, this, &QWidget::showFullScreen);
    connect(head->minimizeButton(), &QPushButton::clicked, this, &QWidget::showMinimized);
    connect(head->maximizeButton(), &QPushButton::clicked, this, &QWidget::showMaximized);
    connect(head->closeButton(), &QPushButton::clicked, this, &QWidget::close);
    connect(foot, &WFoot::playClicked, this, [this] { Play(-1); });
    connect(foot, &WFoot::seek, this, [this](int v) { m_decoder->seek(v, 0); });
    connect(foot->gain(), &WGain::valueChanged, this, &Win::SetVolume);
    connect(foot->rate(), &WRate::valueChanged, this, &Win::Rate);
    auto toggleSide = [this] {
        m_side->setVisible(m_side->isHidden());
        m_media->setSideOpen(!m_side->isHidden());
    };
    connect(foot, &WFoot::sideClicked, this, toggleSide);
    connect(m_media, &WMain::sideClicked, this, toggleSide);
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

    // The stored volume and speed reach the decoder through the handlers; a control that
    // already shows the value emits nothing, so the handler runs once more for it.
    const Settings &settings = Settings::get();
    const int gain = settings.pgain, rate = settings.prate;
    foot->gain()->step(gain, false);
    SetVolume(foot->gain()->value());
    foot->rate()->step(rate, false);
    Rate(foot->rate()->value());
}

void Win::adaptLayout()
{
    const bool wide = width() > wideThreshold;
    if (m_narrow == (wide ? 0 : 1))
        return;
    m_narrow = wide ? 0 : 1;
    m_media->setSideBelow(!wide);
    m_layout->removeWidget(m_side);
    if (wide) {
        m_side->setFixedWidth(sideWidth);
        m_layout->addWidget(m_side, 0, 1);
    } else {
        // Below the media area the side bar takes the window's whole width.
        m_side->setMinimumWidth(0);
        m_side->setMaximumWidth(QWIDGETSIZE_MAX);
        m_layout->addWidget(m_side, 1, 0);
    }
}

void Win::setPinned(bool pinned)
{
    m_pinned = pinned;
    Platform::setAlwaysOnTop(this, pinned);
    m_media->head()->setPinned(pinned);
}

void Win::ShowCourses()
{
    m_side->showCourses();
}

void Win::EndLoading()
{
    QApplication::restoreOverrideCursor();
    m_side->setEnabled(true);
    QApplication::processEvents();
}

void Win::Course(const QByteArray &lid, const QByteArray &cid)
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
        DbError(error);
        return;
    }
    if (!found) {
        // Removed meanwhile (another instance, the import tool): say so and list again.
        m_courseOpen = false;
        EndLoading();
        m_media->showError(2, 0, tr("This course is no longer in the library."));
        m_side->showCourses();
        return;
    }
    m_lid = lid;
    m_cid = cid;
    m_courseFolder = row.path;
    const QJsonObject info = Doc::parseInfo(row.info);
    const QJsonArray data = Doc::parseData(row.data);
    QDir(m_courseFolder).mkpath(QStringLiteral("data"));
    m_decoder->setCourse(m_courseFolder, remoteMediaBase(lid, cid));

    QSqlError passedError;
    const QStringList passed = PassedExams::list(lid, cid, &passedError);
    m_side->showCourse(m_courseFolder, info, data, passed);
    EndLoading();
    DbError(passedError);

    const QString pictures = Doc::pictureFolder(m_courseFolder);
    m_pictures->fetch(pictures, Doc::stringAt(info, "img"), this, [this, pictures](const QString &name, bool) {
        m_media->prepare(name, pictures);
    });
    Images(data);

    CourseRows::setLastOpened(lid, cid, QDateTime::currentMSecsSinceEpoch());
}

void Win::Images(const QJsonArray &data)
{
    m_pictures->fetchImages(m_courseFolder, data);
}

void Win::OpenItem(WContent *row)
{
    if (!row || row == m_current || m_decoder->pending() > 1 || ExamGuard())
        return;
    StopItem(false, false);
    m_media->onLoading(0, QString());

    m_exam = row->gate;
    if (m_exam && !m_exam->passed) {
        m_media->showError(5, 0, QString());
        return;
    }
    m_current = row;
    row->SetCurrent(true);
    if (auto *media = qobject_cast<WMedia *>(row)) {
        // The download queue leaves this file alone while it plays (Downloads page).
        m_currentMedia = media;
        m_positionKnown = false;
        m_opening = false;
        // The queue closes this file first if it is downloading it.
        m_downloads->Pause(true, media->itemId);
        m_mpris->setTrack(media->name, media->durationMs, Doc::hexId(media->itemId));
        const Settings &settings = Settings::get();
        // Without pcont every item starts from its beginning.
        const int resume = settings.pcont ? ItemMetas::resumeSecond(media->itemId) : 0;
        m_decoder->play(media, resume, decoderOptions(settings));
    } else if (auto *exam = qobject_cast<WExam *>(row)) {
        m_exam = exam;
        m_media->showExam(row);
    } else {
        m_media->showText(row);
    }
}

void Win::onStarted(MediaItem *item, int width, int height)
{
    // A report about an item that was closed meanwhile is old news.
    if (!m_opening || !m_currentMedia || item != static_cast<MediaItem *>(m_currentMedia.data())
        || m_current != m_currentMedia)
        return;
    m_media->begin(item, width, height);
}

void Win::StopItem(bool keepScreen, bool shuttingDown)
{
    Play(0);
    if (!keepScreen)
        m_media->showPicture();
    if (!m_current)
        return;
    m_current->SetCurrent(false);
    if (auto *media = qobject_cast<WMedia *>(m_current.data())) {
        // Without any position report the opening failed before it began: the stored
        // position stays as it was.
        if (m_positionKnown)
            ItemMetas::storeResumeSecond(media->itemId, m_watched.lastPosition());
        const QVector<WatchedRanges::Range> ranges = m_watched.take();
        m_positionKnown = false;
        m_media->foot()->setPosition(0);
        if (!ranges.isEmpty())
            Upload(Outbox::WatchedRanges, Outbox::watchedRanges(media->itemId, ranges), shuttingDown);
        m_opening = false;
        m_decoder->stop(shuttingDown);
        m_downloads->Pause(false, QByteArray());
        m_mpris->setTrack(QString(), 0, QString());
        m_mpris->setStatus(Mpris::Stopped);
    }
    m_current = nullptr;
    m_exam = nullptr;
    updatePower();
}

void Win::CloseCourse(int code, int detail, const QString &text)
{
    if (!m_courseOpen || (code == 0 && ExamGuard()))
        return;
    StopItem(true, false);
    m_courseOpen = false;
    QApplication::processEvents();
    if (code != 0)
        m_media->showError(code, detail, text);
    else
        m_media->showIdle();
    m_side->show();
    m_media->setSideOpen(true);
    m_side->showCourses();
}

bool Win::Play(int state)
{
    if (!m_decoder)
        return false;
    m_media->tick(true);
    m_playing = m_decoder->setPlaying(state);
    m_media->foot()->setPlaying(m_playing);
    updatePower();
    return m_playing;
}

void Win::updatePower()
{
    if (!m_power || !m_mpris)
        return;
    const bool mediaOpen = m_current && m_current == m_currentMedia;
    const bool video = mediaOpen && m_currentMedia->video;
    m_power->set(PowerInhibit::forPlayback(m_playing && mediaOpen, video));
    m_mpris->setStatus(!mediaOpen ? Mpris::Stopped : m_playing ? Mpris::Playing : Mpris::Paused);
}

void Win::Rate(int step)
{
    Settings &settings = Settings::get();
    settings.prate = step;
    const double speed = (step + 5) / 10.0;
    m_decoder->setRate(speed);
    m_media->foot()->rate()->setLabel(QString::asprintf("%01.1fx", speed));
    if (!settings.pratea && step > 5 && !m_rateWarning) {
        m_rateWarning = new WDialog(this);
        m_rateWarning->addButton(tr("Understand"), [] { Store::writeSetting(QStringLiteral("pratea"), true); });
        m_rateWarning->setMessage(tr("Rate Computation."), true);
    }
}

void Win::SetVolume(int value)
{
    Settings::get().pgain = value;
    m_decoder->setVolume(value / 100.0);
}

bool Win::ExamGuard()
{
    if (!m_exam || !m_exam->active)
        return false;
    auto *dialog = new WDialog(this);
    dialog->addButton(QCoreApplication::translate("WDialog", "Close"));
    dialog->setMessage(tr("Exam Active."), true);
    return true;
}

void Win::ExamDone(WExam *exam, const QByteArray &message)
{
    Upload(Outbox::ExamResult, message, false);
    if (exam && exam->passed)
        DbError(PassedExams::add(m_lid, m_cid, Doc::hexId(exam->itemId)));
}

void Win::StartCheck(const QByteArray &payload, QObject *context, CheckDone done)
{
    m_home->request(m_lid, payload, context, std::move(done));
}

void Win::Upload(int kind, const QByteArray &payload, bool storeOnly)
{
    m_outbox->upload(kind, m_lid, m_cid, payload, storeOnly);
}

void Win::AddDownload(WMedia *row, bool low)
{
    if (!row)
        return;
    const qint64 size = low ? row->lowSize : row->MediaItem::size;
    m_downloads->Add(m_lid, m_cid, row->itemId, low ? 1 : 0, size, row->name);
}

void Win::RemoveFiles(WMedia *row)
{
    if (!row)
        return;
    if (row == m_currentMedia)
        StopItem(false, false);
    CourseFiles::removeMedia(m_courseFolder, row->itemId);
}

void Win::onPlaying(int second, bool seeked)
{
    // Reports are queued: after an item stops, or while the next one waits for its opening
    // (announced by -1), reports of the earlier opening may still come and are dropped.
    if (!m_currentMedia || m_current != m_currentMedia)
        return;
    if (second == -1) {
        m_opening = true;
        m_watched = WatchedRanges();
        m_positionKnown = false;
    }
    if (!m_opening)
        return;
    if (second < 0) {
        Play(second == -1 ? 1 : 0);
        m_side->show();
        m_media->setSideOpen(true);
        return;
    }
    m_positionKnown = true;
    m_watched.report(second, seeked);
    m_media->foot()->setPosition(second);
}

void Win::onError(int code, int detail, const QString &text)
{
    // An error of an opening that was stopped meanwhile is old news.
    if (!m_opening)
        return;
    StopItem(false, false);
    m_side->show();
    m_media->setSideOpen(true);
    m_media->showError(code, detail, text);
}

void Win::seekBy(int seconds)
{
    m_decoder->seek(m_watched.lastPosition() + seconds, seconds < 0 ? 1 : 16);
}

bool Win::keyPress(QKeyEvent *event)
{
    m_media->tick(true);
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaTogglePlayPause:
        Play(-1);
        return true;
    case Qt::Key_BracketLeft:
        m_media->foot()->rate()->step(-1, true);
        return true;
    case Qt::Key_BracketRight:
        m_media->foot()->rate()->step(1, true);
        return true;
    case Qt::Key_Escape:
        if (isFullScreen())
            showNormal();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (isFullScreen())
            showNormal();
        else
            showFullScreen();
        return true;
    case Qt::Key_Left:
        seekBy(-seekStep);
        return true;
    case Qt::Key_Right:
        seekBy(seekStep);
        return true;
    case Qt::Key_Up:
        m_media->foot()->gain()->step(1, true);
        return true;
    case Qt::Key_Down:
        m_media->foot()->gain()->step(-1, true);
        return true;
    default:
        return false;
    }
}

bool Win::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Timer:
        if (static_cast<QTimerEvent *>(event)->timerId() != m_timer)
            break;
        if (m_playing)
            m_media->tick(false);
        return true;
    case QEvent::MouseButtonRelease: {
        const Qt::MouseButton button = static_cast<QMouseEvent *>(event)->button();
        if (button == Qt::BackButton) {
            seekBy(-seekStep);
            return true;
        }
        if (button == Qt::ForwardButton) {
            seekBy(seekStep);
            return true;
        }
        break;
    }
    case QEvent::KeyPress:
        if (keyPress(static_cast<QKeyEvent *>(event)))
            return true;
        break;
    case QEvent::Resize:
        m_grip->move(width() - m_grip->width(), height() - m_grip->height());
        m_grip->raise();
        adaptLayout();
        break;
    case QEvent::Close:
        event->ignore();
        if (ExamGuard())
            return true;
        hide();
        QApplication::processEvents();
        StopItem(true, true);
        Store::writeSetting(QStringLiteral("prate"), Settings::get().prate);
        Store::writeSetting(QStringLiteral("pgain"), Settings::get().pgain);
        m_media->setClosing(true);
        QCoreApplication::quit();
        return true;
    case QEvent::WindowActivate:
        if (Settings::get().ppause)
            Play(1);
        break;
    case QEvent::WindowDeactivate:
        if (Settings::get().ppause)
            Play(0);
        break;
    case QEvent::WindowStateChange:
        m_media->head()->setWindowState(isMaximized(), isFullScreen());
        m_media->tick(true);
        break;
    default:
        break;
    }
    return QFrame::event(event);
}

bool Win::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_media)
        return QFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            if (!isFullScreen()) {
                m_dragging = true;
                m_dragOrigin = mouse->globalPos();
            }
        } else {
            m_dragging = false;
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        if (static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton) {
            if (isFullScreen())
                showNormal();
            else
                showFullScreen();
        }
        return true;
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            Play(-1);
        return true;
    case QEvent::MouseMove:
        if (m_dragging) {
            const QPoint global = static_cast<QMouseEvent *>(event)->globalPos();
            move(pos() + global - m_dragOrigin);
            m_dragOrigin = global;
            return true;
        }
        break;
    case QEvent::Resize:
        m_decoder->setSize(static_cast<QResizeEvent *>(event)->size() * devicePixelRatioF());
        return false;
    case QEvent::Wheel:
        m_media->foot()->gain()->step(static_cast<QWheelEvent *>(event)->angleDelta().y() > 0 ? 1 : -1, true);
        return true;
    case QEvent::HoverMove:
        m_media->tick(true);
        return true;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}
