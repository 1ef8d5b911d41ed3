/*
 * Mirrors the player's state onto D-Bus and turns calls from the desktop into signals. State flows
 * out: a setter such as setStatus stores a new value and changed() announces it, while the two
 * adaptors answer property reads from the same object. Control flows in: the adaptors' slots emit
 * the request signals of Mpris and alter no state themselves, so a new value shows only after the
 * player has called the matching setter.
 */
#include "platform/Mpris.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QUrl>

// Before C++17 a static constexpr array that is used by address needs a definition outside the
// class, or linking fails.
constexpr char Mpris::serviceName[];
constexpr char Mpris::objectPath[];
constexpr char Mpris::trackPrefix[];

Mpris::Mpris(const QString &identity, QObject *parent)
    : Mpris(identity, QDBusConnection::sessionBus(), parent)
{
}

Mpris::Mpris(const QString &identity, const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
    , m_identity(identity)
{
    // Adaptors attach to their parent and are deleted with it. They are made before
    // registerObject, which exports the adaptors it finds on the object.
    new MprisRoot(this);
    m_player = new MprisPlayer(this);
    if (!m_bus.isConnected())
        return;
    // The object comes before the name, so a desktop that reacts to the name's appearance finds
    // something to talk to.
    if (!m_bus.registerObject(QLatin1String(objectPath), this))
        return;
    if (!m_bus.registerService(QLatin1String(serviceName))) {
        // The name is refused when another instance holds it; the object is withdrawn so that an
        // unregistered Mpris leaves nothing on the bus.
        m_bus.unregisterObject(QLatin1String(objectPath));
        return;
    }
    m_registered = true;
}

Mpris::~Mpris()
{
    if (m_registered) {
        // Reverse order of the constructor: the name goes while the object can still answer.
        m_bus.unregisterService(QLatin1String(serviceName));
        m_bus.unregisterObject(QLatin1String(objectPath));
    }
}

QString Mpris::playbackStatus() const
{
    switch (m_status) {
    case Playing:
        return QStringLiteral("Playing");
    case Paused:
        return QStringLiteral("Paused");
    case Stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

void Mpris::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    changed(QStringLiteral("PlaybackStatus"), playbackStatus());
}

void Mpris::setTrack(const QString &title, qint64 lengthMs, const QString &hexId)
{
    Track track;
    track.title = title;
    track.lengthMs = lengthMs;
    track.hexId = hexId;
    setTrack(track);
}

void Mpris::setTrack(const Track &track)
{
    // Maps holding an object path never compare equal: the tracks are compared instead.
    const Track shown = track.title.isEmpty() ? Track() : track;
    // A track without a title has become the default Track by now, so clearing twice sends no
    // second signal, whatever its other fields held.
    if (shown == m_track)
        return;
    m_track = shown;
    QVariantMap metadata;
    QString path;
    qint64 length = 0;
    if (!track.title.isEmpty()) {
        // An object path takes letters, digits and "_" only, and no empty element.
        QString name;
        for (const QChar c : track.hexId) {
            if (c.isLetterOrNumber() && c.unicode() < 128)
                name += c;
        }
        // An id with no usable character would leave the path ending in a slash, which D-Bus
        // rejects, hence "unnamed". An id "5f-0a" gives "/org/corvanta/item/5f0a".
        path = QLatin1String(trackPrefix) + (name.isEmpty() ? QStringLiteral("unnamed") : name);
        // A lesson of 90000 ms becomes 90000000.
        length = track.lengthMs * 1000; // microseconds
        metadata.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(path)));
        metadata.insert(QStringLiteral("xesam:title"), track.title);
        metadata.insert(QStringLiteral("mpris:length"), length);
        if (!track.album.isEmpty())
            metadata.insert(QStringLiteral("xesam:album"), track.album);
        if (track.number > 0)
            metadata.insert(QStringLiteral("xesam:trackNumber"), track.number);
        if (!track.artPath.isEmpty())
            metadata.insert(QStringLiteral("mpris:artUrl"), QUrl::fromLocalFile(track.artPath).toString(QUrl::FullyEncoded));
    }
    m_trackPath = path;
    m_lengthUs = length;
    m_metadata = metadata;
    // The whole new state is in place before the signal goes out, so a desktop that reads back on
    // hearing it finds the new track at position 0.
    m_positionUs = 0;
    changed(QStringLiteral("Metadata"), m_metadata);
}

void Mpris::seeked(qint64 us)
{
    m_positionUs = us;
    // Without a bus the signal goes nowhere.
    emit m_player->Seeked(us);
}

