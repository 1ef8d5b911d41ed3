// Every window and page as a screen reader meets it, through Qt's accessibility interfaces
// (what the AT-SPI bridge hands Orca): each control a reader can reach - a button, slider,
// check box, radio button, combo box, edit, clickable row or card - has a name in plain words,
// clickable rows and cards are presented as controls with a description, and sliders carry
// their value. Walked in English and Farsi over the courses page, a course page with a
// course like the demo, the downloads and settings pages, the media area playing, loading
// with a failing download and showing the error card, an exam, a text page, a dialog and a
// course card's menu. A planted nameless button shows that the walk finds what it looks for.
#include "app/CourseController.h"
#include "app/PlaybackSession.h"
#include "app/Startup.h"
#include "app/Win.h"

#include "courses/MError.h"
#include "courses/SCourse.h"
#include "courses/SCourses.h"
#include "courses/WContent.h"
#include "courses/WCourse.h"
#include "courses/WMedia.h"
#include "courses/WSegment.h"
#include "downloads/SDownloads.h"
#include "engine/Decoder.h"
#include "engine/audio/NullSoundDevice.h"
#include "exams/BLoad.h"
#include "exams/MExam.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "resources/Codes.h"
#include "store/Settings.h"
#include "store/Store.h"
#include "widgets/Accessible.h"
#include "widgets/BButton.h"
#include "widgets/MLoad.h"
#include "widgets/UiContext.h"
#include "widgets/WDialog.h"
#include "widgets/WSide.h"
#include "widgets/WSlider.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSlider>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {

const QByteArray lid = QByteArray::fromHex("0a0a0a0a0a0a0a0a0a0a0a0a");
const QByteArray cid = QByteArray::fromHex("0b0b0b0b0b0b0b0b0b0b0b0b");

// Rows and cards that act on a click; they are plain widgets to Qt.
bool isClickableRow(const QWidget *w)
{
    return w->inherits("WContent") || w->inherits("WCourse") || w->inherits("WSegHead") || w->inherits("BLoad");
}

// What a reader stops at and must be able to name.
bool isControl(const QWidget *w)
{
    if (qobject_cast<const QScrollBar *>(w))
        return false; // the scroll areas' own
    if (qobject_cast<const QLineEdit *>(w))
        return !qobject_cast<const QAbstractSpinBox *>(w->parentWidget())
               && !qobject_cast<const QComboBox *>(w->parentWidget()); // parts of a compound control
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QAbstractSlider *>(w)
           || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
           || isClickableRow(w) || w->inherits("WDownload");
}

QString where(const QWidget *w)
{
    QStringList chain;
    for (const QObject *o = w; o && chain.size() < 4; o = o->parent())
        chain.prepend(QString::fromLatin1(o->metaObject()->className())
                      + (o->objectName().isEmpty() ? QString() : QLatin1Char('#') + o->objectName()));
    return chain.join(QStringLiteral(" > "));
}

// The problems a reader would meet under `root`, among the widgets shown; `seen` counts the
// controls looked at by class.
QStringList problems(QWidget *root, QMap<QString, int> *seen = nullptr)
{
    static const QRegularExpression unspoken(QStringLiteral("[\\x{200E}\\x{200F}\\x{2066}-\\x{2069}]|<[a-zA-Z/]"));
    QStringList found;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : qAsConst(widgets)) {
        if (!w->isVisible() || !isControl(w))
            continue;
        if (seen)
            ++(*seen)[QString::fromLatin1(w->metaObject()->className())];
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        if (!iface || !iface->isValid()) {
            found << where(w) + QStringLiteral(": no accessible interface");
            continue;
        }
        const QString name = iface->text(QAccessible::Name).trimmed();
        if (name.isEmpty())
            found << where(w) + QStringLiteral(": no name");
        else if (name.contains(unspoken))
            found << where(w) + QStringLiteral(": a name with markup or marks: ") + name;
        if (auto *button = qobject_cast<BButton *>(w); button && name != button->toolTip())
            found << where(w) + QStringLiteral(": named \"%1\", not by its tooltip \"%2\"").arg(name, button->toolTip());
        if (isClickableRow(w)) {
            const QAccessible::Role role = iface->role();
            if (role != QAccessible::Button && role != QAccessible::ListItem)
                found << where(w) + QStringLiteral(": a clickable row presented as role %1").arg(int(role));
            if (!iface->actionInterface()
                || !iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()))
                found << where(w) + QStringLiteral(": a clickable row without a press action");
        }
        if (isClickableRow(w) || w->inherits("WDownload")) {
            if (!w->inherits("BLoad") && iface->text(QAccessible::Description).trimmed().isEmpty())
                found << where(w) + QStringLiteral(": a row without a description");
        }
        // On Linux a combo box's name is its current entry; the reader finds what it is for
        // through its label.
        if (qobject_cast<QComboBox *>(w) && iface->relations(QAccessible::Label).isEmpty()
            && w->accessibleName().isEmpty())
            found << where(w) + QStringLiteral(": a combo box without a label");
        if (auto *slider = qobject_cast<QSlider *>(w)) {
            QAccessibleValueInterface *value = iface->valueInterface();
            if (!value || value->currentValue().toInt() != slider->value())
                found << where(w) + QStringLiteral(": a slider without its value");
            if (iface->text(QAccessible::Description).trimmed().isEmpty())
                found << where(w) + QStringLiteral(": a slider that does not say its value in words");
        }
    }
    return found;
}

