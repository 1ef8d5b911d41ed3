// The Debian package that `cpack -G DEB` makes: its name, its fields, the dependencies
// dpkg-shlibdeps found beside the run-time plug-ins, and exactly the installed files
// under /usr, with the programs stripped.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const char appId[] = CORVANTA_APP_ID;

// As long as the program has not ended normally the status is -1, which no check for 0 accepts.
struct Run {
    int status = -1;
    QByteArray out, err;
};

// An empty folder means the test's own working directory. There is no separate wait for the start:
// waitForFinished also returns false for a program that could not be started, and the result then
// keeps status -1.
Run run(const QString &program, const QStringList &args, const QString &folder = QString())
{
    QProcess p;
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(170000)) {
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// contents() expects a binary and a manual page for each name, and programsStripped() examines
// each binary, so a program added to the package must be added here too.
const QStringList programs{"corvanta", "tavrel-pack", "tavrel-probe", "corvanta-playback", "corvanta-course",
                           "corvanta-import", "corvanta-devserver"};

} // namespace

// initTestCase builds the package once and stores its path in m_deb; the other tests query that
// one file through dpkg-deb. If the build fails, Qt Test skips them.
class TestPackage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fields();
    void dependencies();
    void contents();
    void programsStripped();

private:
    QString field(const QString &name);
    QTemporaryDir m_dir;
    QString m_deb;
};

void TestPackage::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // cpack reads its configuration from the working directory, hence the build tree, while "-B"
    // sends the package to the temporary folder.
    const Run made = run(QStringLiteral(CPACK_COMMAND),
                         {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), m_dir.path()},
                         QStringLiteral(CORVANTA_BINARY_DIR));
    QVERIFY2(made.status == 0, made.out.constData() + made.err);
    // The package file is named after dpkg's term for the architecture, such as amd64, so dpkg
    // itself is asked.
    const Run arch = run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")});
    QCOMPARE(arch.status, 0);
    const QStringList debs = QDir(m_dir.path()).entryList({QStringLiteral("*.deb")});
    // Comparing the whole list requires exactly one package of the right name. A mismatch returns
    // from the function, so first() below is not called on an empty list.
    QCOMPARE(debs, QStringList{QStringLiteral("corvanta_5.3.3.33_%1.deb").arg(QString::fromLatin1(arch.out.trimmed()))});
    m_deb = m_dir.filePath(debs.first());
}

// Reads one control field from the package. If dpkg-deb fails, the marker text appears as the
// actual value in a failed comparison.
QString TestPackage::field(const QString &name)
{
    const Run r = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), m_deb, name});
    return r.status == 0 ? QString::fromUtf8(r.out).trimmed() : QStringLiteral("<dpkg-deb failed>");
}

void TestPackage::fields()
{
    QCOMPARE(field(QStringLiteral("Package")), QStringLiteral("corvanta"));
    QCOMPARE(field(QStringLiteral("Version")), QStringLiteral("5.3.3.33"));
    QVERIFY(!field(QStringLiteral("Maintainer")).isEmpty());
    QVERIFY(field(QStringLiteral("Description")).startsWith(QStringLiteral("course player")));
    // Debian gives this size in KiB. A missing or non-numeric value converts to 0 and fails.
    QVERIFY(field(QStringLiteral("Installed-Size")).toInt() > 1000);
}

