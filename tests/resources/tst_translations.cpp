// The four compiled translation tables: they load the way start-up loads them, give the
// writing direction, hold the English texts the program shows, the other three translate
// every key of every table, keeping placeholders and markup, and every key the sources
// look up (as lupdate finds them) has a text in all four. The four table sources are in step
// with the program's sources: no text missing, none unfinished, none left over.

#include "resources/Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

struct Entry
{
    QString context, key, text;
    QString type; // the translation's type: "unfinished", "vanished", "obsolete" or empty
};

// The messages of a .ts file.
QList<Entry> readTs(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return {};
    }
    QList<Entry> entries;
    QXmlStreamReader xml(&file);
    QString context;
    Entry entry;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("source"))
            entry.key = xml.readElementText();
        else if (xml.name() == QLatin1String("translation")) {
            entry.context = context;
            entry.type = xml.attributes().value(QLatin1String("type")).toString();
            // A text with plural forms holds them as child elements; all of them are read.
            entry.text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            entries.append(entry);
        }
    }
    if (xml.hasError())
        *error = xml.errorString();
    return entries;
}

// The messages of one table's source.
QList<Entry> readSource(const QString &language, QString *error)
{
    return readTs(QStringLiteral(CORVANTA_TRANSLATIONS_DIR "/%1.ts").arg(language), error);
}

// The lookups whose key is not written at the call: their keys are marked where they are
// written (QT_TR_NOOP, QT_TRANSLATE_NOOP), which lupdate reads. A new lookup of this kind
// fails lookupsWithoutLiteral until its keys are marked and it is named here.
const QSet<QPair<QString, QString>> markedLookups = {
    {"courses/MError.cpp", "helpLabel.toUtf8().constData()"},
    {"exams/BLoad.cpp", "key"},
    {"settings/SSettings.cpp", "word"},
};

// The argument text from `from` up to the comma or closing parenthesis that ends it.
QString argumentAt(const QString &text, int from)
{
    int depth = 0;
    for (int i = from; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(',')) {
            if (depth == 0)
                return text.mid(from, i - from).trimmed();
            if (c == QLatin1Char(')'))
                --depth;
        }
    }
    return text.mid(from).trimmed();
}

QStringList placeholders(const QString &text)
{
    QStringList found;
    auto it = QRegularExpression(QStringLiteral("%\\d")).globalMatch(text);
    while (it.hasNext())
        found.append(it.next().captured());
    found.sort();
    return found;
}

QStringList tags(const QString &text)
{
    QStringList found;
    auto it = QRegularExpression(QStringLiteral("</?\\w+")).globalMatch(text);
    while (it.hasNext())
        found.append(it.next().captured());
    return found;
}

// Looks a key up the way the program does, through the installed translator.
class Installed
{
public:
    explicit Installed(const QString &language)
    {
        loaded = translator.load(QStringLiteral(":/qm/%1.qm").arg(language));
        if (loaded)
            QCoreApplication::installTranslator(&translator);
    }
    ~Installed() { QCoreApplication::removeTranslator(&translator); }
    bool loaded = false;
    QTranslator translator;
};

QString lookup(const QString &context, const QString &key)
{
    return QCoreApplication::translate(context.toUtf8().constData(), key.toUtf8().constData());
}

const QStringList languages = {QStringLiteral("English"), QStringLiteral("Farsi"), QStringLiteral("Kurdi"),
                               QStringLiteral("Arabic")};

// The texts lupdate finds in the sources under `folder`, read into a table of their own.
QList<Entry> extractTexts(const QString &folder, QString *error)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("keys.ts"));
    QProcess lupdate;
    lupdate.start(QStringLiteral(CORVANTA_LUPDATE),
                  {QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"),
                   QStringLiteral("-no-obsolete"), QStringLiteral("-recursive"), folder, QStringLiteral("-ts"), out});
    if (!lupdate.waitForFinished(120000) || lupdate.exitStatus() != QProcess::NormalExit || lupdate.exitCode() != 0) {
        *error = QStringLiteral("lupdate failed: ") + lupdate.errorString()
                 + QString::fromLocal8Bit(lupdate.readAllStandardError());
        return {};
    }
    // A warning (a class without Q_OBJECT, a lookup lupdate cannot place) means a key
    // may sit in another context than the one the program asks.
    const QString warnings = QString::fromLocal8Bit(lupdate.readAllStandardError()).trimmed();
    if (!warnings.isEmpty()) {
        *error = QStringLiteral("lupdate warns: ") + warnings;
        return {};
    }
    return readTs(out, error);
}

