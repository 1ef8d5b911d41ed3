/*
 * Runs the program from command line to event loop; a step that ends the run early supplies the
 * exit code itself.
 */
#include <QApplication>

#include "app/PlayerCommandLine.h"
#include "app/Startup.h"
#include "app/UiProbe.h"

int main(int argc, char **argv)
{
    QString package;
    // Zero and above end the program with that code; a negative status means carry on, with
    // package possibly filled in.
    if (const int status = PlayerCommandLine::read(argc, argv, &package); status >= 0)
        return status;
    Startup::beforeApplication();
    // A time and a level on every line; QT_MESSAGE_PATTERN still overrides it.
    qSetMessagePattern(QStringLiteral("%{time yyyy-MM-dd hh:mm:ss.zzz} %{type} %{if-category}%{category}: %{endif}%{message}"));
    QApplication app(argc, argv);
    Startup::prepare(app);
    Startup::Session session;
    if (!Startup::start(session))
        return session.exitCode;
    if (!package.isEmpty())
        Startup::openPackage(session, package);
    UiProbe::startFromEnvironment();
    return app.exec();
}
