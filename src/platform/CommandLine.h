// The command line of the player and of every tool, one behaviour for all of them:
// --help prints the usage on standard output and exits 0, --version prints
// "NAME VERSION" and exits 0, a wrong argument prints what is wrong and the usage on
// standard error and exits 2. The options themselves are the program's, declared on
// parser() before parse().
//
// The usage text comes from QCommandLineParser and needs the application object, so
// parse() and fail() are called while one exists.
#pragma once

#include <QByteArray>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

class CommandLine
{
public:
    // What parse() leaves for the caller: run the program, or end with `status` after
    // writing `out` and `err`.
    struct Outcome {
        bool run = false;
        int status = 0;
        QByteArray out, err;
    };

    static constexpr int usageStatus = 2;

    CommandLine(const QString &name, const QString &version, const QString &description);

    QCommandLineParser &parser() { return m_parser; }
    const QCommandLineParser &parser() const { return m_parser; }

    // `arguments` begin with the program's own path, as QCoreApplication::arguments() do.
    Outcome parse(const QStringList &arguments);
    // parse() that writes to standard output and error; -1 when the program runs on,
    // otherwise the status to exit with.
    int process(const QStringList &arguments);

    // A wrong argument found after parsing (a missing file, a bad value): "NAME: problem"
    // and the usage, for standard error.
    QByteArray failure(const QString &problem) const;
    // failure() written to standard error; returns usageStatus.
    int fail(const QString &problem) const;

    // The usage, headed by the program's name rather than the path it was started by.
    QString usage() const;

private:
    QCommandLineParser m_parser;
    QString m_name;
    QString m_version;
};
