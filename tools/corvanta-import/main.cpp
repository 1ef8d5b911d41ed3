// corvanta-import PATH...: adds course packages to the user's library, as the courses page's
// "Add Course" does. A PATH is a package folder (course.json beside its media) or a
// NAME.corvanta archive of one, which is unpacked into the library's folders. Exits 0 when
// every package came in, 1 when one was refused or the library cannot be used (then it stops
// at once and says what is wrong with the library file), 2 for wrong arguments.
#include "courses/ArchiveImport.h"
#include "courses/CourseArchive.h"
#include "platform/CommandLine.h"
#include "resources/BuildSettings.h"
#include "store/Store.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QStringList>

#include <cstdio>

namespace {

// What a failing library means to the user, in the player's terms: a file in use or not
// writable is no damage; anything else is, and the way out is the player's reset.
void reportStoreError(const QSqlError &error)
{
    const QByteArray file = Store::path().toLocal8Bit();
    const QByteArray why = (error.databaseText().isEmpty() ? error.driverText() : error.databaseText()).toLocal8Bit();
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric) & 0xFF; // primary SQLite result code
    if (numeric && (code == 5 || code == 6)) { // busy, locked
        std::fprintf(stderr, "corvanta-import: the library file %s is in use (%s); close the player and try again.\n",
                     file.constData(), why.constData());
    } else if (numeric && code == 8) { // read-only
        std::fprintf(stderr, "corvanta-import: the library file %s cannot be written (%s); make it and its folder "
                             "writable and try again.\n",
                     file.constData(), why.constData());
    } else {
        std::fprintf(stderr,
                     "corvanta-import: the library file %s is damaged (%s).\n"
                     "corvanta-import: to reset the library, delete that file, or choose \"Reset the Program\" when the "
                     "player reports the database error; the course folders stay as they are, the list of courses, the "
                     "progress and the settings start anew.\n",
                     file.constData(), why.constData());
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The store's folder is named after the application, as in the player.
    QCoreApplication::setApplicationName(QString::fromLatin1(Build::appName));
    CommandLine commandLine(QStringLiteral("corvanta-import"), QString::fromLatin1(Build::appVersion),
                            QStringLiteral("Adds each course package to the library in %1. A package is a folder "
                                           "holding course.json beside its media, or a NAME.corvanta archive of one.")
                                .arg(Store::path()));
    commandLine.parser().addPositionalArgument(QStringLiteral("PATH"), QStringLiteral("A course package."),
                                               QStringLiteral("PATH..."));
    if (const int status = commandLine.process(app.arguments()); status >= 0)
        return status;
    const QStringList paths = commandLine.parser().positionalArguments();
    if (paths.isEmpty())
        return commandLine.fail(QStringLiteral("No course package given."));

    int failed = 0;
    for (const QString &path : paths) {
        // An archive and its course.json are looked at before anything is written, the
        // library included.
        if (CourseArchive::isArchive(path)) {
            CourseArchive::Listing listing;
            CourseImport::Package package;
            QString error;
            if (!CourseArchive::inspect(path, &listing, &error)
                || !CourseImport::parsePackage(listing.document, path, package, error)) {
                std::fprintf(stderr, "corvanta-import: %s\n", qPrintable(error));
                ++failed;
                continue;
            }
        }
        if (!Store::isOpen() && !Store::open()) {
            std::fprintf(stderr, "corvanta-import: cannot open the library %s\n", qPrintable(Store::path()));
            return 1;
        }
        const CourseImport::Result result = ArchiveImport::importPath(path);
        if (!result.ok && result.sqlError.isValid()) {
            // Every other package would fail the same way.
            reportStoreError(result.sqlError);
            Store::close();
            return 1;
        }
        if (!result.ok) {
            std::fprintf(stderr, "corvanta-import: %s\n", qPrintable(result.error));
            ++failed;
            continue;
        }
        std::printf("%s %s/%s from %s\n", result.updated ? "updated" : "added", result.lid.toHex().constData(),
                    result.cid.toHex().constData(), qPrintable(path));
    }
    Store::close();
    return failed ? 1 : 0;
}
