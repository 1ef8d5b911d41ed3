// corvanta-playback FILE.tavrel [options]: plays a file headless until its end and prints
// one JSON object with what was shown, written, reported and failed.
#include "platform/CommandLine.h"
#include "resources/BuildSettings.h"
#include "tools/corvanta-playback/PlaybackRun.h"

#include <QCoreApplication>
#include <QJsonDocument>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    CommandLine commandLine(QStringLiteral("corvanta-playback"), QString::fromLatin1(Build::appVersion),
                            QStringLiteral("Plays a tavrel file headless through the player's engine until its end "
                                           "and prints what happened as JSON."));
    PlaybackOptions::declare(commandLine.parser());
    // A negative status lets the run go on; zero or more is an exit code to return before any
    // playback is set up.
    if (const int status = commandLine.process(app.arguments()); status >= 0)
        return status;
    PlaybackOptions options;
    const QString problem = options.read(commandLine.parser());
    if (!problem.isEmpty())
        return commandLine.fail(problem);
    PlaybackRun run(options);
    // Queued, so that quit() runs from the event loop: if finished() came while start() is still
    // running, a direct quit() would have no loop to stop and exec() would then wait on.
    QObject::connect(&run, &PlaybackRun::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    const QString error = run.start();
    if (!error.isEmpty()) {
        std::fprintf(stderr, "corvanta-playback: %s\n", qPrintable(error));
        return 1;
    }
    app.exec();
    // The account is printed for a failed run too; the exit code 1 tells the two apart.
    std::fputs(QJsonDocument(run.result()).toJson(QJsonDocument::Indented).constData(), stdout);
    return run.failed() ? 1 : 0;
}
