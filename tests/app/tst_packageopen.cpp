// The package of the player's command line: a folder or an archive is added to the library
// and its course opens in the window; one that cannot be added is explained in a dialog and
// leaves the library and its folders as they were.
#include "app/CourseController.h"
#include "app/PackageOpen.h"
#include "app/Win.h"

#include "common/ZipFixture.h"
#include "courses/ArchiveImport.h"
#include "courses/SCourse.h"
#include "engine/audio/NullSoundDevice.h"
#include "resources/Resources.h"
#include "store/Store.h"
#include "widgets/WDialog.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QByteArray lidHex = "0c0c0c0c0c0c0c0c0c0c0c0c";
const QByteArray cidHex = "0d0d0d0d0d0d0d0d0d0d0d0d";
// The two ids repeat lidHex and cidHex and the name is the title opens() expects, so a change to
// one needs the same change in the other.
const QByteArray courseJson = R"({"lid":"0c0c0c0c0c0c0c0c0c0c0c0c","cid":"0d0d0d0d0d0d0d0d0d0d0d0d",)"
                              R"("info":{"name":"Given"},"data":[{"type":"txt","stat":1,"name":"T"}]})";
} // namespace

// Each row of opens_data() gets a new window and an empty library from init(), while the two
// temporary folders and the row counter last for the whole run. Dialogs are answered by a handler
// that stores their text in m_messages, which opens() then reads to tell a refusal from a success.
class TestPackageOpen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void opens_data();
    void opens();

private:
    QTemporaryDir m_store, m_files;
    Win *m_win = nullptr;
    QStringList m_messages;
    int m_case = 0;
};

void TestPackageOpen::initTestCase()
{
    QVERIFY(m_store.isValid() && m_files.isValid());
    corvantaInitResources();
    Store::setFolder(m_store.path());
    QVERIFY(Store::open());
    // Nothing may leave the machine: every server is a closed loopback port.
    qputenv("CORVANTA_HOME_HOST", "127.0.0.1:9");
    qputenv("CORVANTA_DOWNLOAD_HOSTS", "127.0.0.%1:9");
}

void TestPackageOpen::init()
{
    QSqlQuery().exec(QStringLiteral("DELETE FROM courses"));
    // The archive row unpacks below this folder, and the refused rows after it require that the
    // folder does not exist, so it has to go before each row.
    QDir(QDir(m_store.path()).filePath(QStringLiteral("courses"))).removeRecursively();
    m_messages.clear();
    WDialog::setAnswer([this](WDialog *dialog) { m_messages << dialog->body()->property("text").toString(); });
    m_win = new Win(std::make_unique<NullSoundDevice>());
}

void TestPackageOpen::cleanup()
{
    delete m_win;
    m_win = nullptr;
    WDialog::setAnswer({});
    // Objects given to deleteLater() normally wait for an event loop; sending the event here
    // destroys them before the next row starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestPackageOpen::opens_data()
{
    QTest::addColumn<QString>("kind");    // folder, archive, link archive, empty folder
    QTest::addColumn<QString>("message"); // empty: the course opens
    QTest::newRow("package folder") << "folder" << QString();
    QTest::newRow("archive") << "archive" << QString();
    QTest::newRow("archive with a link") << "link archive" << "holds a link (x)";
    QTest::newRow("folder without course.json") << "empty folder" << "holds no readable course.json";
}

void TestPackageOpen::opens()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    // The counter gives pkg-1 to pkg-4. With one shared name, the last row would find the
    // course.json written by the first and would no longer be an empty folder.
    const QString folder = m_files.filePath(QStringLiteral("pkg-") + QString::number(++m_case));
    QString path = folder;
    QVERIFY(QDir().mkpath(folder));
    if (kind == QLatin1String("folder")) {
        QFile f(QDir(folder).filePath(QStringLiteral("course.json")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(courseJson);
    } else if (kind.endsWith(QLatin1String("archive"))) {
        // Both archive kinds end in "archive", so both come here, and path then names the archive
        // instead of the folder made above.
        path = m_files.filePath(kind + QStringLiteral(".corvanta"));
        QList<ZipFixture::Entry> entries{{"course.json", courseJson}, {"data/cover.png", "png"}};
        // The link comes after two ordinary entries, so a refusal must leave nothing of those
        // behind either.
        if (kind == QLatin1String("link archive"))
            entries.append(ZipFixture::link("x", "/etc"));
        QVERIFY(ZipFixture::write(path, entries));
    }

    PackageOpen opener(*m_win->controller(), m_win);
    QSignalSpy finished(&opener, &PackageOpen::finished);
    opener.open(path);
    // wait() counts only signals that arrive after it is called, so this also requires finished to
    // come from the event loop and not from inside open().
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.first().first().toBool(), message.isEmpty());
    QVERIFY(!opener.isBusy());
    if (!message.isEmpty()) {
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages.first().contains(message), qPrintable(m_messages.first()));
        QVERIFY(!m_win->controller()->isCourseOpen());
        QSqlQuery q(QStringLiteral("SELECT COUNT(*) FROM courses"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        // Even an empty courses folder left behind fails the row.
        QVERIFY(!QFileInfo::exists(QDir(m_store.path()).filePath(QStringLiteral("courses"))));
        return;
    }
    QCOMPARE(m_messages, QStringList());
    QVERIFY(m_win->controller()->isCourseOpen());
    QCOMPARE(m_win->controller()->lid(), QByteArray::fromHex(lidHex));
    QCOMPARE(m_win->controller()->cid(), QByteArray::fromHex(cidHex));
    QCOMPARE(m_win->coursePage()->title()->text(), QStringLiteral("Given"));
    // A folder is opened where it lies; an archive is opened from its unpacked copy in the
    // library.
    const QString expected = kind == QLatin1String("folder")
                                 ? QFileInfo(folder).absoluteFilePath()
                                 : ArchiveImport::libraryFolder(QByteArray::fromHex(lidHex), QByteArray::fromHex(cidHex));
    QCOMPARE(m_win->controller()->courseFolder(), expected);
    if (kind == QLatin1String("archive")) {
        // The expected path comes from ArchiveImport itself, so this ties it separately to the
        // test's own store.
        QVERIFY(expected.startsWith(m_store.path() + QStringLiteral("/courses/")));
        QFile cover(QDir(expected).filePath(QStringLiteral("data/cover.png")));
        QVERIFY(cover.open(QIODevice::ReadOnly));
        QCOMPARE(cover.readAll(), QByteArray("png"));
    }
}

QTEST_MAIN(TestPackageOpen)
#include "tst_packageopen.moc"