// What shows over the picture besides its bars, the picture itself and the splash: a card,
// a label or a pane that comes and goes (the loading and error cards, the exam, a passing
// message, a list opened by a key). Whatever of it shows words is announced when it
// appears: it has a name and a role of its own, and a label floating on its own is an alert.
QStringList overPicture(WMain *media, QMap<QString, int> *seen = nullptr)
{
    static const QList<QAccessible::Role> containers{QAccessible::NoRole, QAccessible::Client, QAccessible::Pane,
                                                     QAccessible::Grouping, QAccessible::Border, QAccessible::Window};
    QStringList found;
    for (QObject *child : media->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w || !w->isVisible() || w == media->foot() || w->inherits("WHead") || w->inherits("WLogo")
            || w->inherits("MImage") || w->inherits("MVideo") || isControl(w))
            continue;
        auto *label = qobject_cast<QLabel *>(w);
        bool words = label && !label->text().trimmed().isEmpty();
        for (QLabel *inner : w->findChildren<QLabel *>())
            words = words || (inner->isVisible() && !inner->text().trimmed().isEmpty());
        if (!words)
            continue;
        if (seen)
            ++(*seen)[QString::fromLatin1(w->metaObject()->className())];
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        if (!iface || !iface->isValid()) {
            found << where(w) + QStringLiteral(": no accessible interface");
            continue;
        }
        if (iface->text(QAccessible::Name).trimmed().isEmpty())
            found << where(w) + QStringLiteral(": over the picture without a name");
        if (containers.contains(iface->role()))
            found << where(w) + QStringLiteral(": over the picture as a plain container, role %1").arg(int(iface->role()));
        if (label && iface->role() != QAccessible::AlertMessage)
            found << where(w) + QStringLiteral(": a label over the picture that is not announced, role %1").arg(int(iface->role()));
    }
    return found;
}

