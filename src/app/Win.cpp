/*
 * Builds the player's frameless main window and turns its input into calls on playback, courses
 * and layout. The constructor shows the window early, then fills it in order of dependency: media
 * area, download queue, settings page, controller, pages, controls. From then on key and window
 * events go through event(), while mouse, wheel and size events of the media area are caught by
 * eventFilter(); both act on the session borrowed from the controller. A null m_session marks the
 * time before and after the controller's life, when event() leaves playback alone.
 */
#include "app/Win.h"

#include "app/CourseController.h"
#include "app/PlaybackSession.h"
#include "app/StoreErrors.h"
#include "app/WindowPlace.h"
#include "courses/IconTable.h"
#include "courses/MError.h"
#include "courses/SCourse.h"
#include "courses/SCourses.h"
#include "downloads/SDownloads.h"
#include "engine/audio/SoundDevice.h"
#include "exams/Overlays.h"
#include "platform/AlwaysOnTop.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/WHead.h"
#include "player/MKeys.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "resources/BuildSettings.h"
#include "settings/SSettings.h"
#include "store/Settings.h"
#include "store/Store.h"
#include "widgets/BButton.h"
#include "widgets/WSide.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QSizeGrip>
#include <QSqlError>
#include <QWheelEvent>

namespace {

Win *running = nullptr; // user-interface thread only

} // namespace

Win::Win(std::unique_ptr<SoundDevice> sound)
    : QFrame(nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    // Set before anything is built, so a database error during construction already gets this
    // window as its parent.
    running = this;
    // The frame, built hidden.
    setObjectName(QStringLiteral("Win"));
    setWindowTitle(QString::fromLatin1(Build::appName));
    setFocusPolicy(Qt::ClickFocus);
    // The media area never mirrors; the side bar mirrors itself.
    setLayoutDirection(Qt::LeftToRight);
    setMinimumSize(352, 198);
    resize(900, 600);
    // Where the learner left it, on a screen that is there now.
    const Settings &settings = Settings::get();
    const QRect stored = WindowPlace::fromText(settings.wrect);
    if (stored.isValid())
        setGeometry(WindowPlace::fit(stored, WindowPlace::screenAreas(), minimumSize()));

    // Titles are elided with these metrics from the first page on.
    elideMetrics();

    // The media area and the side bar.
    m_layout = new QGridLayout(this);
    m_layout->setSpacing(1);
    m_layout->setContentsMargins(1, 1, 1, 1);
    m_media = new WMain(this);
    m_layout->addWidget(m_media, 0, 0);
    m_side = new WSide(this);
    adaptLayout();
    // Made before the window is shown, because the Resize event that showing delivers moves it.
    m_grip = new QSizeGrip(this);
    m_grip->setFixedSize(16, 16);
    if (settings.wmax)
        showMaximized();
    else
        show();
    // The window gets its first events here, while m_session is still null. The wait cursor stays
    // until the matching restoreOverrideCursor().
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::processEvents();

    // Icons and the media area's parts.
    fillIconTable();
    m_media->build();
    m_error = new MError;
    m_media->setOverlay(WMain::Error, m_error);
    connect(m_media, &WMain::errorRequested, m_error, &MError::Show);

    // The download queue first: the settings page hands it the download window while it is
    // built, and the controller pauses it around playback.
    m_downloads = new SDownloads;
    m_side->setPage(WSide::Downloads, m_downloads);
    connect(m_downloads->backButton(), &QPushButton::clicked, m_side, &WSide::openCoursesPage);
    connect(m_downloads, &SDownloads::dbError, this, [](const QSqlError &error) { DbError(error); });
    // The decoder owns the sound device; the settings page only lists its outputs.
    const SoundDevice *soundList = sound.get();
    // soundList was taken before sound is moved into the controller below; after the move sound is
    // empty.
    auto *settingsPage = new SSettings([this](int from, int till) { m_downloads->Window(from, till); }, soundList);
    m_side->setPage(WSide::Settings, settingsPage);
    connect(settingsPage->backButton(), &QPushButton::clicked, m_side, &WSide::openCoursesPage);

    // The controller, with the lesson's playback; then what asks it for courses and exams.
    m_controller = std::make_unique<CourseController>(
        CourseController::Parts{this, m_media, m_side, m_error, m_downloads}, std::move(sound));
    // Borrowed from the controller, not owned. Once it is set, event() begins to act on keys,
    // focus changes and closing.
    m_session = m_controller->session();
    installOverlays(m_media, m_controller.get());
    buildPages();
    // eventFilter() uses m_session without a check, so the filter is installed only after it is
    // set.
    m_media->installEventFilter(this);
    connectWindowControls();

    // The bars' auto-hide while playing.
    m_timer = startTimer(1000, Qt::CoarseTimer);
    QApplication::restoreOverrideCursor();

    m_side->showCourses();
    if (settings.wpin)
        setPinned(true);
    if (!settings.wside) {
        m_side->hide();
        m_media->setSideOpen(false);
    }
}

