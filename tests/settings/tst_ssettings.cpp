// The settings page against a store of its own: what each control shows for stored
// values, what each change writes, the night-download window handed to the queue, the
// buffer slider, the language restart and the database reset.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTranslator>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include "engine/audio/CaptureSoundDevice.h"
#include "engine/audio/QtSoundDevice.h"
#include "platform/Relaunch.h"
#include "resources/Resources.h"
#include "settings/SSettings.h"
#include "store/Settings.h"
#include "store/Store.h"
#include "widgets/BButton.h"
#include "widgets/WDialog.h"
#include "widgets/WSlider.h"

namespace {

// Writes one settings row directly, bypassing the page and the record, so a test has to load the
// settings afterwards to see it. REPLACE lets a test overwrite a key. On failure QVERIFY2 returns
// from this helper alone: the test is marked failed, but its caller carries on.
void storeRow(const QString &key, const QString &val)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("REPLACE INTO configs (key, val) VALUES (?, ?)"));
    query.addBindValue(key);
    query.addBindValue(val.toUtf8());
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
}

// Reads a row back as the database holds it, independent of the record in memory. The marker text
// keeps a missing row apart from a row with an empty value; a failed query gives the marker too.
QString storedText(const QString &key)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT val FROM configs WHERE key=?"));
    query.addBindValue(key);
    if (!query.exec() || !query.next())
        return QStringLiteral("<no row>");
    return QString::fromUtf8(query.value(0).toByteArray());
}

// Snapshot of the whole table, compared before and after an action to prove that no key was added,
// changed or dropped. The map is ordered by key, so the order in which the database returns rows
// has no influence.
QMap<QString, QString> allRows()
{
    QMap<QString, QString> rows;
    QSqlQuery query(QStringLiteral("SELECT key, val FROM configs"));
    while (query.next())
        rows.insert(query.value(0).toString(), QString::fromUtf8(query.value(1).toByteArray()));
    return rows;
}

// The record's field of a key, as text, so tables can name fields.
QString recordText(const QString &key)
{
    const Settings &s = Settings::get();
    // Built anew on each call, so it shows the record as it is now. Numbers become decimal text,
    // which lets a test compare them with the stored text directly; a key missing here yields a
    // marker instead of an empty string.
    const QHash<QString, QString> all = {
        {"plang", s.plang}, {"ppause", QString::number(s.ppause)}, {"pcont", QString::number(s.pcont)},
        {"pcache", QString::number(s.pcache)}, {"dlfrom", QString::number(s.dlfrom)},
        {"dltill", QString::number(s.dltill)}, {"vlow", QString::number(s.vlow)},
        {"vgpu", QString::number(s.vgpu)}, {"vquality", QString::number(s.vquality)},
        {"adevice", s.adevice}, {"arate", QString::number(s.arate)}, {"asample", s.asample},
        {"amono", QString::number(s.amono)}, {"aamp", QString::number(s.aamp)},
        {"pnext", QString::number(s.pnext)},
    };
    return all.value(key, QStringLiteral("<no field>"));
}

// What a control shows, in one textual form for every kind of control.
QString stateOf(QWidget *w)
{
    if (auto *box = qobject_cast<QComboBox *>(w))
        return box->currentText();
    // The common base class covers check boxes and radio buttons alike.
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        return button->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
    if (auto *slider = qobject_cast<QSlider *>(w))
        return QString::number(slider->value());
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text();
    return QStringLiteral("<unknown control>");
}

// The texts as displayed, in list order; the data behind the items is not looked at.
QStringList items(QComboBox *box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

// Both ends are included: hours(21, 24) gives 21, 22, 23, 24. A first hour above the last gives an
// empty list.
QStringList hours(int first, int last)
{
    QStringList list;
    for (int h = first; h <= last; ++h)
        list << QString::number(h);
    return list;
}

// Works for dialogs whose body is a plain label; another kind of body gives an empty string, which
// then fails the caller's comparison.
QString messageOf(WDialog *dialog)
{
    auto *label = qobject_cast<QLabel *>(dialog->body());
    return label ? label->text() : QString();
}

// Keeps the dialog's own button order, which the tests compare and which farsiTexts() relies on
// when it presses the first button.
QStringList buttonTexts(WDialog *dialog)
{
    QStringList list;
    for (QPushButton *b : dialog->buttons())
        list << b->text();
    return list;
}

// One notch of the mouse wheel over the middle of `target`, as the window system delivers
// it: the toolkit first hands the focus to a control that takes it by wheel, and an event
// nobody takes travels on to the parents.
void turnWheel(QWidget *target, int notches)
{
    const QPoint at = target->rect().center();
    // One notch is 120 units of angle. A positive value turns the wheel away from the user, which
    // scrolls up and moves a combo box towards its first item; a negative one does the opposite.
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // The toolkit gives focus by wheel for events marked as coming from the window system.
    // sendEvent() would clear that mark, so the event goes through notify() directly; otherwise
    // the test could not notice a control that grabs the focus when scrolled over.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(target, &wheel);
}

// Stands for the main window: it either closes (hides) or refuses, as an active exam does.
class Host : public QWidget
{
public:
    // When true, closeEvent() ignores the event, so close() returns false and the window stays
    // visible.
    bool refuse = false;
    // Counts attempts, including refused ones, so a test can tell "was never asked to close" from
    // "was asked and said no".
    int closes = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        ++closes;
        if (refuse)
            event->ignore();
        else
            event->accept();
    }
};

// QDesktopServices finds the receiving slot by its name, so open() has to stay a declared slot
// with a single QUrl parameter.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

} // namespace

// Checks the page control by control, with the database, the record in memory and the recorded
// callback calls as three separate witnesses. init() gives each data row an empty store; the test
// then writes the rows it needs and builds the page with makePage(), which loads them. Controls
// are found by object name, which for most of them is also the settings key. cleanup() removes the
// page and the hooks before closing the store. Test slots run in the order of their declaration,
// so that order matters.
class TestSSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void structure();
    void initialState_data();
    void initialState();
    void checkBoxes_data();
    void checkBoxes();
    void combos_data();
    void combos();
    void quality_data();
    void quality();
    void outputs();
    void windowAtStart_data();
    void windowAtStart();
    void windowChanges_data();
    void windowChanges();
    void noQueue();
    void bufferDrag();
    void bufferWheel();
    void wheelScrollsThePage_data();
    void wheelScrollsThePage();
    void help_data();
    void help();
    void mirrored();
    void farsiTexts();
    void language_data();
    void language();
    // Last: the reset quits the application object, which later event loops would see.
    void reset_data();
    void reset();

