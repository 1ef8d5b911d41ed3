// A learner's journey under a real display: a course package is imported, opened, a video
// row is clicked, pictures reach the surface, the lesson pauses (also from the desktop's
// media controls), seeks with Right and closes; the store then holds the position and the
// outbox the watched-ranges message, and opening the lesson again resumes there.
#include "platform/BusFixture.h"

#include "app/CourseController.h"
#include "app/PlaybackSession.h"
#include "app/Win.h"
#include "common/MediaFixtures.h"
#include "courses/CourseDoc.h"
#include "courses/CourseImport.h"
#include "courses/SCourse.h"
#include "courses/SCourses.h"
#include "courses/WCourse.h"
#include "courses/WMedia.h"
#include "engine/MVideo.h"
#include "engine/audio/CaptureSoundDevice.h"
#include "platform/AlwaysOnTop.h"
#include "platform/Mpris.h"
#include "player/WMain.h"
#include "store/Outbox.h"
#include "store/Settings.h"
#include "store/Store.h"
#include "widgets/BButton.h"
#include "widgets/WDialog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QFile>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

static const char lidHex[] = "5c0ffee0c0ffee0c0ffee0c0";
static const char cidHex[] = "0123456789abcdef01234567";
static const char itemHex[] = "a1a2a3a4a5a6a7a8a9aaabac";

class TestJourney : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void journey();

private:
    void callPlayer(const QString &method);
    WMedia *openLesson(Win &win);
    BusFixture *bus = nullptr;
    QTemporaryDir storeDir, package;
};

