// The installed program: `cmake --install` into a temporary prefix gives every program with
// its manual page, a desktop entry and metainfo that the desktop's own validators accept, the
// icon at every size, the MIME type of course archives; nothing of the build tree is compiled
// in, and the installed player starts from the prefix on the X server, in the language the
// library has stored.
#include "resources/Resources.h"
#include "store/Store.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// The build must define the macro as a string literal. The same id is the stem of the desktop
// entry, metainfo, icon and MIME package file names, so the tests below derive their paths from
// it.
const char appId[] = CORVANTA_APP_ID;

// The status stays -1 for a program that did not start, ran out of time or crashed, so a check for
// status 0 covers those cases too. Output is filled in only once the program has ended.
struct Run {
    int status = -1;
    QByteArray out, err;
};

// Runs a program to its end and collects both output streams. The calls block, so no event loop is
// needed. A caller that passes an environment replaces the inherited one entirely.
Run run(const QString &program, const QStringList &args, const QByteArray &input = QByteArray(),
        const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(), int timeoutMs = 60000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    Run r;
    if (!p.waitForStarted(10000))
        return r;
    if (!input.isEmpty())
        p.write(input);
    // Closing the channel gives the child its end of input. Without it, a program that reads
    // standard input, as groff does here, would wait until the timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        // The second wait lets the killed process be collected before the QProcess goes out of
        // scope. The result keeps status -1 and no output.
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    // An exit code has a meaning only after a normal exit, so a crash is mapped to -1.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// A file that cannot be opened gives the same empty array as an empty file, so a check that
// something is absent from the contents needs a separate check that there are contents.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The long options a text names: "--name" in --help, "\-\-name" in a manual page's source.
QSet<QString> longOptions(QString text)
{
    // Manual pages escape their hyphens, so "\-\-version" becomes "--version" and one pattern
    // serves both kinds of text.
    text.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    QSet<QString> names;
    // The lookbehind refuses dashes that follow a word character or another dash, so a ruler of
    // dashes or "a--b" names no option. A name must end in a letter, which leaves punctuation out:
    // "--version," gives "version". The set counts repeated mentions once.
    auto it = QRegularExpression(QStringLiteral("(?<![\\w-])--([a-z][a-z-]*[a-z])")).globalMatch(text);
    while (it.hasNext())
        names.insert(it.next().captured(1));
    // QCommandLineParser's own addition, the same as --help here.
    names.remove(QStringLiteral("help-all"));
    return names;
}

// "Key=value" lines of a desktop entry's main group.
QMap<QString, QString> desktopEntry(const QByteArray &text)
{
    QMap<QString, QString> keys;
    // Each group header switches this on or off, so a Name or Exec in another group cannot
    // overwrite the main group's key. A localized key such as "Comment[fa]" does not start with a
    // bracket and is kept under its full name. The value is everything after the first "=",
    // further "=" signs included.
    bool inMain = false;
    for (const QByteArray &raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inMain = line == QLatin1String("[Desktop Entry]");
        else if (inMain && line.contains(QLatin1Char('=')))
            keys.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return keys;
}

} // namespace

// Qt Test runs initTestCase first and skips the other tests if it fails, so each of them can count
// on a finished installation under m_prefix. They only read from it: the MIME test works on a copy
// and the start test gives the player a user folder of its own.
class TestInstall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void programs_data();
    void programs();
    void desktopEntryValid();
    void metainfoValid();
    void icons_data();
    void icons();
    void mimeType();
    void startsFromPrefix_data();
    void startsFromPrefix();

private:
    // Takes a path without a leading slash, relative to the prefix's share folder.
    QString share(const QString &path) const { return m_prefix + QStringLiteral("/share/") + path; }
    // Owns the folder that holds the prefix and removes it with the test object, so the installed
    // files last for the whole run.
    QTemporaryDir m_root;
    QString m_prefix;
};

void TestInstall::initTestCase()
{
    QVERIFY(m_root.isValid());
    // Comes before all tests because startsFromPrefix loads a translation table from a ":/qm/"
    // resource path.
    corvantaInitResources();
    m_prefix = m_root.filePath(QStringLiteral("prefix"));
    // Installs from the existing build tree; the prefix given here overrides the configured one,
    // so nothing is written to the system's folders.
    const Run install = run(QStringLiteral(CMAKE_COMMAND), {QStringLiteral("--install"), QStringLiteral(CORVANTA_BINARY_DIR),
                                                            QStringLiteral("--prefix"), m_prefix});
    QVERIFY2(install.status == 0, install.err.constData());
}

