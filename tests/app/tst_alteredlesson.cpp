// A course whose document gives each lesson's SHA-256, streamed from a loopback download
// server through the program's window under a real display: the lesson whose bytes were
// altered on the server is downloaded twice, then refused with its message on the error
// card and never played, while the good lesson of the same course plays. Through the
// download queue the altered file fails its row with the error icon and its tooltip.
// In English and in Farsi; with CORVANTA_SHOT_DIR set the screen is also written there.
#include "platform/BusFixture.h"

#include "app/CourseController.h"
#include "app/PlaybackSession.h"
#include "app/Startup.h"
#include "app/Win.h"
#include "common/LogCapture.h"
#include "common/MediaFixtures.h"
#include "common/TestDownloadServer.h"
#include "courses/CourseImport.h"
#include "courses/MError.h"
#include "courses/SCourse.h"
#include "courses/SCourses.h"
#include "courses/WCourse.h"
#include "courses/WMedia.h"
#include "downloads/SDownloads.h"
#include "downloads/WDownload.h"
#include "engine/MVideo.h"
#include "engine/RangeFetch.h"
#include "engine/audio/CaptureSoundDevice.h"
#include "player/WMain.h"
#include "store/Settings.h"
#include "store/Store.h"
#include "widgets/BButton.h"
#include "widgets/UiContext.h"
#include "widgets/WDialog.h"
#include "widgets/WSide.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolTip>
#include <QTranslator>
#include <QtTest>

static const char lidHex[] = "5c0ffee0c0ffee0c0ffee0c1";
static const char cidHex[] = "0123456789abcdef01234568";
static const char goodHex[] = "a1a2a3a4a5a6a7a8a9aaabac";
static const char alteredHex[] = "b1b2b3b4b5b6b7b8b9babbbc";

class TestAlteredLesson : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void streamed_data();
    void streamed();
    void queued_data();
    void queued();

private:
    void useLanguage(const QString &language);
    void save(const QString &name);
    // Answers that carried the whole file at `hex` (status 200 from byte 0, every byte sent).
    int wholeAnswers(const char *hex) const;
    QString localPath(const char *hex) const;
    QString servedPath(const char *hex) const;
    WMedia *row(Win &win, const char *hex) const;
    bool openCourse(Win &win) const;

    BusFixture *bus = nullptr;
    QTemporaryDir storeDir, package, served;
    TestDownloadServer *server = nullptr;
    QByteArray good, original; // the good lesson's bytes; the altered lesson as published
    QTranslator translator;
};

void TestAlteredLesson::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs the X display");
    bus = new BusFixture;
    if (!bus->address().isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus->address().toUtf8());
    qputenv("CORVANTA_HOME_HOST", "127.0.0.1:9");
    Startup::prepare(*qobject_cast<QApplication *>(qApp));
    QVERIFY(Store::open(storeDir.path()));
    Store::loadSettings();
    WDialog::setAnswer([](WDialog *) {});

    // Two lessons as a publisher packs them; the server's copy of the second one has a run
    // of its bytes changed, its length kept.
    MediaFixtures::Media media;
    media.seconds = 20;
    const QString goodFile = package.filePath(QStringLiteral("good.tavrel"));
    const QString otherFile = package.filePath(QStringLiteral("other.tavrel"));
    QString error = MediaFixtures::makeTavrel(goodFile, media);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    media.seconds = 15;
    error = MediaFixtures::makeTavrel(otherFile, media);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    auto readAll = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    good = readAll(goodFile);
    original = readAll(otherFile);
    QVERIFY(good.size() > 100000 && original.size() > 100000);
    QVERIFY(QFile::remove(goodFile) && QFile::remove(otherFile));

    QByteArray altered = original;
    for (int i = 0; i < 64; ++i)
        altered[altered.size() / 2 + i] = char(~altered.at(altered.size() / 2 + i));
    QVERIFY(QDir().mkpath(QFileInfo(servedPath(goodHex)).absolutePath()));
    for (const auto &[hex, bytes] : {std::pair<const char *, QByteArray>{goodHex, good}, {alteredHex, altered}}) {
        QFile file(servedPath(hex));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
    }

    auto lesson = [](const char *hex, const char *name, int ms, const QByteArray &bytes) {
        const QString sha = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        return QJsonObject{{"_id", hex},  {"type", "vid"}, {"stat", 1}, {"name", name}, {"time", ms},
                           {"size", QJsonArray{bytes.size(), 0}}, {"cdn", QJsonArray{1}}, {"sha", QJsonArray{sha}}};
    };
    const QJsonObject course{{"lid", lidHex},
                             {"cid", cidHex},
                             {"info", QJsonObject{{"name", "Strings"}}},
                             {"data", QJsonArray{lesson(goodHex, "Tuning", 20000, good),
                                                 lesson(alteredHex, "Bowing", 15000, original)}}};
    QFile json(package.filePath(QStringLiteral("course.json")));
    QVERIFY(json.open(QIODevice::WriteOnly));
    json.write(QJsonDocument(course).toJson());
    json.close();
    const CourseImport::Result imported = CourseImport::import(package.path());
    QVERIFY2(imported.ok, qPrintable(imported.error));

    server = new TestDownloadServer(served.path());
    QVERIFY(server->start());
    server->useForDownloads();
}