QJsonArray demoCourse(bool farsi)
{
    auto text = [farsi](const char *english, const char *persian) {
        return farsi ? QString::fromUtf8(persian) : QString::fromUtf8(english);
    };
    const QJsonArray chapters{QJsonObject{{"name", text("Introduction", "مقدمه")}, {"time", 0}},
                              QJsonObject{{"name", text("Sampling", "نمونه‌برداری")}, {"time", 20}}};
    const QJsonArray questions{
        QJsonObject{{"_id", "000000000000000000000001"},
                    {"desc", text("Which rate is <b>right</b>?", "کدام نرخ <b>درست</b> است؟")},
                    {"opts", QJsonArray{text("Twice the highest", "دو برابر بالاترین"), text("Half", "نصف"),
                                        text("Any", "هر مقداری")}}},
        QJsonObject{{"_id", "000000000000000000000002"},
                    {"desc", text("What is a sample?", "نمونه چیست؟")},
                    {"opts", QJsonArray{text("A measure", "یک اندازه"), text("A file", "یک فایل")}}}};
    return QJsonArray{
        QJsonObject{{"type", "seg"}, {"stat", 1}, {"_id", "5e0000000000000000000001"}, {"name", text("Basics", "پایه")},
                    {"desc", text("<p>Sound and its <i>shape</i>.</p>", "<p>صدا و <i>شکل</i> آن.</p>")}},
        QJsonObject{{"type", "vid"}, {"stat", 1}, {"_id", "a1a2a3a4a5a6a7a8a9aaabac"},
                    {"name", text("Welcome", "خوش آمدید")}, {"time", 95000},
                    {"desc", text("The course in a minute.", "دوره در یک دقیقه.")},
                    {"size", QJsonArray{1000000, 400000}}, {"cdn", QJsonArray{1, 1}}, {"items", chapters}},
        QJsonObject{{"type", "aud"}, {"stat", 1}, {"_id", "a1a2a3a4a5a6a7a8a9aaabad"},
                    {"name", text("Listening", "شنیدن")}, {"time", 330000},
                    {"size", QJsonArray{500000, 0}}, {"cdn", QJsonArray{1}}},
        QJsonObject{{"type", "txt"}, {"stat", 1}, {"_id", "b1b2b3b4b5b6b7b8b9babbbc"},
                    {"name", text("Notes", "یادداشت‌ها")}, {"time", 4},
                    {"text", text("<p>A sound is a <b>wave</b>.</p>", "<p>صدا یک <b>موج</b> است.</p>")}},
        QJsonObject{{"type", "seg"}, {"stat", 1}, {"_id", "5e0000000000000000000002"}, {"name", text("Practice", "تمرین")}},
        QJsonObject{{"type", "exm"}, {"stat", 1}, {"_id", "c1c2c3c4c5c6c7c8c9cacbcc"},
                    {"name", text("Quiz", "آزمونک")},
                    {"exam", QJsonObject{{"mark", 50}, {"time", 5}, {"wait", 30}, {"preq", 1}}},
                    {"items", questions}},
        QJsonObject{{"type", "dls"}, {"stat", 1}, {"_id", "d1d2d3d4d5d6d7d8d9dadbdc"},
                    {"name", text("Files", "فایل‌ها")}, {"text", "<p>-</p>"}}};
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void walk_data();
    void walk();
    void plantedNameless();
    void plantedOverPicture();

private:
    void addCourse(const QByteArray &key, const QString &name, const QJsonArray &data);
    // Runs the walk over the shown windows; problems are kept with the stage's name. Each
    // class named in `expected` must be among the controls looked at, at least that often.
    void check(const QString &stage, const QMap<QString, int> &expected, QWidget *root = nullptr);

    QTemporaryDir m_store, m_courses;
    QTranslator m_table;
    Win *m_win = nullptr;
    QStringList m_problems;
};

void TestAccessibility::initTestCase()
{
    Startup::prepare(*qobject_cast<QApplication *>(qApp));
    QVERIFY(m_store.isValid() && m_courses.isValid());
    QVERIFY(Store::open(m_store.path()));
    // Nothing leaves the machine: every server is a closed loopback port.
    qputenv("CORVANTA_HOME_HOST", "127.0.0.1:9");
    qputenv("CORVANTA_DOWNLOAD_HOSTS", "127.0.0.%1:9");
}

void TestAccessibility::init()
{
    for (const char *table : {"courses", "downloads", "metas", "passed", "uploads"})
        QVERIFY(QSqlQuery().exec(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
    QVERIFY(QSqlQuery().exec(QStringLiteral("DELETE FROM configs WHERE key <> 'ver'")));
    Store::loadSettings();
    m_problems.clear();
}

void TestAccessibility::cleanup()
{
    delete m_win;
    m_win = nullptr;
    QCoreApplication::removeTranslator(&m_table);
    Settings::get().ltr = true;
    UiContext::get().ltr = true;
}

void TestAccessibility::addCourse(const QByteArray &key, const QString &name, const QJsonArray &data)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO courses (lid, cid, info, data, path) VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(lid);
    q.addBindValue(key);
    q.addBindValue(QJsonDocument(QJsonObject{{"name", name}, {"desc", "<p>" + name + " <b>course</b></p>"}})
                       .toJson(QJsonDocument::Compact));
    q.addBindValue(QJsonDocument(data).toJson(QJsonDocument::Compact));
    q.addBindValue(m_courses.path());
    QVERIFY(q.exec());
}

void TestAccessibility::check(const QString &stage, const QMap<QString, int> &expected, QWidget *root)
{
    QMap<QString, int> seen;
    QStringList found = problems(root ? root : m_win, &seen);
    if (!root && m_win->media()->isVisible())
        found << overPicture(m_win->media(), &seen);
    for (const QString &problem : found)
        m_problems << stage + QStringLiteral(": ") + problem;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        if (seen.value(it.key()) < it.value())
            m_problems << stage + QStringLiteral(": %1 %2 looked at, %3 expected").arg(seen.value(it.key())).arg(it.key()).arg(it.value());
    }
}

