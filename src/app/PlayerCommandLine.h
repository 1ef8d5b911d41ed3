// The player's command line: corvanta [PATH], PATH a course package (a folder, or a
// NAME.corvanta archive of one) to add to the library and open. It is read before the
// application object exists, so --help and --version need no display; the toolkit's own
// options (-platform, -style, -reverse ...) are let through to the application object.
#pragma once

#include <QString>

namespace PlayerCommandLine {

// -1 when the player starts, with *path set to the package given (empty when none);
// otherwise the exit status, after printing the usage, the version or what is wrong.
int read(int argc, char **argv, QString *path);

} // namespace PlayerCommandLine