// What keeps the four tables in `tables` out of step with the sources in `sources`: a text
// the sources look up that a table lacks, one the Farsi, Kurdish or Arabic table leaves
// unfinished, one a table holds that the sources no longer have (whether lupdate marked it
// or not). `untranslated` names the texts ("Arabic QObject direction") a table leaves out
// on purpose; they may be missing or unfinished there. What the translations-update target
// would leave for a translator is exactly what this lists.
QStringList tableProblems(const QString &sources, const QString &tables, const QSet<QString> &untranslated,
                          QString *error)
{
    const QList<Entry> texts = extractTexts(sources, error);
    if (!error->isEmpty())
        return {};
    QSet<QPair<QString, QString>> looked;
    for (const Entry &e : texts)
        looked.insert({e.context, e.key});
    QStringList problems;
    for (const QString &language : languages) {
        const QList<Entry> entries = readTs(QDir(tables).filePath(language + QStringLiteral(".ts")), error);
        if (!error->isEmpty()) {
            *error = language + QStringLiteral(": ") + *error;
            return {};
        }
        QHash<QPair<QString, QString>, Entry> held;
        for (const Entry &e : entries)
            held.insert({e.context, e.key}, e);
        auto name = [&language](const Entry &e) { return language + QLatin1Char(' ') + e.context + QStringLiteral(" \"") + e.key + QLatin1Char('"'); };
        for (const Entry &e : texts) {
            const bool allowed = untranslated.contains(language + QLatin1Char(' ') + e.context + QLatin1Char(' ') + e.key);
            const auto it = held.constFind({e.context, e.key});
            if (it == held.cend()) {
                if (!allowed)
                    problems << name(e) + QStringLiteral(" is missing");
            } else if (language != QLatin1String("English") && !allowed
                       && (it->type == QLatin1String("unfinished") || it->text.isEmpty())) {
                problems << name(e) + QStringLiteral(" is unfinished");
            }
        }
        for (const Entry &e : entries) {
            if (!looked.contains({e.context, e.key}) || e.type == QLatin1String("vanished")
                || e.type == QLatin1String("obsolete"))
                problems << name(e) + QStringLiteral(" is obsolete");
        }
    }
    return problems;
}

// A table source for the planted trees: entries written "Context:Text" (context "Planted"
// when none is given), a trailing "?" marks one unfinished and a trailing "!" vanished.
QString writeTable(const QString &path, const QString &language, const QStringList &entries)
{
    QMap<QString, QString> contexts; // context -> its messages, in the table's layout
    for (QString entry : entries) {
        QString type;
        if (entry.endsWith(QLatin1Char('?')))
            type = QStringLiteral(" type=\"unfinished\"");
        else if (entry.endsWith(QLatin1Char('!')))
            type = QStringLiteral(" type=\"vanished\"");
        if (!type.isEmpty())
            entry.chop(1);
        const int colon = entry.indexOf(QLatin1Char(':'));
        const QString context = colon < 0 ? QStringLiteral("Planted") : entry.left(colon);
        const QString key = entry.mid(colon + 1);
        const QString text = type.contains(QLatin1String("unfinished")) ? QString() : QStringLiteral("[%1]").arg(key);
        contexts[context] += QStringLiteral("    <message>\n        <source>%1</source>\n        <translation%2>%3</translation>\n    </message>\n")
                                 .arg(key.toHtmlEscaped(), type, text.toHtmlEscaped());
    }
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\" language=\"%1\" sourcelanguage=\"en\">\n").arg(language);
    for (auto it = contexts.cbegin(); it != contexts.cend(); ++it)
        xml += QStringLiteral("<context>\n    <name>%1</name>\n%2</context>\n").arg(it.key(), it.value());
    xml += QStringLiteral("</TS>\n");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(xml.toUtf8()) < 0)
        return file.errorString();
    return QString();
}