private:
    SSettings *makePage(QWidget *parent = nullptr);
    // Looks up a child of the current page by object name and type. It returns null with a warning
    // when there is no page, no such name, or a child of another type, so callers verify the
    // result before they use it. control<QWidget>() accepts a control of whatever kind.
    template <typename T> T *control(const QString &name)
    {
        T *w = m_page ? m_page->findChild<T *>(name) : nullptr;
        if (!w)
            qWarning("no control %s", qPrintable(name));
        return w;
    }

    // Holds the store folders of the whole run and is deleted with the test object, after the last
    // store has been closed.
    QTemporaryDir m_dir;
    // Raised once per data row by init(), so no two rows share a folder. reset() reuses the
    // current number for its course folder.
    int m_case = 0;
    // Shared by the pages of this class; pages hold its address, and as a member it outlives them.
    CaptureSoundDevice m_sound;
    // Several tests give the page a parent that lives on the stack and deletes it at the end of
    // the test. The guarded pointer then turns null, so cleanup() doesn't delete the page a second
    // time.
    QPointer<SSettings> m_page;
    QStringList m_calls; // Window calls as "from,till"
    // Counted by the hook that init() installs, in place of a real restart.
    int m_relaunches = 0;
};

void TestSSettings::initTestCase()
{
    QVERIFY(m_dir.isValid());
    corvantaInitResources();
    // Tests close windows of their own; that must not end the run.
    qApp->setQuitOnLastWindowClosed(false);
    // The middle output belongs to another realm than the default one at index 0. It is there to
    // be left out: the page is expected to offer Speakers A and Speakers B but not hw:0,0.
    m_sound.setOutputs({{QStringLiteral("default"), QStringLiteral("Speakers A")},
                        {QStringLiteral("alsa"), QStringLiteral("hw:0,0")},
                        {QStringLiteral("default"), QStringLiteral("Speakers B")}},
                       0);
}

void TestSSettings::init()
{
    const QString folder = m_dir.filePath(QStringLiteral("store%1").arg(++m_case));
    Store::setFolder(folder);
    QVERIFY(Store::open(folder));
    // Brings the record back to its defaults from the empty store, so values changed by the
    // preceding row don't leak into this one.
    Store::loadSettings();
    m_calls.clear();
    m_relaunches = 0;
    // Returning true tells the caller that the relaunch succeeded, while this process merely
    // counts it.
    Platform::setRelaunchHook([this] {
        ++m_relaunches;
        return true;
    });
}

void TestSSettings::cleanup()
{
    // The page goes first, while the store is still open. Deleting is harmless when a parent has
    // already taken the page along, as the pointer is null by then.
    delete m_page;
    // Answer handlers capture locals of the test that set them, so they must not survive it.
    WDialog::setAnswer({});
    Platform::setRelaunchHook({});
    Store::close();
    Store::setFolder(QString());
}

// Builds the page under test and remembers it for control(). The caller or the parent doesn't have
// to delete it, as cleanup() does so if it still exists. A test that needs rows in the store must
// write them before this call.
SSettings *TestSSettings::makePage(QWidget *parent)
{
    // init() loaded the settings before the test wrote its rows, so they are read again here;
    // without this the page would show defaults.
    Store::loadSettings();
    // The constructor already reports the initial window, so m_calls normally holds one entry when
    // this returns.
    m_page = new SSettings([this](int from, int till) { m_calls << QStringLiteral("%1,%2").arg(from).arg(till); },
                           &m_sound, parent);
    return m_page;
}

void TestSSettings::structure()
{
    SSettings *page = makePage();
    QCOMPARE(page->title()->text(), QStringLiteral("Settings"));
    QCOMPARE(page->helpButton()->iconName(), QStringLiteral("help"));
    QCOMPARE(page->helpButton()->toolTip(), QStringLiteral("Settings Help"));
    QCOMPARE(page->helpButton()->size(), QSize(30, 30));
    // The help button has to be the last item of the header row, whatever else the row contains.
    QCOMPARE(page->headerRow()->indexOf(page->helpButton()), page->headerRow()->count() - 1);

    auto *form = qobject_cast<QFormLayout *>(page->content()->layout());
    QVERIFY(form);
    QCOMPARE(form->contentsMargins(), QMargins(15, 15, 15, 15));
    QCOMPARE(form->horizontalSpacing(), 15);
    QCOMPARE(form->verticalSpacing(), 10);

    // Section titles in order, each spanning the form; only the first sits at the top.
    QStringList titles;
    QList<QMargins> margins;
    for (int row = 0; row < form->rowCount(); ++row) {
        // A row made of a label and a field has no spanning item, so this is null there and the
        // row is passed over. The object name then separates section titles from other spanning
        // labels.
        QLayoutItem *item = form->itemAt(row, QFormLayout::SpanningRole);
        auto *label = item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
        if (label && label->objectName() == QLatin1String("sect")) {
            titles << label->text();
            margins << label->contentsMargins();
        }
    }
    QCOMPARE(titles, (QStringList{"General Settings", "Night Download", "Network Settings", "Video Settings",
                                  "Audio Settings"}));
    QCOMPARE(margins.first(), QMargins(0, 0, 0, 5));
    for (int i = 1; i < margins.size(); ++i)
        QCOMPARE(margins[i], QMargins(0, 15, 0, 5));

    auto *reset = page->findChild<QPushButton *>(QStringLiteral("reset"));
    QVERIFY(reset);
    QVERIFY(reset->isFlat());
    QCOMPARE(reset->text(), QStringLiteral("Reset Database"));
    int resetRow = -1;
    QFormLayout::ItemRole role;
    form->getWidgetPosition(reset, &resetRow, &role);
    QCOMPARE(role, QFormLayout::SpanningRole);

    auto *from = control<QComboBox>(QStringLiteral("dlfrom"));
    QVERIFY(from);
    // Off comes first, followed by the 24 possible starting hours. 24 itself is not a start, it
    // can only be an end.
    QCOMPARE(items(from), QStringList{"Off"} + hours(0, 23));
    QCOMPARE(items(control<QComboBox>(QStringLiteral("asample"))),
             (QStringList{"Auto", "Float", "Int16", "Int32", "UInt8"}));
    QCOMPARE(items(control<QComboBox>(QStringLiteral("arate"))),
             (QStringList{"Auto", "48000", "44100", "32000", "24000", "22050", "16000", "12000", "11025", "8000"}));
    QCOMPARE(items(control<QComboBox>(QStringLiteral("plang"))), (QStringList{"English", "Farsi"}));
    QCOMPARE(stateOf(control<QLabel>(QStringLiteral("buffer"))), QStringLiteral("Buffer 2MB"));
    auto *buffer = control<QLabel>(QStringLiteral("buffer"));
    QVERIFY(buffer->width() >= 70);
    // The label must fit its longest text, the one for the slider's maximum of 99, and equal
    // minimum and maximum widths fix its size. Otherwise the slider beside it would shift as the
    // digits change during a drag.
    QVERIFY(buffer->width() >= buffer->fontMetrics().horizontalAdvance(QStringLiteral("Buffer 99MB")));
    QCOMPARE(buffer->minimumWidth(), buffer->maximumWidth());
    auto *slider = control<WSlider>(QStringLiteral("pcache"));
    QCOMPARE(slider->minimum(), 1);
    QCOMPARE(slider->maximum(), 99);
}

