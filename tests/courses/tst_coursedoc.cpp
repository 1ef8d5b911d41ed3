// Reading rules of the course documents, the listing rule, file names, the removal of a
// course's files and the package import.
#include "courses/CourseDoc.h"
#include "courses/CourseOrder.h"
#include "courses/CourseFiles.h"
#include "courses/CourseImport.h"
#include "courses/DocLimits.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// Takes element 0 of the wrapped array. Malformed text parses to a null document, and index 0 of
// its empty array is an undefined value, so a row's text must be valid JSON to test what its name
// says.
static QJsonValue jsonValue(const QByteArray &text)
{
    // Wrap so that scalars parse too.
    return QJsonDocument::fromJson("[" + text + "]").array().at(0);
}

// The QVERIFY here returns from this helper alone and marks the test failed; the calling test
// still runs on. The file is closed when f leaves scope, so the bytes are on disk before the code
// under test looks for them.
static void writeFile(const QString &path, const QByteArray &bytes)
{
    // Creates the missing parent folders, so a test can write store/data/cover.png without
    // preparing either folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// JSON of `count` elements like `element`, joined by commas.
static QByteArray repeated(const QByteArray &element, int count)
{
    QByteArray out;
    // Room for each element and a comma, one byte more than needed. The callers pass counts as
    // large as the document bounds, so this avoids regrowing the buffer.
    out.reserve((element.size() + 1) * count);
    for (int i = 0; i < count; ++i) {
        // The comma goes before every element but the first: "{}" with count 3 gives {},{},{} and
        // count 0 gives nothing, both valid between square brackets.
        if (i)
            out += ',';
        out += element;
    }
    return out;
}

// A string of n characters as JSON.
static QByteArray text(int n)
{
    // n counts the characters between the quotes, so the result is n + 2 bytes long. The filler is
    // ASCII, which keeps bytes and characters equal when a text bound is tested.
    return '"' + QByteArray(n, 'x') + '"';
}

// Qt Test runs initTestCase first and then the private slots in the order declared. A slot with a
// partner ending in _data runs once for each row the partner adds and fetches its columns by name.
// The import tests share the one database, so each of them empties the table itself and depends on
// no earlier test.
class TestCourseDoc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void toInt_data();
    void toInt();
    void otherTypes();
    void parseFallbacks_data();
    void parseFallbacks();
    void idBytes_data();
    void idBytes();
    void plainFileName_data();
    void plainFileName();
    void shaList_data();
    void shaList();
    void listing_data();
    void listing();
    void lessons_data();
    void lessons();
    void pictureNames();
    void removeCourse();
    void removeMedia();
    void missingMedia_data();
    void missingMedia();
    void importNew();
    void importUpdateKeepsPathAndLast();
    void importRefused_data();
    void importRefused();
    void importAtTheBounds();

private:
    // A member and not a local of initTestCase, because the database file has to outlast that
    // call. The folder is deleted with the test object.
    QTemporaryDir dbDir;
    int rowCount();
};

// Opens the database as Qt's default connection. The queries in this class name no connection, and
// the importer is given only a folder, so this is the link through which its rows reach the tests.
void TestCourseDoc::initTestCase()
{
    QVERIFY(dbDir.isValid());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(dbDir.filePath(QStringLiteral("t.db")));
    QVERIFY(db.open());
    QSqlQuery q;
    // The key pair allows one row for each lid and cid, which is why a second import of the same
    // course has to update. The column last has no default, so a row inserted without it holds
    // NULL, as importNew expects.
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE courses (lid BLOB, cid BLOB, data BLOB, info TEXT, path TEXT, "
                                  "sync INTEGER, star INTEGER, last INTEGER, PRIMARY KEY (lid, cid))")));
}

// Numbers outside the 32-bit int range, numbers with a fraction and values of other types all read
// as 0. Nothing is clamped or rounded: 2147483648 gives 0, not 2147483647, and 1.5 gives 0, not 1
// or 2.
void TestCourseDoc::toInt_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("value");
    QTest::newRow("small") << QByteArray("5") << 5;
    QTest::newRow("negative") << QByteArray("-7") << -7;
    QTest::newRow("zero") << QByteArray("0") << 0;
    QTest::newRow("max") << QByteArray("2147483647") << 2147483647;
    // 2147483648 does not fit an int, so the literal is negated as a long long and then narrowed,
    // which is exact for this value.
    QTest::newRow("min") << QByteArray("-2147483648") << int(-2147483648LL);
    QTest::newRow("above max") << QByteArray("2147483648") << 0;
    QTest::newRow("below min") << QByteArray("-2147483649") << 0;
    QTest::newRow("2 GiB size") << QByteArray("2147483648") << 0;
    QTest::newRow("huge") << QByteArray("1e300") << 0;
    QTest::newRow("fraction") << QByteArray("1.5") << 0;
    // The value decides, not its spelling: 1e3 reads as 1000 and 90500.0 as 90500.
    QTest::newRow("exponent integral") << QByteArray("1e3") << 1000;
    QTest::newRow("integral written as fraction") << QByteArray("90500.0") << 90500;
    // No conversion from text or booleans: "5" is not 5 and true is not 1. The stat rows in
    // listing_data rest on this.
    QTest::newRow("string") << QByteArray("\"5\"") << 0;
    QTest::newRow("true") << QByteArray("true") << 0;
    QTest::newRow("false") << QByteArray("false") << 0;
    QTest::newRow("null") << QByteArray("null") << 0;
    QTest::newRow("array") << QByteArray("[5]") << 0;
    QTest::newRow("object") << QByteArray("{\"a\":5}") << 0;
}