void TestJourney::initTestCase()
{
    // A session bus of our own, before anything asks for the session bus.
    bus = new BusFixture;
    if (!bus->address().isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus->address().toUtf8());
    qputenv("CORVANTA_HOME_HOST", "127.0.0.1:9");
    qputenv("CORVANTA_DOWNLOAD_HOSTS", "127.0.0.%1:9");
    QVERIFY(Store::open(storeDir.path()));
    Store::loadSettings();
    WDialog::setAnswer([](WDialog *) {});

    // The package: one minute of video with sound, packed as a publisher packs it.
    MediaFixtures::Media media;
    media.seconds = 60;
    const QString file = package.filePath(QString::fromLatin1(itemHex) + QStringLiteral(".tavrel"));
    const QString error = MediaFixtures::makeTavrel(file, media);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QJsonObject item{{"_id", itemHex}, {"type", "vid"},  {"stat", 1},
                           {"name", "Scales"}, {"time", 60000}, {"size", QJsonArray{int(QFileInfo(file).size()), 0}},
                           {"cdn", QJsonArray{1}}};
    const QJsonObject course{{"lid", lidHex},
                             {"cid", cidHex},
                             {"info", QJsonObject{{"name", "Piano"}}},
                             {"data", QJsonArray{QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", "First"}}, item}}};
    QFile json(package.filePath(QStringLiteral("course.json")));
    QVERIFY(json.open(QIODevice::WriteOnly));
    json.write(QJsonDocument(course).toJson());
    json.close();
    const CourseImport::Result imported = CourseImport::import(package.path());
    QVERIFY2(imported.ok, qPrintable(imported.error));
}

void TestJourney::cleanupTestCase()
{
    WDialog::setAnswer({});
    delete bus;
}

void TestJourney::callPlayer(const QString &method)
{
    QDBusConnection client = QDBusConnection::connectToBus(bus->address(), QStringLiteral("remote"));
    client.asyncCall(QDBusMessage::createMethodCall(QLatin1String(Mpris::serviceName), QLatin1String(Mpris::objectPath),
                                                    QStringLiteral("org.mpris.MediaPlayer2.Player"), method));
}

WMedia *TestJourney::openLesson(Win &win)
{
    if (win.coursesPage()->cards().isEmpty())
        return nullptr;
    QTest::mouseClick(win.coursesPage()->cards().first(), Qt::LeftButton);
    if (!win.controller()->isCourseOpen() || win.coursePage()->rows().size() != 1)
        return nullptr;
    auto *row = qobject_cast<WMedia *>(win.coursePage()->rows().first());
    QTest::mouseClick(row, Qt::LeftButton);
    return row;
}

void TestJourney::journey()
{
    const QByteArray lid = QByteArray::fromHex(lidHex), cid = QByteArray::fromHex(cidHex);
    const QByteArray id = QByteArray::fromHex(itemHex);
    int stored = 0;
    QVector<WatchedRanges::Range> expected;
    {
        auto *sound = new CaptureSoundDevice;
        Win win{std::unique_ptr<SoundDevice>(sound)};
        PlaybackSession &lesson = *win.controller()->session();
        QVERIFY(QTest::qWaitForWindowExposed(&win));
        // On a real display the pin becomes a request to the window manager.
        QVERIFY(Platform::setAlwaysOnTop(&win, true));
        QVERIFY(Platform::setAlwaysOnTop(&win, false));
        WMedia *row = openLesson(win);
        QVERIFY(row);
        QCOMPARE(win.controller()->current(), row);
        QVERIFY(row->isCurrent());

        // Pictures reach the surface while it plays.
        QTRY_VERIFY_WITH_TIMEOUT(win.media()->surface() && win.media()->surface()->heldFrame(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(lesson.isPlaying(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(lesson.watched().lastPosition() >= 2, 20000);

        // The desktop's play/pause toggles it.
        if (!bus->address().isEmpty()) {
            QVERIFY(lesson.mpris()->isRegistered());
            callPlayer(QStringLiteral("PlayPause"));
            QTRY_VERIFY_WITH_TIMEOUT(!lesson.isPlaying(), 10000);
            QCOMPARE(lesson.mpris()->playbackStatus(), QStringLiteral("Paused"));
            callPlayer(QStringLiteral("PlayPause"));
            QTRY_VERIFY_WITH_TIMEOUT(lesson.isPlaying(), 10000);
        }

        // Space pauses; with ppause, coming back to the window leaves the learner's pause as
        // it is, and leaving the window pauses a playing lesson, which plays again on return.
        QTest::keyClick(&win, Qt::Key_Space);
        QVERIFY(!lesson.isPlaying());
        Settings::get().ppause = true;
        QEvent deactivate(QEvent::WindowDeactivate), activate(QEvent::WindowActivate);
        QApplication::sendEvent(&win, &activate);
        QVERIFY(!lesson.isPlaying());
        QTest::keyClick(&win, Qt::Key_Space);
        QVERIFY(lesson.isPlaying());
        QApplication::sendEvent(&win, &deactivate);
        QVERIFY(!lesson.isPlaying());
        QApplication::sendEvent(&win, &activate);
        QVERIFY(lesson.isPlaying());
        Settings::get().ppause = false;

        // Right jumps ten seconds on.
        const int before = lesson.watched().lastPosition();
        QTest::keyClick(&win, Qt::Key_Right);
        QTRY_VERIFY_WITH_TIMEOUT(lesson.watched().rangeStart() >= before + 9, 20000);
        const int landed = lesson.watched().rangeStart();
        QVERIFY(landed <= before + 11);
        QTRY_VERIFY_WITH_TIMEOUT(lesson.watched().lastPosition() >= landed + 6, 20000);

        // Closing the course closes the item.
        WatchedRanges copy = lesson.watched();
        stored = copy.lastPosition();
        expected = copy.take();
        QVERIFY(!expected.isEmpty());
        win.coursePage()->backButton()->click();
        QVERIFY(!win.controller()->isCourseOpen());
        QCOMPARE(win.controller()->current(), nullptr);
        // Reports still queued may have moved the position by a second.
        QCOMPARE(lesson.watched().lastPosition(), 0);
    }

    // The position of the lesson and the watched ranges, byte for byte.
    QSqlQuery meta;
    meta.prepare(QStringLiteral("SELECT num FROM metas WHERE id = ? AND key = 0"));
    meta.addBindValue(id);
    QVERIFY(meta.exec() && meta.next());
    const int position = meta.value(0).toInt();
    QVERIFY2(qAbs(position - stored) <= 1, qPrintable(QStringLiteral("%1 %2").arg(position).arg(stored)));

    QSqlQuery uploads(QStringLiteral("SELECT body FROM uploads"));
    QVERIFY(uploads.next());
    const QByteArray body = uploads.value(0).toByteArray();
    QCOMPARE(quint8(body.at(0)), quint8(110));
    QCOMPARE(quint8(body.at(1)), quint8(1));
    QCOMPARE(body.mid(2, 12), lid);
    QCOMPARE(body.mid(14, 12), cid);
    QCOMPARE(body.mid(26, 12), id);
    const QByteArray ranges = body.mid(38);
    QCOMPARE(ranges.size() % 4, 0);
    QVector<WatchedRanges::Range> got;
    for (int i = 0; i + 4 <= ranges.size(); i += 4)
        got.append({qFromBigEndian<qint16>(ranges.constData() + i), qFromBigEndian<qint16>(ranges.constData() + i + 2)});
    QCOMPARE(got.size(), expected.size());
    QCOMPARE(got.first(), expected.first());
    QVERIFY(qAbs(got.last().second - expected.last().second) <= 1);

    // Opening it again resumes at the stored position.
    {
        Win win{std::make_unique<CaptureSoundDevice>()};
        PlaybackSession &lesson = *win.controller()->session();
        QVERIFY(QTest::qWaitForWindowExposed(&win));
        QVERIFY(openLesson(win));
        QTRY_VERIFY_WITH_TIMEOUT(lesson.watched().rangeStart() > 0, 20000);
        QVERIFY2(qAbs(lesson.watched().rangeStart() - position) <= 1,
                 qPrintable(QStringLiteral("%1 %2").arg(lesson.watched().rangeStart()).arg(position)));
        win.close();
    }
}

QTEST_MAIN(TestJourney)
#include "tst_journey.moc"