void TestInstall::programs_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"corvanta", "tavrel-pack", "tavrel-probe", "corvanta-playback", "corvanta-course",
                             "corvanta-import", "corvanta-devserver"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestInstall::programs()
{
    QFETCH(QString, name);
    const QString program = m_prefix + QStringLiteral("/bin/") + name;
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));
    // No path of this build in the program: not in its debug information, not as a search path.
    const QByteArray bytes = readFile(program);
    // A program that could not be read would give no bytes and pass the two searches below, so a
    // plausible size is required first.
    QVERIFY(bytes.size() > 100000);
#ifndef CORVANTA_SANITIZED
    // A sanitizer build keeps its source files' paths for its reports (UBSan's source
    // locations); it is never shipped, and the plain build checks the shipped programs.
    QVERIFY2(!bytes.contains(CORVANTA_SOURCE_DIR), "the source tree's path is compiled in");
    QVERIFY2(!bytes.contains(CORVANTA_BINARY_DIR), "the build tree's path is compiled in");
#endif

    // Its manual page renders without a warning and names exactly the options --help names.
    const QString page = share(QStringLiteral("man/man1/%1.1.gz").arg(name));
    // Unpacks to standard output, which leaves the installed page as it is and gives the source
    // text for the checks below.
    const Run unpacked = run(QStringLiteral("gzip"), {QStringLiteral("-dc"), page});
    QCOMPARE(unpacked.status, 0);
    // The title line must carry the program's name in capitals and section 1, for example ".TH
    // TAVREL-PACK 1 ".
    QVERIFY(unpacked.out.startsWith(".TH " + name.toUpper().toUtf8() + " 1 "));
    QVERIFY2(unpacked.out.contains("Corvanta 5.3.3.33"), "the page names another version");
    // The page goes in on standard input. "-ww" turns on all of groff's warnings and "-z"
    // suppresses the formatted output, so whatever is left on standard error is a complaint about
    // the page.
    const Run rendered = run(QStringLiteral("groff"), {QStringLiteral("-man"), QStringLiteral("-ww"), QStringLiteral("-z"),
                                                      QStringLiteral("-Tutf8")}, unpacked.out);
    QCOMPARE(rendered.status, 0);
    QVERIFY2(rendered.err.isEmpty(), rendered.err.constData());
    const Run help = run(program, {QStringLiteral("--help")});
    QCOMPARE(help.status, 0);
    const QSet<QString> helped = longOptions(QString::fromUtf8(help.out));
    // Two empty sets would compare equal below, so one option that must be there proves that the
    // help text was really parsed.
    QVERIFY(helped.contains(QStringLiteral("version")));
    // Comparing whole sets fails both for an option the page leaves out and for one the program no
    // longer has.
    QCOMPARE(longOptions(QString::fromUtf8(unpacked.out)), helped);
}

void TestInstall::desktopEntryValid()
{
    const QString path = share(QStringLiteral("applications/%1.desktop").arg(QLatin1String(appId)));
    const Run validated = run(QStringLiteral("desktop-file-validate"), {path});
    QVERIFY2(validated.status == 0, validated.out.constData());
    // The output is searched as well, so an error line fails the test even with exit status 0.
    QVERIFY2(!validated.out.contains("error:"), validated.out.constData());
    const QMap<QString, QString> keys = desktopEntry(readFile(path));
    QCOMPARE(keys.value(QStringLiteral("Type")), QStringLiteral("Application"));
    QCOMPARE(keys.value(QStringLiteral("Name")), QStringLiteral("Corvanta"));
    QVERIFY(!keys.value(QStringLiteral("GenericName")).isEmpty());
    QVERIFY(!keys.value(QStringLiteral("Comment")).isEmpty());
    QVERIFY(!keys.value(QStringLiteral("Comment[fa]")).isEmpty());
    // The command has no path, so it is found through PATH, and "%f" stands for a single file in a
    // desktop entry.
    QCOMPARE(keys.value(QStringLiteral("Exec")), QStringLiteral("corvanta %f"));
    QCOMPARE(keys.value(QStringLiteral("Icon")), QLatin1String(appId));
    QCOMPARE(keys.value(QStringLiteral("Categories")), QStringLiteral("AudioVideo;Education;Player;"));
    // Lists in a desktop entry end in a semicolon. The macro is joined to it as adjacent string
    // literals, so the entry must name this one type and no other.
    QCOMPARE(keys.value(QStringLiteral("MimeType")), QStringLiteral(CORVANTA_MIME_TYPE ";"));
}