// A source file for the planted trees: one lookup per text, written as for writeTable.
QString writeSource(const QString &path, const QStringList &texts)
{
    QString code = QStringLiteral("#include <QCoreApplication>\n\nvoid planted()\n{\n");
    for (const QString &text : texts) {
        const int colon = text.indexOf(QLatin1Char(':'));
        const QString context = colon < 0 ? QStringLiteral("Planted") : text.left(colon);
        code += QStringLiteral("    QCoreApplication::translate(\"%1\", \"%2\");\n").arg(context, text.mid(colon + 1));
    }
    code += QStringLiteral("}\n");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(code.toUtf8()) < 0)
        return file.errorString();
    return QString();
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { corvantaInitResources(); }
    void direction_data();
    void direction();
    void english_data();
    void english();
    void englishMarkup();
    void complete_data();
    void complete();
    void letterForms_data();
    void letterForms();
    void sample_data();
    void sample();
    void everyKeyLookedUp_data();
    void everyKeyLookedUp();
    void lookupsWithoutLiteral();
    void planted_data();
    void planted();
    void tablesInStep();

private:
    // The (context, key) pairs lupdate finds in the program's sources, read once.
    const QList<Entry> &lookedUp();
    QList<Entry> m_lookedUp;
    QString m_lookedUpError;
    bool m_scanned = false;
};

void TestTranslations::direction_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<bool>("ltr");
    QTest::newRow("English") << "English" << "ltr" << true;
    QTest::newRow("Farsi") << "Farsi" << "rtl" << false;
    QTest::newRow("Kurdi") << "Kurdi" << "rtl" << false;
    // The Arabic table has no entry: the key itself comes back, which is not "ltr".
    QTest::newRow("Arabic") << "Arabic" << "direction" << false;
}

void TestTranslations::direction()
{
    QFETCH(QString, language);
    QFETCH(QString, direction);
    QFETCH(bool, ltr);
    // Start-up asks for the name with the suffix; the resource has none.
    QVERIFY(!QFile::exists(QStringLiteral(":/qm/%1.qm").arg(language)));
    QVERIFY(QFile::exists(QStringLiteral(":/qm/%1").arg(language)));
    Installed table(language);
    QVERIFY(table.loaded);
    QCOMPARE(lookup("QObject", "direction"), direction);
    QCOMPARE(lookup("QObject", "direction") == QLatin1String("ltr"), ltr);
}

void TestTranslations::english_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    const QList<QStringList> rows = {
        {"QObject", "Error %1 while downloading from %2", "Error %1 while downloading from %2"},
        {"Win", "Reset APP", "Reset the Program"},
        {"Win", "Exam Active.", "The exam is not over."},
        {"Win", "Understand", "Understand"},
        {"WDialog", "Close", "Close"},
        {"WPane", "Back to Courses", "Back to Courses"},
        {"WSPane", "Search", "Search"},
        {"MLoad", "Network Help", "Network Help"},
        {"WMain", "Toggle Sidebar", "Toggle Slidebar"},
        {"WFoot", "Open Sidebar", "Open Slidebar"},
        {"WGain", "Mute/Unmute", "Mute/Unmute"},
        {"WHead", "Normalize", "Normalize"},
        {"SCourses", "Courses List", "Courses List"},
        {"SCourses", "No courses yet.", "Your library is empty. Add a course folder to begin."},
        {"WCourse", "Support Page", "Package Support Page"},
        {"WCourse", "Delete %1 Course?", "Deleting the course will not delete its files. Are you sure you want to delete %1?"},
        {"WMedia", "Delete %1 File?", "Are you sure you want to delete %1 files?"},
        {"MError", "App Aduio %1.", "Error%1 in playing audio."},
        {"MError", "File Space %1 < %2.", "Free up at least %2 MB of space on drive %1."},
        {"MError", "File Open %1.", "Error %1 occured while openning the file."},
        {"MError", "Unknown Error %1-%2.", "Unknown error %1-%2 occured."},
        {"MError", "App DL", "Download New Version"},
        {"WDownload", "File Open %1.", "Error %1 occurred while opening the file."},
        {"WDownload", "Delete", "Download Delete"},
        {"SDownloads", "Downloads Help", "Download Help"},
        {"MExam", "Start Exam", "Start exam"},
        {"SSettings", "Device", "Output"},
        {"SSettings", "Reset Database", "Reset Application Database"},
        {"SSettings", "Continue Playback", "Continue Playback On Video Start"},
        // Keys that once had no English entry and showed as themselves.
        {"SSettings", "Language Change Restart.",
         "The new language takes effect after the program restarts. Do you want to restart the program now?"},
        {"SSettings", "Later", "Later"},
        {"SSettings", "Restart", "Restart"},
        {"SSettings", "Reset DB", "Reset"},
        {"SSettings", "Off", "Off"},
        {"SSettings", "Kurdi", "Kurdish"},
        {"QObject", "Close APP", "Close the Program"},
    };
    for (const QStringList &row : rows)
        QTest::newRow(qPrintable(row[0] + ": " + row[1])) << row[0] << row[1] << row[2];
}