void TestSSettings::initialState_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored"); // empty = no row
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("shown");

    QTest::newRow("plang Farsi") << "plang" << "Farsi" << "plang" << "Farsi";
    // A stored value that matches no item falls back to the first one on screen, while the row
    // itself must stay as it is.
    QTest::newRow("plang not in the list") << "plang" << "Kurdi" << "plang" << "English";
    QTest::newRow("pcont default") << "pcont" << "" << "pcont" << "on";
    QTest::newRow("pcont off") << "pcont" << "0" << "pcont" << "off";
    QTest::newRow("ppause on") << "ppause" << "1" << "ppause" << "on";
    QTest::newRow("pnext default") << "pnext" << "" << "pnext" << "on";
    QTest::newRow("pnext off") << "pnext" << "0" << "pnext" << "off";
    QTest::newRow("pcache 40 slider") << "pcache" << "40" << "pcache" << "40";
    QTest::newRow("pcache 40 label") << "pcache" << "40" << "buffer" << "Buffer 40MB";
    QTest::newRow("pcache 0 loads as 1") << "pcache" << "0" << "buffer" << "Buffer 1MB";
    // The slider ends at 99, so a stored 100 is shown at its end without being rewritten.
    QTest::newRow("pcache 100 past the slider") << "pcache" << "100" << "pcache" << "99";
    QTest::newRow("vlow on") << "vlow" << "1" << "vlow" << "on";
    QTest::newRow("vgpu default") << "vgpu" << "" << "vgpu" << "off";
    QTest::newRow("vgpu on") << "vgpu" << "1" << "vgpu" << "on";
    QTest::newRow("vquality default") << "vquality" << "" << "vquality1" << "on";
    QTest::newRow("vquality 2 medium") << "vquality" << "2" << "vquality2" << "on";
    QTest::newRow("vquality 2 not high") << "vquality" << "2" << "vquality1" << "off";
    // Here the value is corrected on loading: 7 lies above the range of 1 to 3 and selects the
    // third button.
    QTest::newRow("vquality 7 loads as low") << "vquality" << "7" << "vquality3" << "on";
    QTest::newRow("adevice default") << "adevice" << "" << "adevice" << "Default Output Device";
    QTest::newRow("adevice present") << "adevice" << "Speakers B" << "adevice" << "Speakers B";
    QTest::newRow("adevice gone") << "adevice" << "Headset" << "adevice" << "Default Output Device";
    // This output does exist in m_sound, but in another realm, so it counts as absent just like an
    // unplugged device.
    QTest::newRow("adevice of another realm") << "adevice" << "hw:0,0" << "adevice" << "Default Output Device";
    QTest::newRow("asample Int32") << "asample" << "Int32" << "asample" << "Int32";
    QTest::newRow("asample unknown") << "asample" << "Double" << "asample" << "Auto";
    QTest::newRow("arate 0") << "arate" << "0" << "arate" << "Auto";
    QTest::newRow("arate 44100") << "arate" << "44100" << "arate" << "44100";
    QTest::newRow("arate not listed") << "arate" << "12345" << "arate" << "Auto";
    // Values other than 0 tick the box, not just 1.
    QTest::newRow("amono 3") << "amono" << "3" << "amono" << "on";
    QTest::newRow("aamp 0") << "aamp" << "0" << "aamp" << "off";
    QTest::newRow("aamp 2") << "aamp" << "2" << "aamp" << "on";
}

void TestSSettings::initialState()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, control);
    QFETCH(QString, shown);

    if (!stored.isEmpty())
        storeRow(key, stored);
    // Taken after the row is written and before the page is built, so a difference later can only
    // come from the page.
    const QMap<QString, QString> before = allRows();
    makePage();
    // The local string named control hides the member template, hence the explicit this.
    QWidget *w = this->control<QWidget>(control);
    QVERIFY(w);
    QCOMPARE(stateOf(w), shown);
    // Showing the stored values writes nothing: a value that matches no item stays stored.
    QCOMPARE(allRows(), before);
    // These rows leave the night-download hours unset, so the page reports "off" exactly once
    // while it is built.
    QCOMPARE(m_calls, QStringList{"-1,0"});
}