// Reads each value directly and again through an object key, so the two ways in cannot drift
// apart.
void TestCourseDoc::toInt()
{
    QFETCH(QByteArray, json);
    QFETCH(int, value);
    const QJsonValue v = jsonValue(json);
    QCOMPARE(Doc::toInt(v), value);
    // The keyed form reads the same.
    QJsonObject o;
    o.insert(QStringLiteral("k"), v);
    QCOMPARE(Doc::intAt(o, "k"), value);
}

// A missing key or a value of the wrong type gives the empty value of the type asked for. Callers
// can therefore chain the readers without testing each step.
void TestCourseDoc::otherTypes()
{
    const QJsonObject o = QJsonDocument::fromJson(
                              R"({"s":"x","n":3,"a":[1,2],"o":{"k":1},"size":[1000],"b":true})")
                              .object();
    QCOMPARE(Doc::stringAt(o, "s"), QStringLiteral("x"));
    // The number 3 is not turned into the text "3".
    QCOMPARE(Doc::stringAt(o, "n"), QString());
    QCOMPARE(Doc::stringAt(o, "missing"), QString());
    QCOMPARE(Doc::arrayAt(o, "a").size(), 2);
    QCOMPARE(Doc::arrayAt(o, "s").size(), 0);
    // An object is not taken for an array, nor, two lines on, an array for an object, although
    // both are containers.
    QCOMPARE(Doc::arrayAt(o, "o").size(), 0);
    QCOMPARE(Doc::objectAt(o, "o").size(), 1);
    QCOMPARE(Doc::objectAt(o, "a").size(), 0);
    // The missing object reads as an empty one, in which the key is missing in turn, so the chain
    // ends in 0.
    QCOMPARE(Doc::intAt(Doc::objectAt(o, "missing"), "k"), 0);
    // "size": [1000] has no low size.
    QCOMPARE(Doc::intAt(Doc::arrayAt(o, "size"), 0), 1000);
    QCOMPARE(Doc::intAt(Doc::arrayAt(o, "size"), 1), 0);
    QCOMPARE(Doc::intAt(o, "b"), 0);
}

// Each text goes through both parsers, and the columns hold the sizes expected from each. A valid
// object gives no data elements and a valid array gives no info keys, so at most one column of a
// row is above 0.
void TestCourseDoc::parseFallbacks_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("infoKeys");
    QTest::addColumn<int>("dataElements");
    QTest::newRow("garbage") << QByteArray("not json") << 0 << 0;
    QTest::newRow("empty") << QByteArray() << 0 << 0;
    QTest::newRow("object") << QByteArray(R"({"name":"A","desc":"B"})") << 2 << 0;
    QTest::newRow("array") << QByteArray(R"([{"type":"seg"},{"type":"vid"},3])") << 0 << 3;
    // What was readable before the break is not kept: the first element is complete, yet the count
    // is 0.
    QTest::newRow("truncated") << QByteArray(R"([{"type":"seg"})") << 0 << 0;
    QTest::newRow("trailing comma") << QByteArray(R"({"name":"A",})") << 0 << 0;
    // The player's reading is bounded too: beyond a bound a document reads as empty.
    QTest::newRow("description at the bound") << R"({"name":"A","desc":)" + text(Doc::maxTextLength) + "}" << 2 << 0;
    // One character over the bound empties the whole document, so the short name goes too and the
    // count is 0, not 1.
    QTest::newRow("description too long") << R"({"name":"A","desc":)" + text(Doc::maxTextLength + 1) + "}" << 0 << 0;
    QTest::newRow("items at the bound") << "[" + repeated("{}", Doc::maxItems) + "]" << 0 << Doc::maxItems;
    QTest::newRow("too many items") << "[" + repeated("{}", Doc::maxItems + 1) + "]" << 0 << 0;
    // The zeros alone number exactly maxValues; the containers around them take the document over
    // the bound.
    QTest::newRow("too many values") << R"([{"items":[)" + repeated("0", Doc::maxValues) + "]}]" << 0 << 0;
    // The text bound holds at any depth, not just for the members of a top-level element.
    QTest::newRow("text deep inside") << R"([{"items":[{"name":)" + text(Doc::maxTextLength + 1) + "}]}]" << 0 << 0;
    // Valid JSON, one short name, but more bytes than any document may have.
    QTest::newRow("document too large") << R"({"name":"A")" + QByteArray(int(Doc::maxDocumentBytes), ' ') + "}"
                                        << 0 << 0;
}

void TestCourseDoc::parseFallbacks()
{
    QFETCH(QByteArray, text);
    QFETCH(int, infoKeys);
    QFETCH(int, dataElements);
    QCOMPARE(Doc::parseInfo(text).size(), infoKeys);
    QCOMPARE(Doc::parseData(text).size(), dataElements);
}

// An id is read leniently here: hexadecimal digits of either case are collected, everything else
// is skipped, and pairs are formed from the front. The import is stricter and refuses such ids,
// see importRefused_data.
void TestCourseDoc::idBytes_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QByteArray>("hex");
    QTest::newRow("lower") << QStringLiteral("5c0ffee0c0ffee0c0ffee0c0") << QByteArray("5c0ffee0c0ffee0c0ffee0c0");
    QTest::newRow("upper") << QStringLiteral("5C0FFEE0C0FFEE0C0FFEE0C0") << QByteArray("5c0ffee0c0ffee0c0ffee0c0");
    // Dropping the dash, space, slash, dots, x and z leaves 24 digits, the same 12 bytes as in the
    // first row.
    QTest::newRow("non-hex skipped") << QStringLiteral("5c-0f fe/e0..c0ffee0c0ffee0c0xz")
                                     << QByteArray("5c0ffee0c0ffee0c0ffee0c0");
    // Of the nine characters only e and c are hexadecimal digits, so one byte, ec, remains. No dot
    // or slash can get from an id into a file name.
    QTest::newRow("path characters only") << QStringLiteral("../../etc") << QByteArray("ec");
    // The pair ab makes a byte and the c is left without a partner.
    QTest::newRow("odd digit dropped") << QStringLiteral("abc") << QByteArray("ab");
    QTest::newRow("empty") << QString() << QByteArray();
}

