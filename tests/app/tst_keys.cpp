// The window's keys while a lesson plays: the keys added to the key table (M, F, Home, End,
// PgUp, PgDn, the digits, Ctrl+Left and Ctrl+Right, "?" and F1, Escape on the key card) and
// the old ones beside them, each checked on what the player did (where the jump landed,
// which lesson is open, the volume, full screen, the card) and on what the label over the
// picture said; the same keys as the Persian layout types them. Also: a jump into a part
// not downloaded yet, mute bringing back the stored level, and Tab reaching the side bar's
// list.
//
// Offscreen, with a sound device that drains in real time, so positions advance as heard.
#include "app/CourseController.h"
#include "app/PlaybackSession.h"
#include "app/Win.h"
#include "common/MediaFixtures.h"
#include "courses/SCourse.h"
#include "courses/WMedia.h"
#include "engine/audio/CaptureSoundDevice.h"
#include "platform/Mpris.h"
#include "player/LFeedback.h"
#include "player/MKeys.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "resources/Resources.h"
#include "store/Settings.h"
#include "store/Store.h"
#include "widgets/BButton.h"
#include "widgets/WDialog.h"
#include "widgets/WSide.h"

#include <QAbstractScrollArea>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

static const char lidHex[] = "0e0e0e0e0e0e0e0e0e0e0e0e";
static const char cidHex[] = "0f0f0f0f0f0f0f0f0f0f0f0f";
static const char firstHex[] = "d1d1d1d1d1d1d1d1d1d1d1d1";
static const char secondHex[] = "d2d2d2d2d2d2d2d2d2d2d2d2";
static const char missingHex[] = "d3d3d3d3d3d3d3d3d3d3d3d3";

class TestKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void keys_data();
    void keys();
    void notDownloadedYet();
    void muteBringsBackTheStoredLevel();
    void tabReachesTheList();
    void enterPressesTheFocusedButton();

private:
    WMedia *lesson(const char *hex);
    // Opens the first lesson if it is not open, and waits until it shows.
    bool playFirst();
    // Jumps to `second` and waits for the landing; the landing second, -1 on a time-out.
    int landAt(int second);
    QTemporaryDir storeDir, courseDir;
    Win *win = nullptr;
    PlaybackSession *session = nullptr;
    QSignalSpy *landings = nullptr;
    QTranslator english;
};

WMedia *TestKeys::lesson(const char *hex)
{
    return qobject_cast<WMedia *>(win->coursePage()->row(QByteArray::fromHex(hex)));
}

void TestKeys::initTestCase()
{
    corvantaInitResources();
    qputenv("CORVANTA_HOME_HOST", "127.0.0.1:9");
    qputenv("CORVANTA_DOWNLOAD_HOSTS", "127.0.0.%1:9");
    // The program's English texts, as start-up installs them.
    QVERIFY(english.load(QStringLiteral(":/qm/English")));
    QCoreApplication::installTranslator(&english);
    QVERIFY(Store::open(storeDir.path()));
    Store::loadSettings();
    Settings::get().pcont = false;
    Settings::get().pgain = 35;
    Settings::get().pratea = true;
    WDialog::setAnswer([](WDialog *) {});

    // A minute of video in three chapters, a short audio lesson, and a lesson whose file is
    // not there (its servers are closed ports: nothing arrives).
    MediaFixtures::Media video;
    video.seconds = 60;
    MediaFixtures::Media audio;
    audio.seconds = 10;
    audio.video = false;
    const QString first = courseDir.filePath(QString::fromLatin1(firstHex) + QStringLiteral(".tavrel"));
    const QString second = courseDir.filePath(QString::fromLatin1(secondHex) + QStringLiteral(".tavrel"));
    QString error = MediaFixtures::makeTavrel(first, video);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    error = MediaFixtures::makeTavrel(second, audio);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QJsonArray chapters{QJsonObject{{"name", "Intro"}, {"time", 0}}, QJsonObject{{"name", "Middle"}, {"time", 20}},
                              QJsonObject{{"name", "Last"}, {"time", 40}}};
    const QJsonArray data{
        QJsonObject{{"_id", firstHex}, {"type", "vid"}, {"stat", 1}, {"name", "Scales"}, {"time", 60000},
                    {"items", chapters}, {"size", QJsonArray{int(QFileInfo(first).size()), 0}}, {"cdn", QJsonArray{1}}},
        QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", "More"}},
        QJsonObject{{"_id", secondHex}, {"type", "aud"}, {"stat", 1}, {"name", "Arpeggios"}, {"time", 10000},
                    {"size", QJsonArray{int(QFileInfo(second).size()), 0}}, {"cdn", QJsonArray{1}}},
        QJsonObject{{"_id", missingHex}, {"type", "vid"}, {"stat", 1}, {"name", "Chords"}, {"time", 60000},
                    {"size", QJsonArray{500000, 0}}, {"cdn", QJsonArray{1}}}};
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO courses (lid, cid, info, data, path) VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(QByteArray::fromHex(lidHex));
    q.addBindValue(QByteArray::fromHex(cidHex));
    q.addBindValue(QStringLiteral(R"({"name":"Piano"})"));
    q.addBindValue(QJsonDocument(data).toJson(QJsonDocument::Compact));
    q.addBindValue(courseDir.path());
    QVERIFY(q.exec());

    win = new Win(std::make_unique<CaptureSoundDevice>());
    session = win->controller()->session();
    QCOMPARE(win->media()->foot()->gain()->value(), 35);
    win->controller()->Course(QByteArray::fromHex(lidHex), QByteArray::fromHex(cidHex));
    QVERIFY(win->controller()->isCourseOpen());
    // Every landing of a jump, in microseconds, as the desktop hears it.
    auto *adaptor = session->mpris()->findChild<MprisPlayer *>();
    QVERIFY(adaptor);
    landings = new QSignalSpy(adaptor, &MprisPlayer::Seeked);
    QVERIFY(playFirst());
}