void TestSSettings::checkBoxes_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("record");

    QTest::newRow("pcont off") << "pcont" << "" << "0" << "0";
    QTest::newRow("pcont on") << "pcont" << "0" << "1" << "1";
    QTest::newRow("ppause on") << "ppause" << "" << "1" << "1";
    QTest::newRow("pnext off") << "pnext" << "" << "0" << "0";
    QTest::newRow("pnext on") << "pnext" << "0" << "1" << "1";
    QTest::newRow("vlow on") << "vlow" << "" << "1" << "1";
    QTest::newRow("vgpu off") << "vgpu" << "1" << "0" << "0";
    QTest::newRow("amono on") << "amono" << "0" << "1" << "1";
    // An amplification of 2 shows as ticked; one click clears it and writes 0, and the earlier 2
    // is not kept anywhere.
    QTest::newRow("aamp 2 off") << "aamp" << "2" << "0" << "0";
    QTest::newRow("aamp on") << "aamp" << "" << "1" << "1";
}

void TestSSettings::checkBoxes()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, written);
    QFETCH(QString, record);

    if (!stored.isEmpty())
        storeRow(key, stored);
    makePage();
    auto *box = control<QCheckBox>(key);
    QVERIFY(box);
    // click() toggles the box and emits its signals as a user's click does, so the stored value
    // must be the opposite of the state shown at the start.
    box->click();
    QCOMPARE(storedText(key), written);
    // The record has to follow in the same step, because code that reads Settings::get() doesn't
    // look at the database again.
    QCOMPARE(recordText(key), record);
    QCOMPARE(box->isChecked(), written == QLatin1String("1"));
}

void TestSSettings::combos_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("written");

    QTest::newRow("asample Float") << "asample" << "" << "Float" << "Float";
    QTest::newRow("asample back to Auto") << "asample" << "UInt8" << "Auto" << "Auto";
    QTest::newRow("arate 44100") << "arate" << "" << "44100" << "44100";
    // The rate is a number in the record, so Auto is written as 0 and not as its text. The sample
    // type, by contrast, stores the word Auto.
    QTest::newRow("arate Auto") << "arate" << "44100" << "Auto" << "0";
    QTest::newRow("arate 8000") << "arate" << "" << "8000" << "8000";
    QTest::newRow("adevice listed") << "adevice" << "" << "Speakers B" << "Speakers B";
    // The default device is stored under its own display name, not by removing the row.
    QTest::newRow("adevice back to default") << "adevice" << "Speakers A" << "Default Output Device"
                                             << "Default Output Device";
}

void TestSSettings::combos()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, choice);
    QFETCH(QString, written);

    if (!stored.isEmpty())
        storeRow(key, stored);
    makePage();
    auto *box = control<QComboBox>(key);
    QVERIFY(box);
    const int index = box->findText(choice);
    QVERIFY(index >= 0);
    // A combo box signals a change only when the index really differs, so each row picks another
    // item than the one shown at first.
    box->setCurrentIndex(index);
    QCOMPARE(storedText(key), written);
    QCOMPARE(recordText(key), written);
}

void TestSSettings::quality_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<QString>("written");

    QTest::newRow("low") << "" << 3 << "3";
    QTest::newRow("medium") << "" << 2 << "2";
    // Starts from low because high is the default, and clicking a button that is already checked
    // would change nothing.
    QTest::newRow("high from low") << "3" << 1 << "1";
}

void TestSSettings::quality()
{
    QFETCH(QString, stored);
    QFETCH(int, clicked);
    QFETCH(QString, written);

    if (!stored.isEmpty())
        storeRow(QStringLiteral("vquality"), stored);
    makePage();
    auto *button = control<QRadioButton>(QStringLiteral("vquality%1").arg(clicked));
    QVERIFY(button);
    button->click();
    QCOMPARE(storedText(QStringLiteral("vquality")), written);
    QCOMPARE(Settings::get().vquality, clicked);
    // Looks at the three buttons together: checking the clicked one must also have released the
    // one that was on before.
    for (int q = 1; q <= 3; ++q)
        QCOMPARE(control<QRadioButton>(QStringLiteral("vquality%1").arg(q))->isChecked(), q == clicked);
}

void TestSSettings::outputs()
{
    // The default entry leads the list, followed by the outputs of the default output's realm in
    // their given order.
    QCOMPARE(SSettings::outputNames(m_sound), (QStringList{"Default Output Device", "Speakers A", "Speakers B"}));
    CaptureSoundDevice none;
    // No outputs and no default index: the default entry must remain, so the box is never empty.
    none.setOutputs({}, -1);
    QCOMPARE(SSettings::outputNames(none), QStringList{"Default Output Device"});

    makePage();
    auto *device = control<QComboBox>(QStringLiteral("adevice"));
    QCOMPARE(items(device), SSettings::outputNames(m_sound));
    // Without a device of its own the page lists the platform's outputs.
    SSettings platform({}, nullptr);
    // Compares against a fresh QtSoundDevice instead of fixed names, since the outputs depend on
    // the machine that runs the test.
    QCOMPARE(items(platform.findChild<QComboBox *>(QStringLiteral("adevice"))), SSettings::outputNames(QtSoundDevice()));

    // A name far longer than the side bar does not widen the page.
    CaptureSoundDevice wide;
    wide.setOutputs({{QStringLiteral("default"), QString(200, QLatin1Char('W'))}}, 0);
    SSettings other([](int, int) {}, &wide);
    // A box normally asks for room for its longest item. 200 wide letters would need far more than
    // 250 pixels, so the hint must not follow the contents, while the item keeps the full name.
    QVERIFY(other.findChild<QComboBox *>(QStringLiteral("adevice"))->minimumSizeHint().width() < 250);
    QCOMPARE(other.findChild<QComboBox *>(QStringLiteral("adevice"))->itemText(1), QString(200, QLatin1Char('W')));
}

