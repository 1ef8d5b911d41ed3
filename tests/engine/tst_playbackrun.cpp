// The playback harness over whole files: pictures never ahead of their sound, seeks
// reported, and a file filled from the download servers while it plays.
#include "common/MediaFixtures.h"
#include "common/TestDownloadServer.h"
#include "tools/corvanta-playback/PlaybackRun.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// These three strings are shared on purpose: the fixture's file name carries id, the served copy
// lies at lid/cid/id.tavrel, and the --remote argument is lid/cid, so changing one here keeps all
// of them in step.
const char id[] = "444444444444444444444444";
const char lid[] = "0a0a0a0a0a0a0a0a0a0a0a0a";
const char cid[] = "0b0b0b0b0b0b0b0b0b0b0b0b";
}

// initTestCase() makes one media file, and the later slots either play it in place or copy it to
// the server's directory. None of them may alter it, since a following row or test reads the same
// file.
class TestPlaybackRun : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void options_data();
    void options();
    void wholeFile_data();
    void wholeFile();
    void remoteFile();

private:
    QJsonObject run(const QStringList &arguments);
    // Lives as long as the test object and deletes the fixture with it.
    QTemporaryDir dir;
    QString file;
};

void TestPlaybackRun::initTestCase()
{
    // A failure in initTestCase() makes Qt Test skip the other slots, so they can rely on the file
    // being there.
    QVERIFY(dir.isValid());
    file = dir.filePath(QString::fromLatin1(id) + QStringLiteral(".tavrel"));
    MediaFixtures::Media media;
    media.seconds = 4;
    media.channels = 2;
    const QString error = MediaFixtures::makeTavrel(file, media);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

// A failure comes back as an object with the single key "parse" or "start" holding the message,
// otherwise as the run's own result. Callers look for those keys first, because a missing key
// reads as zero or as an empty array.
QJsonObject TestPlaybackRun::run(const QStringList &arguments)
{
    PlaybackOptions options;
    const QString problem = options.parse(arguments);
    if (!problem.isEmpty())
        return {{QStringLiteral("parse"), problem}};
    PlaybackRun playback(options);
    QSignalSpy finished(&playback, &PlaybackRun::finished);
    const QString error = playback.start();
    if (!error.isEmpty())
        return {{QStringLiteral("start"), error}};
    // wait() runs the event loop and counts only an emission made after it is entered. Thirty
    // seconds leaves ample room for a four-second file.
    if (!finished.wait(30000))
        return {{QStringLiteral("start"), QStringLiteral("did not finish")}};
    return playback.result();
}

void TestPlaybackRun::options_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("valid");
    QTest::newRow("file only") << QStringList{"a.tavrel"} << true;
    // The second seek's value starts with a minus sign and must still be taken as a value, not as
    // another option.
    QTest::newRow("everything") << QStringList{"a.tavrel", "--rate", "1.5", "--volume", "0.5", "--seek", "3@1",
                                               "--seek", "-10@20", "--audio", "fast", "--vgpu", "--size", "640x360",
                                               "--no-drop", "--mark"}
                                << true;
    // The rejected rows from here on each break one thing and are otherwise well formed, so a
    // failure points at one check.
    QTest::newRow("no file") << QStringList{"--vgpu"} << false;
    QTest::newRow("bad seek") << QStringList{"a.tavrel", "--seek", "3"} << false;
    QTest::newRow("bad size") << QStringList{"a.tavrel", "--size", "640"} << false;
    QTest::newRow("bad audio") << QStringList{"a.tavrel", "--audio", "alsa"} << false;
    QTest::newRow("rate too low") << QStringList{"a.tavrel", "--rate", "0.1"} << false;
    // The key pair is the one remoteFile() plays with, which leaves the absent --bytes as the only
    // reason to refuse.
    QTest::newRow("remote without size") << QStringList{"a.tavrel", "--remote", QStringLiteral("%1/%2").arg(lid, cid)} << false;
    QTest::newRow("remote bad key") << QStringList{"a.tavrel", "--remote", "12/34", "--bytes", "5"} << false;
}

void TestPlaybackRun::options()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, valid);
    PlaybackOptions options;
    QCOMPARE(options.parse(arguments).isEmpty(), valid);
}

