// corvanta-course [--layout package|server] [--archive] OUTLINE.json OUTDIR: builds a course
// package from a publisher's outline; "server" writes it under OUTDIR/<lid>/<cid>/, ready for
// a web server (docs/publishing.md); --archive also writes the package as OUTDIR.corvanta.
#include "courses/CourseArchive.h"
#include "platform/CommandLine.h"
#include "resources/BuildSettings.h"
#include "tools/corvanta-course/CourseBuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

// Works in three steps: check the command line, build the package, then pack the finished folder
// into an archive if asked. Status 1 means the build or the archive failed; status 0 means
// everything requested was written.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    CommandLine commandLine(QStringLiteral("corvanta-course"), QString::fromLatin1(Build::appVersion),
                            QStringLiteral("Builds a course package from a publisher's outline: packs every lesson "
                                           "into tavrel files and writes course.json beside them."));
    const QCommandLineOption layoutOption(
        QStringLiteral("layout"),
        QStringLiteral("package: a folder the player imports (default); server: OUTDIR/<lid>/<cid>/ for a web server."),
        QStringLiteral("package|server"), QStringLiteral("package"));
    const QCommandLineOption archiveOption(
        QStringLiteral("archive"), QStringLiteral("Also write the package as one file, OUTDIR.corvanta, for learners."));
    commandLine.parser().addOptions({layoutOption, archiveOption});
    commandLine.parser().addPositionalArgument(QStringLiteral("OUTLINE.json"), QStringLiteral("The course outline."));
    commandLine.parser().addPositionalArgument(QStringLiteral("OUTDIR"), QStringLiteral("The folder to write."));
    // A status of zero or more ends the program here with that status; only a negative one lets
    // the run go on.
    if (const int status = commandLine.process(app.arguments()); status >= 0)
        return status;

    const QString layoutName = commandLine.parser().value(layoutOption);
    // The match is exact and case-sensitive, so "Server" is refused instead of quietly falling
    // back to the default layout.
    if (layoutName != QLatin1String("package") && layoutName != QLatin1String("server"))
        return commandLine.fail(QStringLiteral("--layout is package or server, not '%1'.").arg(layoutName));
    const CourseBuilder::Layout layout =
        layoutName == QLatin1String("server") ? CourseBuilder::Layout::Server : CourseBuilder::Layout::Package;
    const QStringList args = commandLine.parser().positionalArguments();
    if (args.size() != 2)
        return commandLine.fail(QStringLiteral("Expected an outline and an output folder."));
    const bool archive = commandLine.parser().isSet(archiveOption);
    // Refused before the build starts, so a wrong combination of options leaves nothing half done
    // in the output folder.
    if (archive && layout == CourseBuilder::Layout::Server)
        return commandLine.fail(QStringLiteral("--archive makes a learner's package; it goes with --layout package."));

    CourseBuilder builder;
    // Progress goes to stderr, like the other messages here. The callback runs during build(), so
    // steps already printed may still be followed by a failure.
    const bool ok = builder.build(args[0], args[1], [](const QString &step) {
        std::fprintf(stderr, "%s\n", qPrintable(step));
    }, layout);
    if (!ok) {
        std::fprintf(stderr, "corvanta-course: %s\n", qPrintable(builder.error()));
        return 1;
    }
    std::fprintf(stderr, "package written to %s\n", qPrintable(args[1]));
    if (archive) {
        // Cleaning drops a trailing slash. Without it "out/" plus the suffix would name a file
        // inside the folder; with it the archive lands beside "out".
        const QString folder = QDir::cleanPath(args[1]);
        const QString file = folder + QLatin1String(CourseArchive::suffix);
        QString error;
        // The archive is made from the folder just built, so this must come after a successful
        // build. If it fails, the status is 1 but the package folder stays in place.
        if (!CourseArchive::write(folder, file, &error)) {
            std::fprintf(stderr, "corvanta-course: %s\n", qPrintable(error));
            return 1;
        }
        std::fprintf(stderr, "archive written to %s\n", qPrintable(file));
    }
    return 0;
}