void TestInstall::metainfoValid()
{
    const QString path = share(QStringLiteral("metainfo/%1.metainfo.xml").arg(QLatin1String(appId)));
    // "--no-net" keeps the validator from checking remote links, so the result does not depend on
    // a connection.
    const Run validated = run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"), path});
    QVERIFY2(validated.status == 0, validated.out.constData() + validated.err);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    // For id and summary only the first element without a language counts, so translations and
    // later ids do not replace it.
    QMap<QString, QString> seen; // element (with its type) -> text or attribute
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = xml.name().toString();
        if (name == QLatin1String("release"))
            seen.insert(name, xml.attributes().value(QStringLiteral("version")) + QLatin1Char(' ')
                                  + xml.attributes().value(QStringLiteral("date")));
        else if (name == QLatin1String("content_rating"))
            seen.insert(name, xml.attributes().value(QStringLiteral("type")).toString());
        else if (name == QLatin1String("launchable")) {
            // The key is built before the text is read, because readElementText moves the reader
            // on to the end tag and the attributes are gone by then. A desktop-id entry is stored
            // as "launchable:desktop-id".
            const QString key = name + QLatin1Char(':') + xml.attributes().value(QStringLiteral("type"));
            seen.insert(key, xml.readElementText());
        }
        else if (name == QLatin1String("description"))
            seen.insert(name, xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified());
        else if (name == QLatin1String("component"))
            seen.insert(name, xml.attributes().value(QStringLiteral("type")).toString());
        else if ((name == QLatin1String("id") || name == QLatin1String("summary"))
                 && xml.attributes().value(QStringLiteral("xml:lang")).isEmpty() && !seen.contains(name))
            seen.insert(name, xml.readElementText());
    }
    // The loop also ends at a syntax error, so this tells a complete document from one that broke
    // off.
    QVERIFY(!xml.hasError());
    QCOMPARE(seen.value(QStringLiteral("component")), QStringLiteral("desktop-application"));
    QCOMPARE(seen.value(QStringLiteral("id")), QLatin1String(appId));
    // Ties the metainfo to the desktop entry: this is the file name that desktopEntryValid opens.
    QCOMPARE(seen.value(QStringLiteral("launchable:desktop-id")), QLatin1String(appId) + QStringLiteral(".desktop"));
    QVERIFY(!seen.value(QStringLiteral("summary")).isEmpty());
    QVERIFY(seen.value(QStringLiteral("description")).size() > 100);
    // The release is stored as version, space, date. The version must match exactly, the date only
    // in its shape of four, two and two digits.
    QVERIFY2(QRegularExpression(QStringLiteral("^5\\.3\\.3\\.33 \\d{4}-\\d\\d-\\d\\d$"))
                 .match(seen.value(QStringLiteral("release"))).hasMatch(),
             qPrintable(seen.value(QStringLiteral("release"))));
    QCOMPARE(seen.value(QStringLiteral("content_rating")), QStringLiteral("oars-1.1"));
}

void TestInstall::icons_data()
{
    QTest::addColumn<int>("size");
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512})
        QTest::addRow("%d", size) << size;
}

void TestInstall::icons()
{
    QFETCH(int, size);
    const QString theme = share(QStringLiteral("icons/hicolor/"));
    // The scalable icon must equal the source picture byte for byte.
    QCOMPARE(readFile(theme + QStringLiteral("scalable/apps/%1.svg").arg(QLatin1String(appId))),
             readFile(QStringLiteral(CORVANTA_SOURCE_DIR "/src/resources/skin/icon.svg")));
    // One arg() call fills both places of "%1", so size 48 gives "48x48/apps/" and the next call
    // puts the id into "%2".
    const QImage png(theme + QStringLiteral("%1x%1/apps/%2.png").arg(size).arg(QLatin1String(appId)));
    // An image that failed to load has size 0 by 0 and stops here, before any pixel is asked for.
    QCOMPARE(png.size(), QSize(size, size));
    // The picture is drawn: opaque in the middle, clear in the corner outside the rounded face.
    QCOMPARE(qAlpha(png.pixel(size / 2, size / 2)), 255);
    QCOMPARE(qAlpha(png.pixel(0, 0)), 0);
}

void TestInstall::mimeType()
{
    // The desktop's own tool builds its database from the installed package file.
    QTemporaryDir copy;
    // The tool writes its database beside the package folder, so it gets a copy and the installed
    // tree stays unchanged.
    const QString mime = copy.filePath(QStringLiteral("mime"));
    // QFile::copy does not create folders, so the target must exist first.
    QVERIFY(QDir().mkpath(mime + QStringLiteral("/packages")));
    const QString package = QStringLiteral("/packages/%1.xml").arg(QLatin1String(appId));
    QVERIFY(QFile::copy(share(QStringLiteral("mime")) + package, mime + package));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The copied mime folder lies directly under this path, which makes it part of the tool's data
    // search path.
    env.insert(QStringLiteral("XDG_DATA_DIRS"), copy.path());
    const Run updated = run(QStringLiteral("update-mime-database"), {mime}, QByteArray(), env);
    QVERIFY2(updated.status == 0 && updated.err.isEmpty(), updated.err.constData());
    // The type's name contains a slash, so its file lies in a subfolder named after the part
    // before it.
    QVERIFY(QFile::exists(mime + QStringLiteral("/" CORVANTA_MIME_TYPE ".xml")));
    // A line of globs2 is weight, type and pattern with colons between them. The search starts at
    // the first colon, so any weight is accepted.
    QVERIFY2(readFile(mime + QStringLiteral("/globs2")).contains(":" CORVANTA_MIME_TYPE ":*.corvanta"),
             readFile(mime + QStringLiteral("/globs2")).constData());
    // Declaring the type a kind of zip archive lets programs that handle zip files be offered for
    // it too.
    QVERIFY(readFile(mime + QStringLiteral("/subclasses")).contains(CORVANTA_MIME_TYPE " application/zip"));
}