void TestSSettings::windowAtStart_data()
{
    QTest::addColumn<QString>("dlfrom"); // empty = no row
    QTest::addColumn<QString>("dltill");
    QTest::addColumn<QString>("fromShown");
    QTest::addColumn<QStringList>("tillItems");
    QTest::addColumn<QString>("tillShown");
    QTest::addColumn<bool>("tillEnabled");
    QTest::addColumn<QString>("dltillStored");
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("off by default") << "" << "" << "Off" << QStringList{"Off"} << "Off" << false << "<no row>"
                                    << QStringList{"-1,0"};
    // While off, the stored end is left untouched: 7 stays in the store although the callback gets
    // 0.
    QTest::newRow("off stored") << "-1" << "7" << "Off" << QStringList{"Off"} << "Off" << false << "7"
                                << QStringList{"-1,0"};
    QTest::newRow("2 till 5") << "2" << "5" << "2" << hours(3, 24) << "5" << true << "5" << QStringList{"2,5"};
    // A start without an end gets the next hour, 0 till 1, and that repaired end is written back.
    QTest::newRow("0 with no end") << "0" << "" << "0" << hours(1, 24) << "1" << true << "1"
                                   << QStringList{"0,1"};
    // An end of 3 is not after the start at 20, and windows don't run past midnight. The first
    // valid hour, 21, replaces it in the box, the store and the call.
    QTest::newRow("end before start") << "20" << "3" << "20" << hours(21, 24) << "21" << true << "21"
                                      << QStringList{"20,21"};
    // An end that is too late is cut to the last valid hour: 40 becomes 24.
    QTest::newRow("end past midnight") << "20" << "40" << "20" << hours(21, 24) << "24" << true << "24"
                                       << QStringList{"20,24"};
    // 30 is no hour of the day, so the window counts as off, and as in the other off rows the end
    // is not repaired.
    QTest::newRow("hour not listed") << "30" << "31" << "Off" << QStringList{"Off"} << "Off" << false << "31"
                                     << QStringList{"-1,0"};
}

void TestSSettings::windowAtStart()
{
    QFETCH(QString, dlfrom);
    QFETCH(QString, dltill);
    QFETCH(QString, fromShown);
    QFETCH(QStringList, tillItems);
    QFETCH(QString, tillShown);
    QFETCH(bool, tillEnabled);
    QFETCH(QString, dltillStored);
    QFETCH(QStringList, calls);

    if (!dlfrom.isEmpty())
        storeRow(QStringLiteral("dlfrom"), dlfrom);
    if (!dltill.isEmpty())
        storeRow(QStringLiteral("dltill"), dltill);
    SSettings *page = makePage();
    auto *from = control<QComboBox>(QStringLiteral("dlfrom"));
    auto *till = control<QComboBox>(QStringLiteral("dltill"));
    QCOMPARE(from->currentText(), fromShown);
    QCOMPARE(items(till), tillItems);
    QCOMPARE(till->currentText(), tillShown);
    QCOMPARE(till->isEnabled(), tillEnabled);
    QCOMPARE(storedText(QStringLiteral("dltill")), dltillStored);
    // Compares the complete list, so a second call with the same window would fail as well.
    QCOMPARE(m_calls, calls);
    QCOMPARE(page->from(), fromShown == QLatin1String("Off") ? -1 : fromShown.toInt());
}

void TestSSettings::windowChanges_data()
{
    QTest::addColumn<QString>("dltill");
    // "12" chooses From, "T20" chooses Till 20.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("tillItems");
    QTest::addColumn<QString>("tillShown");
    QTest::addColumn<bool>("tillEnabled");
    QTest::addColumn<QString>("dlfromStored");
    QTest::addColumn<QString>("dltillStored");
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("23 leaves 24") << "" << QStringList{"23"} << QStringList{"24"} << "24" << true << "23"
                                  << "24" << QStringList{"23,24"};
    // With a start at 12 the list begins at 13 and the stored 10 drops out, so the end moves to
    // 13.
    QTest::newRow("12 over till 10") << "10" << QStringList{"12"} << hours(13, 24) << "13" << true << "12"
                                     << "13" << QStringList{"12,13"};
    // Going back to 3 makes 10 possible again, but the end stays at the current 13: a pushed end
    // is not undone.
    QTest::newRow("then 3 keeps 13") << "10" << QStringList{"12", "3"} << hours(4, 24) << "13" << true << "3"
                                     << "13" << QStringList{"12,13", "3,13"};
    // Switching off disables Till but keeps its list and its end in the store. The queue is told
    // -1,0 and not -1,6.
    QTest::newRow("off keeps the items") << "" << QStringList{"5", "Off"} << hours(6, 24) << "6" << false
                                         << "-1" << "6" << QStringList{"5,6", "-1,0"};
    QTest::newRow("till chosen") << "" << QStringList{"5", "T20"} << hours(6, 24) << "20" << true << "5" << "20"
                                 << QStringList{"5,6", "5,20"};
    // The kept end is used again: Till still holds 20, which lies after the new start at 8, so the
    // window becomes 8 till 20.
    QTest::newRow("on again keeps the end") << "" << QStringList{"5", "T20", "Off", "8"} << hours(9, 24) << "20"
                                            << true << "8" << "20" << QStringList{"5,6", "5,20", "-1,0", "8,20"};
    // 20 is not after 22, so the end becomes 23. One choice leads to one call, with no
    // intermediate 22,20.
    QTest::newRow("later start pushes the end") << "" << QStringList{"5", "T20", "22"} << hours(23, 24) << "23"
                                                << true << "22" << "23"
                                                << QStringList{"5,6", "5,20", "22,23"};
}