// A hash counts only as a string of exactly 64 hexadecimal digits, at index 0 for the normal file
// and 1 for the low one. Unlike an id, a hash with a stray character is dropped whole, not
// filtered.
void TestCourseDoc::shaList_data()
{
    QTest::addColumn<QByteArray>("element"); // a media element's JSON
    QTest::addColumn<QByteArray>("normal");  // expected hashes in hexadecimal, "" = none
    QTest::addColumn<QByteArray>("low");
    // 16 digits repeated 4 times make the 64. The upper-case letters show that case is accepted;
    // the expected value is lowered because toHex writes lower case.
    const QByteArray a(64, 'a'), b = QByteArray("0123456789ABCDEF").repeated(4);
    QTest::newRow("no sha") << QByteArray(R"({"size":[10,5]})") << QByteArray() << QByteArray();
    QTest::newRow("both") << R"({"sha":[")" + a + R"(",")" + b + R"("]})" << a << b.toLower();
    QTest::newRow("normal only") << R"({"sha":[")" + a + R"("]})" << a << QByteArray();
    QTest::newRow("empty low") << R"({"sha":[")" + a + R"(",""]})" << a << QByteArray();
    QTest::newRow("63 digits") << R"({"sha":[")" + a.left(63) + R"("]})" << QByteArray() << QByteArray();
    QTest::newRow("65 digits") << R"({"sha":[")" + a + R"(0"]})" << QByteArray() << QByteArray();
    // 63 digits and a g have the right length, so the character check alone has to refuse this
    // one.
    QTest::newRow("not hexadecimal") << R"({"sha":[")" + a.left(63) + R"(g"]})" << QByteArray() << QByteArray();
    QTest::newRow("a number") << QByteArray(R"({"sha":[12,34]})") << QByteArray() << QByteArray();
    QTest::newRow("not an array") << R"({"sha":")" + a + R"("})" << QByteArray() << QByteArray();
}

// "No hash" is an empty byte array, whose hexadecimal form is empty as well and so equals the
// empty column.
void TestCourseDoc::shaList()
{
    QFETCH(QByteArray, element);
    QFETCH(QByteArray, normal);
    QFETCH(QByteArray, low);
    const QJsonArray shas = Doc::arrayAt(QJsonDocument::fromJson(element).object(), "sha");
    QCOMPARE(Doc::shaAt(shas, 0).toHex(), normal);
    QCOMPARE(Doc::shaAt(shas, 1).toHex(), low);
}

// Takes the id through its whole use: text to bytes, back to text, then to file name and path.
// Starting the names from the bytes makes ids that differ only in case share one file.
void TestCourseDoc::idBytes()
{
    QFETCH(QString, id);
    QFETCH(QByteArray, hex);
    const QByteArray bytes = Doc::idBytes(id);
    QCOMPARE(bytes.toHex(), hex);
    QCOMPARE(Doc::hexId(bytes), QString::fromLatin1(hex));
    // File names use the lower-case form only.
    QCOMPARE(Doc::mediaFileName(bytes, false), QString::fromLatin1(hex) + QStringLiteral(".tavrel"));
    QCOMPARE(Doc::mediaFileName(bytes, true), QString::fromLatin1(hex) + QStringLiteral("L.tavrel"));
    QCOMPARE(Doc::mediaFilePath(QStringLiteral("/c"), bytes, true),
             QStringLiteral("/c/") + QString::fromLatin1(hex) + QStringLiteral("L.tavrel"));
}

// A plain name may contain dots, even at its start, but is not empty, "." or "..", and holds no
// slash, backslash, colon or NUL.
void TestCourseDoc::plainFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("picture") << QStringLiteral("cover.png") << true;
    QTest::newRow("dots inside") << QStringLiteral("a..b.jpg") << true;
    QTest::newRow("hidden") << QStringLiteral(".x") << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("dot") << QStringLiteral(".") << false;
    QTest::newRow("dot dot") << QStringLiteral("..") << false;
    QTest::newRow("parent") << QStringLiteral("../x.png") << false;
    QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << false;
    QTest::newRow("sub folder") << QStringLiteral("a/b.png") << false;
    // The backslash and the drive colon matter only on Windows, but no row depends on the
    // platform, so they are refused on all of them.
    QTest::newRow("backslash") << QStringLiteral("..\\x.png") << false;
    QTest::newRow("drive") << QStringLiteral("C:x.png") << false;
    // System calls end a path at a NUL, so the file opened would be "a" and not the name that was
    // checked.
    QTest::newRow("nul") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << false;
}

void TestCourseDoc::plainFileName()
{
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QCOMPARE(Doc::isPlainFileName(name), plain);
}