void Mpris::setRate(double rate)
{
    if (qFuzzyCompare(rate, m_rate))
        return;
    m_rate = rate;
    changed(QStringLiteral("Rate"), m_rate);
}

void Mpris::setRateRange(double minimum, double maximum)
{
    if (!qFuzzyCompare(minimum, m_minimumRate)) {
        m_minimumRate = minimum;
        changed(QStringLiteral("MinimumRate"), m_minimumRate);
    }
    if (!qFuzzyCompare(maximum, m_maximumRate)) {
        m_maximumRate = maximum;
        changed(QStringLiteral("MaximumRate"), m_maximumRate);
    }
}

void Mpris::setVolume(double volume)
{
    // qFuzzyCompare cannot compare with 0.
    if (qFuzzyCompare(1.0 + volume, 1.0 + m_volume))
        return;
    m_volume = volume;
    changed(QStringLiteral("Volume"), m_volume);
}

void Mpris::setCanSeek(bool can)
{
    if (can == m_canSeek)
        return;
    m_canSeek = can;
    changed(QStringLiteral("CanSeek"), m_canSeek);
}

void Mpris::setNeighbours(bool previous, bool next)
{
    if (previous != m_canGoPrevious) {
        m_canGoPrevious = previous;
        changed(QStringLiteral("CanGoPrevious"), m_canGoPrevious);
    }
    if (next != m_canGoNext) {
        m_canGoNext = next;
        changed(QStringLiteral("CanGoNext"), m_canGoNext);
    }
}

// QtDBus doesn't announce property changes of an adaptor by itself, so the standard signal is
// built by hand. While unregistered the setters still keep their values; just the signal is
// dropped.
void Mpris::changed(const QString &property, const QVariant &value)
{
    if (!m_registered)
        return;
    QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(objectPath),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // Interface, changed values, invalidated names: the last list is empty because the new value
    // travels in the map.
    signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << QVariantMap{{property, value}} << QStringList();
    m_bus.send(signal);
}

MprisRoot::MprisRoot(Mpris *player)
    : QDBusAbstractAdaptor(player)
    , m_player(player)
{
}

QString MprisRoot::identity() const
{
    return m_player->identity();
}

QString MprisRoot::desktopEntry() const
{
    QString name = QGuiApplication::desktopFileName();
    // The suffix ".desktop" is 8 characters long.
    if (name.endsWith(QLatin1String(".desktop")))
        name.chop(8);
    return name;
}

void MprisRoot::Raise()
{
    emit m_player->raiseRequested();
}

MprisPlayer::MprisPlayer(Mpris *player)
    : QDBusAbstractAdaptor(player)
    , m_player(player)
{
}

// Passes the wish on and leaves the stored rate alone, so a read straight after this write can
// still return the old value. setVolume works the same way.
void MprisPlayer::setRate(double rate)
{
    emit m_player->rateRequested(rate);
}

void MprisPlayer::setVolume(double volume)
{
    emit m_player->volumeRequested(volume);
}

void MprisPlayer::PlayPause()
{
    emit m_player->playPauseRequested();
}

void MprisPlayer::Play()
{
    emit m_player->playRequested();
}

void MprisPlayer::Pause()
{
    emit m_player->pauseRequested();
}

void MprisPlayer::Stop()
{
    emit m_player->stopRequested();
}

void MprisPlayer::Next()
{
    // The desktop may call this even while CanGoNext is false; the call then has no effect.
    if (m_player->canGoNext())
        emit m_player->nextRequested();
}

void MprisPlayer::Previous()
{
    if (m_player->canGoPrevious())
        emit m_player->previousRequested();
}

void MprisPlayer::Seek(qlonglong offset)
{
    // The offset may be negative and isn't checked against the track's length here; the receiver
    // gets it as sent.
    if (m_player->canSeek())
        emit m_player->seekRequested(offset);
}

// The track path catches late requests: one that names the previous lesson no longer matches once
// setTrack has moved on. Without a track the path is empty, which no valid object path equals.
void MprisPlayer::SetPosition(const QDBusObjectPath &trackId, qlonglong position)
{
    // A request for another track, or outside this one, is ignored.
    if (!m_player->canSeek() || trackId.path() != m_player->trackPath())
        return;
    // Both ends count as inside: with a length of 90000000, a position of 0 or 90000000 passes and
    // 90000001 is dropped.
    if (position < 0 || position > m_player->lengthUs())
        return;
    emit m_player->positionRequested(position);
}
