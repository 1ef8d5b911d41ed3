// Course packages as one NAME.corvanta file, through the import tool run as a process and
// the archive reader in-process: archives that would write outside their package are
// refused with a message and write nothing anywhere; a good archive imports exactly like
// its folder; the course tool writes archives that read back as its folder.
#include "common/ZipFixture.h"
#include "courses/CourseArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using ZipFixture::Entry;

namespace {

// courseJson below spells out this value and cid again, so a change to either must be made in both
// places. The two joined by a dash also name the folder that goodArchive() expects in the library.
const QByteArray lid = "aaaaaaaaaaaaaaaaaaaaaaaa";
const QByteArray cid = "bbbbbbbbbbbbbbbbbbbbbbbb";
const QByteArray media = "0123456789abcdef01234567.tavrel";
const QByteArray courseJson = R"({"lid":"aaaaaaaaaaaaaaaaaaaaaaaa","cid":"bbbbbbbbbbbbbbbbbbbbbbbb",)"
                              R"("info":{"name":"Archived","img":"cover.png"},"data":[{"type":"txt","name":"T"}]})";

// A status of -1 stands for a run that timed out, crashed or did not start, so it cannot be
// confused with an exit code the tests expect.
struct Run {
    int status = -1;
    QByteArray out, err;
};

// Every file and folder under `root`, with the contents of the files.
QMap<QString, QByteArray> tree(const QString &root)
{
    QMap<QString, QByteArray> found;
    // Hidden and System are needed so that dot files, dangling links and special files show up
    // too; without them a stray one would go unnoticed. Links are listed but not entered.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        QByteArray content = "<folder>";
        // Asked first, because isFile() follows a link and would report its target.
        if (info.isSymLink()) {
            content = "<link>";
        } else if (info.isFile()) {
            QFile f(info.filePath());
            content = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
        }
        // Keys are relative to the root, so trees from different places compare equal when their
        // contents do.
        found.insert(base.relativeFilePath(info.filePath()), content);
    }
    return found;
}

// Creates missing parent folders. A failed check returns only from this helper: the test is marked
// as failed, but its caller runs on. The file is closed on return, so a tool started next sees all
// the bytes.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

struct Row {
    QString path;
    QByteArray info, data;
};

// The library's rows, read from its database file.
QList<Row> libraryRows(const QString &dataHome)
{
    QList<Row> rows;
    {
        // The connection and the query live in this inner block because both must be gone before
        // removeDatabase(); otherwise Qt warns that the connection is still in use.
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        c.setDatabaseName(QDir(dataHome).filePath(QStringLiteral("Corvanta/qz5.db")));
        // A database that cannot be opened gives an empty list, which the callers catch by
        // comparing the number of rows.
        if (c.open()) {
            QSqlQuery q(QStringLiteral("SELECT path, info, data FROM courses"), c);
            while (q.next())
                rows.append({q.value(0).toString(), q.value(1).toByteArray(), q.value(2).toByteArray()});
        }
    }
    // Frees the connection name, since goodArchive() comes through here three times.
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return rows;
}

} // namespace

// Needed for the entry lists to be used as QTest data columns.
Q_DECLARE_METATYPE(QList<Entry>)

class TestCourseArchive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refused_data();
    void refused();
    void absoluteNamesRefusedBeforeReading();
    void limits_data();
    void limits();
    void goodArchive_data();
    void goodArchive();
    void writtenArchiveReadsBack();
    void courseToolWritesArchive();

private:
    Run run(const QString &program, const QStringList &args, const QString &root);
    // Filled once by initTestCase(); the tests only read it, and none may change it, since several
    // compare against it.
    QString m_source; // a package folder
    QTemporaryDir m_dir;
};