// An element is listed if its stat reads as non-zero; vid and aud also need a non-empty cdn array.
// Listed elements are numbered from 1, segments from 0, and a seg entry carries number 0 and its
// own index. Elements before the first listed segment have segment -1.
void TestCourseDoc::listing_data()
{
    QTest::addColumn<QByteArray>("data");
    // Each listed element as "type:number:segment".
    QTest::addColumn<QStringList>("listed");
    // The text with stat 0 is left out and uses up no number, so the exam after it is 2, not 3.
    QTest::newRow("documented example")
        << QByteArray(R"([{"type":"vid","stat":1,"cdn":[1]},{"type":"seg","stat":1},)"
                      R"({"type":"txt","stat":0},{"type":"exm","stat":1}])")
        << QStringList{"vid:1:-1", "seg:0:0", "exm:2:0"};
    // An empty and a missing cdn both keep a media element out. With [0,0] the length is enough
    // and the values play no part, so that element comes in as number 1.
    QTest::newRow("empty cdn not listed")
        << QByteArray(R"([{"type":"vid","stat":1,"cdn":[]},{"type":"aud","stat":1},{"type":"aud","stat":1,"cdn":[0,0]}])")
        << QStringList{"aud:1:-1"};
    QTest::newRow("cdn only matters for media")
        << QByteArray(R"([{"type":"txt","stat":1},{"type":"exm","stat":2}])") << QStringList{"txt:1:-1", "exm:2:-1"};
    // true and "1" are not integers and read as 0, while -1 is non-zero and counts as listed.
    QTest::newRow("stat true is not listed")
        << QByteArray(R"([{"type":"txt","stat":true},{"type":"txt","stat":"1"},{"type":"txt","stat":-1}])")
        << QStringList{"txt:1:-1"};
    QTest::newRow("unknown type takes a number")
        << QByteArray(R"([{"type":"txt","stat":1},{"type":"pdf","stat":1},{"type":"dls","stat":1}])")
        << QStringList{"txt:1:-1", "pdf:2:-1", "dls:3:-1"};
    // "VID" is treated like any unknown type: it needs no cdn and is listed without one.
    QTest::newRow("type is case-sensitive")
        << QByteArray(R"([{"type":"VID","stat":1},{"type":"vid","stat":1,"cdn":[1]}])")
        << QStringList{"VID:1:-1", "vid:2:-1"};
    // The hidden segment neither opens a group nor takes an index. The text after it stays in
    // segment 0, and the next visible segment is 1.
    QTest::newRow("unlisted segment changes no segment")
        << QByteArray(R"([{"type":"seg","stat":1},{"type":"seg","stat":0},{"type":"txt","stat":1},)"
                      R"({"type":"seg","stat":1},{"type":"txt","stat":1}])")
        << QStringList{"seg:0:0", "txt:1:0", "seg:0:1", "txt:2:1"};
    QTest::newRow("non-objects") << QByteArray(R"([3,"x",null,[1]])") << QStringList{};
}

// Joins the fields of each element into one string and compares whole lists, so a wrong order or
// an extra element fails as well as a wrong field.
void TestCourseDoc::listing()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, listed);
    QStringList got;
    for (const Doc::Listed &l : Doc::listElements(Doc::parseData(data)))
        got << QStringLiteral("%1:%2:%3").arg(l.type).arg(l.number).arg(l.segment);
    QCOMPARE(got, listed);
}

// Lessons are the listed vid and aud elements in document order. The same listing rule applies, so
// hidden media and media without a cdn are no lessons either.
void TestCourseDoc::lessons_data()
{
    QTest::addColumn<QByteArray>("data");
    // The lessons' "_id" texts in the order they come.
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("media in page order, across segments")
        << QByteArray(R"([{"type":"vid","stat":1,"cdn":[1],"_id":"aa"},{"type":"seg","stat":1},)"
                      R"({"type":"aud","stat":1,"cdn":[1],"_id":"bb"},{"type":"seg","stat":1},)"
                      R"({"type":"vid","stat":1,"cdn":[1],"_id":"cc"}])")
        << QStringList{"aa", "bb", "cc"};
    QTest::newRow("texts and exams are no lessons")
        << QByteArray(R"([{"type":"txt","stat":1,"_id":"11"},{"type":"vid","stat":1,"cdn":[1],"_id":"aa"},)"
                      R"({"type":"exm","stat":1,"_id":"22"},{"type":"dls","stat":1,"_id":"33"},)"
                      R"({"type":"aud","stat":1,"cdn":[2],"_id":"bb"}])")
        << QStringList{"aa", "bb"};
    QTest::newRow("unlisted media are skipped")
        << QByteArray(R"([{"type":"vid","stat":0,"cdn":[1],"_id":"aa"},{"type":"vid","stat":1,"cdn":[],"_id":"bb"},)"
                      R"({"type":"aud","stat":1,"_id":"cc"},{"type":"vid","stat":1,"cdn":[1],"_id":"dd"}])")
        << QStringList{"dd"};
    // Item ids are bytes by this point, so "AbCd" comes back as abcd.
    QTest::newRow("as bytes, any case") << QByteArray(R"([{"type":"vid","stat":1,"cdn":[1],"_id":"AbCd"}])")
                                        << QStringList{"abcd"};
    QTest::newRow("none") << QByteArray(R"([{"type":"txt","stat":1}])") << QStringList{};
}

void TestCourseDoc::lessons()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, ids);
    QStringList got;
    // The course's order, as the window steps through its lessons.
    const CourseOrder order(Doc::parseData(data));
    // The order also holds rows of other kinds; just the media rows are lessons.
    for (const CourseOrder::Item &item : order.items())
        if (item.kind == RowKind::Media)
            got << QString::fromLatin1(item.id.toHex());
    QCOMPARE(got, ids);
}