void TestAccessibility::walk_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "English";
    QTest::newRow("Farsi") << "Farsi";
}

void TestAccessibility::walk()
{
    QFETCH(QString, language);
    QVERIFY(m_table.load(QStringLiteral(":/qm/") + language));
    QCoreApplication::installTranslator(&m_table);
    Settings::get().ltr = Startup::directionIsLtr();
    UiContext::get().ltr = Settings::get().ltr;
    const bool farsi = language == QLatin1String("Farsi");
    addCourse(cid, farsi ? QStringLiteral("صدا و تصویر") : QStringLiteral("Sound and Picture"), demoCourse(farsi));
    addCourse(QByteArray::fromHex("0c0c0c0c0c0c0c0c0c0c0c0c"), QStringLiteral("Piano"), demoCourse(false));

    m_win = new Win(std::make_unique<NullSoundDevice>());
    m_win->resize(1200, 700);
    QTRY_VERIFY(m_win->coursesPage()->isVisible());
    QCOMPARE(m_win->coursesPage()->cards().size(), 2);
    check(QStringLiteral("courses page"), {{"WCourse", 2}, {"BButton", 9}});

    // A card's menu: its entries are actions with words.
    QMenu *menu = m_win->coursesPage()->cards().first()->BuildMenu();
    menu->popup(QPoint(100, 100));
    QTRY_VERIFY(menu->isVisible());
    QAccessibleInterface *menuFace = QAccessible::queryAccessibleInterface(menu);
    QVERIFY(menuFace);
    QCOMPARE(menuFace->childCount(), 6);
    for (int i = 0; i < menuFace->childCount(); ++i)
        if (menuFace->child(i)->text(QAccessible::Name).trimmed().isEmpty())
            m_problems << QStringLiteral("course menu: entry %1 has no name").arg(i);
    menu->close();
    delete menu;

    m_win->coursesPage()->downloadsButton()->click();
    QTRY_VERIFY(m_win->downloads()->isVisible());
    check(QStringLiteral("downloads page, empty"), {{"BButton", 4}});
    m_win->downloads()->backButton()->click();
    QTRY_VERIFY(m_win->coursesPage()->isVisible());
    m_win->coursesPage()->settingsButton()->click();
    QTRY_VERIFY(m_win->side()->page(WSide::Settings)->isVisible());
    check(QStringLiteral("settings page"), {{"QComboBox", 6}, {"QCheckBox", 6}, {"QRadioButton", 3}, {"WSlider", 1}, {"QPushButton", 2}});
    qobject_cast<WPane *>(m_win->side()->page(WSide::Settings))->backButton()->click();
    QTRY_VERIFY(m_win->coursesPage()->isVisible());

    // The course page, every segment open.
    CourseController *controller = m_win->controller();
    controller->Course(lid, cid);
    SCourse *page = m_win->coursePage();
    QTRY_VERIFY(page->isVisible());
    QCOMPARE(page->rows().size(), 5);
    for (WSegment *segment : page->findChildren<WSegment *>())
        segment->setExpanded(true);

    check(QStringLiteral("course page"), {{"WMedia", 2}, {"WText", 2}, {"WExam", 1}, {"WSegHead", 2}});

    // The downloads page with two files queued (their downloads fail at once).
    auto *video = qobject_cast<WMedia *>(page->rows().at(0));
    auto *audio = qobject_cast<WMedia *>(page->rows().at(1));
    QVERIFY(video && audio);
    controller->AddDownload(video, true);
    controller->AddDownload(audio, false);
    m_win->side()->openDownloads();
    QTRY_VERIFY(m_win->downloads()->isVisible());
    QTRY_COMPARE(m_win->downloads()->findChildren<QWidget *>().count() > 0, true);
    check(QStringLiteral("downloads page"), {{"WDownload", 2}});
    m_win->side()->openCoursesPage();
    controller->CloseCourse(ErrorKind::None, 0, QString());
    controller->Course(lid, cid);
    QTRY_VERIFY(m_win->coursePage()->isVisible());
    video = qobject_cast<WMedia *>(m_win->coursePage()->rows().at(0));

    // The media area playing: both bars, the volume and speed controls opened by the pointer.
    controller->OpenItem(video);
    PlaybackSession *session = controller->session();
    // The opening announces itself, then waits for data that never comes; its start is the test's.
    QTRY_VERIFY(session->isPlaying());
    emit session->decoder()->Started(static_cast<MediaItem *>(video), 1280, 720);
    emit session->decoder()->Playing(12, false);
    WFoot *foot = m_win->media()->foot();
    QTRY_VERIFY(foot->isVisible());
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(foot->gain(), &enter);
    QCoreApplication::sendEvent(foot->rate(), &enter);
    QVERIFY(foot->seekBar()->isVisible());
    check(QStringLiteral("playing"), {{"WSlider", 3}, {"BButton", 10}});
    // What the window's keys bring up over the picture: the answer to a volume step, the list
    // of keys.
    QTest::keyClick(m_win, Qt::Key_Up);
    check(QStringLiteral("playing, volume up"), {});
    QTest::keyClick(m_win, Qt::Key_Question, Qt::ShiftModifier);
    check(QStringLiteral("playing, the list of keys"), {});
    QTest::keyClick(m_win, Qt::Key_Escape);

    // Loading, the download failing again and again.
    emit session->decoder()->Loading(0.1, QStringLiteral("Error 5 while downloading from http://127.0.0.1:9/a1"));
    MLoad *card = m_win->media()->loading();
    QTRY_VERIFY(card->retryButton()->isVisible());
    check(QStringLiteral("loading card"), {{"QPushButton", 4}, {"MLoad", 1}});

    // The error card with all its buttons.
    controller->StopItem(false, false);
    m_win->media()->showError(ErrorKind::FirstStage + 10, -5, QString());
    QTRY_VERIFY(m_win->errorOverlay()->isVisible());
    check(QStringLiteral("error card"), {{"QPushButton", 2}, {"MError", 1}});
    m_win->media()->showError(ErrorKind::AudioOutput, 3, QString());
    check(QStringLiteral("error card with help"), {{"QPushButton", 1}});

    // An exam under way, then a text page.
    auto *exam = qobject_cast<WExam *>(m_win->coursePage()->rows().at(3));
    QVERIFY(exam);
    controller->OpenItem(exam);
    auto *overlay = m_win->media()->findChild<MExam *>();
    QVERIFY(overlay);
    QTRY_VERIFY(overlay->startButton()->isVisible());
    check(QStringLiteral("exam, before it starts"), {{"BLoad", 1}});
    emit overlay->startButton()->Clicked();
    QTRY_VERIFY(overlay->questionBox()->isVisible());
    check(QStringLiteral("exam"), {{"QRadioButton", 5}, {"BLoad", 1}, {"MExam", 1}});
    emit overlay->endButton()->Clicked();
    QVERIFY(!exam->active);
    controller->OpenItem(m_win->coursePage()->rows().at(2));
    QVERIFY(m_win->coursePage()->rows().at(2)->isCurrent());
    check(QStringLiteral("text page"), {{"WText", 2}});

    // A dialog: the course card's delete question.
    controller->CloseCourse(ErrorKind::None, 0, QString());
    QTRY_VERIFY(m_win->coursesPage()->isVisible());
    WCourse *course = m_win->coursesPage()->cards().first();
    course->ConfirmDeleteCourse();
    WDialog *dialog = m_win->findChild<WDialog *>();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    QAccessibleInterface *dialogFace = QAccessible::queryAccessibleInterface(dialog);
    QVERIFY(dialogFace);
    QCOMPARE(dialogFace->role(), QAccessible::Dialog);
    if (dialogFace->text(QAccessible::Name).trimmed().isEmpty())
        m_problems << QStringLiteral("dialog: no name");
    check(QStringLiteral("dialog"), {{"QPushButton", 2}}, dialog);
    dialog->reject();

    for (const QString &problem : qAsConst(m_problems))
        qWarning("%s", qPrintable(problem));
    QVERIFY2(m_problems.isEmpty(), qPrintable(QStringLiteral("%1 problems, listed above").arg(m_problems.size())));
}