void TestPackage::dependencies()
{
    const QString depends = field(QStringLiteral("Depends"));
    QMap<QString, QString> packages; // name -> version constraint of its first mention
    // Commas separate requirements and bars separate alternatives, so "a (>= 1) | b, c" puts a, b
    // and c into the map, with "(>= 1)" for a and an empty constraint for the others.
    for (const QString &alternatives : depends.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        for (const QString &one : alternatives.split(QLatin1Char('|'))) {
            const QString name = one.trimmed().section(QLatin1Char(' '), 0, 0);
            if (!packages.contains(name))
                packages.insert(name, one.trimmed().section(QLatin1Char(' '), 1));
        }
    }
    // Found in the programs' libraries by dpkg-shlibdeps, with the least versions their symbols need.
    for (const char *library : {"libc6", "libstdc++6", "libqt5core5a", "libqt5gui5", "libqt5widgets5", "libqt5network5",
                                "libqt5sql5", "libqt5svg5", "libqt5multimedia5", "libqt5dbus5", "libavcodec59",
                                "libavformat59", "libavfilter8", "libavutil57", "libarchive13", "libxcb1"}) {
        QVERIFY2(packages.contains(QLatin1String(library)), qPrintable(QLatin1String(library) + QStringLiteral(" in ") + depends));
    }
    // A name alone is not enough here: the constraint must show that a least version was worked
    // out.
    QVERIFY2(packages.value(QStringLiteral("libqt5core5a")).startsWith(QStringLiteral("(>= 5.")), qPrintable(depends));
    QVERIFY2(packages.value(QStringLiteral("libarchive13")).startsWith(QStringLiteral("(>= ")), qPrintable(depends));
    // What Qt loads at run time: the store's SQLite driver, the sound output, course pictures.
    for (const char *plugin : {"libqt5sql5-sqlite", "libqt5multimedia5-plugins", "qt5-image-formats-plugins"})
        QVERIFY2(packages.contains(QLatin1String(plugin)), qPrintable(QLatin1String(plugin) + QStringLiteral(" in ") + depends));
    // Development packages carry headers and link files that a user of the installed programs does
    // not need.
    for (auto it = packages.cbegin(); it != packages.cend(); ++it)
        QVERIFY2(!it.key().endsWith(QLatin1String("-dev")), qPrintable(it.key()));
}

void TestPackage::contents()
{
    const Run listed = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), m_deb});
    QCOMPARE(listed.status, 0);
    QSet<QString> files;
    for (const QByteArray &line : listed.out.split('\n')) {
        // A listing line holds mode, owner, size, date, time and path. The columns are padded with
        // runs of spaces, which simplified() reduces to one, so the path is always column 5.
        const QList<QByteArray> columns = line.simplified().split(' ');
        // Skips the empty piece after the last newline, which has too few columns, and the
        // folders, whose mode starts with "d".
        if (columns.size() < 6 || columns[0].startsWith('d'))
            continue;
        const QString path = QString::fromUtf8(columns[5]);
        QCOMPARE(columns[1], QByteArray("root/root"));
        // Programs must be executable for everyone and writable by root alone, other files plain
        // data. The leading "-" also rejects symbolic links.
        if (path.startsWith(QLatin1String("./usr/bin/")))
            QCOMPARE(columns[0], QByteArray("-rwxr-xr-x"));
        else
            QCOMPARE(columns[0], QByteArray("-rw-r--r--"));
        files.insert(path);
    }
    QSet<QString> expected;
    const QString id = QLatin1String(appId);
    for (const QString &program : programs) {
        expected.insert(QStringLiteral("./usr/bin/") + program);
        expected.insert(QStringLiteral("./usr/share/man/man1/%1.1.gz").arg(program));
    }
    expected.insert(QStringLiteral("./usr/share/applications/%1.desktop").arg(id));
    expected.insert(QStringLiteral("./usr/share/metainfo/%1.metainfo.xml").arg(id));
    expected.insert(QStringLiteral("./usr/share/mime/packages/%1.xml").arg(id));
    expected.insert(QStringLiteral("./usr/share/icons/hicolor/scalable/apps/%1.svg").arg(id));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512})
        expected.insert(QStringLiteral("./usr/share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(id));
    // Set equality fails for a missing file and for an extra one, so a newly installed file has to
    // be added to the expected set.
    QCOMPARE(files, expected);
}

void TestPackage::programsStripped()
{
    const QString root = m_dir.filePath(QStringLiteral("root"));
    QCOMPARE(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_deb, root}).status, 0);
    for (const QString &program : programs) {
        const Run sections = run(QStringLiteral("readelf"), {QStringLiteral("-S"), root + QStringLiteral("/usr/bin/") + program});
        QCOMPARE(sections.status, 0);
        // A section every program has must be listed first; otherwise empty output would pass the
        // search for debug information.
        QVERIFY2(sections.out.contains(".text"), qPrintable(program));
        QVERIFY2(!sections.out.contains(".debug_info"), qPrintable(program + QStringLiteral(" carries debug information")));
    }
}

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
