// The settings page as the user sees it in the side bar, with the application's style
// sheet, fonts and translation tables on the X display, in English and in Farsi (mirrored).
// With CORVANTA_SHOT_DIR set the pictures are also written there.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTranslator>

#include "app/Startup.h"
#include "engine/audio/CaptureSoundDevice.h"
#include "resources/BuildSettings.h"
#include "settings/SSettings.h"
#include "store/Settings.h"
#include "store/Store.h"
#include "widgets/UiContext.h"
#include "widgets/WSide.h"

// QtTest runs initTestCase() once, then screens() for each row of screens_data(), then
// cleanupTestCase(). The rows share one open store in m_dir, so screens() sets the settings it
// depends on again before it builds a page.
class TestSettingsScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void screens_data();
    void screens();

private:
    // Deleted with its contents when the test object is destroyed, which is after
    // cleanupTestCase() has closed the store in it.
    QTemporaryDir m_dir;
};

void TestSettingsScreens::initTestCase()
{
    // A skip here leaves out the test functions of the whole class, so none of them needs its own
    // platform check.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs the X display");
    QVERIFY(m_dir.isValid());
    // The style sheet and fonts decide the size hints, so the width checks in screens() mean
    // something only after this call.
    Startup::prepare(*qobject_cast<QApplication *>(qApp));
    // Both calls name the temporary directory, which keeps the test's settings apart from those of
    // the user who runs it.
    Store::setFolder(m_dir.path());
    QVERIFY(Store::open(m_dir.path()));
}

void TestSettingsScreens::cleanupTestCase()
{
    Store::close();
    Store::setFolder(QString());
}

void TestSettingsScreens::screens_data()
{
    // The language serves as the table name under ":/qm/", as the stored setting and as part of
    // the picture's file name.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::newRow("English") << "English" << "Settings";
    QTest::newRow("Farsi") << "Farsi" << QString::fromUtf8("تنظیمات");
}

void TestSettingsScreens::screens()
{
    QFETCH(QString, language);
    QFETCH(QString, title);

    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/qm/") + language));
    // The table has to be installed before directionIsLtr() asks it for the direction and before
    // the page is built with its texts.
    QCoreApplication::installTranslator(&translator);
    Settings &s = Store::loadSettings();
    s.ltr = Startup::directionIsLtr();
    UiContext::get().ltr = s.ltr;
    s.plang = language;
    s.dlfrom = 1;
    s.dltill = 6;

    // Declared before the window so that it is destroyed after it: the page is given this object's
    // address.
    CaptureSoundDevice sound;
    sound.setOutputs({{QStringLiteral("default"), QStringLiteral("Monitor of Built-in Audio Analog Stereo")}}, 0);
    QWidget window;
    auto *side = new WSide(&window);
    auto *page = new SSettings([](int, int) {}, &sound);
    side->setPage(WSide::Settings, page);
    side->openSettings();
    window.resize(350, 900);
    side->setFixedHeight(900);
    window.show();
    // Geometry is read below, so the window must be on the display and its layouts settled first.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50);

    QCOMPARE(page->title()->text(), title);
    QCOMPARE(page->layoutDirection(), s.ltr ? Qt::LeftToRight : Qt::RightToLeft);

    // Every row fits the side bar's width: no text is cut off at either edge.
    QScrollArea *area = page->scrollArea();
    QVERIFY2(page->content()->width() <= area->viewport()->width(), qPrintable(language));
    for (QWidget *w : page->content()->findChildren<QWidget *>()) {
        // Hidden widgets cut off nothing the user sees, and the inner parts of a combo box are
        // arranged by the combo box itself.
        if (!w->isVisible() || qobject_cast<QComboBox *>(w->parentWidget()))
            continue;
        // Nested widgets have positions relative to their own parents, so each is mapped to the
        // content first. QRect::right() is left + width - 1: in a content 330 wide the last
        // allowed value is 329.
        const QRect r(w->mapTo(page->content(), QPoint(0, 0)), w->size());
        QVERIFY2(r.left() >= 0 && r.right() < page->content()->width(),
                 qPrintable(language + QStringLiteral(": ") + w->objectName() + QLatin1Char(' ')
                            + w->metaObject()->className()));
        if (auto *box = qobject_cast<QCheckBox *>(w))
            QVERIFY2(box->sizeHint().width() <= box->width(), qPrintable(box->text()));
        // A label with word wrap may be narrower than its hint because it can break the line; one
        // without it would lose text.
        auto *label = qobject_cast<QLabel *>(w);
        if (label && !label->wordWrap())
            QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->text()));
    }

    auto *slider = page->findChild<QSlider *>(QStringLiteral("pcache"));
    auto *buffer = page->findChild<QLabel *>(QStringLiteral("buffer"));
    // The label is measured a second time with the slider at 99, since fitting at the stored value
    // does not prove that other values fit.
    slider->setValue(99);
    QVERIFY2(buffer->sizeHint().width() <= buffer->width(), qPrintable(buffer->text()));
    slider->setValue(s.pcache);

    // Labels lead: on the left in English, on the right in Farsi.
    auto *form = qobject_cast<QFormLayout *>(page->content()->layout());
    auto *from = page->findChild<QComboBox *>(QStringLiteral("dlfrom"));
    // labelForField() gives null when the field is not in the form, hence the check before its
    // geometry is used.
    QWidget *fromLabel = form->labelForField(from);
    QVERIFY(fromLabel);
    if (s.ltr)
        QVERIFY(fromLabel->geometry().right() < from->geometry().left());
    else
        QVERIFY(fromLabel->geometry().left() > from->geometry().right());

    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The header is the accent colour of the style sheet.
    QCOMPARE(shot.pixel(2, 2) & 0xFFFFFF, QColor(QString::fromLatin1(Build::accentColor)).rgb() & 0xFFFFFF);
    const QString dir = qEnvironmentVariable("CORVANTA_SHOT_DIR");
    if (!dir.isEmpty()) {
        QVERIFY(shot.save(QDir(dir).filePath(QStringLiteral("settings-") + language + QStringLiteral(".png"))));
        // The lower part of the page, scrolled to the end.
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        // Lets the scrolled page be repainted before the second picture is taken.
        QTest::qWait(50);
        QVERIFY(window.grab().save(QDir(dir).filePath(QStringLiteral("settings-") + language
                                                      + QStringLiteral("-end.png"))));
    }
    // Installed translators stack up and the newest is asked first, so each row takes its own
    // table away again.
    QCoreApplication::removeTranslator(&translator);
}

QTEST_MAIN(TestSettingsScreens)
#include "tst_settingsscreens.moc"