void TestAlteredLesson::cleanupTestCase()
{
    delete server;
    server = nullptr;
    WDialog::setAnswer({});
    delete bus;
}

void TestAlteredLesson::init()
{
    // Every case streams both lessons from the start.
    QFile::remove(localPath(goodHex));
    QFile::remove(localPath(alteredHex));
}

void TestAlteredLesson::cleanup()
{
    QCoreApplication::removeTranslator(&translator);
    Settings::get().ltr = true;
    UiContext::get().ltr = true;
}

void TestAlteredLesson::useLanguage(const QString &language)
{
    QVERIFY(translator.load(QStringLiteral(":/qm/") + language));
    QCoreApplication::installTranslator(&translator);
    Settings::get().plang = language;
    Settings::get().ltr = Startup::directionIsLtr();
    UiContext::get().ltr = Settings::get().ltr;
    QCOMPARE(Settings::get().ltr, language == QLatin1String("English"));
}

void TestAlteredLesson::save(const QString &name)
{
    const QString dir = qEnvironmentVariable("CORVANTA_SHOT_DIR");
    if (!dir.isEmpty())
        QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(dir).filePath(name + QStringLiteral(".png"))));
}

int TestAlteredLesson::wholeAnswers(const char *hex) const
{
    int n = 0;
    for (const TestDownloadServer::Request &r : server->requests())
        n += r.path.endsWith(QString::fromLatin1(hex) + QStringLiteral(".tavrel")) && r.status == 200 && r.bytes == 0
             && r.closed && r.sent == (qstrcmp(hex, goodHex) == 0 ? good : original).size();
    return n;
}

QString TestAlteredLesson::localPath(const char *hex) const
{
    return package.filePath(QString::fromLatin1(hex) + QStringLiteral(".tavrel"));
}

QString TestAlteredLesson::servedPath(const char *hex) const
{
    return served.filePath(QStringLiteral("%1/%2/%3.tavrel").arg(lidHex, cidHex, hex));
}

WMedia *TestAlteredLesson::row(Win &win, const char *hex) const
{
    for (WContent *content : win.coursePage()->rows())
        if (auto *media = qobject_cast<WMedia *>(content); media && media->hexId() == QLatin1String(hex))
            return media;
    return nullptr;
}

bool TestAlteredLesson::openCourse(Win &win) const
{
    for (WCourse *card : win.coursesPage()->cards()) {
        QTest::mouseClick(card, Qt::LeftButton);
        if (win.controller()->isCourseOpen() && win.controller()->lid() == QByteArray::fromHex(lidHex))
            return win.coursePage()->rows().size() == 2;
    }
    return false;
}

void TestAlteredLesson::streamed_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << QStringLiteral("English");
    QTest::newRow("Farsi") << QStringLiteral("Farsi");
}

