// The lesson that plays: the one decoder and its reports, play and pause, speed, volume and
// seeking, the watched ranges and the stored position of the media item, the download
// queue's pause around it, and what the desktop hears of it (its media controls and the
// power requests).
//
// The course controller begins and ends the media items; the bars' controls are connected
// here, and the window's keys and mouse reach play, seek and the size through the calls
// below. What needs the course or the window goes out as a signal: the watched ranges to the
// outbox, a failed opening, the desktop's Stop, Raise and a media key that started playback.
//
// Everything here runs on the user-interface thread. Decoder reports arrive queued from the
// decoder's threads; a report is trusted only while the item it is about is still the one
// begun here, and, for an opening, only once that opening has announced itself
// (PlayingReport::OpeningStarts).
#pragma once

#include "courses/WMedia.h"
#include "courses/WatchedRanges.h"
#include "engine/audio/SoundDevice.h"
#include "resources/Codes.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QVector>

#include <memory>

class Decoder;
class Mpris;
class PowerInhibit;
class SDownloads;
class WDialog;
class WMain;
struct MediaItem;

class PlaybackSession : public QObject
{
    Q_OBJECT
public:
    // Dialogs open over `window`; `media` is built (its control bar exists). Without a sound
    // device the decoder uses the platform's output. The stored volume and speed step are
    // applied to their controls here, so they reach the decoder through the handlers.
    PlaybackSession(QWidget *window, WMain *media, SDownloads *downloads, std::unique_ptr<SoundDevice> sound,
                    QObject *parent = nullptr);
    // The decoder's threads end first.
    ~PlaybackSession() override;

    // The open course's media folder and remote media base; its name and the picture its
    // info document names, for the desktop's media controls.
    void setCourse(const QString &folder, const QString &remoteBase, const QString &name = QString(),
                   const QString &picture = QString());
    // Whether lessons come before and after the one begun (the desktop's Previous and Next).
    void setNeighbours(bool previous, bool next);
    // Plays `item`: the download queue lets go of its file (waiting for the queue's worker
    // when it is writing that file), the desktop is told the track, and the decoder queues the
    // opening, from the stored position when pcont is on.
    void begin(WMedia *item);
    // The item stops: its position is stored (unless no position was ever reported), the
    // watched ranges go out through rangesWatched, the decoder stops (waiting for its thread
    // when shuttingDown) and the download queue runs again once the decoder has closed the
    // file (at once when nothing is opening).
    void end(bool shuttingDown);
    // The media item begun and not yet ended; nullptr between items.
    WMedia *item() const { return m_item; }
    // More than one opening is still queued: no new item may be begun.
    bool busy() const;

    // A PlayRequest (play, pause, toggle); returns the playing flag.
    bool Play(int state);
    // A PlayRequest of the learner's (a key, a click, the desktop): Play, and the picture
    // says what it is now. Returns the playing flag.
    bool Learner(int state);
    bool Toggle();
    // Speed step of the speed control: (step + 5) / 10 times; above 5 warns once.
    void Rate(int step);
    // Volume control value, 0 to 100.
    void SetVolume(int value);
    // From the last reported second, backwards for negative seconds.
    void SeekBy(int seconds);
    // To `second` of the item. Past the downloaded part nothing moves and the picture says
    // "Not downloaded yet"; returns whether the jump was asked of the decoder. `text` is
    // shown over the picture instead of the new time when given.
    bool SeekTo(int second, const QString &text = QString());
    // To the start of the next chapter (step 1) or of the one before (step -1): the one
    // playing when it began more than chapterGrace seconds ago.
    bool SeekChapter(int step);
    // The item's length in seconds (0 between items) and the seconds downloaded so far.
    int duration() const;
    int availableSeconds() const;
    // The media area's size in device pixels.
    void setTargetSize(QSize size);
    // The window gained or lost the focus: with ppause a playing lesson pauses when the focus
    // goes, and plays again when it comes back unless something else played or paused it
    // meanwhile (a lesson the learner had paused stays paused).
    void WindowFocus(bool active);
    // Writes the speed step and the volume, kept in the settings record during the run.
    void storeControls();
    // The power request and the desktop's playback status for the state now.
    void updatePower();

    bool isPlaying() const { return m_playing; }
    const WatchedRanges &watched() const { return m_watched; }
    Decoder *decoder() const { return m_decoder.get(); }
    Mpris *mpris() const { return m_mpris; }
    PowerInhibit *power() const { return m_power; }

    // Seconds into a chapter within which "previous chapter" goes to the one before.
    static constexpr int chapterGrace = 3;

signals:
    // The ranges watched of an item that stopped, for the outbox; storeOnly while shutting down.
    void rangesWatched(const QByteArray &itemId, const QVector<WatchedRanges::Range> &ranges, bool storeOnly);
    // What the learner's progress keeps of the item: the ranges watched so far, also when
    // there are none (the item is where the learner stopped), once the item stops and once
    // it has played to its end (`ended`, the running range closed at the last position).
    void watchedKept(const QByteArray &itemId, const QVector<WatchedRanges::Range> &ranges, bool ended);
    // The item played to its end (after watchedKept); it stays open, paused at the end.
    void lessonEnded(WMedia *item);
    // After its end the item is played again (it starts over from where the decoder rewound it).
    void playingAgain();
    // An opening began or the media ended: the side bar comes back.
    void sideWanted();
    // The opening of the item failed: the decoder's code, detail and text.
    void failed(int code, int detail, const QString &text);
    // The desktop's media controls asked to stop.
    void stopRequested();
    // The media key started playback: the window comes forward.
    void activationRequested();
    // The desktop's media controls asked to show the window.
    void raiseRequested();
    // The desktop's media controls asked for the next (1) or the previous (-1) lesson.
    void lessonRequested(int step);

private:
    void connectControls();
    void connectDesktop();
    void feedback(const QString &text);
    // The track the desktop shows for `item`.
    void announce(WMedia *item);
    void onStarted(MediaItem *item, int width, int height);
    void onPlaying(int second, bool seeked);
    void onError(int code, int detail, const QString &text);
    void onClosed();

    QWidget *m_window;
    WMain *m_media;
    SDownloads *m_downloads;

    // User-interface thread only.
    bool m_playing = false;
    bool m_opening = false;       // the decoder began the item's opening (OpeningStarts)
    bool m_positionKnown = false; // a position report came for the item
    bool m_focusPaused = false;   // the lesson stands paused by the window losing the focus
    bool m_queueWaits = false;    // the download queue runs again at the decoder's Closed
    bool m_ended = false;         // the item reported its end and was not played since
    int m_available = -1;         // seconds playable of the item, as its opening reported
    bool m_controlsSet = false;   // the stored volume and speed are applied: changes are the learner's
    QString m_courseFolder, m_courseName, m_coursePicture;
    // Rows live as long as the course page's build; the pointer clears itself when the
    // page's next build deletes them.
    QPointer<WMedia> m_item;
    QPointer<WDialog> m_rateWarning;
    WatchedRanges m_watched;

    Mpris *m_mpris = nullptr;
    PowerInhibit *m_power = nullptr;
    std::unique_ptr<Decoder> m_decoder; // stopped and deleted first in the destructor
};
