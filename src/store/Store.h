// The local store: one SQLite database per user, opened as the default connection of the
// SQLite driver. The store's own statements run through Statement. User-interface thread only.
#pragma once

#include <QString>

#include "store/Settings.h"

#include <functional>

class Store {
public:
    static constexpr char fileName[] = "qz5.db";
    static constexpr char oldFileName[] = "qz.db";

    // Folder of the database: AppLocalDataLocation for the application name, unless a
    // test pointed the store elsewhere with setFolder. An empty folder restores the default.
    static QString folder();
    static void setFolder(const QString &folder);
    static QString path(); // folder() + "/qz5.db"

    // Opens or creates the database in `dir` (created first), writes the schema for a new
    // file and takes over an older "qz.db" once. False when the file cannot be opened.
    static bool open(const QString &dir = folder());
    // Why the last open() failed, for the log; empty after a success.
    static QString openError();
    static bool isOpen();
    // Closes and removes the default connection; safe when nothing is open.
    static void close();

    // Schema version from the "ver" row; 0 when there is none.
    static int version();

    // Resets the record to its defaults, reads every `configs` row into it and clamps it.
    static Settings &loadSettings();

    // Updates the record field, then stores the value at once as UTF-8 text. The store's
    // result is not reported: a failed write only loses the stored copy.
    static void writeSetting(const QString &key, const QString &value);
    static void writeSetting(const QString &key, const char *value);
    static void writeSetting(const QString &key, int value);
    static void writeSetting(const QString &key, bool value);

    // Deletes the database file (course folders stay untouched); false when a file
    // remains. Part of reset, kept apart so it can be checked without relaunching.
    static bool removeDatabase();

    // The recovery path: close, delete the database, start a new instance of the program
    // through `relaunch` (the program passes Platform::relaunch) and quit this one.
    static void reset(const std::function<bool()> &relaunch);

    // For tests of the callers' failure paths: every later statement of the store whose text
    // contains `part` fails with a statement error, as if the database had refused it, until
    // this is called with an empty text.
    static void failStatements(const QString &part);
};
