/*
 * Runs the development server inside the test process against a package generated on the spot and
 * checks its replies over real HTTP and HTTPS connections. initTestCase writes 300000
 * pseudo-random bytes and a course.json, makes a self-signed certificate and starts the one server
 * that the later tests share. They send requests through a common network manager, wait in
 * finish() and compare status, headers or body with what was prepared. The server's log signal
 * fills a shared list, which a test clears before its request so that earlier entries do not mix
 * with its own.
 */
#include "tools/corvanta-devserver/DevServer.h"

#include "engine/Downloader.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {
// 24 hex digits each: URLs and course.json use the text as it stands, while the binary messages
// carry the 12 bytes that fromHex makes of it.
const QString lid = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaa");
const QString cid = QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbb");
const QString item = QStringLiteral("0123456789abcdef01234567");
} // namespace

class TestDevServer : public QObject {
    Q_OBJECT
private:
    // Declared first and so destroyed last: the folder outlives the server that reads from it.
    QTemporaryDir m_dir;
    QByteArray m_media;
    std::unique_ptr<DevServer> m_server;
    QNetworkAccessManager m_network;
    QList<QJsonObject> m_log;

    // Waits for the reply in a local event loop and hands it back; the caller owns it. After ten
    // seconds the loop quits anyway and the reply comes back unfinished, with no status attribute,
    // so the caller's status check fails instead of the test hanging.
    QNetworkReply *finish(QNetworkReply *reply)
    {
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        return reply;
    }
    QUrl mediaUrl(int host, qint64 bytes, const QString &name) const
    {
        return QUrl(QStringLiteral("http://127.0.1.%1:%2/%3/%4/%5?bytes=%6&r=0&f=3&v=33")
                        .arg(host).arg(m_server->downloadPort()).arg(lid, cid, name).arg(bytes));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString package = m_dir.filePath(QStringLiteral("pkg"));
        QVERIFY(QDir().mkpath(package + QStringLiteral("/data")));
        m_media.resize(300000);
        // The fixed seed gives the same bytes on each run, and random content makes a body from a
        // wrong offset stand out. 300000 / 4 is 75000 whole words, so no tail stays unfilled.
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(m_media.data()), m_media.size() / 4);
        QFile media(package + QLatin1Char('/') + item + QStringLiteral(".tavrel"));
        QVERIFY(media.open(QIODevice::WriteOnly));
        media.write(m_media);
        media.close();
        // Server 3 alone holds the normal file (hosts 6 and 7).
        const QJsonObject course{{QStringLiteral("lid"), lid}, {QStringLiteral("cid"), cid}, {QStringLiteral("info"), QJsonObject()},
                                 {QStringLiteral("data"), QJsonArray{QJsonObject{{QStringLiteral("_id"), item}, {QStringLiteral("type"), QStringLiteral("vid")},
                                                                                  {QStringLiteral("cdn"), QJsonArray{8, 0}}}}}};
        QFile doc(package + QStringLiteral("/course.json"));
        QVERIFY(doc.open(QIODevice::WriteOnly));
        doc.write(QJsonDocument(course).toJson());
        doc.close();

