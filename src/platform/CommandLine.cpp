/*
 * Sorts the arguments into three endings: run, print and exit 0, or complain and exit 2. parse()
 * only decides and fills an Outcome; process() writes its texts and reduces it to a number.
 * failure() puts a problem above the usage, both for parse errors and for those a program reports
 * later through fail().
 */
#include "platform/CommandLine.h"

#include <QCoreApplication>

#include <cstdio>

CommandLine::CommandLine(const QString &name, const QString &version, const QString &description)
    : m_name(name)
    , m_version(version)
{
    m_parser.setApplicationDescription(description);
    m_parser.addHelpOption();
    m_parser.addVersionOption();
}

QString CommandLine::usage() const
{
    // QCommandLineParser's first line names the program by the path it was started with.
    QString text = m_parser.helpText();
    const QString started = QCoreApplication::arguments().value(0);
    // An empty path would match at 0 and put the name in front of the text, so it counts as not
    // found.
    const int at = started.isEmpty() ? -1 : text.indexOf(started);
    const int lineEnd = text.indexOf(QLatin1Char('\n'));
    // Only a match in the first line is replaced: "Usage: /opt/demo [options]" becomes "Usage:
    // NAME [options]".
    if (at >= 0 && (lineEnd < 0 || at < lineEnd))
        text.replace(at, started.size(), m_name);
    return text;
}

CommandLine::Outcome CommandLine::parse(const QStringList &arguments)
{
    Outcome outcome;
    // QCommandLineParser::parse() reports an error, whereas its process() would end the program
    // itself. An error wins over --help, and --help over --version.
    if (!m_parser.parse(arguments)) {
        outcome.status = usageStatus;
        outcome.err = failure(m_parser.errorText());
        return outcome;
    }
    if (m_parser.isSet(QStringLiteral("help")) || m_parser.isSet(QStringLiteral("help-all"))) {
        outcome.out = usage().toLocal8Bit();
        return outcome;
    }
    if (m_parser.isSet(QStringLiteral("version"))) {
        outcome.out = (m_name + QLatin1Char(' ') + m_version + QLatin1Char('\n')).toLocal8Bit();
        return outcome;
    }
    outcome.run = true;
    return outcome;
}

int CommandLine::process(const QStringList &arguments)
{
    const Outcome outcome = parse(arguments);
    std::fwrite(outcome.out.constData(), 1, size_t(outcome.out.size()), stdout);
    std::fwrite(outcome.err.constData(), 1, size_t(outcome.err.size()), stderr);
    std::fflush(stdout);
    // -1 can't be mistaken for an exit status, as parse() yields 0 or 2.
    return outcome.run ? -1 : outcome.status;
}

QByteArray CommandLine::failure(const QString &problem) const
{
    return (m_name + QStringLiteral(": ") + problem + QLatin1Char('\n') + usage()).toLocal8Bit();
}

int CommandLine::fail(const QString &problem) const
{
    const QByteArray text = failure(problem);
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    return usageStatus;
}