void TestKeys::cleanupTestCase()
{
    delete landings;
    delete win;
    WDialog::setAnswer({});
}

bool TestKeys::playFirst()
{
    WMedia *first = lesson(firstHex);
    if (!first)
        return false;
    if (win->controller()->current() != first)
        win->controller()->OpenItem(first);
    if (!QTest::qWaitFor([&] { return session->item() == first && win->media()->isActive(); }, 20000))
        return false;
    return QTest::qWaitFor([&] { return session->watched().lastPosition() >= 1; }, 20000);
}

int TestKeys::landAt(int second)
{
    landings->clear();
    session->SeekTo(second);
    if (!QTest::qWaitFor([&] { return !landings->isEmpty(); }, 20000))
        return -1;
    return int(landings->last().at(0).toLongLong() / 1000000);
}

// Run in order; each row starts from the state the one before left (the first lesson open
// unless a row opened another), jumps to `from` first when it is 0 or more, and presses one
// key. `land` is where the jump the key asked for must land (-1: no jump); `feedback` is a
// pattern for the label's text ("" = not shown by this key).
void TestKeys::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("land");       // with "+" rows: seconds from where it was
    QTest::addColumn<QString>("lessonHex");
    QTest::addColumn<QString>("feedback");
    QTest::addColumn<int>("gain");       // -1: not checked
    QTest::addColumn<int>("fullScreen"); // -1: not checked
    QTest::addColumn<int>("card");       // -1: not checked
    const QString first = QString::fromLatin1(firstHex), second = QString::fromLatin1(secondHex);
    const int none = Qt::NoModifier, ctrl = Qt::ControlModifier;
    QTest::newRow("Home") << int(Qt::Key_Home) << none << 30 << 0 << first << "^0:00/1:00$" << -1 << -1 << -1;
    QTest::newRow("End") << int(Qt::Key_End) << none << 10 << 50 << first << "^0:50/1:00$" << -1 << -1 << -1;
    QTest::newRow("5") << int(Qt::Key_5) << none << 10 << 30 << first << "^0:30/1:00$" << -1 << -1 << -1;
    QTest::newRow("0") << int(Qt::Key_0) << none << 30 << 0 << first << "^0:00/1:00$" << -1 << -1 << -1;
    QTest::newRow("9") << int(Qt::Key_9) << none << 5 << 54 << first << "^0:54/1:00$" << -1 << -1 << -1;
    QTest::newRow("PgDn to the next chapter") << int(Qt::Key_PageDown) << none << 5 << 20 << first
                                              << "^\u2068Middle\u2069$" << -1 << -1 << -1;
    QTest::newRow("PgDn from the middle one") << int(Qt::Key_PageDown) << none << 25 << 40 << first
                                              << "^\u2068Last\u2069$" << -1 << -1 << -1;
    QTest::newRow("PgUp well into a chapter") << int(Qt::Key_PageUp) << none << 30 << 20 << first
                                              << "^\u2068Middle\u2069$" << -1 << -1 << -1;
    QTest::newRow("PgUp just after its start") << int(Qt::Key_PageUp) << none << 21 << 0 << first
                                               << "^\u2068Intro\u2069$" << -1 << -1 << -1;
    QTest::newRow("Left +") << int(Qt::Key_Left) << none << 30 << -10 << first << "^\u221210 s · 0:(19|2[01])$" << -1 << -1 << -1;
    QTest::newRow("Right +") << int(Qt::Key_Right) << none << 30 << 10 << first << "^\\+10 s · 0:(39|4[01])$" << -1 << -1 << -1;
    QTest::newRow("M mutes") << int(Qt::Key_M) << none << -1 << -1 << first << "^Muted$" << 0 << -1 << -1;
    QTest::newRow("M brings the level back") << int(Qt::Key_M) << none << -1 << -1 << first << "^Volume 35%$" << 35 << -1 << -1;
    QTest::newRow("Up") << int(Qt::Key_Up) << none << -1 << -1 << first << "^Volume 36%$" << 36 << -1 << -1;
    QTest::newRow("]") << int(Qt::Key_BracketRight) << none << -1 << -1 << first << "^Speed 1.1x$" << -1 << -1 << -1;
    QTest::newRow("[") << int(Qt::Key_BracketLeft) << none << -1 << -1 << first << "^Speed 1.0x$" << -1 << -1 << -1;
    QTest::newRow("Space pauses") << int(Qt::Key_Space) << none << -1 << -1 << first << "^Paused$" << -1 << -1 << -1;
    QTest::newRow("Space plays") << int(Qt::Key_Space) << none << -1 << -1 << first << "^Playing$" << -1 << -1 << -1;
    QTest::newRow("F") << int(Qt::Key_F) << none << -1 << -1 << first << "" << -1 << 1 << -1;
    QTest::newRow("F again") << int(Qt::Key_F) << none << -1 << -1 << first << "" << -1 << 0 << -1;
    QTest::newRow("?") << int(Qt::Key_Question) << int(Qt::ShiftModifier) << -1 << -1 << first << "" << -1 << -1 << 1;
    QTest::newRow("Escape closes the card first") << int(Qt::Key_Escape) << none << -1 << -1 << first << "" << -1 << -1 << 0;
    QTest::newRow("F1") << int(Qt::Key_F1) << none << -1 << -1 << first << "" << -1 << -1 << 1;
    QTest::newRow("F1 again") << int(Qt::Key_F1) << none << -1 << -1 << first << "" << -1 << -1 << 0;
    QTest::newRow("Ctrl+Left on the first lesson") << int(Qt::Key_Left) << ctrl << 30 << -1 << first << "" << -1 << -1 << -1;
    QTest::newRow("Ctrl+Right") << int(Qt::Key_Right) << ctrl << 30 << -1 << second << "" << -1 << -1 << -1;
    QTest::newRow("Ctrl+Left") << int(Qt::Key_Left) << ctrl << -1 << -1 << first << "" << -1 << -1 << -1;
    // The same keys typed with the Persian layout: Persian digits, letters and signs.
    QTest::newRow("Persian 5") << 0x06F5 << none << 10 << 30 << first << "^0:30/1:00$" << -1 << -1 << -1;
    QTest::newRow("Arabic-Indic 3") << 0x0663 << none << 40 << 18 << first << "^0:18/1:00$" << -1 << -1 << -1;
    QTest::newRow("Persian M mutes") << 0x067E << none << -1 << -1 << first << "^Muted$" << 0 << -1 << -1;
    QTest::newRow("Persian M brings it back") << 0x067E << none << -1 << -1 << first << "^Volume 36%$" << 36 << -1 << -1;
    QTest::newRow("Persian ]") << 0x0686 << none << -1 << -1 << first << "^Speed 1.1x$" << -1 << -1 << -1;
    QTest::newRow("Persian [") << 0x062C << none << -1 << -1 << first << "^Speed 1.0x$" << -1 << -1 << -1;
    QTest::newRow("Persian ?") << 0x061F << int(Qt::ShiftModifier) << -1 << -1 << first << "" << -1 << -1 << 1;
    QTest::newRow("Escape closes it") << int(Qt::Key_Escape) << none << -1 << -1 << first << "" << -1 << -1 << 0;
    QTest::newRow("Persian F") << 0x0628 << none << -1 << -1 << first << "" << -1 << 1 << -1;
    QTest::newRow("Persian F again") << 0x0628 << none << -1 << -1 << first << "" << -1 << 0 << -1;
}

