// Which files the test process asks the system to open or look at. The test executable
// itself defines open, open64, openat, openat64, stat64, lstat64, statx and access; the
// dynamic linker prefers an executable's definitions, so the calls the toolkit's libraries
// make come here first, are noted, and go on to the C library (or end in EACCES for the
// paths a test forbids, so that a wrong open of a pipe or device fails instead of hanging).
// Link this file into a test to use it.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace FileWatch {

struct Access {
    QString path; // as asked
    QString real; // as the system resolves it ("" when it does not resolve)
    bool open = false; // an open, not a look (stat, access)
};

// Starts noting accesses afresh.
void start();
// The accesses since start(), in order.
QList<Access> accesses();
// Opens of paths that were made to fail (see forbid).
int refused();
// Paths (as resolved) below any of `roots`, or equal to one of them, are refused when
// opened. Used for fixture files outside the course and for the pipe that must not block.
void forbid(const QStringList &roots);
// Whether the watch sees the process's opens at all (a file opened through QFile shows up).
bool works();

// Called while watching for every open that is allowed, on the thread that opens, before the
// file is opened; opens made inside the call do not reach it again. An empty hook removes it.
using OpenHook = std::function<void(const Access &access)>;
void onOpen(OpenHook hook);
// How many of the process's file descriptors are open on `real` (a resolved path) now.
int descriptorsOn(const QString &real);

} // namespace FileWatch
