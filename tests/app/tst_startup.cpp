// Start-up without main(): application set-up, the language choice, the translator and
// writing direction, the store error dialog and the store error report of the window.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "app/Startup.h"
#include "app/Win.h"
#include "platform/Relaunch.h"
#include "resources/BuildSettings.h"
#include "store/Settings.h"
#include "store/Store.h"
#include "widgets/UiContext.h"
#include "widgets/WDialog.h"

namespace {

// A translation table held in memory.
class TableTranslator : public QTranslator {
public:
    QHash<QString, QString> entries; // "context|key" -> text
    QString translate(const char *context, const char *key, const char *, int) const override
    {
        // An unknown key gives a null string, which Qt reads as "not translated here": it asks the
        // next translator and in the end returns the key itself.
        return entries.value(QLatin1String(context) + QLatin1Char('|') + QLatin1String(key));
    }
    // The base class judges by loaded table data, and this class loads none; installTranslator()
    // reports failure for an empty translator.
    bool isEmpty() const override { return false; }
};

// What a dialog showed when it was run.
struct Seen {
    QString title;
    // Filled only when the dialog's body is a label; a list body fills rows and current instead.
    QString message;
    QStringList buttons;
    QStringList rows;
    // The text of the list's current row, empty when no row is current.
    QString current;
    bool modal = false;
    bool frameless = false;
    bool hasParent = false;
};

// Copies what the tests compare into plain values, because the dialog may be answered and
// destroyed before the checks run. The kind of body widget decides which fields are filled.
Seen look(WDialog *dialog)
{
    Seen seen;
    seen.title = dialog->title();
    for (QPushButton *button : dialog->buttons())
        seen.buttons << button->text();
    if (auto *label = qobject_cast<QLabel *>(dialog->body()))
        seen.message = label->text();
    if (auto *list = qobject_cast<QListWidget *>(dialog->body())) {
        for (int i = 0; i < list->count(); ++i)
            seen.rows << list->item(i)->text();
        seen.current = list->currentItem() ? list->currentItem()->text() : QString();
    }
    seen.modal = dialog->windowModality() == Qt::ApplicationModal;
    seen.frameless = dialog->windowFlags().testFlag(Qt::FramelessWindowHint);
    seen.hasParent = dialog->parentWidget() != nullptr;
    return seen;
}

// Reads the configs table directly over the default database connection, so a test can tell that a
// value reached the store and not only Settings. The marker text keeps a failed query or an absent
// row apart from a stored empty value. The store must be open.
QString storedText(const QString &key)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT val FROM configs WHERE key=?"));
    query.addBindValue(key);
    if (!query.exec() || !query.next())
        return QStringLiteral("<no row>");
    return query.value(0).toString();
}

bool haveTables()
{
    return QFile::exists(QStringLiteral(":/qm/English")) && QFile::exists(QStringLiteral(":/qm/Arabic"));
}

} // namespace