void TestSSettings::windowChanges()
{
    QFETCH(QString, dltill);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, tillItems);
    QFETCH(QString, tillShown);
    QFETCH(bool, tillEnabled);
    QFETCH(QString, dlfromStored);
    QFETCH(QString, dltillStored);
    QFETCH(QStringList, calls);

    if (!dltill.isEmpty())
        storeRow(QStringLiteral("dltill"), dltill);
    SSettings *page = makePage();
    // Drops the call made during construction, so the list holds the effect of the steps alone.
    m_calls.clear();
    auto *from = control<QComboBox>(QStringLiteral("dlfrom"));
    auto *till = control<QComboBox>(QStringLiteral("dltill"));
    for (const QString &step : steps) {
        QComboBox *box = step.startsWith(QLatin1Char('T')) ? till : from;
        const QString text = box == till ? step.mid(1) : step;
        // setCurrentIndex() works on disabled boxes too, so this makes sure a user could really
        // have taken the step.
        QVERIFY2(box->isEnabled(), qPrintable(step));
        const int index = box->findText(text);
        QVERIFY2(index >= 0, qPrintable(step));
        box->setCurrentIndex(index);
    }
    QCOMPARE(items(till), tillItems);
    QCOMPARE(till->currentText(), tillShown);
    QCOMPARE(till->isEnabled(), tillEnabled);
    QCOMPARE(storedText(QStringLiteral("dlfrom")), dlfromStored);
    QCOMPARE(storedText(QStringLiteral("dltill")), dltillStored);
    QCOMPARE(Settings::get().dlfrom, dlfromStored.toInt());
    QCOMPARE(Settings::get().dltill, dltillStored.toInt());
    QCOMPARE(m_calls, calls);
    QCOMPARE(page->from(), dlfromStored.toInt());
}

void TestSSettings::noQueue()
{
    // Built before any queue exists: the window is still stored.
    storeRow(QStringLiteral("dlfrom"), QStringLiteral("4"));
    // Needed here because this test builds its page directly instead of through makePage(), which
    // would load the row.
    Store::loadSettings();
    // The callback is an empty std::function. Calling one throws, so the page has to test it
    // first, both while it is built and on each later change.
    SSettings page({}, &m_sound);
    auto *from = page.findChild<QComboBox *>(QStringLiteral("dlfrom"));
    from->setCurrentIndex(from->findText(QStringLiteral("9")));
    QCOMPARE(storedText(QStringLiteral("dlfrom")), QStringLiteral("9"));
    // No end was stored, so a start at 9 gives 10, the same rule as with a queue attached.
    QCOMPARE(storedText(QStringLiteral("dltill")), QStringLiteral("10"));
    QCOMPARE(page.from(), 9);
}

void TestSSettings::bufferDrag()
{
    QWidget host;
    host.resize(350, 900);
    // The page has to be laid out in a visible window, because the mouse positions below are
    // computed from the slider's real width.
    makePage(&host)->show();
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    auto *slider = control<WSlider>(QStringLiteral("pcache"));
    auto *label = control<QLabel>(QStringLiteral("buffer"));
    QVERIFY(slider && label);
    QVERIFY(slider->width() > 100);

    // Sends one mouse event at a horizontal position halfway down the slider. As the toolkit
    // expects, a move names no button of its own and carries the held ones in `buttons`; for a
    // release `buttons` is already empty, because it describes the state after the event.
    auto send = [slider](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        const QPoint pos(x, slider->height() / 2);
        QMouseEvent event(type, pos, slider->mapToGlobal(pos),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(slider, &event);
        // Runs queued work after each event, so a write that is merely postponed would show up in
        // the "nothing stored" check.
        QCoreApplication::processEvents();
    };
    send(QEvent::MouseButtonPress, slider->width() / 4, Qt::LeftButton);
    send(QEvent::MouseMove, slider->width() / 2, Qt::LeftButton);
    send(QEvent::MouseMove, slider->width() * 3 / 4, Qt::LeftButton);
    const int dragged = slider->value();
    // Three quarters of the way along a range of 1 to 99 is roughly 75. The loose bound allows for
    // the handle's size and the style's margins.
    QVERIFY(dragged > 50);
    QCOMPARE(label->text(), QStringLiteral("Buffer %1MB").arg(dragged));
    // Nothing is stored while the handle is held.
    QCOMPARE(storedText(QStringLiteral("pcache")), QStringLiteral("<no row>"));
    // 2 is the default, so the record has not followed the drag either.
    QCOMPARE(Settings::get().pcache, 2);

    // The release ends the drag and is the moment when the value goes to the store and the record.
    send(QEvent::MouseButtonRelease, slider->width() * 3 / 4, Qt::NoButton);
    QCOMPARE(storedText(QStringLiteral("pcache")), QString::number(dragged));
    QCOMPARE(Settings::get().pcache, dragged);
}

void TestSSettings::bufferWheel()
{
    QWidget host;
    host.resize(350, 900);
    makePage(&host)->show();
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    auto *slider = control<WSlider>(QStringLiteral("pcache"));
    QVERIFY(slider);
    // The slider takes the wheel once it has the focus.
    host.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&host));
    slider->setFocus();
    QTRY_VERIFY(slider->hasFocus());
    const QPoint pos(slider->width() / 2, slider->height() / 2);
    QWheelEvent wheel(pos, slider->mapToGlobal(pos), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // An event sent this way is not marked as coming from the window system and gives no focus, so
    // the slider had to be focused by hand above.
    QApplication::sendEvent(slider, &wheel);
    QVERIFY(slider->value() > 2);
    // A wheel step has no release: what the label shows is what is stored.
    QTRY_COMPARE(storedText(QStringLiteral("pcache")), QString::number(slider->value()));
    QCOMPARE(control<QLabel>(QStringLiteral("buffer"))->text(), QStringLiteral("Buffer %1MB").arg(slider->value()));
}

void TestSSettings::wheelScrollsThePage_data()
{
    QTest::addColumn<QString>("key"); // the control's object name and its settings key
    QTest::newRow("language") << "plang";
    QTest::newRow("from") << "dlfrom";
    QTest::newRow("till") << "dltill";
    QTest::newRow("buffer") << "pcache";
    QTest::newRow("device") << "adevice";
    QTest::newRow("sample type") << "asample";
    QTest::newRow("sample rate") << "arate";
}

