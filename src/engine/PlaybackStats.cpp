/*
 * Times the steps of one opening and counts its pictures, then appends the result to a file as a
 * JSON line. requested() replaces the single shared record and hands out its number; step() and
 * finish() must bring that number back, or they are ignored. The picture counters carry no number
 * and go to whichever record is current.
 */
#include "engine/PlaybackStats.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <mutex>

namespace {

struct Record {
    int number = 0;
    QElapsedTimer clock;
    QJsonObject steps;
    qint64 received = 0;
    qint64 painted = 0;
};

struct State {
    // Read once, when state() is first called, and const from then on, so enabled() can test it
    // without the mutex.
    const QString path = qEnvironmentVariable("CORVANTA_PLAYBACK_STATS");
    std::mutex mutex; // guards record
    Record record;
};

State &state()
{
    static State s;
    return s;
}

void keep(Record &r, const char *name)
{
    const QString key = QString::fromLatin1(name);
    // The clock is valid only between requested() and finish(), so steps outside an opening are
    // dropped. Nanoseconds become milliseconds: 2500000 is stored as 2.5.
    if (r.clock.isValid() && !r.steps.contains(key))
        r.steps.insert(key, double(r.clock.nsecsElapsed()) / 1e6);
}

} // namespace

namespace PlaybackStats {

bool enabled()
{
    return !state().path.isEmpty();
}

int requested()
{
    if (!enabled())
        return 0;
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Numbers start at 1, so 0, returned while switched off, never names a started record.
    const int number = s.record.number + 1;
    s.record = Record();
    s.record.number = number;
    s.record.clock.start();
    return number;
}

void step(int record, const char *name)
{
    if (!enabled())
        return;
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (record == s.record.number)
        keep(s.record, name);
}

void pictureReceived()
{
    if (!enabled())
        return;
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.record.received;
}

void picturePainted()
{
    if (!enabled())
        return;
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    keep(s.record, "first_painted");
    ++s.record.painted;
}

void finish(int record, qint64 decoded, qint64 dropped, qint64 droppedBeforeFirstPicture)
{
    if (!enabled())
        return;
    State &s = state();
    QJsonObject line;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (record != s.record.number || !s.record.clock.isValid())
            return;
        line[QStringLiteral("steps_ms")] = s.record.steps;
        line[QStringLiteral("pictures_received")] = s.record.received;
        line[QStringLiteral("pictures_painted")] = s.record.painted;
        // Closes the record: a second finish() with the same number returns early and writes
        // nothing.
        s.record.clock.invalidate();
    }
    line[QStringLiteral("frames_decoded")] = decoded;
    line[QStringLiteral("frames_dropped")] = dropped;
    line[QStringLiteral("dropped_before_first_picture")] = droppedBeforeFirstPicture;
    // The file is written after the lock is released, so a slow disk does not hold up threads
    // reporting steps or pictures.
    QFile out(s.path);
    if (out.open(QIODevice::WriteOnly | QIODevice::Append))
        out.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
}

} // namespace PlaybackStats
