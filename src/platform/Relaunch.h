// Starting the program's own executable again, for the database reset and the
// language change.
//
// A script that started the program (scripts/run.sh) sees only its own child end. When
// the environment names a file in CORVANTA_RELAUNCH_FILE, every relaunch writes the new
// instance's process id there (decimal digits and a newline, replacing the file whole),
// before this instance quits; the script waits for that process too. The new instance
// inherits the environment, so a relaunch of a relaunch is recorded the same way.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace Platform {

// Starts a new, detached instance of this executable with no arguments; false when
// the process could not be started.
bool relaunch();

// Starts `program` detached and records its process id as above; false, recording
// nothing, when it could not be started. relaunch() is this with the own executable.
bool launchDetached(const QString &program, const QStringList &arguments = QStringList());

// Tests replace the launch so nothing is started; an empty hook restores it.
void setRelaunchHook(std::function<bool()> hook);

} // namespace Platform
