// The main window: the media area beside (or above) the side bar with its pages, the size
// grip, and everything the learner does to the window itself. It lays the parts out, turns
// keys, the mouse, the title bar's buttons and the media key into window operations and
// calls of the course controller, drags and pins the window, and runs the close sequence.
// Its place, maximised state, pin and side bar come back at the next start (WindowPlace).
// What happens with a course and its lessons is the CourseController's.
//
// Everything here runs on the user-interface thread.
#pragma once

#include "engine/audio/SoundDevice.h"

#include <QFrame>
#include <QPoint>

#include <memory>

class CourseController;
class MError;
class PlaybackSession;
class QGridLayout;
class QKeyEvent;
class QSizeGrip;
class QSqlError;
class SCourse;
class SCourses;
class SDownloads;
class WMain;
class WSide;

class Win : public QFrame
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

    CourseController *controller() const { return m_controller.get(); }

    // State and parts, for the tests.
    bool isPinned() const { return m_pinned; }
    int narrow() const { return m_narrow; }
    WMain *media() const { return m_media; }
    WSide *side() const { return m_side; }
    SCourses *coursesPage() const { return m_courses; }
    SCourse *coursePage() const { return m_course; }
    MError *errorOverlay() const { return m_error; }
    SDownloads *downloads() const { return m_downloads; }
    QGridLayout *grid() const { return m_layout; }

    static constexpr int wideThreshold = 650;
    static constexpr int sideWidth = 350;
    static constexpr int seekStep = 10;
    // End jumps this many seconds before the end of the lesson.
    static constexpr int nearEnd = 10;
    // The key the window acts on for `key`: with the Persian layout the letter and sign keys
    // type Persian letters and signs, the digit keys Persian digits; those count as the keys
    // they lie on. Every other key is itself.
    static int layoutKey(int key);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPages();
    void connectWindowControls();
    void adaptLayout();
    void setPinned(bool pinned);
    // The normal place and the maximised state, for the next start.
    void storePlace();
    void toggleFullScreen();
    // Entering full screen hides the side bar; leaving it restores its visibility.
    void followFullScreen();
    bool keyPress(QKeyEvent *event);

    // User-interface thread only, like everything of the window.
    bool m_pinned = false;
    bool m_dragging = false;
    bool m_fullScreen = false;
    bool m_sideBeforeFullScreen = true;
    int m_narrow = -1;
    QPoint m_dragOrigin;
    int m_timer = 0;

    QGridLayout *m_layout = nullptr;
    QSizeGrip *m_grip = nullptr;
    WMain *m_media = nullptr;
    WSide *m_side = nullptr;
    SCourses *m_courses = nullptr;
    SCourse *m_course = nullptr;
    MError *m_error = nullptr;
    SDownloads *m_downloads = nullptr;
    std::unique_ptr<CourseController> m_controller; // deleted first in the destructor
    PlaybackSession *m_session = nullptr;           // the controller's
};