// Clears the borrowed session pointer before its owner goes, so events during the teardown find
// null and not a dead object. running is cleared last, so errors reported while the controller
// ends still have a parent window.
Win::~Win()
{
    // The decoder's threads end before the widgets that receive their reports.
    m_session = nullptr;
    m_controller.reset();
    if (running == this)
        running = nullptr;
}

Win *Win::instance()
{
    return running;
}

// Without a window running is null, and report() opens the dialog on its own.
bool Win::DbError(const QSqlError &error)
{
    return StoreErrors::report(error, running);
}

void Win::buildPages()
{
    m_courses = new SCourses(m_controller.get());
    m_side->setPage(WSide::Courses, m_courses);
    m_course = new SCourse(m_controller.get());
    m_side->setPage(WSide::Course, m_course);
    connect(m_side, &WSide::coursesRequested, m_courses, &SCourses::Load);
    connect(m_side, &WSide::leavingCourses, m_courses, &SCourses::Leave);
    connect(m_side, &WSide::courseRequested, m_course, &SCourse::Load);
    connect(m_side, &WSide::idleRequested, m_media, &WMain::showIdle);
    connect(m_side, &WSide::closeCourseRequested, this,
            [this] { m_controller->CloseCourse(ErrorKind::None, 0, QString()); });
    connect(m_course->backButton(), &QPushButton::clicked, m_side, &WSide::closeCourse);
    connect(m_courses->downloadsButton(), &QPushButton::clicked, m_side, &WSide::openDownloads);
    connect(m_courses->settingsButton(), &QPushButton::clicked, m_side, &WSide::openSettings);
}

void Win::connectWindowControls()
{
    WHead *head = m_media->head();
    connect(head->pinButton(), &QPushButton::clicked, this, [this] {
        // Flips the state first, so the value written next is the new one. The constructor calls
        // setPinned() directly and writes nothing.
        setPinned(!m_pinned);
        Store::writeSetting(QStringLiteral("wpin"), m_pinned);
    });
    connect(head->restoreButton(), &QPushButton::clicked, this, &QWidget::showNormal);
    connect(head->fullScreenButton(), &QPushButton::clicked, this, &QWidget::showFullScreen);
    connect(head->minimizeButton(), &QPushButton::clicked, this, &QWidget::showMinimized);
    connect(head->maximizeButton(), &QPushButton::clicked, this, &QWidget::showMaximized);
    connect(head->closeButton(), &QPushButton::clicked, this, &QWidget::close);
    // What the learner chose is kept; the program's own showing and hiding is not.
    auto toggleSide = [this] {
        // isHidden() tells the bar's own state even while the window itself is hidden. Starting
        // hidden, the bar is shown, isHidden() turns false, the media area is told it is open and
        // true is stored.
        m_side->setVisible(m_side->isHidden());
        m_media->setSideOpen(!m_side->isHidden());
        Store::writeSetting(QStringLiteral("wside"), !m_side->isHidden());
    };
    connect(m_media->foot(), &WFoot::sideClicked, this, toggleSide);
    connect(m_media, &WMain::sideClicked, this, toggleSide);

    // The media key and the desktop's media controls bring the window forward.
    connect(m_session, &PlaybackSession::activationRequested, this, &QWidget::activateWindow);
    connect(m_session, &PlaybackSession::raiseRequested, this, [this] {
        showNormal();
        raise();
        activateWindow();
    });
}

// Puts the side bar beside the media area when the width is above wideThreshold, otherwise below
// it; a width equal to the threshold counts as narrow. m_narrow remembers the placement, 0 beside
// and 1 below, so calls from Resize events return at once until the threshold is crossed.
void Win::adaptLayout()
{
    const bool wide = width() > wideThreshold;
    if (m_narrow == (wide ? 0 : 1))
        return;
    m_narrow = wide ? 0 : 1;
    m_media->setSideBelow(!wide);
    m_layout->removeWidget(m_side);
    if (wide) {
        // Sets minimum and maximum alike, which is why the other branch has to lift both.
        m_side->setFixedWidth(sideWidth);
        m_layout->addWidget(m_side, 0, 1);
    } else {
        // Below the media area the side bar takes the window's whole width.
        m_side->setMinimumWidth(0);
        m_side->setMaximumWidth(QWIDGETSIZE_MAX);
        m_layout->addWidget(m_side, 1, 0);
    }
}