// Builds the reference package: four files, one of them hidden, and an empty folder.
// writtenArchiveReadsBack() has the file count and the sizes written in as numbers, so a change
// here must be carried over there.
void TestCourseArchive::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_source = m_dir.filePath(QStringLiteral("source"));
    writeFile(m_source + QStringLiteral("/course.json"), courseJson);
    writeFile(m_source + QLatin1Char('/') + QString::fromLatin1(media), QByteArray(70000, 'm'));
    writeFile(m_source + QStringLiteral("/data/cover.png"), "cover");
    writeFile(m_source + QStringLiteral("/data/.hidden"), "hidden");
    QVERIFY(QDir().mkpath(m_source + QStringLiteral("/empty")));
}

// Runs a tool with HOME, the XDG folders and the working folder inside `root`.
Run TestCourseArchive::run(const QString &program, const QStringList &args, const QString &root)
{
    QProcess p;
    // Starts from the real environment, so the tool still finds what it needs to run; only the
    // places it may store data in are replaced.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    p.setProcessEnvironment(env);
    // The working folder lies two levels down, so an entry such as ../../x, resolved from there,
    // still lands inside root, where tree() finds it. refused() lists these same folders as the
    // ones allowed to exist afterwards.
    for (const char *folder : {"home", "data", "config", "cache", "work/inner"})
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(folder));
    p.setWorkingDirectory(root + QStringLiteral("/work/inner"));
    p.start(program, args);
    Run r;
    // This is also false when the program could not be started. The kill is followed by a second
    // wait so that the process is gone before its QProcess is destroyed.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    // exitCode() means nothing after a crash, so that case is reported as -1.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

void TestCourseArchive::refused_data()
{
    QTest::addColumn<QList<Entry>>("entries"); // "ROOT" in a name stands for the test's folder
    QTest::addColumn<QByteArray>("raw");       // the file itself, when not a zip of entries
    QTest::addColumn<QString>("message");

    // A valid description goes first in most rows, so that the entry after it is the only reason
    // to refuse the archive.
    const Entry doc{"course.json", courseJson};
    QTest::newRow("parent") << QList<Entry>{doc, {"../x", "x"}} << QByteArray()
                            << "holds an entry that leads out of its package (../x).";
    // One step down and three up ends two levels above the package, so a check of the name's
    // beginning alone would miss it.
    QTest::newRow("parent after a folder") << QList<Entry>{doc, {"data/../../../x", "x"}} << QByteArray()
                                           << "holds an entry that leads out of its package (data/../../../x).";
    // The absolute name points into the test's own folder: if the entry were written after all,
    // the tree comparison in refused() would show it.
    QTest::newRow("absolute") << QList<Entry>{doc, {"ROOT/x", "x"}} << QByteArray()
                              << "holds an entry with an absolute name (ROOT/x)";
    QTest::newRow("symbolic link") << QList<Entry>{doc, ZipFixture::link("x", "../../x")} << QByteArray()
                                   << "holds a link (x); a course archive holds files and folders only.";
    // The link is named in the message, not the file behind it: data/x would land outside the
    // package if the link were created first.
    QTest::newRow("link, then a file through it")
        << QList<Entry>{doc, ZipFixture::link("data", "../.."), {"data/x", "x"}} << QByteArray() << "holds a link (data)";
    QTest::newRow("device file") << QList<Entry>{doc, ZipFixture::device("x")} << QByteArray()
                                 << "holds a device or another special file (x)";
    QTest::newRow("block device") << QList<Entry>{doc, ZipFixture::blockDevice("x")} << QByteArray()
                                  << "holds a device or another special file (x)";
    QTest::newRow("socket") << QList<Entry>{doc, ZipFixture::socket("x")} << QByteArray()
                            << "holds a device or another special file (x)";
    // "./x" and "x" are the same file once the name is cleaned, and the message uses the cleaned
    // name.
    QTest::newRow("a name twice") << QList<Entry>{doc, {"x", "1"}, {"./x", "2"}} << QByteArray() << "holds x twice.";
    QTest::newRow("no course.json") << QList<Entry>{{"x", "x"}} << QByteArray()
                                    << "holds no course.json, so it is not a course package.";
    // Two folders deep is too deep; goodArchive_data() covers the single enclosing folder that is
    // accepted.
    QTest::newRow("course.json deeper than one folder") << QList<Entry>{{"a/b/course.json", courseJson}} << QByteArray()
                                                        << "holds no course.json";
    // The JSON itself parses; only the lid and cid values are unacceptable as a key.
    QTest::newRow("bad course key") << QList<Entry>{{"course.json", R"({"lid":"1","cid":"2","info":{},"data":[]})"}, {"x", "x"}}
                                    << QByteArray() << "has no valid course key";
    // A row with raw bytes leaves its entries empty; refused() picks the way to write the file by
    // whether raw is empty.
    QTest::newRow("not an archive") << QList<Entry>() << QByteArray("this is not a zip file at all")
                                    << "cannot be read as a course archive";
}