// Names come from the info first and then element by element. Within an element the nested items
// come before its own img, so q1.png and deep.png precede e.png. Empty names and non-strings such
// as the 5 are left out. Duplicates are kept: a.png appears twice, so a caller that acts on each
// name must cope with a repeat.
void TestCourseDoc::pictureNames()
{
    const QJsonObject info = Doc::parseInfo(R"({"img":"cover.png"})");
    const QJsonArray data = Doc::parseData(
        R"([{"type":"aud","img":"a.png"},)"
        R"({"type":"exm","items":[{"img":"q1.png"},{"img":""},{"items":[{"img":"deep.png"}]}],"img":"e.png"},)"
        R"({"type":"txt","imgs":["t1.png","",5,"t2.png"]},{"type":"vid","img":"a.png"}])");
    QCOMPARE(Doc::pictureNames(info, data),
             (QStringList{"cover.png", "a.png", "q1.png", "deep.png", "e.png", "t1.png", "t2.png", "a.png"}));
    QCOMPARE(Doc::pictureNames(QJsonObject(), QJsonArray()), QStringList());
}

// Removal goes by the names in the documents and not by what lies in the folder, which is how the
// user's own files survive. Both variants of each media item go, including items the listing
// hides.
void TestCourseDoc::removeCourse()
{
    QTemporaryDir root;
    // A folder below the temporary root, so that a file can lie outside the storage folder and
    // still be cleaned up, and so that the storage folder itself can be removed.
    const QString folder = root.filePath(QStringLiteral("store"));
    // The document below spells this id in upper case; both become the same bytes and so the same
    // file name.
    const QByteArray id = Doc::idBytes(QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaa"));
    const QByteArray unlisted = Doc::idBytes(QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbb"));
    writeFile(Doc::mediaFilePath(folder, id, false), "v");
    writeFile(Doc::mediaFilePath(folder, id, true), "l");
    writeFile(Doc::mediaFilePath(folder, unlisted, false), "u");
    writeFile(folder + QStringLiteral("/data/cover.png"), "p");
    writeFile(folder + QStringLiteral("/data/q.png"), "p");
    // The user's own files beside the course, and one outside the storage folder that a
    // hostile picture name points at.
    writeFile(folder + QStringLiteral("/notes.txt"), "mine");
    writeFile(folder + QStringLiteral("/data/mine.png"), "mine");
    writeFile(root.filePath(QStringLiteral("outside.png")), "mine");

    const QJsonObject info = Doc::parseInfo(R"({"img":"cover.png"})");
    const QJsonArray data = Doc::parseData(
        R"([{"type":"vid","_id":"AAAAAAAAAAAAAAAAAAAAAAAA","stat":1,"cdn":[1]},)"
        R"({"type":"aud","_id":"bbbbbbbbbbbbbbbbbbbbbbbb","stat":0},)"
        R"({"type":"exm","items":[{"img":"q.png"},{"img":"../../outside.png"},{"img":"/etc/hostname"}]}])");
    // The five are the normal and low file of the first item, the normal file of the unlisted one,
    // cover.png and q.png. From store/data the name ../../outside.png leads to the file in the
    // root; it is not a plain name, so it is neither removed nor counted.
    QCOMPARE(CourseFiles::removeCourse(folder, info, data), 5);
    QVERIFY(!QFile::exists(Doc::mediaFilePath(folder, id, false)));
    QVERIFY(!QFile::exists(Doc::mediaFilePath(folder, id, true)));
    QVERIFY(!QFile::exists(Doc::mediaFilePath(folder, unlisted, false)));
    QVERIFY(!QFile::exists(folder + QStringLiteral("/data/cover.png")));
    QVERIFY(QFile::exists(folder + QStringLiteral("/notes.txt")));
    QVERIFY(QFile::exists(folder + QStringLiteral("/data/mine.png")));
    QVERIFY(QFile::exists(root.filePath(QStringLiteral("outside.png"))));

    // Once only the course's files were there, both folders go too.
    QFile::remove(folder + QStringLiteral("/notes.txt"));
    QFile::remove(folder + QStringLiteral("/data/mine.png"));
    // The first call removed this picture, so it is put back to give the second call one file to
    // find.
    writeFile(folder + QStringLiteral("/data/cover.png"), "p");
    // Files that are already gone are not counted, which leaves 1 for cover.png. With the user's
    // files away both folders are empty and are removed as well.
    QCOMPARE(CourseFiles::removeCourse(folder, info, data), 1);
    QVERIFY(!QFileInfo::exists(folder));
    // The clean-up stops at the storage folder and does not climb to an empty parent.
    QVERIFY(QFileInfo::exists(root.path()));
}

// A file is complete once it has at least the size the document gives; content is not compared
// here. With vlow the low file is wanted where the document gives a low size, otherwise the normal
// one.
void TestCourseDoc::missingMedia_data()
{
    // Item a has a normal file of 4 bytes and a low one of 2; item b has no low variant.
    QTest::addColumn<bool>("vlow");
    QTest::addColumn<QByteArray>("aNormal"); // what is on disk, "-" for no file
    QTest::addColumn<QByteArray>("aLow");
    QTest::addColumn<QByteArray>("bNormal");
    QTest::addColumn<QString>("expected"); // "<item><n|l><size>" for each one to fetch
    QTest::newRow("nothing there") << false << QByteArray("-") << QByteArray("-") << QByteArray("-") << "an4 bn3";
    QTest::newRow("both complete") << false << QByteArray("aaaa") << QByteArray("-") << QByteArray("bbb") << "";
    QTest::newRow("one unit short") << false << QByteArray("aaa") << QByteArray("-") << QByteArray("bbb") << "an4";
    // 5 bytes for the 4 expected and 4 for the 3 expected: longer files are not fetched again.
    QTest::newRow("longer counts as complete") << false << QByteArray("aaaaa") << QByteArray("-") << QByteArray("bbbb")
                                               << "";
    // The complete normal file does not stand in for the low one, so a is fetched with its low
    // size, 2.
    QTest::newRow("vlow wants the low file") << true << QByteArray("aaaa") << QByteArray("-") << QByteArray("bbb")
                                             << "al2";
    // The two bytes of a's low file are enough. Item b has no low size, so its normal file is
    // asked for even with vlow on.
    QTest::newRow("vlow, low file complete") << true << QByteArray("-") << QByteArray("ll") << QByteArray("-")
                                             << "bn3";
    QTest::newRow("low file ignored without vlow") << false << QByteArray("-") << QByteArray("ll") << QByteArray("bbb")
                                                   << "an4";
}

// Lays out the files of one row, asks what is missing and writes each answer as item, variant and
// size, such as an4. The entries are joined in the order returned, so a has to come before b, as
// in the document.
void TestCourseDoc::missingMedia()
{
    QFETCH(bool, vlow);
    QFETCH(QByteArray, aNormal);
    QFETCH(QByteArray, aLow);
    QFETCH(QByteArray, bNormal);
    QFETCH(QString, expected);
    QTemporaryDir folder;
    const QByteArray a = Doc::idBytes(QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaa"));
    const QByteArray b = Doc::idBytes(QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbb"));
    // The dash means that no file is created, which is a different case from an empty file.
    if (aNormal != "-")
        writeFile(Doc::mediaFilePath(folder.path(), a, false), aNormal);
    if (aLow != "-")
        writeFile(Doc::mediaFilePath(folder.path(), a, true), aLow);
    if (bNormal != "-")
        writeFile(Doc::mediaFilePath(folder.path(), b, false), bNormal);
    // Beside them: an unlisted lesson, one of unknown size and a text page, never fetched.
    const QJsonArray data = Doc::parseData(
        R"([{"type":"seg","name":"S","stat":1},)"
        R"({"type":"vid","_id":"aaaaaaaaaaaaaaaaaaaaaaaa","name":"A","stat":1,"cdn":[1,1],"size":[4,2]},)"
        R"({"type":"txt","_id":"cccccccccccccccccccccccc","name":"T","stat":1},)"
        R"({"type":"aud","_id":"dddddddddddddddddddddddd","name":"D","stat":0,"cdn":[1],"size":[9]},)"
        R"({"type":"aud","_id":"eeeeeeeeeeeeeeeeeeeeeeee","name":"E","stat":1,"cdn":[1]},)"
        R"({"type":"aud","_id":"bbbbbbbbbbbbbbbbbbbbbbbb","name":"B","stat":1,"cdn":[1],"size":[3]}])");
    QStringList got;
    for (const CourseFiles::Missing &m : CourseFiles::missingMedia(folder.path(), data, vlow)) {
        QCOMPARE(m.name, m.id == a ? QStringLiteral("A") : QStringLiteral("B"));
        got << QStringLiteral("%1%2%3").arg(m.id == a ? "a" : m.id == b ? "b" : "?").arg(m.low ? "l" : "n").arg(m.size);
    }
    QCOMPARE(got.join(QLatin1Char(' ')), expected);
    // Without a storage folder there is nothing to compare with, and the answer is an empty list
    // instead of every lesson.
    QVERIFY(CourseFiles::missingMedia(QString(), data, vlow).isEmpty());
}

// Only the low variant exists at first, so the count is 1; repeating the call finds nothing and
// returns 0 without an error.
void TestCourseDoc::removeMedia()
{
    QTemporaryDir folder;
    const QByteArray id = Doc::idBytes(QStringLiteral("0123456789abcdef01234567"));
    writeFile(Doc::mediaFilePath(folder.path(), id, true), "l");
    writeFile(folder.filePath(QStringLiteral("other.tavrel")), "o");
    QCOMPARE(CourseFiles::removeMedia(folder.path(), id), 1);
    QCOMPARE(CourseFiles::removeMedia(folder.path(), id), 0);
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("other.tavrel"))));
    // A folder with the media file's name is not removed.
    QDir(folder.path()).mkdir(Doc::mediaFileName(id, false));
    // The folder has exactly the normal file's name, yet it is neither removed nor counted.
    QCOMPARE(CourseFiles::removeMedia(folder.path(), id), 0);
    QVERIFY(QFileInfo(Doc::mediaFilePath(folder.path(), id, false)).isDir());
}

// Returns -1 if the query fails, so that a broken query cannot pass for an empty table.
int TestCourseDoc::rowCount()
{
    QSqlQuery q(QStringLiteral("SELECT COUNT(*) FROM courses"));
    return q.next() ? q.value(0).toInt() : -1;
}

// Both ids have 24 hexadecimal digits, thus 12 bytes. One is in lower and one in upper case, so
// every import with them also shows that either case is accepted.
static const char lidHex[] = "d3e0c0a5e1f2a3b4c5d6e7f8";
static const char cidHex[] = "0C0A5E5F2A3B4C5D6E7F8A91";

// Builds the text of a small valid course.json. The name goes in without JSON escaping, so it must
// not contain a quote or a backslash.
static QByteArray package(const QString &name)
{
    return QStringLiteral(R"({"lid":"%1","cid":"%2","info":{"name":"%3"},"data":[{"type":"seg","stat":1}]})")
        .arg(QLatin1String(lidHex), QLatin1String(cidHex), name)
        .toUtf8();
}

// A first import inserts one row, takes the package's folder as the course's path and leaves last
// NULL.
void TestCourseDoc::importNew()
{
    // A QSqlQuery built from a statement runs it at once on the default connection, so the
    // temporary object is all that is needed.
    QSqlQuery(QStringLiteral("DELETE FROM courses"));
    QTemporaryDir folder;
    writeFile(folder.filePath(QStringLiteral("course.json")), package(QStringLiteral("Piano")));
    const CourseImport::Result r = CourseImport::import(folder.path());
    QVERIFY2(r.ok, qPrintable(r.error));
    QVERIFY(!r.updated);
    QCOMPARE(r.lid.toHex(), QByteArray(lidHex));
    QCOMPARE(r.cid.toHex(), QByteArray(cidHex).toLower());
    QSqlQuery q(QStringLiteral("SELECT lid, cid, path, info, data, last FROM courses"));
    QVERIFY(q.next());
    // The ids are stored as 12 raw bytes, not as 24 characters of text. Code that looks a course
    // up has to bind bytes too.
    QCOMPARE(q.value(0).toByteArray().size(), 12);
    QCOMPARE(q.value(1).toByteArray(), r.cid);
    QCOMPARE(q.value(2).toString(), QFileInfo(folder.path()).absoluteFilePath());
    QCOMPARE(Doc::stringAt(Doc::parseInfo(q.value(3).toByteArray()), "name"), QStringLiteral("Piano"));
    QCOMPARE(Doc::parseData(q.value(4).toByteArray()).size(), 1);
    QVERIFY(q.value(5).isNull());
    QVERIFY(!q.next());
}

// The second package has the same ids but lies in another folder and has another name. The row
// takes the new info, while the path stays with the first folder and last keeps its value.
void TestCourseDoc::importUpdateKeepsPathAndLast()
{
    QSqlQuery(QStringLiteral("DELETE FROM courses"));
    QTemporaryDir first, second;
    writeFile(first.filePath(QStringLiteral("course.json")), package(QStringLiteral("Piano")));
    QVERIFY(CourseImport::import(first.path()).ok);
    // Gives last a value that an import would not produce by itself, so keeping it can be told
    // from resetting it.
    QVERIFY(QSqlQuery().exec(QStringLiteral("UPDATE courses SET last = 1234")));
    writeFile(second.filePath(QStringLiteral("course.json")), package(QStringLiteral("Piano II")));
    const CourseImport::Result r = CourseImport::import(second.path());
    QVERIFY2(r.ok, qPrintable(r.error));
    QVERIFY(r.updated);
    QCOMPARE(rowCount(), 1);
    QSqlQuery q(QStringLiteral("SELECT path, info, last FROM courses"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QFileInfo(first.path()).absoluteFilePath());
    QCOMPARE(Doc::stringAt(Doc::parseInfo(q.value(1).toByteArray()), "name"), QStringLiteral("Piano II"));
    QCOMPARE(q.value(2).toLongLong(), 1234LL);
}

// Each row is a package that must be refused, with a part of the message that tells which check
// refused it. Matching only a part leaves the wording around it free to change.
void TestCourseDoc::importRefused_data()
{
    QTest::addColumn<QByteArray>("json"); // empty = no course.json at all
    QTest::addColumn<QString>("messagePart");
    const QString ok = QStringLiteral(R"("info":{},"data":[])");
    // The ids are inserted as raw JSON, so a row brings its own quotes. That is what lets "numeric
    // lid" pass a bare 123.
    auto doc = [&](const QString &lid, const QString &cid, const QString &rest) {
        return QStringLiteral(R"({"lid":%1,"cid":%2,%3})").arg(lid, cid, rest).toUtf8();
    };
    QTest::newRow("no course.json") << QByteArray() << QStringLiteral("course.json");
    QTest::newRow("not json") << QByteArray("{lid:") << QStringLiteral("damaged");
    QTest::newRow("array") << QByteArray("[]") << QStringLiteral("damaged");
    // 23 digits, one short of an id. The lenient Doc::idBytes would still make 11 bytes of it; the
    // import insists on the full length.
    QTest::newRow("short lid") << doc("\"d3e0c0a5e1f2a3b4c5d6e7f\"", "\"0c0a5e5f2a3b4c5d6e7f8a91\"", ok)
                               << QStringLiteral("key");
    QTest::newRow("non-hex cid") << doc("\"d3e0c0a5e1f2a3b4c5d6e7f8\"", "\"0c0a5e5f2a3b4c5d6e7f8a9g\"", ok)
                                 << QStringLiteral("key");
    // Exactly 24 characters long, so the length check lets it through and the characters have to
    // refuse it.
    QTest::newRow("path in lid") << doc("\"../../../../../../etc/ab\"", "\"0c0a5e5f2a3b4c5d6e7f8a91\"", ok)
                                 << QStringLiteral("key");
    QTest::newRow("numeric lid") << doc("123", "\"0c0a5e5f2a3b4c5d6e7f8a91\"", ok) << QStringLiteral("key");
    QTest::newRow("missing cid") << QByteArray(R"({"lid":"d3e0c0a5e1f2a3b4c5d6e7f8","info":{},"data":[]})")
                                 << QStringLiteral("key");
    QTest::newRow("info not object")
        << doc("\"d3e0c0a5e1f2a3b4c5d6e7f8\"", "\"0c0a5e5f2a3b4c5d6e7f8a91\"", R"("info":[],"data":[])")
        << QStringLiteral("description");
    QTest::newRow("data missing")
        << doc("\"d3e0c0a5e1f2a3b4c5d6e7f8\"", "\"0c0a5e5f2a3b4c5d6e7f8a91\"", R"("info":{})")
        << QStringLiteral("description");
    // Bounds no real course comes near; the message names the bound and where it was passed.
    const QString lid = QStringLiteral("\"d3e0c0a5e1f2a3b4c5d6e7f8\""), cid = QStringLiteral("\"0c0a5e5f2a3b4c5d6e7f8a91\"");
    QTest::newRow("description too long")
        << doc(lid, cid, QStringLiteral(R"("info":{"desc":%1},"data":[])").arg(QString::fromLatin1(text(Doc::maxTextLength + 1))))
        << QStringLiteral("a text of %1 characters at info.desc").arg(Doc::maxTextLength + 1);
    // The empty objects in front push the long text to index 1 at both levels, which shows that
    // the reported position counts from 0 and names each step down.
    QTest::newRow("chapter title too long")
        << doc(lid, cid, QStringLiteral(R"("info":{},"data":[{},{"items":[{},{"name":%1}]}])")
                             .arg(QString::fromLatin1(text(Doc::maxTextLength + 1))))
        << QStringLiteral("at data[1].items[1].name");
    QTest::newRow("too many items")
        << doc(lid, cid, QStringLiteral(R"("info":{},"data":[%1])").arg(QString::fromLatin1(repeated("{}", Doc::maxItems + 1))))
        << QStringLiteral("lists %1 items; a course may have at most %2").arg(Doc::maxItems + 1).arg(Doc::maxItems);
    // As in parseFallbacks_data, maxValues numbers plus the containers around them exceed the
    // bound.
    QTest::newRow("too many values")
        << doc(lid, cid, QStringLiteral(R"("info":{},"data":[{"items":[%1]}])").arg(QString::fromLatin1(repeated("1", Doc::maxValues))))
        << QStringLiteral("more than %1 values").arg(Doc::maxValues);
    // Spaces before the closing brace keep the JSON valid, so its size is the only ground for
    // refusing it.
    QTest::newRow("file too large")
        << doc(lid, cid, QStringLiteral(R"("info":{},"data":[]%1)").arg(QString(int(Doc::maxDocumentBytes), QLatin1Char(' '))))
        << QStringLiteral("too large");
}

// Several rows carry the same ids as the course imported first. A refused package that wrote
// anything before its checks were done would therefore change the "Kept" row, and the comparison
// at the end would show it.
void TestCourseDoc::importRefused()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, messagePart);
    QSqlQuery(QStringLiteral("DELETE FROM courses"));
    // An existing course must stay exactly as it was.
    QTemporaryDir good;
    writeFile(good.filePath(QStringLiteral("course.json")), package(QStringLiteral("Kept")));
    QVERIFY(CourseImport::import(good.path()).ok);

    QTemporaryDir folder;
    // An empty column leaves the folder without a course.json, which is the first row's case.
    if (!json.isEmpty())
        writeFile(folder.filePath(QStringLiteral("course.json")), json);
    const CourseImport::Result r = CourseImport::import(folder.path());
    QVERIFY(!r.ok);
    QVERIFY2(r.error.contains(messagePart), qPrintable(r.error));
    // The message also names the folder, so the user can tell which package was refused.
    QVERIFY(r.error.contains(folder.path()));
    QCOMPARE(rowCount(), 1);
    QSqlQuery q(QStringLiteral("SELECT info FROM courses"));
    QVERIFY(q.next());
    QCOMPARE(Doc::stringAt(Doc::parseInfo(q.value(0).toByteArray()), "name"), QStringLiteral("Kept"));
}

