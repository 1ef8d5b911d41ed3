// tavrel-probe: prints what the program's own reader makes of a tavrel file, one JSON
// object per line (stream summary, then packets or seek results). The tool's main() and
// the tests call the same function.
#pragma once

#include <QByteArray>
#include <QStringList>

namespace TavrelProbe {
// The usage that --help prints and that follows the problem on wrong arguments:
// tavrel-probe FILE [--seek T_US:FLAGS[@POS]]...
QByteArray usage();

// arguments without the program name. Appends the lines to *out (each ending in "\n"),
// or the usage for --help and the version for --version, and a problem with the usage
// meant for standard error to *err; returns the exit status: 0 done, 1 the file could
// not be opened or read, 2 wrong arguments.
int run(const QStringList &arguments, QByteArray *out, QByteArray *err);
} // namespace TavrelProbe