// The walk finds a button without words and a clickable row without a name, and nothing
// once they are named.
void TestAccessibility::plantedNameless()
{
    QWidget root;
    auto *icon = new QPushButton(&root);
    icon->setIcon(QIcon(QStringLiteral(":/img/close.svg")));
    auto *row = new WSegHead(QString(), nullptr);
    row->setParent(&root);
    row->setAccessibleName(QString());
    auto *named = new QPushButton(QStringLiteral("Close"), &root);
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));
    QMap<QString, int> seen;
    const QStringList found = problems(&root, &seen);
    QCOMPARE(seen, (QMap<QString, int>{{"QPushButton", 2}, {"WSegHead", 1}}));
    QCOMPARE(found.size(), 2);
    QVERIFY2(found.at(0).contains(QStringLiteral("> QPushButton: no name")), qPrintable(found.join('\n')));
    QVERIFY2(found.at(1).contains(QStringLiteral("WSegHead")), qPrintable(found.join('\n')));
    QVERIFY(found.at(1).endsWith(QStringLiteral("no name")));
    Q_UNUSED(named);
    icon->setAccessibleName(QStringLiteral("Close Search"));
    row->setAccessibleName(QStringLiteral("Basics"));
    QCOMPARE(problems(&root), QStringList());
}

// Over the picture the walk finds a passing label that is not announced and a card that is a
// nameless plain frame, and nothing once they present themselves.
void TestAccessibility::plantedOverPicture()
{
    WMain media;
    media.resize(640, 360);
    media.show();
    QVERIFY(QTest::qWaitForWindowExposed(&media));
    auto *passing = new QLabel(QStringLiteral("Volume 40%"), &media);
    auto *card = new QFrame(&media);
    auto *line = new QLabel(QStringLiteral("Keys and Mouse"), card);
    auto *silent = new QFrame(&media); // no words: nothing to announce
    for (QWidget *w : QList<QWidget *>{passing, card, line, silent})
        w->show();
    QMap<QString, int> seen;
    QStringList found = overPicture(&media, &seen);
    QCOMPARE(seen, (QMap<QString, int>{{"QLabel", 1}, {"QFrame", 1}}));
    QCOMPARE(found.size(), 3);
    QVERIFY2(found.at(0).endsWith(QStringLiteral("not announced, role %1").arg(int(QAccessible::StaticText))),
             qPrintable(found.join('\n')));
    QVERIFY2(found.at(1).contains(QStringLiteral("QFrame: over the picture without a name")), qPrintable(found.join('\n')));
    QVERIFY2(found.at(2).contains(QStringLiteral("QFrame: over the picture as a plain container")), qPrintable(found.join('\n')));

    // Readers keep a widget's interface once asked; these present themselves from the start.
    delete passing;
    delete card;
    auto *announced = new QLabel(&media);
    Accessible::setRole(announced, QAccessible::AlertMessage);
    announced->setText(QStringLiteral("<b>Volume</b> 40%"));
    auto *named = new QFrame(&media);
    Accessible::setRole(named, QAccessible::Dialog);
    named->setAccessibleName(QStringLiteral("Keys and Mouse"));
    line = new QLabel(QStringLiteral("M: mute"), named);
    for (QWidget *w : QList<QWidget *>{announced, named, line})
        w->show();
    seen.clear();
    QCOMPARE(overPicture(&media, &seen), QStringList());
    QCOMPARE(seen, (QMap<QString, int>{{"QLabel", 1}, {"QFrame", 1}}));
    // The label is named by the words it shows.
    QCOMPARE(QAccessible::queryAccessibleInterface(announced)->text(QAccessible::Name), QStringLiteral("Volume 40%"));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
