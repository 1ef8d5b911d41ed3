// The loopback download server that the engine's tests rely on: layout, offsets, host
// numbers, the request log and the scripted faults.
#include "common/TestDownloadServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Fault = TestDownloadServer::Fault;
// Lets a Fault travel through a QTest data column, as faults_data() and QFETCH need.
Q_DECLARE_METATYPE(Fault)

class TestTestServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void answers_data();
    void answers();
    void faults_data();
    void faults();
    void scriptByAttempt();
    void refusesPathsOutsideTheFolder();

private:
    // The defaults double as the result of a request that never finished: status 0 matches no
    // expected status in the tables, so the calling test fails.
    struct Answer {
        int status = 0;
        QByteArray body;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        QByteArray location;
    };
    Answer get(const QString &url);

    // Declared before the server, so it is destroyed after it and the served folder outlives the
    // server.
    QTemporaryDir dir;
    QByteArray content;
    std::unique_ptr<TestDownloadServer> server;
    QNetworkAccessManager network;
};

void TestTestServer::initTestCase()
{
    QVERIFY(dir.isValid());
    // 7 * i alone repeats every 256 bytes; adding i / 256 shifts each block, so that a wrong
    // offset shows in the body. Byte 0 is 0, while byte 256 is 1792 + 1, which is 1 modulo 256.
    for (int i = 0; i < 5000; ++i)
        content.append(char(i * 7 + i / 256));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("aa/bb"))));
    QFile file(dir.filePath(QStringLiteral("aa/bb/f.tavrel")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), qint64(content.size()));
    file.close();
    server = std::make_unique<TestDownloadServer>(dir.path(), 8);
    QVERIFY(server->start());
    QVERIFY(server->port() != 0);
    // The pattern keeps its %1 for the host number; only the port is filled in.
    QCOMPARE(server->hostPattern(), QStringLiteral("127.0.1.%1:") + QString::number(server->port()));
}

// Sends one request and runs the event loop until it finishes. Redirects are left to the caller,
// so a 302 comes back as itself with its Location. The transfer timeout is shorter than the wait,
// so a silent connection normally ends as a reply with an error and not as an empty Answer.
TestTestServer::Answer TestTestServer::get(const QString &url)
{
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(5000);
    QNetworkReply *reply = network.get(request);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    Answer answer;
    if (!finished.wait(10000))
        return answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    answer.error = reply->error();
    answer.location = reply->rawHeader("Location");
    reply->deleteLater();
    return answer;
}

void TestTestServer::answers_data()
{
    QTest::addColumn<int>("host");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("from");  // body = content from here, -1 = empty
    QTest::addColumn<int>("bytes"); // the recorded "bytes" value
    QTest::newRow("whole file") << 0 << "/aa/bb/f.tavrel" << "bytes=0&r=0" << 200 << 0 << 0;
    QTest::newRow("from an offset, host 5") << 5 << "/aa/bb/f.tavrel" << "bytes=1234&r=1" << 200 << 1234 << 1234;
    // An offset equal to the 5000 byte size is still valid and gives an empty 200; 5001 in the
    // next row is the first one refused.
    QTest::newRow("at the end") << 7 << "/aa/bb/f.tavrel" << "bytes=5000" << 200 << 5000 << 5000;
    QTest::newRow("beyond the end") << 1 << "/aa/bb/f.tavrel" << "bytes=5001" << 416 << -1 << 5001;
    // A missing offset is recorded as -1, which keeps it apart from an explicit bytes=0.
    QTest::newRow("no offset") << 1 << "/aa/bb/f.tavrel" << "r=0" << 416 << -1 << -1;
    QTest::newRow("no such file") << 2 << "/aa/bb/g.tavrel" << "bytes=0" << 404 << -1 << 0;
}

void TestTestServer::answers()
{
    QFETCH(int, host);
    QFETCH(QString, path);
    QFETCH(QString, query);
    QFETCH(int, status);
    QFETCH(int, from);
    QFETCH(int, bytes);
    // Clears whatever script an earlier test left, so that no fault reaches this request.
    server->setScript({});
    const int before = server->requestCount();
    // The last arg() call fills path and query together, so a percent sign in the path could not
    // be taken for a placeholder.
    const Answer answer = get(QStringLiteral("http://127.0.1.%1:%2%3?%4").arg(host).arg(server->port()).arg(path, query));
    QCOMPARE(answer.status, status);
    QCOMPARE(answer.body, from < 0 ? QByteArray() : content.mid(from));
    const auto requests = server->requests();
    // Exactly one new log entry, so last() below is this request and not an older one.
    QCOMPARE(requests.size(), before + 1);
    const auto &r = requests.last();
    QCOMPARE(r.host, host);
    QCOMPARE(r.query, query);
    QCOMPARE(r.status, status);
    QCOMPARE(r.bytes, qint64(bytes));
}