void TestTranslations::english()
{
    QFETCH(QString, context);
    QFETCH(QString, key);
    QFETCH(QString, text);
    Installed table("English");
    QVERIFY(table.loaded);
    QCOMPARE(lookup(context, key), text);
}

void TestTranslations::englishMarkup()
{
    Installed table("English");
    QVERIFY(table.loaded);
    QVERIFY(lookup("QObject", "DbErr.").startsWith("The program's database could not be opened."));
    // The two notices of the downloads page are real markup in English too.
    const QString empty = lookup("SDownloads", "Downloads Empty.");
    QCOMPARE(tags(empty), QStringList({"<div", "<b", "</b", "</div", "<div", "</div"}));
    QVERIFY(empty.contains("No file has been added to the download list."));
}

// Every key that any table has must be translated by Farsi, Kurdish and Arabic (Arabic
// leaves out only "direction"), with the same placeholders and markup as the English text.
void TestTranslations::complete_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("Farsi") << "Farsi";
    QTest::newRow("Kurdi") << "Kurdi";
    QTest::newRow("Arabic") << "Arabic";
}

void TestTranslations::complete()
{
    QFETCH(QString, language);
    QMap<QPair<QString, QString>, QString> keys; // (context, key) -> English text or key
    for (const QString &source : {QStringLiteral("English"), QStringLiteral("Farsi"),
                                  QStringLiteral("Kurdi"), QStringLiteral("Arabic")}) {
        QString error;
        const QList<Entry> entries = readSource(source, &error);
        QVERIFY2(error.isEmpty(), qPrintable(source + ": " + error));
        QVERIFY(entries.size() > 90);
        for (const Entry &e : entries)
            if (source == QLatin1String("English") || !keys.contains({e.context, e.key}))
                keys[{e.context, e.key}] = source == QLatin1String("English") ? e.text : e.key;
    }
    Installed table(language);
    QVERIFY(table.loaded);
    const QRegularExpression arabicScript(QStringLiteral("[\\x{0600}-\\x{06FF}]"));
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        const QString &context = it.key().first, &key = it.key().second;
        const QString where = language + " " + context + " \"" + key + "\"";
        const QString text = lookup(context, key);
        if (context == QLatin1String("QObject") && key == QLatin1String("direction")) {
            QCOMPARE(text, language == QLatin1String("Arabic") ? QStringLiteral("direction") : QStringLiteral("rtl"));
            continue;
        }
        QVERIFY2(text != key, qPrintable(where + " is not translated"));
        QVERIFY2(text.contains(arabicScript), qPrintable(where + ": " + text));
        QVERIFY2(placeholders(text) == placeholders(it.value()), qPrintable(where + ": " + text));
        QVERIFY2(tags(text) == tags(it.value()), qPrintable(where + ": " + text));
        // a key that ends in a space is followed by a value on screen
        QCOMPARE(text.endsWith(' '), key.endsWith(' '));
        QVERIFY2(!text.startsWith(' ') && !text.endsWith(QLatin1String("  ")), qPrintable(where));
    }
}

