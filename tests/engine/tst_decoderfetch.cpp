// The decoder on a file that the stream reader fills from a misbehaving server or onto a
// volume that fills up: bytes past the item's end never reach the container reader, and a
// write that fails is what the user is told, not the decoding error that garbage gives.
#include "DecoderRig.h"

#include "common/MediaFixtures.h"
#include "common/TestDownloadServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>
#include <sys/resource.h>

#include <memory>

using Fault = TestDownloadServer::Fault;
Q_DECLARE_METATYPE(Fault)

namespace {
const char itemId[] = "dddddddddddddddddddddddd";
}

class TestDecoderFetch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void boundedFill_data();
    void boundedFill();

private:
    QTemporaryDir root;
    QString source; // the item's complete file
    qint64 size = 0;
};

void TestDecoderFetch::initTestCase()
{
    QVERIFY(root.isValid());
    MediaFixtures::Media media;
    media.seconds = 3;
    source = root.filePath(QStringLiteral("remote/00/00/%1.tavrel").arg(itemId));
    QVERIFY(QDir().mkpath(QFileInfo(source).absolutePath()));
    const QString error = MediaFixtures::makeTavrel(source, media);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    size = QFileInfo(source).size();
    QVERIFY(size > 0);
}

void TestDecoderFetch::boundedFill_data()
{
    QTest::addColumn<Fault>("answer");
    QTest::addColumn<qint64>("room");  // bytes the process may write into one file, -1 = no limit
    QTest::addColumn<int>("error");    // the Error signal's code, 0 = plays to its end
    // The file's bytes and then garbage for ever, with room beyond the item's size.
    QTest::newRow("endless body, room to spare") << Fault::endless(16384, 5) << qint64(8 << 20) << 0;
    QTest::newRow("endless body, no limit") << Fault::endless(16384, 5) << qint64(-1) << 0;
    // A volume that fills before the file is complete.
    QTest::newRow("the volume fills") << Fault::trickle(16384, 5) << qint64(-2) << 13;
}

void TestDecoderFetch::boundedFill()
{
    QFETCH(Fault, answer);
    QFETCH(qint64, room);
    QFETCH(int, error);
    QTemporaryDir local;
    TestDownloadServer server(root.filePath(QStringLiteral("remote")));
    QVERIFY(server.start());
    server.useForDownloads();
    server.setDefault(answer);

    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    if (room != -1) {
        rlimit limited = old;
        limited.rlim_cur = rlim_t(room == -2 ? size / 2 : room);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    }

    DecoderRig rig;
    rig.setFile(source);
    rig.decoder.setCourse(local.path(), QStringLiteral("/00/00/"));
    rig.play();
    const bool ended = QTest::qWaitFor([&] { return rig.count(Event::Error) > 0 || rig.has(Event::Playing, -2); }, 30000);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    QVERIFY(ended);

    int code = 0;
    for (const Event &e : rig.events())
        if (e.kind == Event::Error && code == 0)
            code = e.a;
    QCOMPARE(code, error);
    QVERIFY(rig.stopAndWait());
    const QString path = QDir(local.path()).filePath(QStringLiteral("%1.tavrel").arg(itemId));
    if (error == 0) {
        QCOMPARE(QFileInfo(path).size(), size);
        QFile a(path), b(source);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QVERIFY(a.readAll() == b.readAll());
    } else {
        QVERIFY(QFileInfo(path).size() < size);
    }
}

QTEST_GUILESS_MAIN(TestDecoderFetch)
#include "tst_decoderfetch.moc"
