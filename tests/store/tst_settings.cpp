// The settings record: defaults, loading with unknown keys ignored and clamping, and
// writing a setting through to the store at once.
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <QtTest>

#include "store/Settings.h"
#include "store/Store.h"

namespace {

// Reads a field of the record by its key, so tables can name fields.
QVariant field(const Settings &s, const QString &key)
{
    // The table is built on every call and gives an invalid QVariant for a key it lacks. Two
    // invalid values compare equal, so a new setting must be added here before a test row can say
    // anything about it.
    const QHash<QString, QVariant> all = {
        {"plang", s.plang}, {"ppause", s.ppause}, {"pcont", s.pcont}, {"prate", s.prate},
        {"pratea", s.pratea}, {"pgain", s.pgain}, {"pcache", s.pcache}, {"dlfrom", s.dlfrom},
        {"dltill", s.dltill}, {"vlow", s.vlow}, {"vgpu", s.vgpu}, {"vquality", s.vquality},
        {"adevice", s.adevice}, {"arate", s.arate}, {"asample", s.asample}, {"amono", s.amono},
        {"aamp", s.aamp}, {"pnext", s.pnext}, {"wrect", s.wrect}, {"wmax", s.wmax}, {"wpin", s.wpin},
        {"wside", s.wside},
    };
    return all.value(key);
}

// Puts a row into configs directly, without Store::writeSetting, so a test can plant text such as
// "lots" or an unknown key. It uses the default database connection, so the store must be open.
void storeRow(const QString &key, const QVariant &val)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("REPLACE INTO configs (key, val) VALUES (?, ?)"));
    // Binding hands the value over with its own type: a string, a byte array or an integer, as the
    // load rows need.
    query.addBindValue(key);
    query.addBindValue(val);
    // On failure the macro returns from storeRow only, which must therefore stay void; the calling
    // test is marked failed but runs on.
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
}

// Reads the row itself rather than the record, so a test can tell what reached the database. A
// failed query or an absent row gives a marker text, which keeps it apart from a row holding an
// empty value.
QString storedText(const QString &key)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT val FROM configs WHERE key=?"));
    query.addBindValue(key);
    if (!query.exec() || !query.next())
        return QStringLiteral("<no row>");
    return QString::fromUtf8(query.value(0).toByteArray());
}

} // namespace