void TestKeys::keys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, from);
    QFETCH(int, land);
    QFETCH(QString, lessonHex);
    QFETCH(QString, feedback);
    QFETCH(int, gain);
    QFETCH(int, fullScreen);
    QFETCH(int, card);
    QVERIFY(playFirst());
    if (from >= 0)
        QVERIFY(qAbs(landAt(from) - from) <= 1);
    win->media()->feedback()->hide();
    landings->clear();
    const int before = session->watched().lastPosition();
    if (key > 0xFF && key < Qt::Key_Escape) {
        // A letter of another script: QTest knows only Latin-1 keys, so the events go as the
        // platform sends them, with the letter as their text.
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), QString(QChar(key)));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers), QString(QChar(key)));
        QApplication::sendEvent(win, &press);
        QApplication::sendEvent(win, &release);
    } else {
        QTest::keyClick(win, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    }

    const bool relative = QByteArray(QTest::currentDataTag()).endsWith(" +");
    if (relative)
        land += before;
    if (land >= 0) {
        QTRY_VERIFY_WITH_TIMEOUT(!landings->isEmpty(), 20000);
        const int landed = int(landings->last().at(0).toLongLong() / 1000000);
        QVERIFY2(qAbs(landed - land) <= 1, qPrintable(QStringLiteral("landed at %1 for %2").arg(landed).arg(land)));
    } else {
        QTest::qWait(300);
        QVERIFY2(landings->isEmpty(), qPrintable(QStringLiteral("jumped from %1").arg(before)));
    }
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromLatin1(win->controller()->currentMedia()->itemId.toHex()), lessonHex, 10000);
    QCOMPARE(win->controller()->current(), static_cast<WContent *>(win->controller()->currentMedia()));
    LFeedback *label = win->media()->feedback();
    if (feedback.isEmpty()) {
        QVERIFY2(label->isHidden(), qPrintable(label->text()));
    } else {
        QVERIFY(label->isVisible());
        QVERIFY2(QRegularExpression(feedback).match(label->text()).hasMatch(), qPrintable(label->text()));
    }
    if (gain >= 0) {
        QCOMPARE(win->media()->foot()->gain()->value(), gain);
        QCOMPARE(Settings::get().pgain, gain);
    }
    if (fullScreen >= 0)
        QCOMPARE(win->isFullScreen(), fullScreen == 1);
    if (card >= 0)
        QCOMPARE(win->media()->keys()->isVisible(), card == 1);
}