// Runs the import tool on one bad archive and checks three things: exit code 1, a single line on
// stderr with the expected reason, and a folder tree without anything new in it.
void TestCourseArchive::refused()
{
    QFETCH(QList<Entry>, entries);
    QFETCH(QByteArray, raw);
    QFETCH(QString, message);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QByteArray rootPath = QFile::encodeName(root.path());
    // QFETCH made a copy, so filling in the folder changes this run only and not the table.
    for (Entry &e : entries)
        e.name.replace("ROOT", rootPath);
    message.replace(QStringLiteral("ROOT"), root.path());
    const QString archive = root.filePath(QStringLiteral("work/course.corvanta"));
    QDir().mkpath(QFileInfo(archive).path());
    if (raw.isEmpty())
        QVERIFY(ZipFixture::write(archive, entries));
    else
        writeFile(archive, raw);
    // A run that climbed out of the working folder or the library would land in here.
    const QMap<QString, QByteArray> before = tree(root.path());
    const Run r = run(QStringLiteral(CORVANTA_IMPORT), {archive}, root.path());
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.startsWith("corvanta-import: "), r.err.constData());
    QVERIFY2(r.err.contains(QFile::encodeName(archive) + ' '), r.err.constData());
    // One newline means one message, without further warnings from libraries or a second error.
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY2(r.err.contains(message.toUtf8()), r.err.constData());
    QCOMPARE(r.out, QByteArray());
    // Nothing written anywhere: no library, no unpacked file, nothing beside the archive.
    QMap<QString, QByteArray> after = tree(root.path());
    // Only the folders themselves are taken out, by exact key. Anything inside them keeps its own
    // key, so a created data/Corvanta would remain and fail the check.
    for (const char *folder : {"home", "data", "config", "cache", "work", "work/inner"})
        after.remove(QLatin1String(folder));
    after.remove(QStringLiteral("work/course.corvanta"));
    QVERIFY2(after.isEmpty(), qPrintable(QStringList(after.keys()).join(QLatin1Char(' '))));
    const QString kept = QStringLiteral("work/course.corvanta");
    // The archive must also survive unchanged, byte for byte.
    QCOMPARE(tree(root.path()).value(kept), before.value(kept));
}

// The reader refuses the name before it would write; nothing here can write to /etc.
void TestCourseArchive::absoluteNamesRefusedBeforeReading()
{
    // Uses the reader in this process and only lists the archive, so the entry with the /etc name
    // is never unpacked.
    const QString archive = m_dir.filePath(QStringLiteral("etc.corvanta"));
    QVERIFY(ZipFixture::write(archive, {{"course.json", courseJson}, {"/etc/x", "x"}}));
    CourseArchive::Listing listing;
    QString error;
    QVERIFY(!CourseArchive::inspect(archive, &listing, &error));
    // Compares the whole message, where the table in refused_data() checks only a part of most.
    QCOMPARE(error, archive + QStringLiteral(" holds an entry with an absolute name (/etc/x); the files of a course "
                                             "archive stay inside its package."));
}