void TestTestServer::faults_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("received"); // body bytes the client got
    QTest::addColumn<int>("failed");   // the client saw a network error: 1, none: 0, either: -1
    QTest::addColumn<int>("lasting");  // the answer took at least this long, ms
    QTest::newRow("302 with a Location") << Fault::status(302) << 302 << 0 << 0 << 0;
    QTest::newRow("503") << Fault::status(503) << 503 << 0 << 1 << 0;
    QTest::newRow("cut after 1000 bytes") << Fault::cut(1000) << 200 << 1000 << 1 << 0;
    // The request starts at 1000, so 4000 bytes remain: six pieces of up to 700 with five gaps of
    // 20 ms, at least 100 ms. The next row stops at 1500 bytes, which is three pieces and two
    // gaps, at least 40 ms.
    QTest::newRow("trickle, whole") << Fault::trickle(700, 20) << 200 << 4000 << 0 << 100;
    QTest::newRow("trickle, cut") << Fault::trickle(700, 20, 1500) << 200 << 1500 << 1 << 40;
    // The connection is dropped; Qt reports the short body with or without an error.
    QTest::newRow("stall, then dropped") << Fault::stall(300, 500) << 200 << 300 << -1 << 450;
}

void TestTestServer::faults()
{
    QFETCH(Fault, fault);
    QFETCH(int, status);
    QFETCH(int, received);
    QFETCH(int, failed);
    QFETCH(int, lasting);
    server->setScript({fault});
    // The count before the request is the index its log entry will get.
    const int index = server->requestCount();
    QElapsedTimer timer;
    timer.start();
    const Answer answer = get(QStringLiteral("http://127.0.1.3:%1/aa/bb/f.tavrel?bytes=1000").arg(server->port()));
    const qint64 took = timer.elapsed();
    QCOMPARE(answer.status, status);
    // The body must match the file from offset 1000, not merely have the right length; received 0
    // makes this an empty array.
    QCOMPARE(answer.body, content.mid(1000, received));
    // A row with -1 accepts both outcomes, so the error is not compared.
    if (failed >= 0)
        QCOMPARE(answer.error != QNetworkReply::NoError, failed == 1);
    QVERIFY2(took >= lasting, qPrintable(QString::number(took)));
    if (status == 302)
        QCOMPARE(answer.location, QByteArray("http://127.0.1.3:") + QByteArray::number(server->port()) + "/moved/aa/bb/f.tavrel");
    // The client can finish before the server has logged the end of the connection, so this polls;
    // the sent count is compared only after that.
    QTRY_VERIFY_WITH_TIMEOUT(server->requests().at(index).closed, 5000);
    QCOMPARE(server->requests().at(index).sent, qint64(received));
    // The script is spent: the next request is answered normally.
    const Answer next = get(QStringLiteral("http://127.0.1.3:%1/aa/bb/f.tavrel?bytes=4990").arg(server->port()));
    // Offset 4990 leaves the last ten bytes of the file.
    QCOMPARE(next.status, 200);
    QCOMPARE(next.body, content.mid(4990));
}

void TestTestServer::scriptByAttempt()
{
    // Here the r value in the query picks the script entry, not the order of arrival: r=2 gives
    // the third entry however often it is asked, and r=3 lies past the end and is answered
    // normally.
    server->setScript({Fault::normal(), Fault::status(404), Fault::status(503)}, TestDownloadServer::ByAttempt);
    // Only %1 is filled here; the %2 left over is what the later url.arg() calls replace.
    const QString url = QStringLiteral("http://127.0.1.0:%1/aa/bb/f.tavrel?bytes=0&r=%2").arg(server->port());
    QCOMPARE(get(url.arg(2)).status, 503);
    QCOMPARE(get(url.arg(2)).status, 503); // a copy of the same attempt gets the same answer
    QCOMPARE(get(url.arg(1)).status, 404);
    QCOMPARE(get(url.arg(0)).status, 200);
    QCOMPARE(get(url.arg(3)).status, 200);
    QCOMPARE(server->requests().last().attempt, 3);
}

void TestTestServer::refusesPathsOutsideTheFolder()
{
    // Written by hand: a web client would resolve the dots before sending.
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.1.2"), server->port());
    QVERIFY(socket.waitForConnected(5000));
    socket.write("GET /aa/../aa/bb/f.tavrel?bytes=0 HTTP/1.1\r\nHost: x\r\n\r\n");
    QByteArray answer;
    // The status line may arrive in pieces; the loop ends once it is complete, or after five
    // seconds without data.
    while (!answer.contains("\r\n") && socket.waitForReadyRead(5000))
        answer += socket.readAll();
    QVERIFY2(answer.startsWith("HTTP/1.1 404 "), answer.constData());
    // With its dots resolved this path would name the existing file, so the 404 together with the
    // raw path in the log shows that the server refuses dots and does not tidy them.
    QCOMPARE(server->requests().last().path, QStringLiteral("/aa/../aa/bb/f.tavrel"));
}

QTEST_GUILESS_MAIN(TestTestServer)
#include "tst_testserver.moc"
