// Starting the program's own executable again, for the database reset and the
// language change.
#pragma once

#include <functional>

namespace Platform {

// Starts a new, detached instance of this executable with no arguments; false when
// the process could not be started.
bool relaunch();

// Tests replace the launch so nothing is started; an empty hook restores it.
void setRelaunchHook(std::function<bool()> hook);

} // namespace Platform
