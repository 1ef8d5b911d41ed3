// Every program's command line, run as a process: --help and --version answer on standard
// output with status 0, a wrong argument is named on standard error above the usage, with
// status 2, and nothing runs.
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One program under test. The paths come from macros set by the build, so the programs run are the
// ones just built.
struct Program {
    const char *name;
    const char *path;
    const char *operands; // what the usage line shows after "[options]"
};

// The devserver has no operands, and its empty string makes the expected usage line end right
// after "[options]". A new program added here gets all the common rows of answers_data().
const Program programs[] = {
    {"corvanta", CORVANTA_PLAYER, "[PATH]"},
    {"tavrel-pack", TAVREL_PACK, "IN OUT.tavrel"},
    {"tavrel-probe", TAVREL_PROBE, "FILE"},
    {"corvanta-playback", CORVANTA_PLAYBACK, "FILE.tavrel"},
    {"corvanta-course", CORVANTA_COURSE, "OUTLINE.json OUTDIR"},
    {"corvanta-import", CORVANTA_IMPORT, "PATH..."},
    {"corvanta-devserver", CORVANTA_DEVSERVER, ""},
};

// What a finished process left behind. The status stays -1 if it timed out, failed to start or
// crashed; no row expects -1, so such a run can't pass.
struct Run {
    int status = -1;
    QByteArray out, err;
};

} // namespace

class TestCommandLines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void answers_data();
    void answers();

private:
    Run run(const QString &path, const QStringList &arguments);
    // Serves as home and working folder for the programs and is deleted with the test object.
    QTemporaryDir m_home;
};

// Without a valid folder the programs would get an empty HOME, so a failure here stops the rows
// from running.
void TestCommandLines::initTestCase()
{
    QVERIFY(m_home.isValid());
}