// Persian and Kurdish write yeh and keheh in their own forms; Arabic in its own.
void TestTranslations::letterForms_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("foreign");
    QTest::newRow("Farsi") << "Farsi" << QStringLiteral("[\\x{064A}\\x{0643}\\x{0649}]");
    QTest::newRow("Kurdi") << "Kurdi" << QStringLiteral("[\\x{064A}\\x{0643}\\x{0649}]");
    QTest::newRow("Arabic") << "Arabic" << QStringLiteral("[\\x{06CC}\\x{06A9}\\x{06AF}\\x{067E}\\x{0686}\\x{0698}\\x{06D5}]");
}

void TestTranslations::letterForms()
{
    QFETCH(QString, language);
    QFETCH(QString, foreign);
    QString error;
    const QList<Entry> entries = readSource(language, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QRegularExpression wrong(foreign);
    for (const Entry &e : entries)
        QVERIFY2(!e.text.contains(wrong), qPrintable(e.context + " " + e.key + ": " + e.text));
}

void TestTranslations::sample_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("fa Win") << "Farsi" << "Win" << "Exam Active." << QStringLiteral("آزمون هنوز تمام نشده است.");
    QTest::newRow("fa WHead") << "Farsi" << "WHead" << "Full Screen" << QStringLiteral("تمام صفحه");
    QTest::newRow("fa SSettings") << "Farsi" << "SSettings" << "Language" << QStringLiteral("زبان");
    QTest::newRow("fa MExam") << "Farsi" << "MExam" << "Start Exam" << QStringLiteral("شروع آزمون");
    QTest::newRow("ckb SCourses") << "Kurdi" << "SCourses" << "Settings" << QStringLiteral("ڕێکخستنەکان");
    QTest::newRow("ckb WDialog") << "Kurdi" << "WDialog" << "Close" << QStringLiteral("داخستن");
    QTest::newRow("ckb SSettings") << "Kurdi" << "SSettings" << "Language" << QStringLiteral("زمان");
    QTest::newRow("ar WHead") << "Arabic" << "WHead" << "Minimize" << QStringLiteral("تصغير");
    QTest::newRow("ar SSettings") << "Arabic" << "SSettings" << "Language" << QStringLiteral("اللغة");
    QTest::newRow("ar WSPane") << "Arabic" << "WSPane" << "Search" << QStringLiteral("بحث");
    // The same key in two contexts keeps each context's text.
    QTest::newRow("en MError file") << "English" << "MError" << "File Write %1." << "Error %1 occured while writing the file.";
    QTest::newRow("en WDownload file") << "English" << "WDownload" << "File Write %1." << "Error %1 occurred while writing the file.";
    // A key looked up in the wrong context is not translated.
    QTest::newRow("fa wrong context") << "Farsi" << "WHead" << "Language" << "Language";
}

void TestTranslations::sample()
{
    QFETCH(QString, language);
    QFETCH(QString, context);
    QFETCH(QString, key);
    QFETCH(QString, text);
    Installed table(language);
    QVERIFY(table.loaded);
    QCOMPARE(lookup(context, key), text);
}

const QList<Entry> &TestTranslations::lookedUp()
{
    if (m_scanned)
        return m_lookedUp;
    m_scanned = true;
    m_lookedUp = extractTexts(QStringLiteral(CORVANTA_SOURCE_DIR), &m_lookedUpError);
    return m_lookedUp;
}

void TestTranslations::everyKeyLookedUp_data()
{
    QTest::addColumn<QString>("language");
    for (const char *language : {"English", "Farsi", "Kurdi", "Arabic"})
        QTest::newRow(language) << language;
}