void TestAlteredLesson::streamed()
{
    QFETCH(QString, language);
    useLanguage(language);
    const int before = wholeAnswers(alteredHex);
    Win win{std::make_unique<CaptureSoundDevice>()};
    win.resize(1100, 650);
    win.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    QVERIFY(openCourse(win));
    WMedia *altered = row(win, alteredHex);
    WMedia *lesson = row(win, goodHex);
    QVERIFY(altered && lesson);
    // Nothing is on the disk yet, so neither row shows the checked mark.
    QVERIFY(altered->verifiedMark()->isHidden());
    QVERIFY(lesson->verifiedMark()->isHidden());

    // The altered lesson: fetched whole, refused, fetched whole once more, refused for good.
    LogCapture log;
    // What the program itself warned about: the media library's own lines aside.
    auto warnings = [&log] {
        QStringList found;
        for (const LogCapture::Line &line : log.lines())
            if (line.category.startsWith(QLatin1String("corvanta.")) && line.category != QLatin1String("corvanta.engine")
                && (line.type == QtWarningMsg || line.type == QtCriticalMsg))
                found << line.category + QStringLiteral(": ") + line.text;
        return found;
    };
    QTest::mouseClick(altered, Qt::LeftButton);
    MError *card = win.errorOverlay();
    QTRY_VERIFY_WITH_TIMEOUT(card->isVisible(), 60000);
    // The refusal is in the log once, as the card shows it, not once per layer it crossed.
    const QString refused = QStringLiteral("corvanta.app: error card 16 (code 0): ")
                            + QCoreApplication::translate("MError", "DL Unverified.");
    QCOMPARE(warnings(), QStringList{refused});
    QTRY_COMPARE_WITH_TIMEOUT(wholeAnswers(alteredHex) - before, 2, 5000);
    QCOMPARE(card->messageLabel()->text(), QCoreApplication::translate("MError", "DL Unverified."));
    QVERIFY(card->messageLabel()->text() != QLatin1String("DL Unverified."));
    QVERIFY(card->retryButton()->isVisible());
    QVERIFY(!card->redownloadButton()->isVisible());
    QVERIFY(!card->examButton()->isVisible());
    QVERIFY(!card->helpButton()->isVisible());
    // Nothing of the bad bytes stays to be played, and nothing of it is on the screen. A
    // picture of the first bytes may have been painted while they streamed in (a busy
    // machine decodes before the last byte and its check arrive): the file cannot be checked
    // before it is whole, so what counts is that the card stands alone once it is refused.
    QCOMPARE(QFileInfo(localPath(alteredHex)).size(), qint64(0));
    QVERIFY(!win.media()->surface() || win.media()->surface()->widget()->isHidden());
    QVERIFY(!win.controller()->session()->isPlaying());

    // The message fits its card: all its lines inside the label, the label inside the card,
    // the card inside the media area.
    QTest::qWait(200);
    QLabel *message = card->messageLabel();
    QVERIFY2(message->heightForWidth(message->width()) <= message->height(),
             qPrintable(QStringLiteral("%1 px of text in %2 px").arg(message->heightForWidth(message->width())).arg(message->height())));
    QWidget *cardBox = message->parentWidget();
    QVERIFY(cardBox->rect().contains(message->geometry()));
    QVERIFY(cardBox->rect().contains(card->retryButton()->mapTo(cardBox, card->retryButton()->rect().bottomRight())));
    QVERIFY(card->rect().contains(cardBox->geometry()));
    save(QStringLiteral("altered-%1").arg(language));

    // Retry fetches it twice more and refuses it again.
    QTest::mouseClick(card->retryButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(wholeAnswers(alteredHex) - before == 4 && card->isVisible(), 60000);
    QCOMPARE(card->messageLabel()->text(), QCoreApplication::translate("MError", "DL Unverified."));
    QCOMPARE(warnings(), QStringList({refused, refused}));

    // The good lesson of the same course streams and plays.
    QTest::mouseClick(lesson, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(win.media()->surface() && win.media()->surface()->heldFrame(), 30000);
    QVERIFY(!card->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(win.controller()->session()->isPlaying(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(localPath(goodHex)).size() == good.size(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(win.controller()->session()->watched().lastPosition() >= 1, 20000);
    save(QStringLiteral("good-%1").arg(language));
    win.coursePage()->backButton()->click();
    QVERIFY(!win.controller()->isCourseOpen());
}

void TestAlteredLesson::queued_data()
{
    streamed_data();
}

void TestAlteredLesson::queued()
{
    QFETCH(QString, language);
    useLanguage(language);
    const int before = wholeAnswers(alteredHex);
    Win win{std::make_unique<CaptureSoundDevice>()};
    win.resize(1100, 650);
    win.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    QVERIFY(openCourse(win));
    SDownloads *queue = win.downloads();
    queue->setClock([] { return QDateTime(QDate(2026, 3, 10), QTime(12, 0)); });
    queue->Window(0, 24);

    win.controller()->AddDownload(row(win, alteredHex), false);
    win.controller()->AddDownload(row(win, goodHex), false);
    QCOMPARE(queue->rows().size(), 2);
    WDownload *failed = queue->rows().first();
    QTRY_VERIFY_WITH_TIMEOUT(failed->error > 0, 60000);
    QCOMPARE(failed->error, int(QueueError::Unverified));
    QTRY_COMPARE_WITH_TIMEOUT(wholeAnswers(alteredHex) - before, 2, 5000);
    QCOMPARE(QFileInfo(localPath(alteredHex)).size(), qint64(0));
    // The good file comes next and leaves the list once complete.
    QTRY_VERIFY_WITH_TIMEOUT(queue->rows().size() == 1, 60000);
    QCOMPARE(queue->rows().first(), failed);
    QFile file(localPath(goodHex));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll() == good);

    // The row's icon carries the translated reason.
    QVERIFY(failed->errorIcon() && failed->errorIcon()->isVisibleTo(failed));
    QCOMPARE(failed->errorIcon()->toolTip(), QCoreApplication::translate("WDownload", "The file does not match the publisher's copy."));
    QVERIFY(failed->errorIcon()->toolTip() != QLatin1String("The file does not match the publisher's copy.")
            || language == QLatin1String("English"));

    // On screen: the downloads page with the failed row and its tooltip.
    win.side()->openDownloads();
    QTRY_VERIFY(failed->isVisible());
    QToolTip::showText(failed->errorIcon()->mapToGlobal(QPoint(8, 8)), failed->errorIcon()->toolTip(), failed->errorIcon());
    QTest::qWait(300);
    save(QStringLiteral("queue-%1").arg(language));
    QToolTip::hideText();
}

QTEST_MAIN(TestAlteredLesson)
#include "tst_alteredlesson.moc"