// The wheel over a control the learner has not picked scrolls the page and leaves the
// control, the record and the store as they were; once picked, the control takes it.
void TestSSettings::wheelScrollsThePage()
{
    QFETCH(QString, key);
    // Till is disabled while the window is off. 3 till 6 enables it and leaves room on both sides
    // of From and Till for the second half of the test.
    storeRow(QStringLiteral("dlfrom"), QStringLiteral("3"));
    storeRow(QStringLiteral("dltill"), QStringLiteral("6"));
    QWidget host;
    host.resize(350, 420); // shorter than the page, so the page scrolls
    auto *column = new QVBoxLayout(&host);
    column->setContentsMargins(0, 0, 0, 0);
    // The layout makes the host the page's parent, so the page is deleted with the host when the
    // test returns.
    column->addWidget(makePage());
    m_page->show();
    host.show();
    host.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&host));
    // The window gives its first control the focus when it becomes active; the learner
    // works elsewhere.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    auto *target = control<QWidget>(key);
    QVERIFY(target);
    QVERIFY(target->isEnabled());
    QScrollArea *area = m_page->scrollArea();
    QScrollBar *bar = area->verticalScrollBar();
    // The scroll range is known only after the layout has run, which may take some events.
    QTRY_VERIFY(bar->maximum() > 0);
    area->ensureWidgetVisible(target);
    QCoreApplication::processEvents();
    // The wheel is turned over the control's middle, so that point has to lie inside the visible
    // part of the page.
    QVERIFY(area->viewport()->rect().contains(target->mapTo(area->viewport(), target->rect().center())));

    // A bar that stands at its end cannot move further down, so the wheel is turned up in that
    // case. A negative notch raises the bar's value, a positive one lowers it.
    const int notches = bar->value() < bar->maximum() ? -1 : 1; // towards the side with room
    const int scrolled = bar->value();
    const QString shown = stateOf(target), stored = storedText(key), record = recordText(key);
    const QStringList calls = m_calls;
    turnWheel(target, notches);
    QCoreApplication::processEvents();
    QCOMPARE(stateOf(target), shown);
    QCOMPARE(storedText(key), stored);
    QCOMPARE(recordText(key), record);
    QCOMPARE(m_calls, calls);
    // The turn would have given the focus to a control that accepts it by wheel. Once focused, it
    // would swallow the next notch and change its value.
    QVERIFY(!target->hasFocus());
    QVERIFY2(notches < 0 ? bar->value() > scrolled : bar->value() < scrolled,
             qPrintable(QStringLiteral("%1 -> %2").arg(scrolled).arg(bar->value())));

    // Picked by the learner, the control takes the wheel and the page stays where it is.
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());
    const int kept = bar->value();
    turnWheel(target, 1);
    // A box that shows its first item can't go up, so its state is unchanged and the wheel is
    // turned back one notch. The slider stands at 2 and already moves on the first turn.
    if (stateOf(target) == shown) // at the top of its list: the other way
        turnWheel(target, -1);
    QCoreApplication::processEvents();
    QVERIFY(stateOf(target) != shown);
    QCOMPARE(bar->value(), kept);
    if (key != QLatin1String("pcache")) // the buffer is stored after its own event
        QVERIFY(storedText(key) != stored);
    // Waits until the record differs from the old one, which for the buffer happens after the
    // wheel event.
    QTRY_COMPARE(recordText(key) == record, false);
}

void TestSSettings::help_data()
{
    QTest::addColumn<QString>("helpBase");
    QTest::addColumn<QString>("address");
    QTest::newRow("en") << "help.example/en" << "https://help.example/en/player/help/setting";
    // The base may carry a port and a path. Scheme and help path are put around it, and the port
    // must remain part of the host.
    QTest::newRow("fa") << "help.example:8443/fa" << "https://help.example:8443/fa/player/help/setting";
}

void TestSSettings::help()
{
    QFETCH(QString, helpBase);
    QFETCH(QString, address);

    UrlCatcher catcher;
    // Takes over https links for the length of the click, so no browser opens.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    SSettings *page = makePage();
    // Set after makePage(), which loads the settings again and could replace it. The page must
    // therefore read the base when the button is clicked, not when it is built.
    Settings::get().helpBase = helpBase;
    page->helpButton()->click();
    // Removed before the comparison, because a failing QCOMPARE returns at once and the catcher is
    // a local object.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl(address)});
}

void TestSSettings::mirrored()
{
    QWidget host;
    host.setLayoutDirection(Qt::RightToLeft); // as the side bar does for Farsi
    host.resize(350, 900);
    makePage(&host)->resize(350, 900);
    host.show();
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    auto *form = qobject_cast<QFormLayout *>(m_page->content()->layout());
    auto *from = control<QComboBox>(QStringLiteral("dlfrom"));
    // The form knows which label belongs to a field, so the test doesn't depend on the label's
    // text or row.
    auto *label = qobject_cast<QWidget *>(form->labelForField(from));
    QVERIFY(label);
    // Labels on the right, fields to their left; the values themselves read left to right.
    QVERIFY(label->geometry().left() > from->geometry().right());
    // Boxes and slider need a direction of their own, or they would inherit the mirrored one from
    // the host.
    QCOMPARE(from->layoutDirection(), Qt::LeftToRight);
    QCOMPARE(control<WSlider>(QStringLiteral("pcache"))->layoutDirection(), Qt::LeftToRight);
    QCOMPARE(m_page->title()->layoutDirection(), Qt::RightToLeft);
}