// Stores what the constructor reads back. Closed while maximised, wrect gets the normal geometry
// and wmax is true, so the next start maximises and can still restore to the old place. Full
// screen itself is not stored.
void Win::storePlace()
{
    // Maximised or full screen, the normal place is the one to come back to.
    const bool normal = !isMaximized() && !isFullScreen();
    Store::writeSetting(QStringLiteral("wrect"), WindowPlace::toText(normal ? geometry() : normalGeometry()));
    Store::writeSetting(QStringLiteral("wmax"), isMaximized());
}

void Win::setPinned(bool pinned)
{
    m_pinned = pinned;
    Platform::setAlwaysOnTop(this, pinned);
    m_media->head()->setPinned(pinned);
}

// Acts only when full screen is entered or left. Minimising and maximising also send state
// changes, and acting again while in full screen would overwrite m_sideBeforeFullScreen with the
// already hidden bar. wside is not written.
void Win::followFullScreen()
{
    const bool full = isFullScreen();
    if (full == m_fullScreen)
        return;
    m_fullScreen = full;
    // The picture takes the whole screen; leaving gives the side bar back as it was.
    if (full) {
        m_sideBeforeFullScreen = !m_side->isHidden();
        m_side->hide();
    } else {
        m_side->setVisible(m_sideBeforeFullScreen);
    }
    m_media->setSideOpen(!m_side->isHidden());
}

void Win::toggleFullScreen()
{
    if (isFullScreen())
        showNormal();
    else
        showFullScreen();
}

// Maps keys typed in a Persian or Arabic layout to the codes keyPress() knows, so one set of cases
// serves them all. Codes above 0xFFFF are Qt's special keys and must skip the digit test: cut to
// 16 bits by QChar, F2 (0x01000031) would pass for the digit 1.
int Win::layoutKey(int key)
{
    // Persian and Arabic-Indic digits.
    if (key > 0 && key <= 0xFFFF) {
        const int digit = QChar(key).digitValue();
        // Digits below 0x0660, ASCII included, keep their code. For 0x06F5 the digit value is 5,
        // giving Qt::Key_5.
        if (digit >= 0 && key >= 0x0660)
            return Qt::Key_0 + digit;
    }
    switch (key) {
    case 0x067E: // PEH, on M
        return Qt::Key_M;
    case 0x0628: // BEH, on F
        return Qt::Key_F;
    case 0x062C: // JEEM, on [
        return Qt::Key_BracketLeft;
    case 0x0686: // TCHEH, on ]
        return Qt::Key_BracketRight;
    case 0x061F: // ARABIC QUESTION MARK, on ?
        return Qt::Key_Question;
    default:
        return key;
    }
}

// Returns true when the key was used up; false lets event() pass it to QFrame. tick(true) comes
// first, so it runs for unknown keys too. A key that a focused child accepts, such as Space on a
// button, does not arrive here.
bool Win::keyPress(QKeyEvent *event)
{
    m_media->tick(true);
    const int key = layoutKey(event->key());
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // 0 to 9: that many tenths into the lesson.
    if (key >= Qt::Key_0 && key <= Qt::Key_9 && !ctrl) {
        // Multiplies before dividing to lose less in whole numbers: with a duration of 605, key 3
        // seeks to 1815 / 10 = 181, where 605 / 10 * 3 would give 180.
        m_session->SeekTo(m_session->duration() * (key - Qt::Key_0) / 10);
        return true;
    }
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaTogglePlayPause:
        m_session->Toggle();
        return true;
    case Qt::Key_MediaNext:
        m_controller->OpenNeighbour(1);
        return true;
    case Qt::Key_MediaPrevious:
        m_controller->OpenNeighbour(-1);
        return true;
    case Qt::Key_BracketLeft:
        m_media->foot()->rate()->step(-1, true);
        return true;
    case Qt::Key_BracketRight:
        m_media->foot()->rate()->step(1, true);
        return true;
    case Qt::Key_Escape:
        // The key card first, then full screen.
        if (m_media->keys()->isVisible())
            m_media->keys()->hide();
        else if (isFullScreen())
            showNormal();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A button reached with Tab is pressed, as in a dialog; elsewhere the key is the picture's.
        if (auto *button = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
            button && button->window() == this && button->isEnabled()) {
            button->animateClick();
            return true;
        }
        toggleFullScreen();
        return true;
    case Qt::Key_F:
        toggleFullScreen();
        return true;
    case Qt::Key_Left:
        if (ctrl)
            m_controller->OpenNeighbour(-1);
        else
            m_session->SeekBy(-seekStep);
        return true;
    case Qt::Key_Right:
        if (ctrl)
            m_controller->OpenNeighbour(1);
        else
            m_session->SeekBy(seekStep);
        return true;
    case Qt::Key_Up:
        m_media->foot()->gain()->step(1, true);
        return true;
    case Qt::Key_Down:
        m_media->foot()->gain()->step(-1, true);
        return true;
    case Qt::Key_M:
        m_media->foot()->gain()->toggleMute();
        return true;
    case Qt::Key_Home:
        m_session->SeekTo(0);
        return true;
    case Qt::Key_End:
        // A lesson shorter than nearEnd gives a negative difference, which qMax turns into 0.
        m_session->SeekTo(qMax(0, m_session->duration() - nearEnd));
        return true;
    case Qt::Key_PageUp:
        m_session->SeekChapter(-1);
        return true;
    case Qt::Key_PageDown:
        m_session->SeekChapter(1);
        return true;
    case Qt::Key_Question:
    case Qt::Key_F1:
        m_media->keys()->toggle();
        return true;
    default:
        return false;
    }
}

