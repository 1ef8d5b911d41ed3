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

class Mpris : public QObject
{
    Q_OBJECT
public:
    static constexpr char serviceName[] = "org.mpris.MediaPlayer2.Corvanta";
    static constexpr char objectPath[] = "/org/mpris/MediaPlayer2";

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
    // The lesson now open: its title, length and identifier; an empty title clears it.
    void setTrack(const QString &title, qint64 lengthMs, const QString &hexId);

    QString playbackStatus() const;
    QVariantMap metadata() const { return m_metadata; }

signals:
    void playPauseRequested();
    void playRequested();
    void pauseRequested();
    void stopRequested();
    void raiseRequested();

private:
    void changed(const QString &property, const QVariant &value);

    QDBusConnection m_bus;
    QString m_identity;
    bool m_registered = false;
    Status m_status = Stopped;
    QVariantMap m_metadata;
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
    Q_PROPERTY(double Rate READ rate)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool CanGoNext READ no)
    Q_PROPERTY(bool CanGoPrevious READ no)
    Q_PROPERTY(bool CanPlay READ yes)
    Q_PROPERTY(bool CanPause READ yes)
    Q_PROPERTY(bool CanSeek READ no)
    Q_PROPERTY(bool CanControl READ yes)
public:
    explicit MprisPlayer(Mpris *player);
    QString playbackStatus() const { return m_player->playbackStatus(); }
    QVariantMap metadata() const { return m_player->metadata(); }
    double rate() const { return 1.0; }
    bool yes() const { return true; }
    bool no() const { return false; }

public slots:
    void PlayPause();
    void Play();
    void Pause();
    void Stop();
    void Next() {}
    void Previous() {}

private:
    Mpris *m_player;
};
