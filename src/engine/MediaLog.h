// The media library's messages, in the engine's log category (platform/Log.h) at the
// matching level: panic, fatal and error as critical, warning as warning, info as info,
// verbose and debug as debug; trace is dropped. Quiet like the category: only what the
// category lets through is formatted at all.
//
// The library calls its log function on its own threads (frame threads, filter threads) as
// well as ours. A message may come in pieces: each thread keeps its own unfinished line and
// writes it once its newline comes (or once it grows past lineLimit), so pieces of two
// threads never mix. A single message longer than the library's own line (1023 bytes) is
// cut there, as the library's own writer cuts it, and ends its line.
#pragma once

#include <QtGlobal>

namespace MediaLog {

// Longest line kept unfinished; a longer one is written in parts.
constexpr int lineLimit = 4096;

// Routes the library's messages into the log from now on and sets the library's own level
// to what the engine's category shows at this moment. Any thread; again after a change of
// the log rules.
void install();

// The Qt message type of a library level, the library level of the quietest type the
// category shows; both for tests.
QtMsgType typeOf(int level);
int levelFor(bool debug, bool info, bool warning, bool critical);

} // namespace MediaLog
