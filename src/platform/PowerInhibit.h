// Keeping the machine awake while a lesson plays, through the desktop's D-Bus services:
// logind's inhibitor lock (sleep and idle) for the system, the freedesktop screen saver
// interface for the display. Where a service is missing its part is quietly left out.
//
// User-interface thread only; the calls are asynchronous, so a slow or absent service
// never holds up the window.
#pragma once

#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

class QDBusPendingCallWatcher;

class PowerInhibit : public QObject
{
    Q_OBJECT
public:
    enum Mode {
        None = 0,    // paused or idle: nothing is held
        System = 1,  // an audio item plays: the system stays awake
        Display = 3, // a video plays: the system and the display stay awake
    };

    // `appName` tells the services who holds the lock.
    explicit PowerInhibit(const QString &appName, QObject *parent = nullptr);
    ~PowerInhibit() override;

    // Takes and releases what the mode asks for; the same mode again changes nothing.
    void set(Mode mode);
    Mode mode() const { return m_mode; }

    // What is held right now (a request still in flight does not count).
    bool holdsSystem() const { return m_lock.isValid(); }
    bool holdsDisplay() const { return m_cookie != 0; }

    // Wanted mode, for the "play" and "pause" of the media key and the bars.
    static Mode forPlayback(bool playing, bool video) { return !playing ? None : video ? Display : System; }

private:
    void requestSystem();
    void releaseSystem();
    void requestDisplay();
    void releaseDisplay();

    QString m_appName;
    Mode m_mode = None;
    QDBusUnixFileDescriptor m_lock; // logind inhibitor: held while valid
    uint m_cookie = 0;              // screen saver inhibition cookie, 0 = none
    bool m_systemPending = false;
    bool m_displayPending = false;
};