        const QString cert = m_dir.filePath(QStringLiteral("cert.pem")), key = m_dir.filePath(QStringLiteral("key.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"), {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                                                  QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
                                                  QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                                                  QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
        QVERIFY(openssl.waitForFinished(30000));
        QCOMPARE(openssl.exitCode(), 0);

        DevServer::Options options;
        options.root = m_dir.path();
        // Hosts 0 to 7, just enough for the pair 6 and 7 that holds the file.
        options.hosts = 8;
        options.certFile = cert;
        options.keyFile = key;
        options.version = QStringLiteral("33-34");
        options.wait = 42;
        m_server = std::make_unique<DevServer>(options);
        // With this object as the context the lambda runs in the test's thread, whichever thread
        // emits the signal, so m_log needs no lock.
        connect(m_server.get(), &DevServer::logged, this, [this](const QJsonObject &e) { m_log.append(e); });
        QVERIFY2(m_server->start(), qPrintable(m_server->error()));
        QCOMPARE(m_server->packageCount(), 1);

        // The default configuration is process-wide, so later https requests accept the
        // self-signed certificate without their own setup. The list is replaced, not extended: no
        // other authority is accepted from here on.
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setCaCertificates(QSslCertificate::fromPath(cert));
        QSslConfiguration::setDefaultConfiguration(ssl);
    }

    void offsets_data()
    {
        QTest::addColumn<int>("host");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<int>("status");
        QTest::newRow("whole file") << 6 << qint64(0) << 200;
        QTest::newRow("from the middle, odd host") << 7 << qint64(123457) << 200;
        // An offset equal to the size is still a success with an empty body; one byte more gives
        // 416. The Range header is stricter: ranges_data() expects 416 for 300000 there.
        QTest::newRow("at the end") << 6 << qint64(300000) << 200;
        QTest::newRow("past the end") << 6 << qint64(300001) << 416;
        // The 8 in course.json has just bit 3 set. Host 7 belongs to server 3 and is served; host
        // 0 belongs to server 0, whose bit is clear, so it answers 404 although the file is on
        // disk.
        QTest::newRow("server not in the mask") << 0 << qint64(0) << 404;
    }
    void offsets()
    {
        QFETCH(int, host);
        QFETCH(qint64, bytes);
        QFETCH(int, status);
        m_log.clear();
        std::unique_ptr<QNetworkReply> reply(finish(m_network.get(QNetworkRequest(mediaUrl(host, bytes, item + QStringLiteral(".tavrel"))))));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
        if (status == 200)
            QVERIFY(reply->readAll() == m_media.mid(int(bytes)));
        // One request makes one entry, refusals included, and the entry names the host that was
        // addressed.
        QCOMPARE(m_log.size(), 1);
        QCOMPARE(m_log[0].value(QStringLiteral("host")).toInt(), host);
    }

    // As an ordinary web server: the Range header first, the query without one.
    void ranges_data()
    {
        QTest::addColumn<int>("host");
        QTest::addColumn<QByteArray>("range");    // the header, empty = none
        QTest::addColumn<qint64>("bytes");        // the query's offset, -1 = no query
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("first");        // the body is the file from here ...
        QTest::addColumn<qint64>("length");       // ... this many bytes
        QTest::addColumn<QByteArray>("contentRange");
        const qint64 n = 300000;
        QTest::newRow("rest from an offset") << 6 << QByteArray("bytes=1000-") << qint64(1000) << 206 << qint64(1000) << n - 1000
                                             << QByteArray("bytes 1000-299999/300000");
        QTest::newRow("header over a different query") << 6 << QByteArray("bytes=2500-") << qint64(7) << 206 << qint64(2500)
                                                       << n - 2500 << QByteArray("bytes 2500-299999/300000");
        // Both ends count, so 10-19 is ten bytes. An end past the file is cut to the last byte:
        // 299990-400000 becomes 299990-299999, also ten.
        QTest::newRow("closed range") << 6 << QByteArray("bytes=10-19") << qint64(-1) << 206 << qint64(10) << qint64(10)
                                      << QByteArray("bytes 10-19/300000");
        QTest::newRow("end past the file") << 6 << QByteArray("bytes=299990-400000") << qint64(-1) << 206 << qint64(299990)
                                           << qint64(10) << QByteArray("bytes 299990-299999/300000");
        // Without a start the number counts back from the end: 300000 - 500 = 299500.
        QTest::newRow("last bytes") << 6 << QByteArray("bytes=-500") << qint64(-1) << 206 << n - 500 << qint64(500)
                                    << QByteArray("bytes 299500-299999/300000");
        QTest::newRow("last byte") << 6 << QByteArray("bytes=299999-") << qint64(299999) << 206 << n - 1 << qint64(1)
                                   << QByteArray("bytes 299999-299999/300000");
        QTest::newRow("at the end") << 6 << QByteArray("bytes=300000-") << qint64(300000) << 416 << qint64(0) << qint64(0)
                                    << QByteArray("bytes */300000");
        // A header the server ignores must leave no trace: the status is 200, not 206, there is no
        // Content-Range, and the query's 40 decides where the body starts.
        QTest::newRow("several ranges: ignored, query read") << 6 << QByteArray("bytes=0-9,20-29") << qint64(40) << 200
                                                             << qint64(40) << n - 40 << QByteArray();
        QTest::newRow("reversed range: ignored") << 6 << QByteArray("bytes=50-20") << qint64(-1) << 200 << qint64(0) << n
                                                 << QByteArray();
        QTest::newRow("other unit: ignored") << 6 << QByteArray("items=3-") << qint64(3) << 200 << qint64(3) << n - 3
                                             << QByteArray();
        QTest::newRow("neither: the whole file") << 6 << QByteArray() << qint64(-1) << 200 << qint64(0) << n << QByteArray();
        QTest::newRow("a server without the file") << 0 << QByteArray("bytes=1000-") << qint64(1000) << 404 << qint64(0)
                                                   << qint64(0) << QByteArray();
    }
    void ranges()
    {
        QFETCH(int, host);
        QFETCH(QByteArray, range);
        QFETCH(qint64, bytes);
        QFETCH(int, status);
        QFETCH(qint64, first);
        QFETCH(qint64, length);
        QFETCH(QByteArray, contentRange);
        // For a row without a query the URL first gets bytes=-1, and the null string then removes
        // the whole query, question mark included.
        QUrl url = mediaUrl(host, bytes, item + QStringLiteral(".tavrel"));
        if (bytes < 0)
            url.setQuery(QString());
        QNetworkRequest request(url);
        if (!range.isEmpty())
            request.setRawHeader("Range", range);
        std::unique_ptr<QNetworkReply> reply(finish(m_network.get(request)));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
        // rawHeader gives an empty array for an absent header, so the rows with an empty
        // contentRange check that none was sent.
        QCOMPARE(reply->rawHeader("Content-Range"), contentRange);
        if (status == 200 || status == 206) {
            QCOMPARE(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(), length);
            QVERIFY(reply->readAll() == m_media.mid(int(first), int(length)));
            QCOMPARE(reply->rawHeader("Accept-Ranges"), QByteArray("bytes"));
        }
    }

    // The stream reader continues a partial file through the Range header it sends beside
    // the query, and the file ends byte for byte the published one.
    void readerContinues()
    {
        QTemporaryDir local;
        QFile file(local.filePath(item + QStringLiteral(".tavrel")));
        // Unbuffered, so the first 123457 bytes are in the file at once and not in a buffer of
        // this object when the download begins.
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
        QCOMPARE(file.write(m_media.left(123457)), qint64(123457));
        // The %1 stays in the value as the place for the host number. The variable must be set
        // before the downloader starts, and it remains set for the rest of the process.
        qputenv("CORVANTA_DOWNLOAD_HOSTS", "127.0.1.%1:" + QByteArray::number(m_server->downloadPort()));
        m_log.clear();
        {
            // The inner scope destroys the downloader, which works on the same file object, before
            // the test seeks and reads it back.
            Downloader downloader;
            downloader.setRemoteBase(QStringLiteral("/%1/%2/").arg(lid, cid));
            QVERIFY(downloader.start(file, item, m_media.size(), 8));
            QTRY_VERIFY_WITH_TIMEOUT(!downloader.isRunning(), 20000);
            QCOMPARE(downloader.error(), 0);
        }
        QVERIFY(file.seek(0));
        QVERIFY(file.readAll() == m_media);
        // The log may hold more than one request; the first must continue exactly at the old end,
        // and its header and query must agree.
        QVERIFY(!m_log.isEmpty());
        QCOMPARE(m_log.first().value(QStringLiteral("status")).toInt(), 206);
        QCOMPARE(m_log.first().value(QStringLiteral("range")).toString(), QStringLiteral("bytes=123457-"));
        QCOMPARE(m_log.first().value(QStringLiteral("bytes")).toInt(), 123457);
    }

    void refusesNamesOutsideThePackage()
    {
        std::unique_ptr<QNetworkReply> reply(finish(m_network.get(QNetworkRequest(mediaUrl(6, 0, QStringLiteral("..%2Fcourse.json"))))));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
    }

    void decodesWatchedRanges()
    {
        QByteArray body;
        // The head is 38 bytes: the kind, a second byte, then three ids of 12 bytes. The ranges
        // follow it.
        body.append(char(110)).append(char(1));
        body += QByteArray::fromHex(lid.toLatin1()) + QByteArray::fromHex(cid.toLatin1()) + QByteArray::fromHex(item.toLatin1());
        body += QByteArray::fromHex("00000002000c000d");
        m_log.clear();
        QNetworkRequest request(QUrl(QStringLiteral("https://127.0.0.1:%1/?p=1&v=33&u=x").arg(m_server->homePort())));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
        std::unique_ptr<QNetworkReply> reply(finish(m_network.post(request, body)));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(m_log.size(), 1);
        const QJsonObject message = m_log[0].value(QStringLiteral("message")).toObject();
        QCOMPARE(message.value(QStringLiteral("kind")).toInt(), 110);
        QCOMPARE(message.value(QStringLiteral("item")).toString(), item);
        // Each range is a pair of 16-bit numbers, high byte first, in steps of 5: 0000 0002 gives
        // 0 to 10, and 000c 000d gives 12 * 5 = 60 to 13 * 5 = 65.
        QCOMPARE(message.value(QStringLiteral("ranges")).toArray(), (QJsonArray{QJsonArray{0, 10}, QJsonArray{60, 65}}));
    }

    void homeEndpoints()
    {
        std::unique_ptr<QNetworkReply> version(finish(m_network.get(QNetworkRequest(
            QUrl(QStringLiteral("https://127.0.0.1:%1/player/?p=1&v=33&u=x").arg(m_server->homePort()))))));
        // The body is the version from the options and nothing else, without even a line end.
        QCOMPARE(version->readAll(), QByteArray("33-34"));

        QByteArray check;
        // This kind needs just the first id, 14 bytes in all. The answer's x-wait header repeats
        // the wait value from the options.
        check.append(char(50)).append(char(1)).append(QByteArray::fromHex(lid.toLatin1()));
        QNetworkRequest request(QUrl(QStringLiteral("https://127.0.0.1:%1/?p=1").arg(m_server->homePort())));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
        std::unique_ptr<QNetworkReply> reply(finish(m_network.post(request, check)));
        QCOMPARE(reply->rawHeader("x-wait"), QByteArray("42"));
    }

    void shortMessagesAreReportedNotTrusted()
    {
        // Ten bytes end inside the first id. decodeMessage is static, so no server takes part, and
        // it reports the problem in the object it returns.
        QVERIFY(DevServer::decodeMessage(QByteArray(10, char(110))).contains(QStringLiteral("error")));
        // 26 + 12 is the complete 38-byte head; the 3 bytes after it are one short of a range pair
        // of 4.
        QByteArray odd(26 + 12 + 3, char(0));
        odd[0] = char(110);
        QVERIFY(DevServer::decodeMessage(odd).contains(QStringLiteral("error")));
    }
};

// Network and event loop need no more than a core application, so the test runs without a display.
QTEST_GUILESS_MAIN(TestDevServer)
#include "tst_devserver.moc"