// Checks how settings travel between the configs table and the one record behind Settings::get().
// Qt Test calls init, one test and cleanup for each data row, so every row gets a store of its
// own. The record is not renewed between rows and carries values over, so tests that depend on its
// state set it up themselves. Loading is tested with rows planted by storeRow, writing by reading
// the row back with storedText and then reloading.
class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(dir_.isValid());
        // The counter goes up before use, so the first case opens s1, the next s2, and no case
        // meets rows left by an earlier one.
        QVERIFY(Store::open(dir_.path() + QStringLiteral("/s") + QString::number(++case_)));
    }

    // Runs after a failed test too, so the next init does not open a store on top of an open one.
    void cleanup() { Store::close(); }

    void defaults_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("plang") << "plang" << QVariant(QString());
        QTest::newRow("ppause") << "ppause" << QVariant(false);
        QTest::newRow("pcont") << "pcont" << QVariant(true);
        QTest::newRow("prate") << "prate" << QVariant(5);
        QTest::newRow("pratea") << "pratea" << QVariant(false);
        QTest::newRow("pgain") << "pgain" << QVariant(50);
        QTest::newRow("pcache") << "pcache" << QVariant(2);
        // The two defaults differ: with unusable text dlfrom falls back to -1 but dltill to 0,
        // which the load rows rely on.
        QTest::newRow("dlfrom") << "dlfrom" << QVariant(-1);
        QTest::newRow("dltill") << "dltill" << QVariant(0);
        QTest::newRow("vlow") << "vlow" << QVariant(false);
        QTest::newRow("vgpu") << "vgpu" << QVariant(false);
        QTest::newRow("vquality") << "vquality" << QVariant(1);
        QTest::newRow("adevice") << "adevice" << QVariant(QStringLiteral("Default Output Device"));
        QTest::newRow("arate") << "arate" << QVariant(0);
        QTest::newRow("asample") << "asample" << QVariant(QStringLiteral("Auto"));
        QTest::newRow("amono") << "amono" << QVariant(0);
        QTest::newRow("aamp") << "aamp" << QVariant(0);
        QTest::newRow("pnext") << "pnext" << QVariant(true);
        QTest::newRow("wrect") << "wrect" << QVariant(QString());
        QTest::newRow("wmax") << "wmax" << QVariant(false);
        QTest::newRow("wpin") << "wpin" << QVariant(false);
        QTest::newRow("wside") << "wside" << QVariant(true);
    }

    // A new file loads the defaults, also over a record that a previous load changed.
    void defaults()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        Settings &s = Settings::get();
        // These six fields are moved off their defaults, for instance prate to 9 where 5 is
        // expected, so their rows pass only if the load does not carry old values over.
        s.plang = QStringLiteral("Kurdi");
        s.pcont = false;
        s.prate = 9;
        s.dlfrom = 3;
        s.adevice = QStringLiteral("x");
        s.vquality = 3;
        QCOMPARE(field(Store::loadSettings(), key), value);
    }

    // Each row gives the raw value planted in the table and the value expected in the record. The
    // rows cover clamping, falling back to the default, and flags.
    void load_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("loaded");
        // A number out of range moves to the nearest limit, not to the default: 7 becomes 3 and 0
        // becomes 1.
        QTest::newRow("vquality above") << "vquality" << QVariant("7") << QVariant(3);
        QTest::newRow("vquality below") << "vquality" << QVariant("0") << QVariant(1);
        QTest::newRow("vquality inside") << "vquality" << QVariant("2") << QVariant(2);
        // The lower limit is 1 while the default is 2, so this row tells clamping apart from
        // falling back.
        QTest::newRow("pcache zero") << "pcache" << QVariant("0") << QVariant(1);
        QTest::newRow("pcache above") << "pcache" << QVariant("500") << QVariant(100);
        QTest::newRow("pcache inside") << "pcache" << QVariant("64") << QVariant(64);
        // A value that is no number loads as the default, not as 0.
        QTest::newRow("pcache not a number") << "pcache" << QVariant("lots") << QVariant(2);
        QTest::newRow("dlfrom empty") << "dlfrom" << QVariant("") << QVariant(-1);
        QTest::newRow("dlfrom blank") << "dlfrom" << QVariant("  ") << QVariant(-1);
        QTest::newRow("dlfrom text") << "dlfrom" << QVariant("night") << QVariant(-1);
        // A fraction counts as no number at all; cutting it down to 1 would fail here.
        QTest::newRow("dlfrom fraction") << "dlfrom" << QVariant("1.5") << QVariant(-1);
        // This is 2 to the power 32, which cut to 32 bits would become 0; the expected -1 catches
        // such a silent wrap.
        QTest::newRow("dlfrom past the int range") << "dlfrom" << QVariant("4294967296") << QVariant(-1);
        QTest::newRow("dltill empty") << "dltill" << QVariant("") << QVariant(0);
        QTest::newRow("prate empty") << "prate" << QVariant("") << QVariant(5);
        QTest::newRow("pgain text") << "pgain" << QVariant("loud") << QVariant(50);
        QTest::newRow("vquality empty") << "vquality" << QVariant("") << QVariant(1);
        QTest::newRow("spaces around a number") << "dlfrom" << QVariant(" 22 ") << QVariant(22);
        QTest::newRow("flag empty, default on") << "pcont" << QVariant("") << QVariant(true);
        // The result is true because pcont is on by default, not because the text says yes; the
        // same kind of input leaves ppause off.
        QTest::newRow("flag text, default on") << "pcont" << QVariant("yes") << QVariant(true);
        QTest::newRow("flag empty, default off") << "ppause" << QVariant("") << QVariant(false);
        // The blank must be skipped before the number is read, otherwise the flag would fall back
        // to its default, true.
        QTest::newRow("flag zero, default on") << "pcont" << QVariant(" 0") << QVariant(false);
        QTest::newRow("flag on") << "pcont" << QVariant("1") << QVariant(true);
        QTest::newRow("flag off") << "pcont" << QVariant("0") << QVariant(false);
        QTest::newRow("flag any non-zero") << "vgpu" << QVariant("2") << QVariant(true);
        // Bound as an integer instead of text; both forms must load alike.
        QTest::newRow("flag as integer") << "ppause" << QVariant(1) << QVariant(true);
        QTest::newRow("negative") << "dlfrom" << QVariant("-1") << QVariant(-1);
        QTest::newRow("hour") << "dltill" << QVariant("24") << QVariant(24);
        QTest::newRow("rate") << "arate" << QVariant("48000") << QVariant(48000);
        // Unlike pcache and vquality, pgain has no upper limit at 100: 250 comes through
        // unchanged.
        QTest::newRow("not clamped") << "pgain" << QVariant("250") << QVariant(250);
        QTest::newRow("language") << "plang" << QVariant("Farsi") << QVariant("Farsi");
        // The stored side is given as UTF-8 bytes and the expected side as a UTF-16 literal, so
        // the load must decode the bytes as UTF-8.
        QTest::newRow("utf-8 text") << "adevice" << QVariant(QByteArray("\xd8\xa8\xd9\x84\xd9\x86\xd8\xaf\xda\xaf\xd9\x88"))
                                    << QVariant(QStringLiteral(u"بلندگو"));
        QTest::newRow("sample type") << "asample" << QVariant("Int16") << QVariant("Int16");
        QTest::newRow("next item off") << "pnext" << QVariant("0") << QVariant(false);
        QTest::newRow("next item, not a number") << "pnext" << QVariant("") << QVariant(true);
        QTest::newRow("window place") << "wrect" << QVariant("10,20,900,600") << QVariant("10,20,900,600");
        QTest::newRow("maximised") << "wmax" << QVariant("1") << QVariant(true);
        QTest::newRow("pinned") << "wpin" << QVariant("1") << QVariant(true);
        QTest::newRow("side bar hidden") << "wside" << QVariant("0") << QVariant(false);
    }

    void load()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, loaded);
        // The row must be in place before the load, which reads the table afresh.
        storeRow(key, stored);
        QCOMPARE(field(Store::loadSettings(), key), loaded);
    }

    void unknownKeysIgnored()
    {
        storeRow(QStringLiteral("color"), QStringLiteral("red"));
        storeRow(QStringLiteral("ver"), QStringLiteral("9"));
        // Differs from a real key only in case. It must count as unknown, or its 5 would compete
        // with the 70 stored next.
        storeRow(QStringLiteral("PGAIN"), QStringLiteral("5"));
        storeRow(QStringLiteral("pgain"), QStringLiteral("70"));
        const Settings &s = Store::loadSettings();
        QCOMPARE(s.pgain, 70);
        // A fresh record with only pgain changed stands for the expected result; the loop compares
        // the other keys one by one, so a stray row that touched any of them shows up.
        Settings expected;
        expected.pgain = 70;
        for (const char *name : {"plang", "ppause", "pcont", "prate", "pratea", "pcache", "dlfrom", "dltill", "vlow",
                                 "vgpu", "vquality", "adevice", "arate", "asample", "amono", "aamp", "pnext", "wrect",
                                 "wmax", "wpin", "wside"})
            QCOMPARE(field(s, QLatin1String(name)), field(expected, QLatin1String(name)));
        QVERIFY(!Settings().assign(QStringLiteral("color"), "red"));
        // ltr is a field of the record but not a stored setting, so assign must refuse it just
        // like a key that does not exist.
        QVERIFY(!Settings().assign(QStringLiteral("ltr"), "0"));
    }

    // A load puts settings back to their defaults, but ltr and helpBase do not come from rows and
    // must come through it untouched.
    void loadKeepsDerivedFields()
    {
        Settings &s = Settings::get();
        s.ltr = false;
        s.helpBase = QStringLiteral("h/fa");
        Store::loadSettings();
        QCOMPARE(s.ltr, false);
        QCOMPARE(s.helpBase, QStringLiteral("h/fa"));
        // The record outlives this test, so the flag is put back for those that follow.
        s.ltr = true;
    }

    void write_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("string") << "plang" << QVariant(QStringLiteral("English")) << "English";
        QTest::newRow("utf-8") << "adevice" << QVariant(QStringLiteral(u"بلندگو")) << QStringLiteral(u"بلندگو");
        QTest::newRow("int") << "dlfrom" << QVariant(-1) << "-1";
        QTest::newRow("int large") << "arate" << QVariant(44100) << "44100";
        QTest::newRow("flag on") << "ppause" << QVariant(true) << "1";
        QTest::newRow("flag off") << "pcont" << QVariant(false) << "0";
        QTest::newRow("next item off") << "pnext" << QVariant(false) << "0";
        QTest::newRow("window place") << "wrect" << QVariant(QStringLiteral("-40,12,1024,700")) << "-40,12,1024,700";
        QTest::newRow("side bar hidden") << "wside" << QVariant(false) << "0";
    }

    void write()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        // The overload of writeSetting decides the stored form, so the value is unpacked to its
        // real type first: a true goes through the bool form and must be stored as "1".
        switch (value.userType()) {
        case QMetaType::Bool: Store::writeSetting(key, value.toBool()); break;
        case QMetaType::Int: Store::writeSetting(key, value.toInt()); break;
        default: Store::writeSetting(key, value.toString()); break;
        }
        // The record first, the stored row at once, and both survive a reload.
        QCOMPARE(field(Settings::get(), key), value);
        QCOMPARE(storedText(key), text);
        Store::close();
        // Wiping the record makes sure that the value compared at the end comes from the database
        // and not from memory.
        Settings::get() = Settings();
        // The counter is left alone here, so this is the same path that init opened.
        QVERIFY(Store::open(dir_.path() + QStringLiteral("/s") + QString::number(case_)));
        QCOMPARE(field(Store::loadSettings(), key), value);
    }

    void writeReplaces()
    {
        Store::writeSetting(QStringLiteral("pgain"), 10);
        Store::writeSetting(QStringLiteral("pgain"), 90);
        // This constructor runs the statement at once, so only next() is needed to reach the
        // count.
        QSqlQuery query(QStringLiteral("SELECT count(*) FROM configs WHERE key='pgain'"));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 1);
        QCOMPARE(storedText(QStringLiteral("pgain")), QStringLiteral("90"));
    }

    // In C++ a literal converts to bool by a built-in conversion, which is preferred over building
    // a QString. Without a form that takes the literal as text, the call would pick the flag and
    // store "1" instead of "Float".
    void writeLiteralIsText()
    {
        // A string literal must not turn into a flag.
        Store::writeSetting(QStringLiteral("asample"), "Float");
        QCOMPARE(Settings::get().asample, QStringLiteral("Float"));
        QCOMPARE(storedText(QStringLiteral("asample")), QStringLiteral("Float"));
    }

    // The rows expect the base, a slash and the first two letters of the language in lower case:
    // Kurdi gives ku. A shorter name gives what it has, and an empty one leaves the bare slash.
    void helpBase_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("base");
        QTest::newRow("English") << "English" << "help.example/en";
        QTest::newRow("Farsi") << "Farsi" << "help.example/fa";
        QTest::newRow("Kurdi") << "Kurdi" << "help.example/ku";
        QTest::newRow("Arabic") << "Arabic" << "help.example/ar";
        QTest::newRow("one letter") << "X" << "help.example/x";
        QTest::newRow("empty") << "" << "help.example/";
    }

    void helpBase()
    {
        QFETCH(QString, language);
        QFETCH(QString, base);
        QCOMPARE(Settings::makeHelpBase(QStringLiteral("help.example"), language), base);
    }

private:
    // Holds the stores of all cases and deletes them from disk when the test object goes.
    QTemporaryDir dir_;
    int case_ = 0;
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