// init() and cleanup() run around every test function and every data row. init() gives the row a
// new store folder, fresh settings and hooks that answer dialogs and count relaunches; the tests
// then steer the answer through choice_ and read the results from seen_ and launches_. Tests that
// need another answer replace the hook themselves.
class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        Startup::prepare(*qApp);
    }

    void init()
    {
        seen_.clear();
        choice_ = -1;
        // Only the name is chosen here, "user1" for the first row, "user2" for the next; the
        // folder is not created, and newUser() relies on that.
        folder_ = dir_.path() + QStringLiteral("/user") + QString::number(++case_);
        Store::setFolder(folder_);
        // Both objects live as long as the process, so a language or direction left by one row
        // would otherwise be seen by the next.
        Settings::get() = Settings();
        UiContext::get() = UiContext();
        // Takes the place of a real relaunch: it counts the request and reports success.
        Platform::setRelaunchHook([this] {
            ++launches_;
            return true;
        });
        launches_ = 0;
        // Every dialog is looked at, then answered: pick row `choice_` if one is set,
        // then click the first button.
        WDialog::setAnswer([this](WDialog *dialog) {
            // Looked at before any row is picked, so Seen::current holds the dialog's own
            // preselection and not choice_.
            seen_ << look(dialog);
            // With choice_ at -1 the preselected row stays and is what the click confirms.
            if (auto *list = qobject_cast<QListWidget *>(dialog->body()); list && choice_ >= 0)
                list->setCurrentRow(choice_);
            if (!dialog->buttons().isEmpty())
                dialog->buttons().first()->click();
        });
    }

    void cleanup()
    {
        // The hooks capture this test object, so they are taken out before anything else is torn
        // down.
        WDialog::setAnswer({});
        Platform::setRelaunchHook({});
        Store::close();
        Store::setFolder(QString());
        // Objects given to deleteLater() normally wait for an event loop; deleting them here keeps
        // one row's widgets from living on into the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void prepareConfiguresApplication()
    {
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Corvanta"));
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("5.3.3.33"));
        // The id of the installed desktop entry and icon.
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.corvanta.Corvanta"));
        QCOMPARE(QApplication::palette().color(QPalette::Disabled, QPalette::Light).alpha(), 0);
        // The transparency comes from the colour's alpha alone: the brush is still a solid one and
        // not Qt::NoBrush.
        QCOMPARE(QApplication::palette().brush(QPalette::Disabled, QPalette::Light).style(), Qt::SolidPattern);
        // The order matters: between style sheet rules of equal weight the later one wins, so the
        // focus rules override the general ones.
        QCOMPARE(qApp->styleSheet(), Startup::styleSheet() + Startup::focusStyleSheet());
    }

    void languages_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("build") << "English&Farsi" << QStringList({"English", "Farsi"});
        QTest::newRow("one") << "English" << QStringList({"English"});
        // Two separators in a row give an empty entry, so "English&&Farsi" has three entries and
        // Farsi is at index 2.
        QTest::newRow("empty part kept") << "English&&Farsi" << QStringList({"English", "", "Farsi"});
        QTest::newRow("four") << "English&Farsi&Kurdi&Arabic" << QStringList({"English", "Farsi", "Kurdi", "Arabic"});
    }

    void languages()
    {
        QFETCH(QString, list);
        QFETCH(QStringList, entries);
        QCOMPARE(Startup::languages(list), entries);
    }

    // The rows pin down this order: a preferred language that is set is looked up alone, the
    // system language counts only when none is preferred, and a search without a match gives row
    // 1.
    void preselectedRow_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QString>("system");
        QTest::addColumn<int>("row");
        const QStringList build = {"English", "Farsi"};
        // "fa" is not the name of an entry, so Farsi is chosen by its position as second row. The
        // system's English, which would be row 0, is not considered.
        QTest::newRow("build: no match, second row") << build << "fa" << "English" << 1;
        QTest::newRow("preferred matches") << build << "English" << "Persian" << 0;
        QTest::newRow("preferred wins over system") << build << "Farsi" << "English" << 1;
        QTest::newRow("no preferred: system") << QStringList({"Farsi", "English", "Kurdi"}) << "" << "English" << 1;
        QTest::newRow("no preferred: system first") << build << "" << "English" << 0;
        QTest::newRow("no preferred, no match") << QStringList({"Farsi", "Kurdi", "Arabic"}) << "" << "English" << 1;
        // The fallback is again row 1 although the system language is in the list, because a
        // preferred language is set.
        QTest::newRow("preferred set, system ignored") << QStringList({"English", "Farsi", "Arabic"}) << "xx" << "English" << 1;
    }

    void preselectedRow()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, preferred);
        QFETCH(QString, system);
        QFETCH(int, row);
        QCOMPARE(Startup::preselectedRow(entries, preferred, system), row);
    }

    // The choice is the row to pick, or -1 to keep the preselected one; dialogs is how many are
    // expected, and current is the row's text before the pick.
    void chooseLanguage_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("dialogs");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("stored");
        // Taken from the machine at run time, so the last row holds under whatever locale the test
        // runs.
        const QString system = QLocale::languageToString(QLocale::system().language());
        QTest::newRow("build, keep") << "English&Farsi" << "fa" << -1 << 1 << "Farsi" << "Farsi";
        QTest::newRow("build, pick English") << "English&Farsi" << "fa" << 0 << 1 << "Farsi" << "English";
        // With one language there is nothing to ask: no dialog appears, yet the language is
        // stored.
        QTest::newRow("single language") << "English" << "fa" << -1 << 0 << "" << "English";
        QTest::newRow("preferred English") << "English&Farsi" << "English" << -1 << 1 << "English" << "English";
        // The system language stands third, at index 2, so that the fallback to row 1 would give
        // Kurdi and be noticed.
        QTest::newRow("system language") << "Farsi&Kurdi&" + system << "" << -1 << 1 << system << system;
    }

    void chooseLanguage()
    {
        QFETCH(QString, list);
        QFETCH(QString, preferred);
        QFETCH(int, choice);
        QFETCH(int, dialogs);
        QFETCH(QString, current);
        QFETCH(QString, stored);
        // The choice is written to the store, so it has to be open before the call.
        QVERIFY(Store::open());
        choice_ = choice;
        QCOMPARE(Startup::chooseLanguage(list, preferred), stored);
        QCOMPARE(seen_.size(), dialogs);
        // Rows that expect no dialog leave seen_ empty, and first() must not be called on an empty
        // list.
        if (dialogs) {
            const Seen &dialog = seen_.first();
            QCOMPARE(dialog.title, QStringLiteral("Corvanta Language"));
            QCOMPARE(dialog.rows, Startup::languages(list));
            QCOMPARE(dialog.current, current);
            QCOMPARE(dialog.buttons, QStringList({"Select"}));
            QVERIFY(dialog.modal);
            QVERIFY(dialog.frameless);
            QVERIFY(!dialog.hasParent);
        }
        // The same language must come back as the return value, in the settings in memory and in
        // the stored row.
        QCOMPARE(Settings::get().plang, stored);
        QCOMPARE(storedText(QStringLiteral("plang")), stored);
    }

    void chooseLanguageClosedWithoutButton()
    {
        QVERIFY(Store::open());
        // Becomes null by itself when the dialog is destroyed, which makes the check at the end
        // possible.
        QPointer<WDialog> shown;
        WDialog::setAnswer([&shown](WDialog *dialog) {
            shown = dialog;
            // Row 0 differs from the preselected Farsi, so the result shows that the current row
            // counts even when the dialog is closed without its button.
            qobject_cast<QListWidget *>(dialog->body())->setCurrentRow(0);
            dialog->reject(); // Escape
        });
        QCOMPARE(Startup::chooseLanguage(QStringLiteral("English&Farsi"), QStringLiteral("fa")), QStringLiteral("English"));
        QCOMPARE(storedText(QStringLiteral("plang")), QStringLiteral("English"));
        // Checked before cleanup() handles deferred deletions, so the dialog must already be gone
        // when chooseLanguage() returns.
        QVERIFY2(shown.isNull(), "a dialog closed without its button is left behind");
    }

    // The whole start on an empty disk: the store is created, the language asked once and stored,
    // and the help address, translator, direction and window follow from it.
    void newUser()
    {
        QVERIFY(!QFile::exists(folder_));
        choice_ = 0; // English
        // Owns the window and the translator. As a local it is destroyed before cleanup() closes
        // the store.
        Startup::Session session;
        QVERIFY(Startup::start(session));
        QVERIFY(QFile::exists(folder_ + QStringLiteral("/qz5.db")));
        QCOMPARE(Store::version(), 1);
        QCOMPARE(seen_.size(), 1);
        // The preselection was Farsi while English was picked, so the values below come from the
        // answer and not from the default.
        QCOMPARE(seen_.first().current, QStringLiteral("Farsi"));
        QCOMPARE(storedText(QStringLiteral("plang")), QStringLiteral("English"));
        QCOMPARE(Settings::get().helpBase, Build::helpHost() + QStringLiteral("/en"));
        QCOMPARE(UiContext::get().helpBase, Settings::get().helpBase);
        QVERIFY(session.window);
        QVERIFY(session.window->isVisible());
        QCOMPARE(Win::instance(), session.window.get());
        QVERIFY(session.translator);
        // Tested first, so that absent resources are reported as such and not as a translator that
        // failed to load.
        QVERIFY2(haveTables(), "the translation tables are missing from the resources");
        QVERIFY(!session.translator->isEmpty());
        QVERIFY(Settings::get().ltr);
        QVERIFY(UiContext::get().ltr);
    }

    void storedLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("ltr");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("English") << "English" << true << "/en";
        QTest::newRow("Farsi") << "Farsi" << false << "/fa";
        QTest::newRow("Kurdi") << "Kurdi" << false << "/ku";
        // A table need not say "rtl" to be right to left: whatever is not exactly "ltr" counts as
        // such, as direction_data() shows.
        QTest::newRow("Arabic lacks direction") << "Arabic" << false << "/ar";
    }

    void storedLanguage()
    {
        QFETCH(QString, language);
        QFETCH(bool, ltr);
        QFETCH(QString, suffix);
        // Plays the part of an earlier run: the language is written, the store closed and the
        // settings reset, so start() can learn it only from the store.
        QVERIFY(Store::open());
        Store::writeSetting(QStringLiteral("plang"), language);
        Store::close();
        Settings::get() = Settings();

        Startup::Session session;
        QVERIFY(Startup::start(session));
        QVERIFY2(seen_.isEmpty(), "a stored language was asked again");
        QCOMPARE(Settings::get().plang, language);
        QCOMPARE(Settings::get().helpBase, Build::helpHost() + suffix);
        QCOMPARE(UiContext::get().helpBase, Settings::get().helpBase);
        QVERIFY2(haveTables(), "the translation tables are missing from the resources");
        QVERIFY2(!session.translator->isEmpty(), "the table was not loaded");
        QCOMPARE(Settings::get().ltr, ltr);
        QCOMPARE(UiContext::get().ltr, ltr);
        // The window goes first, while the table its texts come from is still installed.
        session.window.reset();
        session.translator.reset();
        // With the translator destroyed the key comes back unchanged, which shows that no table
        // stays installed after the session.
        QCOMPARE(QCoreApplication::translate("QObject", "direction"), QStringLiteral("direction"));
    }

    void unusableStore()
    {
        QVERIFY(QDir().mkpath(folder_));
        // A plain file where a parent folder is needed makes creating the store fail whatever the
        // user's rights are; a folder without write permission would not stop root.
        QFile blocker(folder_ + QStringLiteral("/file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Store::setFolder(blocker.fileName() + QStringLiteral("/Corvanta"));
        // A marker value: finding it again at the end shows that the failed start did not change
        // the language.
        Settings::get().plang = QStringLiteral("untouched");

        Startup::Session session;
        QVERIFY(!Startup::start(session));
        // start() returns false to say that the program should not go on, while the exit code
        // stays 0.
        QCOMPARE(session.exitCode, 0);
        QVERIFY(!session.window);
        QVERIFY(!Win::instance());
        QCOMPARE(seen_.size(), 1);
        // No language is known without the store: the English table speaks, not the keys.
        QCOMPARE(seen_.first().message,
                 QStringLiteral("<div>The program's database could not be opened. Make sure the program's data "
                                "folder is accessible and the disk has free space, then start the program again.</div>"));
        QCOMPARE(seen_.first().buttons, QStringList({"Close the Program"}));
        QVERIFY(!seen_.first().hasParent);
        // The table goes with the dialog.
        QCOMPARE(QCoreApplication::translate("QObject", "Close APP"), QStringLiteral("Close APP"));
        QCOMPARE(Settings::get().plang, QStringLiteral("untouched"));
        // Only the blocking file is there, so the failed attempt left nothing behind.
        QCOMPARE(QDir(folder_).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList({"file"}));
    }

    // A table in ":/qm/" is found by its name without the ".qm" suffix.
    void tableByName()
    {
        std::unique_ptr<QTranslator> translator = Startup::installTranslator(QStringLiteral("Testish"));
        QVERIFY(!translator->isEmpty());
        // The answer comes from the table just installed: after the reset below the key
        // "direction" stands for itself, is not "ltr", and the result turns false.
        QVERIFY(Startup::directionIsLtr());
        QCOMPARE(QCoreApplication::translate("Win", "Reset APP"), QStringLiteral("Reset the Program"));
        translator.reset();
        QVERIFY(!Startup::directionIsLtr());
    }

    void dbErrorTranslated()
    {
        QVERIFY(Store::open());
        // This answer only looks and clicks nothing, so the button's reset is not set off.
        WDialog::setAnswer([this](WDialog *dialog) { seen_ << look(dialog); });
        std::unique_ptr<QTranslator> translator = Startup::installTranslator(QStringLiteral("Testish"));
        // TransactionError has the value 3 in Qt, which is the number in the expected message.
        QVERIFY(Win::DbError(QSqlError(QStringLiteral("disk full"), QString(), QSqlError::TransactionError)));
        QCOMPARE(seen_.size(), 1);
        QCOMPARE(seen_.first().message, QStringLiteral("<div>Error 3 in the database.</div><div>disk full</div>"));
        QCOMPARE(seen_.first().buttons, QStringList({"Reset the Program"}));
        // No window exists in this test, so the dialog has no parent; dbError() covers the case
        // with a window.
        QVERIFY(!seen_.first().hasParent);
    }

    // An unknown language still gives a translator object, so callers get an empty one and not
    // null. Without a table the direction is right to left.
    void missingTable()
    {
        const std::unique_ptr<QTranslator> translator = Startup::installTranslator(QStringLiteral("Klingon"));
        QVERIFY(translator);
        QVERIFY(translator->isEmpty());
        QVERIFY(!Startup::directionIsLtr());
    }

    // The direction is the translation of "direction" in the context "QObject", compared exactly:
    // case, spaces and context all count.
    void direction_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ltr");
        QTest::newRow("ltr") << "QObject" << "ltr" << true;
        QTest::newRow("rtl") << "QObject" << "rtl" << false;
        // Empty text means that direction() puts no entry into the table at all, not that the
        // entry is empty.
        QTest::newRow("absent") << "QObject" << "" << false;
        QTest::newRow("other case") << "QObject" << "LTR" << false;
        QTest::newRow("other context") << "Win" << "ltr" << false;
        QTest::newRow("padded") << "QObject" << "ltr " << false;
    }

    void direction()
    {
        QFETCH(QString, context);
        QFETCH(QString, text);
        QFETCH(bool, ltr);
        TableTranslator table;
        if (!text.isEmpty())
            table.entries.insert(context + QStringLiteral("|direction"), text);
        QCoreApplication::installTranslator(&table);
        QCOMPARE(Startup::directionIsLtr(), ltr);
        // The table is a local object, so it is taken out before it goes out of scope.
        QCoreApplication::removeTranslator(&table);
    }

    void windowShowsItself()
    {
        QVERIFY(!Win::instance());
        {
            // No show() is called: the constructor makes the window visible and sets instance(),
            // and the end of this block clears it again.
            Win window;
            QVERIFY(window.isVisible());
            QCOMPARE(Win::instance(), &window);
        }
        QVERIFY(!Win::instance());
    }

    void dbErrorIgnoresNoError()
    {
        // A default QSqlError has the type NoError; the return value false tells the caller that
        // there was nothing to report.
        QVERIFY(!Win::DbError(QSqlError()));
        QVERIFY(seen_.isEmpty());
    }

    void dbError_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("driverText");
        QTest::addColumn<QString>("message");
        // The number in the message is Qt's error type: StatementError is 2, ConnectionError 1 and
        // UnknownError 4. Without a table the untranslated key supplies the wording.
        QTest::newRow("statement") << int(QSqlError::StatementError) << "no such table: courses"
                                   << "<div>DB 2 Error.</div><div>no such table: courses</div>";
        QTest::newRow("connection") << int(QSqlError::ConnectionError) << "unable to open database file"
                                    << "<div>DB 1 Error.</div><div>unable to open database file</div>";
        // The message is HTML, so the driver's text is escaped: "<b>" must be shown as typed and
        // not turn the rest bold.
        QTest::newRow("markup stays text") << int(QSqlError::UnknownError) << "near \"<b>\": syntax error"
                                           << "<div>DB 4 Error.</div><div>near &quot;&lt;b&gt;&quot;: syntax error</div>";
    }

    void dbError()
    {
        QFETCH(int, type);
        QFETCH(QString, driverText);
        QFETCH(QString, message);
        QVERIFY(Store::open());
        WDialog::setAnswer([this](WDialog *dialog) { seen_ << look(dialog); });
        // With a window in place the dialog gets a parent, unlike in dbErrorTranslated().
        Win window;
        QVERIFY(Win::DbError(QSqlError(driverText, QString(), QSqlError::ErrorType(type))));
        QCOMPARE(seen_.size(), 1);
        QCOMPARE(seen_.first().message, message);
        QCOMPARE(seen_.first().buttons, QStringList({"Reset APP"}));
        QVERIFY(seen_.first().hasParent);
        // The dialog was not answered, so reporting alone neither relaunches the program nor
        // closes the store.
        QCOMPARE(launches_, 0);
        QVERIFY(Store::isOpen());
    }

    // Uses the answer from init(), which clicks the first button. That one click closes the store,
    // deletes its file and asks for one relaunch.
    void dbErrorResets()
    {
        QVERIFY(Store::open());
        QVERIFY(QFile::exists(Store::path()));
        QVERIFY(Win::DbError(QSqlError(QStringLiteral("disk I/O error"), QString(), QSqlError::StatementError)));
        QCOMPARE(seen_.size(), 1);
        QCOMPARE(launches_, 1);
        QVERIFY(!Store::isOpen());
        QVERIFY(!QFile::exists(Store::path()));
    }

private:
    // Holds the store folders of all rows and is removed with them when the test object is
    // destroyed.
    QTemporaryDir dir_;
    QString folder_;
    QList<Seen> seen_;
    // Row to pick in a list dialog, or -1 to keep the preselected one; set it before the call that
    // shows the dialog.
    int choice_ = -1;
    int launches_ = 0;
    // Not reset by init(): it grows with each row, so no row finds a store that an earlier one
    // left.
    int case_ = 0;
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