void TestSSettings::farsiTexts()
{
    QTranslator farsi;
    // The table is a compiled-in resource, registered once by corvantaInitResources() in
    // initTestCase().
    QVERIFY(farsi.load(QStringLiteral(":/qm/Farsi")));
    QCoreApplication::installTranslator(&farsi);
    // One character between U+0600 and U+06FF, the Arabic block that Farsi letters belong to, is
    // enough. Texts that mix in digits or Latin units therefore pass as well.
    auto farsiScript = [](const QString &text) {
        for (QChar c : text)
            if (c.unicode() >= 0x0600 && c.unicode() <= 0x06FF)
                return true;
        return false;
    };
    // Every text the page shows itself comes from the table (a mistyped key would show
    // in English); the values in the boxes are not translated.
    SSettings *page = makePage();
    QStringList shown{page->title()->text(), page->helpButton()->toolTip()};
    for (QLabel *label : page->content()->findChildren<QLabel *>())
        shown << label->text();
    for (QAbstractButton *button : page->content()->findChildren<QAbstractButton *>())
        shown << button->text();
    // The values that are words are shown in Farsi too, and still store their keys.
    for (const auto &[name, value] : {std::pair{"plang", "English"}, {"plang", "Farsi"}, {"dlfrom", "Off"},
                                      {"dltill", "Off"}, {"adevice", "Default Output Device"}, {"asample", "Auto"},
                                      {"arate", "Auto"}}) {
        auto *box = control<QComboBox>(QLatin1String(name));
        QVERIFY(box);
        // Looks for the item by its key, since its visible text is translated. A missing key means
        // the box would store the translated word.
        const int index = box->findData(QLatin1String(value));
        QVERIFY2(index >= 0, value);
        shown << box->itemText(index);
    }
    for (const QString &text : shown)
        QVERIFY2(farsiScript(text), qPrintable(text));

    QStringList dialogTexts;
    // Collects the texts of each dialog and presses its first button, Later or Cancel, so that
    // neither the restart nor the reset goes ahead.
    WDialog::setAnswer([&](WDialog *dialog) {
        dialogTexts << messageOf(dialog) << buttonTexts(dialog);
        dialog->clickButton(buttonTexts(dialog).first());
    });
    auto *language = control<QComboBox>(QStringLiteral("plang"));
    language->setCurrentIndex(language->findData(QStringLiteral("Farsi")));
    control<QPushButton>(QStringLiteral("reset"))->click();
    QCoreApplication::removeTranslator(&farsi);
    // Two dialogs with one message and two buttons each make six texts; another number means a
    // dialog was missed or shown twice.
    QCOMPARE(dialogTexts.size(), 6);
    for (const QString &text : dialogTexts)
        QVERIFY2(farsiScript(text), qPrintable(text));
    QCOMPARE(m_relaunches, 0);
}

void TestSSettings::language_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<int>("relaunches");
    QTest::addColumn<bool>("closed");

    QTest::newRow("later") << "Later" << false << 0 << false;
    QTest::newRow("restart") << "Restart" << false << 1 << true;
    // If the window refuses to close, the program must not be started again beside the one still
    // running.
    QTest::newRow("restart refused by the window") << "Restart" << true << 0 << false;
}

void TestSSettings::language()
{
    QFETCH(QString, answer);
    QFETCH(bool, refuse);
    QFETCH(int, relaunches);
    QFETCH(bool, closed);

    storeRow(QStringLiteral("plang"), QStringLiteral("Farsi"));
    Host host;
    host.refuse = refuse;
    // The page is a child of the host, so a restart has to go through the host's closeEvent(),
    // which may refuse.
    makePage(&host);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    QStringList buttons;
    QString message;
    int dialogs = 0;
    WDialog::setAnswer([&](WDialog *dialog) {
        ++dialogs;
        buttons = buttonTexts(dialog);
        message = messageOf(dialog);
        // A missing button fails the test here, though QVERIFY leaves just the handler and the
        // test body goes on.
        QVERIFY(dialog->clickButton(answer));
    });
    auto *language = control<QComboBox>(QStringLiteral("plang"));
    language->setCurrentIndex(language->findText(QStringLiteral("English")));

    // One change must ask once, even though it touches the box, the store and the record.
    QCOMPARE(dialogs, 1);
    QCOMPARE(buttons, (QStringList{"Later", "Restart"}));
    QCOMPARE(message, QStringLiteral("<div>Language Change Restart.</div>"));
    // Stored at once, whatever the answer.
    QCOMPARE(storedText(QStringLiteral("plang")), QStringLiteral("English"));
    QCOMPARE(Settings::get().plang, QStringLiteral("English"));
    QCOMPARE(m_relaunches, relaunches);
    // The window is asked once for Restart, also in the row where it refuses, and not at all for
    // Later.
    QCOMPARE(host.closes, answer == QLatin1String("Restart") ? 1 : 0);
    QCOMPARE(!host.isVisible(), closed);
}

void TestSSettings::reset_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("removed");
    QTest::newRow("cancel") << "Cancel" << false;
    QTest::newRow("reset") << "Reset DB" << true;
}

void TestSSettings::reset()
{
    QFETCH(QString, answer);
    QFETCH(bool, removed);

    // A course whose storage folder holds a media file and a picture.
    const QString course = m_dir.filePath(QStringLiteral("course%1").arg(m_case));
    QVERIFY(QDir().mkpath(course + QStringLiteral("/data")));
    const QStringList files{course + QStringLiteral("/0123456789abcdef01234567.tavrel"),
                            course + QStringLiteral("/data/p.jpg")};
    for (const QString &name : files) {
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("course bytes");
    }
    QSqlQuery insert;
    // Registers the folder as a course in the database, so the reset has a path it could follow to
    // the files; the check at the end shows that it doesn't.
    insert.prepare(QStringLiteral("INSERT INTO courses (lid, cid, info, path) VALUES (?, ?, '{}', ?)"));
    insert.addBindValue(QByteArray(12, 'a'));
    insert.addBindValue(QByteArray(12, 'b'));
    insert.addBindValue(course);
    QVERIFY(insert.exec());
    // Remembered before the reset, which closes the store and removes the file this path names.
    const QString database = Store::path();
    QVERIFY(QFile::exists(database));

    makePage();
    QStringList buttons;
    QString message;
    WDialog::setAnswer([&](WDialog *dialog) {
        buttons = buttonTexts(dialog);
        message = messageOf(dialog);
        QVERIFY(dialog->clickButton(answer));
    });
    m_page->findChild<QPushButton *>(QStringLiteral("reset"))->click();

    QCOMPARE(buttons, (QStringList{"Cancel", "Reset DB"}));
    QCOMPARE(message, QStringLiteral("<div>Reset Database?</div>"));
    QCOMPARE(QFile::exists(database), !removed);
    QCOMPARE(Store::isOpen(), !removed);
    // A confirmed reset also relaunches once; after Cancel the store stays open and the program
    // keeps running.
    QCOMPARE(m_relaunches, removed ? 1 : 0);
    // Checked for both answers: a reset removes the database, while downloaded course files stay
    // on disk.
    for (const QString &name : files)
        QVERIFY2(QFile::exists(name), qPrintable(name));
}

QTEST_MAIN(TestSSettings)
#include "tst_ssettings.moc"