void TestCourseArchive::limits_data()
{
    QTest::addColumn<QList<Entry>>("entries");
    QTest::addColumn<int>("maxEntries");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<qint64>("maxDocument");
    QTest::addColumn<QString>("message"); // empty: accepted

    const Entry doc{"course.json", courseJson};
    // Three entries that unpack to 1200 bytes plus the size of courseJson; the rows below set
    // their bounds exactly at and just under these numbers.
    const QList<Entry> three{doc, {"a", QByteArray(600, 'a')}, {"b", QByteArray(600, 'b')}};
    QTest::newRow("entries at the bound") << three << 3 << qint64(1 << 20) << qint64(1 << 20) << QString();
    QTest::newRow("one entry more") << three << 2 << qint64(1 << 20) << qint64(1 << 20)
                                    << "holds more than 2 entries, more than a course package has.";
    // One file and two folders make three entries, so folders use up the bound as files do.
    QTest::newRow("folders count") << QList<Entry>{doc, ZipFixture::folder("d"), ZipFixture::folder("e")} << 2
                                   << qint64(1 << 20) << qint64(1 << 20) << "holds more than 2 entries";
    // Exactly the unpacked size is accepted; the next row allows one byte less and is refused. Its
    // message says 0 MB because that bound is far below one megabyte.
    QTest::newRow("bytes at the bound") << three << 100 << qint64(1200 + courseJson.size()) << qint64(1 << 20) << QString();
    QTest::newRow("one byte more") << three << 100 << qint64(1199 + courseJson.size()) << qint64(1 << 20)
                                   << "unpacks to more than 0 MB, more than a course package holds.";
    // The description has a bound of its own: the total here is well within maxBytes, and only
    // course.json is one byte over.
    QTest::newRow("large course.json") << three << 100 << qint64(1 << 20) << qint64(courseJson.size() - 1)
                                       << "is too large to be a course description.";
}

void TestCourseArchive::limits()
{
    QFETCH(QList<Entry>, entries);
    QFETCH(int, maxEntries);
    QFETCH(qint64, maxBytes);
    QFETCH(qint64, maxDocument);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("a.corvanta"));
    QVERIFY(ZipFixture::write(archive, entries));
    CourseArchive::Limits limits;
    limits.entries = maxEntries;
    limits.bytes = maxBytes;
    limits.document = maxDocument;
    CourseArchive::Listing listing;
    QString error;
    // An empty message marks a row that must be accepted, so the expected result is derived from
    // it and no extra column is needed.
    QCOMPARE(CourseArchive::inspect(archive, &listing, &error, limits), message.isEmpty());
    // Any text contains the empty string, so this line only has an effect for the refused rows.
    QVERIFY2(error.contains(message), qPrintable(error));
    // Unpacking checks the same bounds and leaves no folder behind when it refuses.
    const QString folder = dir.filePath(QStringLiteral("out"));
    QCOMPARE(CourseArchive::extract(archive, folder, &error, nullptr, limits), message.isEmpty());
    // The folder must exist exactly when unpacking succeeded; a half-filled one after a refusal
    // would fail here.
    QCOMPARE(QFileInfo::exists(folder), message.isEmpty());
    if (message.isEmpty())
        QCOMPARE(tree(folder).value(QStringLiteral("course.json")), courseJson);
}

void TestCourseArchive::goodArchive_data()
{
    QTest::addColumn<QByteArray>("top"); // the one folder the files sit in, or none
    QTest::newRow("files at the top") << QByteArray();
    QTest::newRow("inside one folder") << QByteArray("tour/");
}

