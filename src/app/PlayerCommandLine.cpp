#include "app/PlayerCommandLine.h"

#include <QCoreApplication>
#include <QStringList>

#include "platform/CommandLine.h"
#include "resources/BuildSettings.h"

namespace {

// Options that QGuiApplication and QApplication take out of the command line themselves;
// known here so that they are not wrong arguments.
const char *const toolkitValueOptions[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "geometry",
    "qwindowtitle", "title", "qwindowicon", "icon", "display", "name", "session", "style", "stylesheet"};
const char *const toolkitFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

struct Declared : CommandLine {
    Declared()
        : CommandLine(QStringLiteral("corvanta"), QString::fromLatin1(Build::appVersion),
                      QStringLiteral("Plays courses: lessons, texts and exams from the library of courses on this "
                                     "computer."))
    {
        // -platform is one option, as the toolkit reads it, not -p -l -a ...
        parser().setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        for (const char *name : toolkitValueOptions) {
            QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
            option.setFlags(QCommandLineOption::HiddenFromHelp);
            parser().addOption(option);
        }
        for (const char *name : toolkitFlags) {
            QCommandLineOption option(QString::fromLatin1(name), QString());
            option.setFlags(QCommandLineOption::HiddenFromHelp);
            parser().addOption(option);
        }
        parser().addPositionalArgument(
            QStringLiteral("PATH"),
            QStringLiteral("A course package to add to the library and open: a folder holding course.json, or a "
                           "NAME.corvanta archive of one."),
            QStringLiteral("[PATH]"));
    }
};

} // namespace

int PlayerCommandLine::read(int argc, char **argv, QString *path)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    Declared commandLine;
    QCommandLineParser &parser = commandLine.parser();
    // Most starts end here, before any application object exists.
    if (parser.parse(arguments) && !parser.isSet(QStringLiteral("help")) && !parser.isSet(QStringLiteral("help-all"))
        && !parser.isSet(QStringLiteral("version")) && parser.positionalArguments().size() <= 1) {
        *path = parser.positionalArguments().value(0);
        return -1;
    }
    // The usage text needs an application object; this one ends with the program.
    QCoreApplication app(argc, argv);
    const int status = commandLine.process(arguments);
    if (status >= 0)
        return status;
    return commandLine.fail(QStringLiteral("Only one course package can be opened at a time."));
}
