// The media player on the session bus (org.mpris.MediaPlayer2.Corvanta), so that the
// keyboard's media keys and the desktop's media widgets control the player. It reports
// what the playback session tells it and asks the player, by signal, to act.
//
// User-interface thread only. Without a session bus, or with the name taken by another
// running instance, nothing is registered and the signals never fire.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

class MprisPlayer;

class Mpris : public QObject
{
    Q_OBJECT
public:
    static constexpr char serviceName[] = "org.mpris.MediaPlayer2.Corvanta";
    static constexpr char objectPath[] = "/org/mpris/MediaPlayer2";
    static constexpr char trackPrefix[] = "/org/corvanta/item/";

    // Registers on `bus` (the session bus unless a test gives its own); `identity` is the
    // name the desktop shows for the player (the application's name).
    explicit Mpris(const QString &identity, QObject *parent = nullptr);
    Mpris(const QString &identity, const QDBusConnection &bus, QObject *parent);
    ~Mpris() override;

    bool isRegistered() const { return m_registered; }
    QString identity() const { return m_identity; }

    enum Status { Stopped, Playing, Paused };
    void setStatus(Status status);
    Status status() const { return m_status; }

    // The lesson now open. An empty title clears it (no lesson).
    struct Track {
        QString hexId;      // the item's identifier, 24 hexadecimal digits
        QString title;
        QString album;      // the course's name
        int number = 0;     // the lesson's number on the course page; 0 = none
        qint64 lengthMs = 0;
        QString artPath;    // a picture file of the lesson or the course; "" = none
        bool operator==(const Track &o) const
        {
            return hexId == o.hexId && title == o.title && album == o.album && number == o.number
                   && lengthMs == o.lengthMs && artPath == o.artPath;
        }
    };
    void setTrack(const Track &track);
    void setTrack(const QString &title, qint64 lengthMs, const QString &hexId);
    // The track's object path ("/org/corvanta/item/" + id), empty without a track.
    QString trackPath() const { return m_trackPath; }
    qint64 lengthUs() const { return m_lengthUs; }

    // The position in microseconds. It changes with playback: no change signal, only
    // seeked() after a jump.
    void setPosition(qint64 us) { m_positionUs = us; }
    qint64 position() const { return m_positionUs; }
    // The position jumped (a seek landed): the desktop hears Seeked.
    void seeked(qint64 us);

    void setRate(double rate);
    double rate() const { return m_rate; }
    void setRateRange(double minimum, double maximum);
    double minimumRate() const { return m_minimumRate; }
    double maximumRate() const { return m_maximumRate; }
    // 0.0 to 1.0.
    void setVolume(double volume);
    double volume() const { return m_volume; }
    void setCanSeek(bool can);
    bool canSeek() const { return m_canSeek; }
    void setNeighbours(bool previous, bool next);
    bool canGoPrevious() const { return m_canGoPrevious; }
    bool canGoNext() const { return m_canGoNext; }

    QString playbackStatus() const;
    QVariantMap metadata() const { return m_metadata; }

signals:
    void playPauseRequested();
    void playRequested();
    void pauseRequested();
    void stopRequested();
    void raiseRequested();
    void nextRequested();
    void previousRequested();
    // Relative, in microseconds (Seek).
    void seekRequested(qint64 offsetUs);
    // Absolute, in microseconds, already checked to lie within the current track.
    void positionRequested(qint64 us);
    // As written by the desktop; the player picks its nearest speed.
    void rateRequested(double rate);
    void volumeRequested(double volume);

private:
    friend class MprisPlayer;
    void changed(const QString &property, const QVariant &value);

    QDBusConnection m_bus;
    QString m_identity;
    bool m_registered = false;
    Status m_status = Stopped;
    QVariantMap m_metadata;
    Track m_track;
    QString m_trackPath;
    qint64 m_lengthUs = 0;
    qint64 m_positionUs = 0;
    double m_rate = 1.0;
    double m_minimumRate = 1.0;
    double m_maximumRate = 1.0;
    double m_volume = 1.0;
    bool m_canSeek = false;
    bool m_canGoPrevious = false;
    bool m_canGoNext = false;
    MprisPlayer *m_player = nullptr;
};

// org.mpris.MediaPlayer2
class MprisRoot : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
public:
    explicit MprisRoot(Mpris *player);
    bool canQuit() const { return false; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const;
    // The application's desktop file name (QGuiApplication::desktopFileName), without
    // ".desktop", so the desktop finds the icon and name of the program's entry.
    QString desktopEntry() const;
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const { return {}; }

public slots:
    void Raise();
    void Quit() {}

private:
    Mpris *m_player;
};

// org.mpris.MediaPlayer2.Player
class MprisPlayer : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(double MinimumRate READ minimumRate)
    Q_PROPERTY(double MaximumRate READ maximumRate)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ yes)
    Q_PROPERTY(bool CanPause READ yes)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ yes)
public:
    explicit MprisPlayer(Mpris *player);
    QString playbackStatus() const { return m_player->playbackStatus(); }
    QVariantMap metadata() const { return m_player->metadata(); }
    double rate() const { return m_player->rate(); }
    void setRate(double rate);
    double minimumRate() const { return m_player->minimumRate(); }
    double maximumRate() const { return m_player->maximumRate(); }
    double volume() const { return m_player->volume(); }
    void setVolume(double volume);
    qlonglong position() const { return m_player->position(); }
    bool canGoNext() const { return m_player->canGoNext(); }
    bool canGoPrevious() const { return m_player->canGoPrevious(); }
    bool canSeek() const { return m_player->canSeek(); }
    bool yes() const { return true; }

public slots:
    void PlayPause();
    void Play();
    void Pause();
    void Stop();
    void Next();
    void Previous();
    void Seek(qlonglong offset);
    void SetPosition(const QDBusObjectPath &trackId, qlonglong position);

signals:
    void Seeked(qlonglong position);

private:
    Mpris *m_player;
};