bool Win::event(QEvent *event)
{
    // The window shows while the controller is made; until it exists only the layout follows
    // events.
    const bool controlled = m_session != nullptr;
    switch (event->type()) {
    case QEvent::Timer:
        if (!controlled || static_cast<QTimerEvent *>(event)->timerId() != m_timer)
            break;
        if (m_session->isPlaying())
            m_media->tick(false);
        return true;
    case QEvent::MouseButtonRelease: {
        const Qt::MouseButton button = static_cast<QMouseEvent *>(event)->button();
        if (controlled && button == Qt::BackButton) {
            m_session->SeekBy(-seekStep);
            return true;
        }
        if (controlled && button == Qt::ForwardButton) {
            m_session->SeekBy(seekStep);
            return true;
        }
        break;
    }
    case QEvent::KeyPress:
        if (controlled && keyPress(static_cast<QKeyEvent *>(event)))
            return true;
        break;
    case QEvent::Resize:
        // The grip is in no layout, so it is placed by hand: 16px wide and high in a 900 by 600
        // window, it goes to 884, 584. Raising keeps it above the media area and the side bar.
        m_grip->move(width() - m_grip->width(), height() - m_grip->height());
        m_grip->raise();
        adaptLayout();
        break;
    case QEvent::Close:
        if (!controlled)
            break;
        // The close is refused in either case, because the program ends through quit() and not by
        // Qt closing the window. With ExamGuard() true nothing more happens and the window stays
        // open. Otherwise the place is stored and the window hidden, and processEvents() lets that
        // take effect before Shutdown() runs.
        event->ignore();
        if (m_controller->ExamGuard())
            return true;
        storePlace();
        hide();
        QApplication::processEvents();
        m_controller->Shutdown();
        m_media->setClosing(true);
        QCoreApplication::quit();
        return true;
    case QEvent::WindowActivate:
        if (controlled)
            m_session->WindowFocus(true);
        break;
    case QEvent::WindowDeactivate:
        if (controlled)
            m_session->WindowFocus(false);
        break;
    case QEvent::WindowStateChange:
        followFullScreen();
        m_media->head()->setWindowState(isMaximized(), isFullScreen());
        m_media->tick(true);
        break;
    default:
        break;
    }
    return QFrame::event(event);
}

// Sees the media area's events before the area does; returning true keeps them from it, false or
// the base class lets them through.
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
        if (static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton)
            toggleFullScreen();
        return true;
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            m_session->Toggle();
        return true;
    case QEvent::MouseMove:
        if (m_dragging) {
            const QPoint global = static_cast<QMouseEvent *>(event)->globalPos();
            // Uses screen coordinates, since positions inside the area shift as the window moves.
            // From origin 100, 100 to 110, 104 the window moves by 10, 4; the origin is then
            // reset, so the next event adds only the new distance.
            move(pos() + global - m_dragOrigin);
            m_dragOrigin = global;
            return true;
        }
        break;
    case QEvent::Resize:
        // The event's size is in logical pixels: 640 by 360 at a ratio of 2 gives 1280 by 720.
        // Returning false lets the area still handle its own resize.
        m_session->setTargetSize(static_cast<QResizeEvent *>(event)->size() * devicePixelRatioF());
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