// Imports the same package once as a folder and once as an archive, each into a fresh library, and
// expects the same course in both. A second import of the archive then goes over the changed files
// of the first.
void TestCourseArchive::goodArchive()
{
    QFETCH(QByteArray, top);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QMap<QString, QByteArray> source = tree(m_source);
    QList<Entry> entries;
    // With a top folder the archive begins with an entry for tour/ itself, and every name after it
    // gets the prefix, as in tour/course.json.
    if (!top.isEmpty())
        entries.append(ZipFixture::folder(top));
    // The map is sorted by path, so a folder comes before what it holds. Folders are told by the
    // marker text from tree(), so no file of the package may consist of just that text.
    for (auto it = source.cbegin(); it != source.cend(); ++it)
        entries.append(it.value() == "<folder>" ? ZipFixture::folder(top + it.key().toUtf8())
                                                : Entry{top + it.key().toUtf8(), it.value()});
    const QString archive = root.filePath(QStringLiteral("tour.corvanta"));
    QVERIFY(ZipFixture::write(archive, entries));

    // The folder into one library, its archive into another.
    const QString byFolder = root.filePath(QStringLiteral("byfolder"));
    // Separate roots give separate libraries; in a shared one the second import would find the
    // course already there and would not print "added".
    const QString byArchive = root.filePath(QStringLiteral("byarchive"));
    Run r = run(QStringLiteral(CORVANTA_IMPORT), {m_source}, byFolder);
    QCOMPARE(r.status, 0);
    r = run(QStringLiteral(CORVANTA_IMPORT), {archive}, byArchive);
    QVERIFY2(r.status == 0, r.err.constData());
    QCOMPARE(r.out, "added " + lid + '/' + cid + " from " + QFile::encodeName(archive) + '\n');

    const QList<Row> folderRows = libraryRows(byFolder + QStringLiteral("/data"));
    const QList<Row> archiveRows = libraryRows(byArchive + QStringLiteral("/data"));
    QCOMPARE(folderRows.size(), 1);
    QCOMPARE(archiveRows.size(), 1);
    // The stored info and data must not depend on the way in. The path is left out here and
    // checked on its own below.
    QCOMPARE(archiveRows[0].info, folderRows[0].info);
    QCOMPARE(archiveRows[0].data, folderRows[0].data);
    // The folder is named after the course key and not after the archive or its top folder, so
    // both data rows expect the same place.
    const QString unpacked = byArchive + QStringLiteral("/data/Corvanta/courses/") + QString::fromLatin1(lid + '-' + cid);
    QCOMPARE(archiveRows[0].path, unpacked);
    // The course's folder holds what the package folder holds, empty folders and hidden files too.
    QCOMPARE(tree(unpacked), source);

    // Again, over a lesson the learner has meanwhile: the library updates, the file stays.
    writeFile(unpacked + QLatin1Char('/') + QString::fromLatin1(media), "downloaded");
    // The description is made stale on purpose: the import has to replace it, while the lesson
    // file changed just before has to stay.
    writeFile(unpacked + QStringLiteral("/course.json"), "stale");
    r = run(QStringLiteral(CORVANTA_IMPORT), {archive}, byArchive);
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.startsWith("updated "), r.out.constData());
    const QList<Row> again = libraryRows(byArchive + QStringLiteral("/data"));
    // Still one row, so the second import updated the course and did not add it again.
    QCOMPARE(again.size(), 1);
    QCOMPARE(again[0].path, unpacked);
    // The original tree with only the lesson file changed; course.json is expected with its
    // original text, not "stale".
    QMap<QString, QByteArray> expected = source;
    expected.insert(QString::fromLatin1(media), "downloaded");
    QCOMPARE(tree(unpacked), expected);
}