// A jump into a part of the lesson that has not arrived moves nothing and says so.
void TestKeys::notDownloadedYet()
{
    WMedia *chords = lesson(missingHex);
    QVERIFY(chords);
    win->controller()->OpenItem(chords);
    QCOMPARE(win->controller()->current(), chords);
    QCOMPARE(session->item(), chords);
    landings->clear();
    win->media()->feedback()->hide();
    QTest::keyClick(win, Qt::Key_5);
    QVERIFY(win->media()->feedback()->isVisible());
    QCOMPARE(win->media()->feedback()->text(), QStringLiteral("Not downloaded yet"));
    win->media()->feedback()->hide();
    QTest::keyClick(win, Qt::Key_End);
    QCOMPARE(win->media()->feedback()->text(), QStringLiteral("Not downloaded yet"));
    QTest::qWait(300);
    QVERIFY(landings->isEmpty());
    QVERIFY(playFirst());
}

void TestKeys::muteBringsBackTheStoredLevel()
{
    // The level stored from the last run is the one unmuting brings back; with 0 stored
    // nothing is known and unmuting gives 50.
    for (int stored : {23, 0}) {
        Settings::get().pgain = stored;
        Win other{std::make_unique<CaptureSoundDevice>()};
        WGain *gain = other.media()->foot()->gain();
        QCOMPARE(gain->value(), stored);
        if (stored > 0) {
            QTest::keyClick(&other, Qt::Key_M);
            QCOMPARE(gain->value(), 0);
        }
        gain->muteButton()->click();
        QCOMPARE(gain->value(), stored > 0 ? stored : 50);
        QCOMPARE(Settings::get().pgain, stored > 0 ? stored : 50);
    }
}

void TestKeys::tabReachesTheList()
{
    win->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(win));
    win->setFocus();
    QCOMPARE(QApplication::focusWidget(), win);
    QWidget *list = nullptr;
    // The course page is open; Tab goes into its list (through nothing else that takes it).
    for (int i = 0; i < 10 && !list; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        if (focus && qobject_cast<QAbstractScrollArea *>(focus) && win->coursePage()->isAncestorOf(focus))
            list = focus;
    }
    QVERIFY(list);
    // A click on the picture gives the window its keys back.
    QTest::mouseClick(win->media(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QCOMPARE(QApplication::focusWidget(), win);
}

void TestKeys::enterPressesTheFocusedButton()
{
    win->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(win));
    auto *button = new QPushButton(QStringLiteral("Retry"), win);
    button->show();
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    int pressed = 0;
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        button->setFocus();
        QCOMPARE(QApplication::focusWidget(), button);
        QTest::keyClick(button, key);
        ++pressed;
        QTRY_COMPARE(clicks.count(), pressed);
        QVERIFY(!win->isFullScreen());
    }
    delete button;
    // With the window's own focus, Return is full screen as before.
    win->setFocus();
    QTest::keyClick(win, Qt::Key_Return);
    QVERIFY(win->isFullScreen());
    QTest::keyClick(win, Qt::Key_Return);
    QVERIFY(!win->isFullScreen());
}

QTEST_MAIN(TestKeys)
#include "tst_keys.moc"