// Right at every bound a course still comes in, and the player reads it back whole.
void TestCourseDoc::importAtTheBounds()
{
    QSqlQuery(QStringLiteral("DELETE FROM courses"));
    QTemporaryDir folder;
    // The stat of 1 matters: elements without it would be stored but not listed, and the last
    // comparison needs all maxItems of them in the listing.
    const QByteArray element = R"({"type":"txt","stat":1,"name":"t"})";
    // With the text and item bounds both reached, the document must still fit maxValues and
    // maxDocumentBytes. Changing one of these limits can therefore make this test fail.
    const QByteArray json = QStringLiteral(R"({"lid":"%1","cid":"%2","info":{"desc":%3},"data":[%4]})")
                                .arg(QLatin1String(lidHex), QLatin1String(cidHex),
                                     QString::fromLatin1(text(Doc::maxTextLength)),
                                     QString::fromLatin1(repeated(element, Doc::maxItems)))
                                .toUtf8();
    writeFile(folder.filePath(QStringLiteral("course.json")), json);
    const CourseImport::Result r = CourseImport::import(folder.path());
    QVERIFY2(r.ok, qPrintable(r.error));
    QSqlQuery q(QStringLiteral("SELECT info, data FROM courses"));
    QVERIFY(q.next());
    // The reader applies the bounds again to what the import stored. If it were stricter by one,
    // the course would come in and then read as empty.
    QCOMPARE(Doc::stringAt(Doc::parseInfo(q.value(0).toByteArray()), "desc").size(), Doc::maxTextLength);
    const QJsonArray data = Doc::parseData(q.value(1).toByteArray());
    QCOMPARE(data.size(), Doc::maxItems);
    QCOMPARE(Doc::listElements(data).size(), Doc::maxItems);
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc output is included
// below because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestCourseDoc)
#include "tst_coursedoc.moc"