// Each key the program looks up has a non-empty text in the table, so no key ever shows
// as itself. Only Arabic leaves out "direction": its absence is what makes the interface
// run right to left.
void TestTranslations::everyKeyLookedUp()
{
    QFETCH(QString, language);
    const QList<Entry> &keys = lookedUp();
    QVERIFY2(m_lookedUpError.isEmpty(), qPrintable(m_lookedUpError));
    QVERIFY(keys.size() > 100);
    QTranslator table;
    QVERIFY(table.load(QStringLiteral(":/qm/%1").arg(language)));
    QStringList missing;
    for (const Entry &e : keys) {
        if (language == QLatin1String("Arabic") && e.context == QLatin1String("QObject")
            && e.key == QLatin1String("direction"))
            continue;
        const QString text = table.translate(e.context.toUtf8().constData(), e.key.toUtf8().constData());
        if (text.trimmed().isEmpty())
            missing << e.context + QStringLiteral(" \"") + e.key + QLatin1Char('"');
    }
    QVERIFY2(missing.isEmpty(), qPrintable(language + QStringLiteral(" lacks ") + missing.join(QStringLiteral(", "))));
    // The marks are read too: keys looked up through a variable are among them.
    auto found = [&keys](const char *context, const char *key) {
        return std::any_of(keys.cbegin(), keys.cend(), [&](const Entry &e) {
            return e.context == QLatin1String(context) && e.key == QLatin1String(key);
        });
    };
    QVERIFY(found("MExam", "Start Exam"));
    QVERIFY(found("MError", "Err Help"));
    QVERIFY(found("SSettings", "Default Output Device"));
}

// Lookups whose key is an expression are invisible to lupdate unless their keys are marked.
void TestTranslations::lookupsWithoutLiteral()
{
    const QRegularExpression call(QStringLiteral("\\b(tr|translate)\\("));
    QSet<QPair<QString, QString>> seen;
    QDirIterator it(QStringLiteral(CORVANTA_SOURCE_DIR), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        QFile file(it.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        ++files;
        const QString name = QDir(QStringLiteral(CORVANTA_SOURCE_DIR)).relativeFilePath(file.fileName());
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            if (line.trimmed().startsWith(QLatin1String("//")))
                continue;
            auto match = call.globalMatch(line);
            while (match.hasNext()) {
                const QRegularExpressionMatch m = match.next();
                int at = m.capturedEnd();
                if (m.captured(1) == QLatin1String("translate")) {
                    // The context comes first; the key second.
                    const QString context = argumentAt(line, at);
                    at += line.mid(at).indexOf(context) + context.size() + 1;
                }
                const QString key = argumentAt(line, at);
                if (key.isEmpty() || key.startsWith(QLatin1Char('"')))
                    continue;
                const QPair<QString, QString> where{name, key};
                QVERIFY2(markedLookups.contains(where),
                         qPrintable(name + QStringLiteral(": tr() of ") + key + QStringLiteral(" - mark its keys")));
                seen.insert(where);
            }
        }
    }
    QVERIFY(files > 50);
    // Every lookup named above still exists; a stale name would hide a new one.
    QCOMPARE(seen, markedLookups);
}

