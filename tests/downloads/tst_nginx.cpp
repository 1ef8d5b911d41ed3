// Both fetchers against real nginx with the published configuration (scripts/publish/
// nginx.conf), run as the test user on 127.0.0.1 with a temporary prefix, behind a small
// proxy that drops every connection after 700 KB: a 10 MB lesson must arrive byte-exact.
#include "QueueFixture.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

#include <unistd.h>

#include "downloads/SDownloader.h"
#include "downloads/SDownloads.h"
#include "downloads/WDownload.h"
#include "engine/Downloader.h"
#include "engine/MediaItem.h"

namespace {
// Headers of the answer count toward this limit as well as the file. At 700,000 bytes a
// connection, 10,000,000 bytes take at least 15 connections.
constexpr qint64 cutAfter = 700 * 1000;

// Forwards connections on 127.0.1.0 and 127.0.1.1 (one port) to nginx and closes each one
// once it has carried cutAfter bytes of answer.
class CuttingProxy : public QObject
{
public:
    // Both addresses must end up on one port. The system picks it for the first server and the
    // second asks for the same number; if that is taken, the pair is dropped and a new port tried,
    // up to 20 times before giving up with false.
    bool start(quint16 target)
    {
        m_target = target;
        for (int tries = 0; tries < 20; ++tries) {
            qDeleteAll(m_servers);
            m_servers.clear();
            quint16 port = 0;
            bool ok = true;
            for (int k = 0; k < 2 && ok; ++k) {
                auto *server = new QTcpServer(this);
                ok = server->listen(QHostAddress(QStringLiteral("127.0.1.%1").arg(k)), port);
                // On the first pass port is 0, which lets the system choose; reading the number
                // back here is what makes the second pass ask for the same one.
                port = server->serverPort();
                connect(server, &QTcpServer::newConnection, this, [this, server] { accept(server); });
                m_servers.append(server);
            }
            if (ok) {
                m_port = port;
                return true;
            }
        }
        return false;
    }
    // The %1 stays unfilled in the result, as in 127.0.1.%1:40123, so one string stands for both
    // addresses.
    QString hostPattern() const { return QStringLiteral("127.0.1.%1:") + QString::number(m_port); }
    int cuts() const { return m_cuts; }
    int connections() const { return m_connections; }

private:
    void accept(QTcpServer *server)
    {
        // One newConnection signal can stand for several waiting clients, so the queue is emptied.
        while (QTcpSocket *client = server->nextPendingConnection()) {
            ++m_connections;
            // As a child of client, upstream is destroyed with it, and the handlers that have
            // either socket as context end with that socket.
            auto *upstream = new QTcpSocket(client);
            // The lambda keeps this count alive, one per connection, so a new connection starts
            // again from 0.
            auto carried = std::make_shared<qint64>(0);
            upstream->connectToHost(QHostAddress::LocalHost, m_target);
            connect(client, &QTcpSocket::readyRead, upstream, [client, upstream] { upstream->write(client->readAll()); });
            // Passes on request bytes that came in before nginx answered the connect. If the
            // handler above already took them, readAll() returns nothing and no byte goes out
            // twice.
            connect(upstream, &QTcpSocket::connected, upstream, [client, upstream] { upstream->write(client->readAll()); });
            connect(upstream, &QTcpSocket::readyRead, client, [this, client, upstream, carried] {
                QByteArray data = upstream->readAll();
                // With 690,000 bytes carried and 16,384 arriving, the sum passes 700,000, so
                // 10,000 are kept and the connection ends there.
                if (*carried + data.size() >= cutAfter) {
                    data.truncate(int(cutAfter - *carried));
                    client->write(data);
                    // abort() discards what is still buffered, so flush() first hands over as much
                    // as the socket takes at once.
                    client->flush();
                    ++m_cuts;
                    client->abort();
                    client->deleteLater();
                    return;
                }
                *carried += data.size();
                client->write(data);
            });
            // Unlike abort(), disconnectFromHost() sends the buffered data before closing, so the
            // end of a short answer still arrives.
            connect(upstream, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
            connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        }
    }

    QVector<QTcpServer *> m_servers;
    quint16 m_target = 0, m_port = 0;
    // Both count over the whole run; a test that wants its own cuts notes the value first and
    // subtracts.
    int m_cuts = 0, m_connections = 0;
};
bool sameBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.size() == bytes.size() && file.readAll() == bytes;
}
} // namespace

class TestNginx : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void streamReader();
    void downloadQueue();

private:
    QueueFixture fixture;
    // Declared before nginx, so the process object is destroyed before its folder is removed.
    QTemporaryDir prefix;
    QProcess nginx;
    CuttingProxy proxy;
    QByteArray lesson;
    const QByteArray lid = QueueFixture::id(0x11), cid = QueueFixture::id(0x22), mid = QueueFixture::id(0x44);
};