void TestPlaybackRun::wholeFile_data()
{
    QTest::addColumn<QStringList>("extra");
    // The number of entries expected in seek_ms, one for each --seek in the row.
    QTest::addColumn<int>("seeks");
    QTest::newRow("real time, raster") << QStringList{"--size", "80x60"} << 0;
    QTest::newRow("full speed, every frame") << QStringList{"--audio", "fast", "--no-drop"} << 0;
    QTest::newRow("seeks") << QStringList{"--seek", "3@1", "--seek", "-2@3"} << 2;
    QTest::newRow("double speed") << QStringList{"--rate", "2", "--vgpu"} << 0;
}

void TestPlaybackRun::wholeFile()
{
    QFETCH(QStringList, extra);
    QFETCH(int, seeks);
    const QJsonObject r = run(QStringList{file} + extra);
    // At most one of the two keys is present and the other reads as an empty string, so joining
    // them prints just the message.
    QVERIFY2(!r.contains(QStringLiteral("start")) && !r.contains(QStringLiteral("parse")),
             qPrintable(r.value(QStringLiteral("start")).toString() + r.value(QStringLiteral("parse")).toString()));
    QCOMPARE(r.value(QStringLiteral("errors")).toArray().size(), 0);
    const QJsonArray positions = r.value(QStringLiteral("positions")).toArray();
    QCOMPARE(positions.first().toInt(), -1);
    QCOMPARE(positions.last().toInt(), -2);
    // Pictures may be dropped in most rows, so only the --no-drop row can demand an exact count.
    QVERIFY(r.value(QStringLiteral("frames_shown")).toInt() > 0);
    // Every picture came after all sound decoded before it was written, bar the FIFO's
    // remainder of less than one period.
    QCOMPARE(r.value(QStringLiteral("pictures_before_their_audio")).toInt(), 0);
    QVERIFY(r.value(QStringLiteral("max_unwritten_audio_bytes")).toInt() < r.value(QStringLiteral("period_bytes")).toInt());
    const QJsonArray seekMs = r.value(QStringLiteral("seek_ms")).toArray();
    QCOMPARE(seekMs.size(), seeks);
    for (const QJsonValue &ms : seekMs)
        QVERIFY(ms.toInt() >= 0);
    if (extra.contains(QStringLiteral("--no-drop"))) {
        QCOMPARE(r.value(QStringLiteral("frames_dropped")).toInt(), 0);
        QCOMPARE(r.value(QStringLiteral("frames_shown")).toInt(), 100); // 4 s at 25 fps
    }
    // The expected size is fixed, so any row that passes --size has to ask for 80x60.
    if (extra.contains(QStringLiteral("--size")))
        QCOMPARE(r.value(QStringLiteral("picture_size")).toString(), QStringLiteral("80x60"));
    QVERIFY(r.value(QStringLiteral("first_frame_ms")).toInt() >= 0);
}

void TestPlaybackRun::remoteFile()
{
    QTemporaryDir root, media;
    // QFile::copy() creates no directories, so the path must exist first.
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("%1/%2").arg(lid, cid)));
    QVERIFY(QFile::copy(file, root.filePath(QStringLiteral("%1/%2/%3.tavrel").arg(lid, cid, id))));
    TestDownloadServer server(root.path());
    QVERIFY(server.start());
    server.useForDownloads();
    const QString local = media.filePath(QString::fromLatin1(id) + QStringLiteral(".tavrel"));
    const qint64 size = QFileInfo(file).size();
    const QJsonObject r = run({local, "--remote", QStringLiteral("%1/%2").arg(lid, cid), "--bytes",
                               QString::number(size), "--hosts", "4", "--audio", "fast"});
    QVERIFY2(!r.contains(QStringLiteral("start")), qPrintable(r.value(QStringLiteral("start")).toString()));
    QCOMPARE(r.value(QStringLiteral("errors")).toArray().size(), 0);
    QCOMPARE(r.value(QStringLiteral("positions")).toArray().last().toInt(), -2);
    // Without this the loop below would pass on an empty list of requests.
    QVERIFY(server.requestCount() >= 1);
    for (const TestDownloadServer::Request &request : server.requests())
        QVERIFY(request.host == 4 || request.host == 5); // server 2 alone
    // The playback object was destroyed when run() returned, so the local file is compared after
    // its writer has gone.
    QFile a(file), b(local);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    QCOMPARE(b.readAll(), a.readAll());
}

QTEST_GUILESS_MAIN(TestPlaybackRun)
#include "tst_playbackrun.moc"
