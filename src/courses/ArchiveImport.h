// Adding a course package that arrives as one NAME.corvanta file: look at the archive
// (nothing is written), pick its folder, unpack it there, then import that folder as any
// package folder. The folder is the course's storage folder when the library has the course
// already, otherwise the library's own <store folder>/courses/<lid>-<cid>. The player unpacks
// on a worker thread; the import tool runs the steps in a row.
#pragma once

#include "courses/CourseArchive.h"
#include "courses/CourseImport.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QString>

#include <atomic>

class ArchiveImport
{
    Q_DECLARE_TR_FUNCTIONS(ArchiveImport)

public:
    struct Plan {
        bool ok = false;
        QString archive;
        QString folder; // where it is unpacked
        QByteArray lid, cid;
        QString error;  // translated, when !ok
        QSqlError sqlError;
    };

    // The library's folder for a course of an archive.
    static QString libraryFolder(const QByteArray &lid, const QByteArray &cid);

    // User-interface thread (reads the store): inspects the archive, checks its course.json
    // and picks the folder. Writes nothing.
    static Plan plan(const QString &archive, const CourseArchive::Limits &limits = {});

    // Any thread: unpacks the planned archive; false with a translated message.
    static bool unpack(const Plan &plan, QString *error, const std::atomic<bool> *cancel = nullptr,
                       const CourseArchive::Limits &limits = {});

    // User-interface thread: a package folder, or an archive planned, unpacked and imported.
    static CourseImport::Result importPath(const QString &path);
};