void TestInstall::startsFromPrefix_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("Farsi") << "Farsi";
    QTest::newRow("English") << "English";
}

void TestInstall::startsFromPrefix()
{
    QFETCH(QString, language);
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "needs the X server that scripts/test.sh starts");
    // A user of their own, whose library already knows the language.
    QTemporaryDir user;
    const QString data = user.filePath(QStringLiteral("data"));
    // The folder must match XDG_DATA_HOME below plus "Corvanta", or the player would not find the
    // stored language. The store is closed again before the player starts on the same files.
    QVERIFY(Store::open(data + QStringLiteral("/Corvanta")));
    Store::writeSetting(QStringLiteral("plang"), language);
    Store::close();

    // Starts empty rather than from the system environment, so the tester's own settings cannot
    // change the outcome. Whatever the player needs has to be inserted by name, DISPLAY included.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), m_prefix + QStringLiteral("/bin:/usr/bin:/bin"));
    env.insert(QStringLiteral("HOME"), user.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), user.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), user.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), user.path());
    env.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // No session bus and closed server ports: nothing reaches another program or the network.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + user.filePath(QStringLiteral("nobus")));
    env.insert(QStringLiteral("CORVANTA_HOME_HOST"), QStringLiteral("127.0.0.1:9"));
    env.insert(QStringLiteral("CORVANTA_DOWNLOAD_HOSTS"), QStringLiteral("127.0.0.%1:9"));
    // The player writes its interface here, one JSON object to a line. The file is read only after
    // the player has ended.
    const QString probe = user.filePath(QStringLiteral("probe.jsonl"));
    env.insert(QStringLiteral("CORVANTA_UI_PROBE"), probe);
    // A sanitizer build's settings, as the suite runs it (cmake/CorvantaTest.cmake).
    for (const char *name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS", "GALLIUM_DRIVER"})
        if (qEnvironmentVariableIsSet(name))
            env.insert(QString::fromLatin1(name), qEnvironmentVariable(name));

    // Started without arguments, the player must end by itself with status 0 within 90 seconds;
    // being killed at the timeout gives -1 and fails.
    const Run player = run(m_prefix + QStringLiteral("/bin/corvanta"), {}, QByteArray(), env, 90000);
    QVERIFY2(player.status == 0, player.err.constData());
    QList<QJsonObject> lines;
    for (const QByteArray &line : readFile(probe).split('\n'))
        if (!line.isEmpty())
            lines.append(QJsonDocument::fromJson(line).object());
    QVERIFY2(!lines.isEmpty(), "the program wrote no look at its interface");
    // The order of the lines matters here: the first one must describe the main window.
    QCOMPARE(lines.first().value(QStringLiteral("window")).toString(), QStringLiteral("Win"));
    QVERIFY2(lines.first().value(QStringLiteral("exposed")).toBool(), "the window never reached the screen");

    // The courses page's title, in the stored language's table.
    QTranslator table;
    QVERIFY(table.load(QStringLiteral(":/qm/") + language));
    // translate() gives an empty string for an unknown text. The next check stops on that, since
    // an empty expectation would match any probe line without a text.
    const QString expected = table.translate("SCourses", "Courses List");
    QVERIFY(!expected.isEmpty());
    QStringList texts;
    for (const QJsonObject &line : lines)
        texts << line.value(QStringLiteral("text")).toString();
    QVERIFY2(texts.contains(expected), qPrintable(texts.join(QLatin1String(" | "))));
    // In another language the English title must be missing as well, which catches an interface
    // that shows both. For English it is a legitimate text, so the check is left out.
    if (language != QLatin1String("English"))
        QVERIFY2(!texts.contains(QStringLiteral("Courses List")), qPrintable(texts.join(QLatin1String(" | "))));
}

// The test itself needs no GUI application object: QImage works without one, and the window
// belongs to the player's own process.
QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