// The checker over a planted tree: a small source and four small tables. Texts as for
// writeSource and writeTable; the problems it must find, in its order.
void TestTranslations::planted_data()
{
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<QStringList>("english");
    QTest::addColumn<QStringList>("farsi");
    QTest::addColumn<QStringList>("kurdi");
    QTest::addColumn<QStringList>("arabic");
    QTest::addColumn<QStringList>("problems");
    const QStringList both = {"Open", "Close"};
    const QStringList none;
    QTest::newRow("in step") << both << both << both << both << both << none;
    QTest::newRow("a text missing from Farsi")
        << QStringList{"Open", "Close", "Planted Text"} << QStringList{"Open", "Close", "Planted Text"} << both
        << QStringList{"Open", "Close", "Planted Text"} << QStringList{"Open", "Close", "Planted Text"}
        << QStringList{"Farsi Planted \"Planted Text\" is missing"};
    QTest::newRow("a text missing from every table") << QStringList{"Open", "Close", "New"} << both << both << both
                                                     << both
                                                     << QStringList{"English Planted \"New\" is missing",
                                                                    "Farsi Planted \"New\" is missing",
                                                                    "Kurdi Planted \"New\" is missing",
                                                                    "Arabic Planted \"New\" is missing"};
    QTest::newRow("same text, other context") << QStringList{"Open", "Other:Close"} << QStringList{"Open", "Other:Close"}
                                              << QStringList{"Open", "Other:Close"} << QStringList{"Open", "Close"}
                                              << QStringList{"Open", "Other:Close"}
                                              << QStringList{"Kurdi Other \"Close\" is missing",
                                                             "Kurdi Planted \"Close\" is obsolete"};
    QTest::newRow("unfinished in Kurdish") << both << both << both << QStringList{"Open", "Close?"} << both
                                           << QStringList{"Kurdi Planted \"Close\" is unfinished"};
    QTest::newRow("unfinished in Farsi and Arabic") << both << both << QStringList{"Open?", "Close"} << both
                                                    << QStringList{"Open", "Close?"}
                                                    << QStringList{"Farsi Planted \"Open\" is unfinished",
                                                                   "Arabic Planted \"Close\" is unfinished"};
    // English may show a key as itself.
    QTest::newRow("unfinished in English") << both << QStringList{"Open?", "Close"} << both << both << both << none;
    QTest::newRow("left over in Arabic") << both << both << both << both << QStringList{"Open", "Close", "Gone"}
                                         << QStringList{"Arabic Planted \"Gone\" is obsolete"};
    QTest::newRow("marked vanished") << both << QStringList{"Open", "Close", "Gone!"} << both << both << both
                                     << QStringList{"English Planted \"Gone\" is obsolete"};
    QTest::newRow("renamed text") << QStringList{"Open", "Shut"} << QStringList{"Open", "Shut"} << both
                                  << QStringList{"Open", "Shut"} << QStringList{"Open", "Shut"}
                                  << QStringList{"Farsi Planted \"Shut\" is missing",
                                                 "Farsi Planted \"Close\" is obsolete"};
    // Arabic leaves the direction out on purpose, missing or unfinished; no other table may.
    const QStringList direction = {"Open", "QObject:direction"};
    QTest::newRow("Arabic without direction") << direction << direction << direction << direction
                                              << QStringList{"Open"} << none;
    QTest::newRow("Arabic direction unfinished") << direction << direction << direction << direction
                                                 << QStringList{"Open", "QObject:direction?"} << none;
    QTest::newRow("Farsi without direction") << direction << direction << QStringList{"Open"} << direction
                                             << QStringList{"Open"}
                                             << QStringList{"Farsi QObject \"direction\" is missing"};
}

void TestTranslations::planted()
{
    QFETCH(QStringList, sources);
    QFETCH(QStringList, english);
    QFETCH(QStringList, farsi);
    QFETCH(QStringList, kurdi);
    QFETCH(QStringList, arabic);
    QFETCH(QStringList, problems);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("src")));
    QCOMPARE(writeSource(root.filePath(QStringLiteral("src/planted.cpp")), sources), QString());
    const QList<QPair<QString, QStringList>> tables = {
        {QStringLiteral("English"), english}, {QStringLiteral("Farsi"), farsi},
        {QStringLiteral("Kurdi"), kurdi}, {QStringLiteral("Arabic"), arabic}};
    const QStringList codes = {QStringLiteral("en"), QStringLiteral("fa_IR"), QStringLiteral("ku"), QStringLiteral("ar")};
    for (int i = 0; i < tables.size(); ++i)
        QCOMPARE(writeTable(root.filePath(tables[i].first + QStringLiteral(".ts")), codes[i], tables[i].second),
                 QString());
    QString error;
    const QStringList found = tableProblems(root.filePath(QStringLiteral("src")), root.path(),
                                            {QStringLiteral("Arabic QObject direction")}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(found, problems);
}

// The program's own sources and tables: every text in all four, finished where a reader
// needs it, none left over. translations-update brings new texts in; their translations
// are then written by hand.
void TestTranslations::tablesInStep()
{
    QString error;
    const QStringList found = tableProblems(QStringLiteral(CORVANTA_SOURCE_DIR), QStringLiteral(CORVANTA_TRANSLATIONS_DIR),
                                            {QStringLiteral("Arabic QObject direction")}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
