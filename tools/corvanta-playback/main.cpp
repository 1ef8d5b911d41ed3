// corvanta-playback FILE.tavrel [options]: plays a file headless until its end and prints
// one JSON object with what was shown, written, reported and failed.
#include "tools/corvanta-playback/PlaybackRun.h"

#include <QCoreApplication>
#include <QJsonDocument>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments();
    arguments.removeFirst();
    PlaybackOptions options;
    const QString problem = options.parse(arguments);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "corvanta-playback: %s\n%s", qPrintable(problem), PlaybackOptions::usage);
        return 2;
    }
    PlaybackRun run(options);
    QObject::connect(&run, &PlaybackRun::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    const QString error = run.start();
    if (!error.isEmpty()) {
        std::fprintf(stderr, "corvanta-playback: %s\n", qPrintable(error));
        return 1;
    }
    app.exec();
    std::fputs(QJsonDocument(run.result()).toJson(QJsonDocument::Indented).constData(), stdout);
    return run.failed() ? 1 : 0;
}