void TestNginx::initTestCase()
{
    QVERIFY(fixture.open());
    QVERIFY(prefix.isValid());
    const QString binary = QStringLiteral("/usr/sbin/nginx");
    QVERIFY2(QFileInfo(binary).isExecutable(), "nginx-light is installed by scripts/install-deps.sh");

    lesson = QByteArray(10 * 1000 * 1000, Qt::Uninitialized);
    // A fixed xorshift sequence: the same bytes on each run, yet varied enough that a piece
    // written at the wrong offset shows. The seed must not be 0, or x would stay 0.
    quint32 x = 2463534242u;
    for (int i = 0; i < lesson.size(); ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        lesson[i] = char(x >> 24);
    }
    const QString root = prefix.filePath(QStringLiteral("root"));
    const QString served = root + remoteMediaBase(lid, cid) + mediaFileName(mid, false);
    QVERIFY(QDir().mkpath(QFileInfo(served).absolutePath()));
    QFile file(served);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(lesson) == lesson.size());
    file.close();

    // The published configuration with its three places filled in.
    QFile conf(QStringLiteral(CORVANTA_SOURCE_DIR "/scripts/publish/nginx.conf"));
    QVERIFY(conf.open(QIODevice::ReadOnly));
    QTcpServer probe; // a free port for nginx
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    // Read before close(), after which the port is 0 again.
    const quint16 port = probe.serverPort();
    probe.close();
    QByteArray text = conf.readAll();
    text.replace("@ROOT@", root.toUtf8());
    text.replace("@LISTEN@", "127.0.0.1:" + QByteArray::number(port));
    text.replace("@PREFIX@", prefix.path().toUtf8());
    // Started by root, nginx's workers would otherwise turn into nobody, who may not read
    // the test's folders; the test user serves its own files.
    if (geteuid() == 0)
        text.prepend("user root;\n");
    QFile filled(prefix.filePath(QStringLiteral("nginx.conf")));
    QVERIFY(filled.open(QIODevice::WriteOnly) && filled.write(text) == text.size());
    filled.close();

    nginx.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // With "daemon off;" nginx stays the process that QProcess started, so terminate() in
    // cleanupTestCase() reaches it. Its errors go to stderr and so into the test's output.
    nginx.start(binary, {QStringLiteral("-p"), prefix.path(), QStringLiteral("-c"), filled.fileName(),
                         QStringLiteral("-e"), QStringLiteral("stderr"), QStringLiteral("-g"), QStringLiteral("daemon off;")});
    QVERIFY(nginx.waitForStarted(5000));
    QTcpSocket check;
    bool up = false;
    // waitForStarted() tells that the process runs, not that it listens. Up to 50 attempts to
    // connect allow it roughly 5 to 10 seconds.
    for (int i = 0; i < 50 && !up; ++i) {
        check.connectToHost(QHostAddress::LocalHost, port);
        up = check.waitForConnected(100);
        if (!up)
            QTest::qWait(100);
    }
    check.abort();
    QVERIFY2(up, "nginx did not start listening");
    QVERIFY(proxy.start(port));
    qputenv("CORVANTA_DOWNLOAD_HOSTS", proxy.hostPattern().toLatin1());
}

void TestNginx::cleanupTestCase()
{
    nginx.terminate();
    if (!nginx.waitForFinished(5000))
        nginx.kill();
    // Collects the process after kill(); returns at once if it has already ended.
    nginx.waitForFinished(2000);
}

void TestNginx::streamReader()
{
    QTemporaryDir local;
    QFile file(local.filePath(mediaFileName(mid, false)));
    QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
    Downloader downloader;
    downloader.setRemoteBase(remoteMediaBase(lid, cid));
    const int cutsBefore = proxy.cuts();
    downloader.start(file, mediaBaseName(mid, false), lesson.size(), 0, {},
                     QCryptographicHash::hash(lesson, QCryptographicHash::Sha256));
    // Waiting here runs the event loop, which the proxy needs too, since it lives in this same
    // thread.
    QTRY_VERIFY_WITH_TIMEOUT(!downloader.isRunning(), 120000);
    QCOMPARE(downloader.error(), 0);
    file.close();
    QVERIFY(sameBytes(file.fileName(), lesson));
    QVERIFY2(proxy.cuts() - cutsBefore >= 10, qPrintable(QString::number(proxy.cuts() - cutsBefore)));
}

void TestNginx::downloadQueue()
{
    const QString course = prefix.filePath(QStringLiteral("course"));
    QVERIFY(fixture.addCourse(lid, cid, course));
    auto *worker = new SDownloader;
    worker->setRetrySteps(1);
    worker->setTransferTimeout(2000);
    auto page = std::make_unique<SDownloads>(nullptr, worker);
    // The clock stands still at noon, inside the 0 to 24 window however long the transfer takes.
    page->setClock([] { return QDateTime(QDate(2026, 3, 10), QTime(12, 0)); });
    page->Window(0, 24);
    const int cutsBefore = proxy.cuts();
    page->Add(lid, cid, mid, 0, lesson.size(), QStringLiteral("Lesson"));
    // The empty list is the sign that the lesson is done; a row that stays runs into the time
    // limit.
    QTRY_VERIFY_WITH_TIMEOUT(page->rows().isEmpty(), 180000);
    QVERIFY(sameBytes(course + QLatin1Char('/') + mediaFileName(mid, false), lesson));
    QVERIFY2(proxy.cuts() - cutsBefore >= 10, qPrintable(QString::number(proxy.cuts() - cutsBefore)));
}

QTEST_MAIN(TestNginx)
#include "tst_nginx.moc"
