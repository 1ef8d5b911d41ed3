// Figures of each opening for the whole-application benchmark: when the steps of an
// opening ended, counted from the play request (the user's click), and how many pictures
// were decoded, dropped, handed to the surface and painted.
//
// Off unless the environment variable CORVANTA_PLAYBACK_STATS names a file when the
// program starts; each opening then appends one JSON line to it when it ends. Every
// function is safe on any thread and costs a flag test while off.
#pragma once

#include <QtGlobal>

namespace PlaybackStats {

bool enabled();

// User-interface thread, when an item is asked to play: starts a new record and returns
// its number, which the opening passes back so that a late report of the opening before
// does not land in it.
int requested();
// Decoder's thread: the named step of the opening has ended (its time is kept once).
void step(int record, const char *name);
// User-interface thread: a surface was given a picture / painted one.
void pictureReceived();
void picturePainted();
// Decoder's thread, when the opening ends: its own counters, then the line is written.
void finish(int record, qint64 decoded, qint64 dropped, qint64 droppedBeforeFirstPicture);

} // namespace PlaybackStats