void TestCourseArchive::writtenArchiveReadsBack()
{
    const QString archive = m_dir.filePath(QStringLiteral("written.corvanta"));
    QString error;
    QVERIFY2(CourseArchive::write(m_source, archive, &error), qPrintable(error));
    // No .part file may be left beside the archive after a successful write.
    QVERIFY(!QFile::exists(archive + QStringLiteral(".part")));
    CourseArchive::Listing listing;
    QVERIFY2(CourseArchive::inspect(archive, &listing, &error), qPrintable(error));
    QCOMPARE(listing.document, courseJson);
    // An empty root means that the files sit at the top of the archive and not inside one folder.
    QCOMPARE(listing.root, QString());
    // The four files only; the folders data and empty are not counted.
    QCOMPARE(listing.files, 4);
    // The last two numbers are the lengths of "cover" and "hidden".
    QCOMPARE(listing.bytes, qint64(courseJson.size() + 70000 + 5 + 6));
    const QString out = m_dir.filePath(QStringLiteral("written"));
    QVERIFY2(CourseArchive::extract(archive, out, &error), qPrintable(error));
    // This covers the empty folder too, which would be lost if only files were packed.
    QCOMPARE(tree(out), tree(m_source));

    // A folder with a link is not packed: the link's target is outside the package.
    QTemporaryDir linked;
    writeFile(linked.filePath(QStringLiteral("course.json")), courseJson);
    // The link is made whether or not its target exists, so the test does not depend on the
    // machine having that file.
    QVERIFY(QFile::link(QStringLiteral("/etc/hostname"), linked.filePath(QStringLiteral("x"))));
    QVERIFY(!CourseArchive::write(linked.path(), m_dir.filePath(QStringLiteral("linked.corvanta")), &error));
    QVERIFY2(error.contains(QStringLiteral("is a link")), qPrintable(error));
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("linked.corvanta"))));
    // A refused write must leave neither the archive nor its .part file behind.
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("linked.corvanta.part"))));
}

void TestCourseArchive::courseToolWritesArchive()
{
    QTemporaryDir dir;
    // The smallest useful outline: one segment with one text item whose page is a separate file.
    const QJsonObject outline{
        {"lid", QString::fromLatin1(lid)}, {"name", "Notes only"},
        {"segments", QJsonArray{QJsonObject{{"name", "One"}, {"items", QJsonArray{
            QJsonObject{{"type", "text"}, {"name", "Page"}, {"html", "page.html"}}}}}}}};
    writeFile(dir.filePath(QStringLiteral("outline.json")), QJsonDocument(outline).toJson());
    // The outline names this page without a folder, while the tool runs in work/inner, so the name
    // has to be resolved from the outline's own folder.
    writeFile(dir.filePath(QStringLiteral("page.html")), "<p>Hello</p>");
    const QString out = dir.filePath(QStringLiteral("notes"));
    Run r = run(QStringLiteral(CORVANTA_COURSE), {QStringLiteral("--archive"), dir.filePath(QStringLiteral("outline.json")), out},
                dir.path());
    QVERIFY2(r.status == 0, r.err.constData());
    // The archive's name is the output folder's name with the suffix added, and the folder itself
    // stays beside it.
    QVERIFY2(r.err.contains("archive written to " + QFile::encodeName(out) + ".corvanta"), r.err.constData());
    const QString unpacked = dir.filePath(QStringLiteral("unpacked"));
    QString error;
    QVERIFY2(CourseArchive::extract(out + QStringLiteral(".corvanta"), unpacked, &error), qPrintable(error));
    QCOMPARE(tree(unpacked), tree(out));
    // Two empty trees would also be equal, so this makes sure that the comparison above had a
    // course to compare.
    QVERIFY(tree(out).contains(QStringLiteral("course.json")));

    // A server layout is for web servers, not for learners.
    r = run(QStringLiteral(CORVANTA_COURSE), {QStringLiteral("--archive"), QStringLiteral("--layout"), QStringLiteral("server"),
                                              dir.filePath(QStringLiteral("outline.json")), dir.filePath(QStringLiteral("srv"))},
            dir.path());
    // The combination is turned down as a whole: the tool exits with 2, and the check below
    // expects that not even the output folder was made.
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.startsWith("corvanta-course: --archive makes a learner's package"), r.err.constData());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("srv"))));
}

QTEST_GUILESS_MAIN(TestCourseArchive)
#include "tst_coursearchive.moc"
