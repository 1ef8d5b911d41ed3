// Whether a media file is the publisher's: its SHA-256 against the one its course document
// gives. Both fetchers check a file the moment it becomes complete, on their own threads;
// the course page shows what is known.
//
// Outcomes are remembered for the run, keyed by the file's path, length and time of last
// change, so a file changed since counts as unchecked again. Safe on any thread.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// Tells who shows the outcomes (the course page's rows) that what is known of a file has
// changed: it was checked, or forgotten because the file went. Emitted on the thread that
// checked or removed the file; connect with the default connection, so a receiver on the
// user-interface thread gets it queued.
class MediaCheckNotifier : public QObject
{
    Q_OBJECT
signals:
    void changed(const QString &path);
};

namespace MediaCheck {

constexpr int hashSize = 32; // SHA-256

// 32 bytes from exactly 64 hexadecimal digits (either case); empty for anything else.
QByteArray fromHex(const QString &text);

// The SHA-256 of the file at `path`, read in pieces; empty when it cannot be read.
QByteArray sha256(const QString &path);

// Hashes the file, remembers the outcome and returns it: true when it matches `sha`.
bool check(const QString &path, const QByteArray &sha);

enum class State { Unknown, Good, Bad };
// What check() found for the file as it is now.
State known(const QString &path);

// The file at `path` was removed: its outcome is dropped and the change announced.
void forget(const QString &path);

// The file at `path` became complete without a hash to check it against: who shows the
// files looks again.
void announce(const QString &path);

// The one notifier of the run.
MediaCheckNotifier *notifier();

} // namespace MediaCheck