// Runs one program to its end and collects its status and both streams. It makes no checks itself;
// answers() does that, and calls it a second time to get the help text.
Run TestCommandLines::run(const QString &path, const QStringList &arguments)
{
    QProcess process;
    // Nothing a program might start should reach the user's own files or display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // HOME alone isn't enough: where the XDG variables are set they take precedence over it, so
    // they are redirected as well.
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    env.remove(QStringLiteral("DISPLAY"));
    // A platform plugin chosen for the test run, such as offscreen, must not carry over to the
    // programs.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(m_home.path());
    process.start(path, arguments);
    Run result;
    // Also false when the program couldn't be started. The kill and the second wait end a hanging
    // one before the QProcess is destroyed.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(5000);
        return result;
    }
    // The exit code means something only after a normal exit; a crash is reported as -1.
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// First the rows that all programs share, built from the table, then wrong operands with a message
// particular to each program.
void TestCommandLines::answers_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");    // standard output starts with this
    QTest::addColumn<QByteArray>("err");    // standard error starts with this
    QTest::addColumn<bool>("exact");        // standard output is exactly `out`

    for (const Program &p : programs) {
        const QByteArray name(p.name);
        // Gives "Usage: tavrel-probe [options] FILE" for a program with operands, each time with a
        // line end.
        QByteArray usage = "Usage: " + name + " [options]";
        if (*p.operands)
            usage += ' ' + QByteArray(p.operands);
        usage += '\n';
        const QString path = QString::fromLatin1(p.path);
        // Not exact, because the list of options follows the usage line.
        QTest::addRow("%s --help", p.name) << path << QStringList{"--help"} << 0 << usage << QByteArray() << false;
        QTest::addRow("%s -h", p.name) << path << QStringList{"-h"} << 0 << usage << QByteArray() << false;
        QTest::addRow("%s --version", p.name)
            << path << QStringList{"--version"} << 0 << QByteArray(name + " 5.3.3.33\n") << QByteArray() << true;
        QTest::addRow("%s -v", p.name)
            << path << QStringList{"-v"} << 0 << QByteArray(name + " 5.3.3.33\n") << QByteArray() << true;
        // In the rows with status 2 an empty output marked exact means that standard output must
        // stay silent.
        QTest::addRow("%s unknown option", p.name)
            << path << QStringList{"--no-such-option"} << 2 << QByteArray() << name + ": Unknown option 'no-such-option'.\n" + usage
            << true;
        // --help takes no value, so "=all" has to be refused and not ignored.
        QTest::addRow("%s option without value", p.name)
            << path << QStringList{"--help=all"} << 2 << QByteArray() << name + ": Unexpected value after '--help'.\n" + usage
            << true;
    }

    // Wrong operands, found after the options were parsed.
    QTest::newRow("corvanta, two packages")
        << QString::fromLatin1(CORVANTA_PLAYER) << QStringList{"a", "b"} << 2 << QByteArray()
        << QByteArray("corvanta: Only one course package can be opened at a time.\nUsage: corvanta [options] [PATH]\n")
        << true;
    // The input named here doesn't exist in the working folder. The answer must be about the
    // number of operands, so they are counted before a file is opened; the rows below rely on the
    // same order.
    QTest::newRow("tavrel-pack, one file") << QString::fromLatin1(TAVREL_PACK) << QStringList{"in.mkv"} << 2
                                           << QByteArray()
                                           << QByteArray("tavrel-pack: Expected one input and one output file.\n")
                                           << true;
    QTest::newRow("tavrel-probe, no file") << QString::fromLatin1(TAVREL_PROBE) << QStringList() << 2 << QByteArray()
                                           << QByteArray("tavrel-probe: No file given.\n") << true;
    QTest::newRow("corvanta-playback, bad rate")
        << QString::fromLatin1(CORVANTA_PLAYBACK) << QStringList{"a.tavrel", "--rate", "fast"} << 2 << QByteArray()
        << QByteArray("corvanta-playback: bad value for --rate\n") << true;
    QTest::newRow("corvanta-course, bad layout")
        << QString::fromLatin1(CORVANTA_COURSE) << QStringList{"--layout", "flat", "o.json", "out"} << 2
        << QByteArray() << QByteArray("corvanta-course: --layout is package or server, not 'flat'.\n") << true;
    QTest::newRow("corvanta-import, nothing") << QString::fromLatin1(CORVANTA_IMPORT) << QStringList() << 2
                                              << QByteArray() << QByteArray("corvanta-import: No course package given.\n")
                                              << true;
    // The version check's answer has its own option; --version only tells the version.
    QTest::newRow("corvanta-devserver, no root")
        << QString::fromLatin1(CORVANTA_DEVSERVER) << QStringList{"--version-check", "33-33"} << 2 << QByteArray()
        << QByteArray("corvanta-devserver: --root is needed.\n") << true;
    QTest::newRow("corvanta-devserver, --version takes no answer")
        << QString::fromLatin1(CORVANTA_DEVSERVER) << QStringList{"--version=33-33"} << 2 << QByteArray()
        << QByteArray("corvanta-devserver: Unexpected value after '--version'.\n") << true;
}

void TestCommandLines::answers()
{
    QFETCH(QString, path);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(bool, exact);
    // Checked first, so that a program that wasn't built is reported by its path and not as an odd
    // status.
    QVERIFY2(QFileInfo(path).isExecutable(), qPrintable(path));
    const Run r = run(path, arguments);
    QCOMPARE(r.status, status);
    if (exact)
        QCOMPARE(r.out, out);
    else
        QVERIFY2(r.out.startsWith(out), r.out.constData());
    // An empty expectation matches any text, which is why the successful runs get their own check
    // for silence below.
    QVERIFY2(r.err.startsWith(err), r.err.constData());
    if (status == 0) {
        QCOMPARE(r.err, QByteArray());
    } else {
        // The usage follows the problem, in full: the same text --help prints.
        const Run help = run(path, {QStringLiteral("--help")});
        QVERIFY2(r.err.endsWith(help.out), r.err.constData());
        // The message takes the first line, so the usage must begin on a later one; more than one
        // hit would mean that it was printed twice.
        QCOMPARE(r.err.count("\nUsage: "), 1);
    }
}

// The programs run as separate processes, so the test itself needs no GUI application.
QTEST_GUILESS_MAIN(TestCommandLines)
#include "tst_commandlines.moc"
