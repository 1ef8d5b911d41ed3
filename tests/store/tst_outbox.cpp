// The outbox and the home server requests against a loopback HTTPS server whose certificate
// is made here and trusted by this process alone (CORVANTA_CA_CERTS).
#include "store/HomeServer.h"
#include "store/HomeTestServer.h"
#include "store/Outbox.h"
#include "store/Store.h"

#include "resources/BuildSettings.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <sys/resource.h>

namespace {

// All three are twelve bytes, the width of an identifier in a message, and their bytes differ, so
// swapped or shifted fields show in the comparisons.
const QByteArray kLid = QByteArray::fromHex("00112233445566778899aabb");
const QByteArray kCid = QByteArray::fromHex("ccddeeff0102030405060708");
const QByteArray kItem = QByteArray::fromHex("5f5f5f5f0a0b0c0d0e0f1011");

// Takes int because values such as 200 or 250 don't fit a signed char in a braced list. Each value
// keeps its low eight bits, so 200 becomes the byte c8.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

} // namespace

// The test server and the store live through the whole run, while the home server object and the
// outbox are made anew after each test. Tests that play a program start call restart() themselves
// in the middle.
class TestOutbox : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void client();
    void addresses_data();
    void addresses();
    void authorityFiles_data();
    void authorityFiles();

    void messageBytes_data();
    void messageBytes();
    void sendOutcome_data();
    void sendOutcome();
    void storeOnly();
    void serverDown();
    void failedStoreStillSent();
    void shutdownDuringSend();
    void resendAll();
    void untrustedCertificate();

    void versionKinds_data();
    void versionKinds();
    void versionReplies_data();
    void versionReplies();
    void versionCheckFailureIgnored();
    void boundedReplies_data();
    void boundedReplies();

    void startCheck_data();
    void startCheck();
    void startCheckContextGone();

private:
    int rowCount();
    QByteArray storedBody(qint64 id);
    void restart(); // a new home server and outbox, as after a program start

    QTemporaryDir m_dir;
    QString m_cert, m_key, m_strangerCert, m_strangerKey;
    HomeTestServer m_server;
    std::unique_ptr<HomeServer> m_home;
    // Declared after m_home so that it is destroyed before it: the outbox is built on a pointer to
    // the home server.
    std::unique_ptr<Outbox> m_outbox;
};

// The order matters: the certificates must exist before the variable names one, the authority must
// be trusted before the first request, and the server must run before its port can go into
// CORVANTA_HOME_HOST.
void TestOutbox::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Lets QSignalSpy keep the argument of QNetworkAccessManager::finished, which boundedReplies
    // reads back as a reply pointer.
    qRegisterMetaType<QNetworkReply *>();
    QString error;
    QVERIFY2(HomeTestServer::makeCertificate(m_dir.path(), "home", &m_cert, &m_key, &error), qPrintable(error));
    // This certificate is as well-formed as the first but never enters CORVANTA_CA_CERTS, so a
    // server using it must be refused.
    QVERIFY2(HomeTestServer::makeCertificate(m_dir.path(), "stranger", &m_strangerCert, &m_strangerKey, &error),
             qPrintable(error));
    qputenv("CORVANTA_CA_CERTS", m_cert.toLocal8Bit());
    // An empty text means that no problem was found.
    QCOMPARE(HomeServer::trustExtraAuthorities(), QString());

    QVERIFY(m_server.start(m_cert, m_key));
    qputenv("CORVANTA_HOME_HOST", m_server.host().toLatin1());

    // The store's own database, so the statements run against its schema.
    QVERIFY(Store::open(m_dir.filePath("store")));
    // Zero also proves that the table is there, since rowCount() gives -1 when its query fails.
    QCOMPARE(rowCount(), 0);
    restart();
}

void TestOutbox::cleanup()
{
    QSqlQuery().exec("DELETE FROM uploads");
    // A test that stops the server may end early on a failed check. Starting it here keeps that
    // one failure from spreading to the tests after it.
    if (!m_server.listening())
        QVERIFY(m_server.start(m_cert, m_key, m_server.port()));
    // Takes away the test's own replier. Tests that set none rely on the answer then being an
    // acceptance: storeOnly expects its row to be deleted.
    m_server.setReplier({});
    m_server.clearRequests();
    // Set again each time, because a test may have pointed it to another server or started this
    // one on a new port.
    qputenv("CORVANTA_HOME_HOST", m_server.host().toLatin1());
    restart();
}

void TestOutbox::restart()
{
    // The outbox goes first, while the home server it points to still exists. Sends under way end
    // with the old pair, which shutdownDuringSend uses to play a program that quits.
    m_outbox.reset();
    m_home.reset(new HomeServer);
    m_outbox.reset(new Outbox(m_home.get()));
}

// Gives -1 when the query fails, so a missing table can't pass for an empty one.
int TestOutbox::rowCount()
{
    QSqlQuery count;
    if (!count.exec("SELECT COUNT(*) FROM uploads") || !count.next())
        return -1;
    return count.value(0).toInt();
}

// An empty result means there is no such row. It can't be confused with a stored message, because
// the header alone has 26 bytes.
QByteArray TestOutbox::storedBody(qint64 id)
{
    QSqlQuery select;
    select.prepare("SELECT body FROM uploads WHERE id = ?");
    select.addBindValue(id);
    if (!select.exec() || !select.next())
        return QByteArray();
    return select.value(0).toByteArray();
}

void TestOutbox::client()
{
    // The limit is in milliseconds, so one minute. With replies deleting themselves, code that
    // handles one must not keep its pointer for later.
    QCOMPARE(m_home->client()->transferTimeout(), 60000);
    QVERIFY(m_home->client()->autoDeleteReplies());

    // The extra authority joins the system's store instead of replacing it.
    const QList<QSslCertificate> trusted = QSslConfiguration::defaultConfiguration().caCertificates();
    const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
    QFile cert(m_cert);
    QVERIFY(cert.open(QIODevice::ReadOnly));
    QVERIFY(trusted.contains(QSslCertificate(cert.readAll(), QSsl::Pem)));
    for (const QSslCertificate &authority : system)
        QVERIFY(trusted.contains(authority));
    // Exactly one more than the system has: nothing was lost and the certificate was not added
    // twice.
    QCOMPARE(trusted.size(), system.size() + 1);
}

void TestOutbox::addresses_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expectedPath");
    QTest::addColumn<QString>("expectedEncodedPath");
    // Without a path the address still gets the single slash that separates the host from the
    // query.
    QTest::newRow("home") << QString() << "/" << "/";
    QTest::newRow("version") << "player/" << "/player/" << "/player/";
    QTest::newRow("picture") << "img/a.png" << "/img/a.png" << "/img/a.png";
    QTest::newRow("picture with space") << "img/a b.png" << "/img/a b.png" << "/img/a%20b.png";
    // Left as they are, the ? would start the query and the # a fragment, and the server would be
    // asked for "img/x". Encoded as %3F and %23 they stay part of the name.
    QTest::newRow("picture with ? and #") << "img/x?y#z" << "/img/x?y#z" << "/img/x%3Fy%23z";
    // The sign itself has to become %25, otherwise "%.j" would look like a broken escape.
    QTest::newRow("picture with %") << "img/50%.jpg" << "/img/50%.jpg" << "/img/50%25.jpg";
}

void TestOutbox::addresses()
{
    QFETCH(QString, path);
    QFETCH(QString, expectedPath);
    QFETCH(QString, expectedEncodedPath);
    const QString query = QStringLiteral("p=1&v=33&u=") + QString::fromLatin1(Build::publisherId);
    QCOMPARE(HomeServer::address(), "https://" + m_server.host() + "/?" + query);
    const QUrl url = HomeServer::address(path);
    QVERIFY(url.isValid());
    QCOMPARE(url.scheme(), QStringLiteral("https"));
    QCOMPARE(url.authority(), m_server.host());
    // The decoded form shows that the name survived unchanged, the encoded one what goes into the
    // request line.
    QCOMPARE(url.path(QUrl::FullyDecoded), expectedPath);
    QCOMPARE(url.path(QUrl::FullyEncoded), expectedEncodedPath);
    // The query must be the same for every path, even for a name that has a ? of its own.
    QCOMPARE(url.query(), query);
}

void TestOutbox::authorityFiles_data()
{
    QTest::addColumn<QByteArray>("content"); // empty = no file at all
    QTest::addColumn<int>("count");
    // Reads the files made in initTestCase, which Qt Test runs before it asks for the rows of a
    // table.
    QFile cert(m_cert), stranger(m_strangerCert);
    QVERIFY(cert.open(QIODevice::ReadOnly) && stranger.open(QIODevice::ReadOnly));
    const QByteArray one = cert.readAll(), two = stranger.readAll();
    QTest::newRow("missing file") << QByteArray() << 0;
    QTest::newRow("not PEM") << QByteArray("hello\n") << 0;
    // The frame is right but the content between the lines is no certificate, so finding the
    // markers must not be enough.
    QTest::newRow("broken PEM") << QByteArray("-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n") << 0;
    QTest::newRow("one") << one << 1;
    QTest::newRow("two") << one + two << 2;
}

void TestOutbox::authorityFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(int, count);
    // The row's name is part of the file name, so each row has a file of its own. The row for a
    // missing file depends on that, as it must not find one written by another row.
    const QString path = m_dir.filePath(QStringLiteral("authorities-%1.pem").arg(QTest::currentDataTag()));
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QList<QSslCertificate> certificates;
    const QString problem = HomeServer::readAuthorities(path, &certificates);
    QCOMPARE(certificates.size(), count);
    // The text is empty exactly when at least one certificate was read. When there is a problem,
    // it has to name the file.
    QCOMPARE(problem.isEmpty(), count > 0);
    if (count == 0)
        QVERIFY(problem.contains(path));
}

void TestOutbox::messageBytes_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("lid");
    QTest::addColumn<QByteArray>("cid");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("expected");

    // The header has 26 bytes: the message number, a 1, then twelve bytes each of lid and cid. The
    // payload follows directly, without a length.
    const QByteArray header110 = bytes({110, 1}) + kLid + kCid;
    QTest::newRow("110 no range") << -1 << kLid << kCid << Outbox::watchedRanges(kItem, {}) << header110 + kItem;
    // Each bound is two bytes, high byte first: 300 is 012c, 301 is 012d, -32768 is 8000 and 258
    // is 0102. The ranges are written as given, neither sorted nor joined.
    QTest::newRow("110 ranges big-endian")
        << -1 << kLid << kCid
        << Outbox::watchedRanges(kItem, {{0, 3}, {300, 301}, {-1, 32767}, {-32768, 258}})
        << header110 + kItem
               + bytes({0x00, 0x00, 0x00, 0x03, 0x01, 0x2c, 0x01, 0x2d, 0xff, 0xff, 0x7f, 0xff, 0x80, 0x00, 0x01, 0x02});
    // Fifteen bytes go in and the last three are dropped. If they stayed, the first range would no
    // longer start at byte 12 of the payload.
    QTest::newRow("110 long item id cut to 12")
        << -1 << kLid << kCid << Outbox::watchedRanges(kItem + "XYZ", {{1, 2}})
        << header110 + kItem + bytes({0, 1, 0, 2});
    QTest::newRow("110 short item id zero-filled")
        << -1 << kLid << kCid << Outbox::watchedRanges(QByteArray("\x01\x02", 2), {{1, 2}})
        << header110 + bytes({1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) + bytes({0, 1, 0, 2});
    // The zero byte in second place would end a C string, so this also shows that the payload is
    // handled by its length.
    const QByteArray result = bytes({7, 0, 200, 1, 2, 3});
    QTest::newRow("111 exam result") << -2 << kLid << kCid << result << bytes({111, 1}) + kLid + kCid + result;
    // A lid of one byte and an empty cid are both filled up to twelve, which keeps the payload at
    // byte 26 whatever the keys are.
    QTest::newRow("111 short keys zero-filled")
        << -2 << QByteArray("\x09", 1) << QByteArray() << result
        << bytes({111, 1, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) + QByteArray(12, '\0') + result;
}

void TestOutbox::messageBytes()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, lid);
    QFETCH(QByteArray, cid);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, expected);

    const QByteArray body = Outbox::message(kind, lid, cid, payload);
    QCOMPARE(body.toHex(), expected.toHex());
    // Kinds are negative and the first byte is 109 minus the kind: -1 gives 110 and -2 gives 111.
    QCOMPARE(quint8(body.at(0)), quint8(109 - kind));
    QCOMPARE(body.mid(Outbox::headerSize), payload);

    // The stored row and the bytes on the wire are the same message.
    QSignalSpy finished(m_outbox.get(), &Outbox::finished);
    // With true as its last argument upload() only stores. The test then sends the stored bytes
    // itself, so the single request counted below is that send and not one made by upload().
    const qint64 id = m_outbox->upload(kind, lid, cid, payload, true);
    QVERIFY(id >= 0);
    QCOMPARE(storedBody(id).toHex(), expected.toHex());
    m_outbox->send(id, storedBody(id));
    QVERIFY(finished.wait(10000));
    QCOMPARE(m_server.requests().size(), 1);
    const HomeTestServer::Request request = m_server.requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.target, "/?p=1&v=33&u=" + QByteArray(Build::publisherId));
    QCOMPARE(request.headers.value("content-type"), QByteArray("application/octet-stream"));
    QCOMPARE(request.body.toHex(), expected.toHex());
}

void TestOutbox::sendOutcome_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("200") << 200 << 0 << true;
    // A redirect is no network error, so the error is 0 just as with 200. The outbox therefore has
    // to look at the status as well before it deletes a row.
    QTest::newRow("302 is no acceptance") << 302 << 0 << false;
    QTest::newRow("404") << 404 << int(QNetworkReply::ContentNotFoundError) << false;
    QTest::newRow("500") << 500 << int(QNetworkReply::InternalServerError) << false;
}

void TestOutbox::sendOutcome()
{
    QFETCH(int, status);
    QFETCH(int, error);
    QFETCH(bool, deleted);
    m_server.setReplier([status](const HomeTestServer::Request &) {
        HomeTestServer::Reply reply;
        reply.status = status;
        reply.body = "ignored";
        // The Location header gives a client something to follow. If it did, the server would
        // count a second request and the last check would fail.
        if (status == 302)
            reply.headers.append(qMakePair(QByteArray("Location"), QByteArray("/elsewhere")));
        return reply;
    });
    QSignalSpy finished(m_outbox.get(), &Outbox::finished);
    QSignalSpy idle(m_outbox.get(), &Outbox::idle);
    const qint64 id = m_outbox->upload(Outbox::WatchedRanges, kLid, kCid, kItem, false);
    QVERIFY(id >= 0);
    // The send is already under way when upload() returns, before the event loop has run.
    QCOMPARE(m_outbox->inFlight(), 1);
    QVERIFY(finished.wait(10000));
    // The signal carries the row id, the network error and whether the row was deleted, in this
    // order.
    QCOMPARE(finished.first().at(0).toLongLong(), id);
    QCOMPARE(finished.first().at(1).toInt(), error);
    QCOMPARE(finished.first().at(2).toBool(), deleted);
    // There is no second wait here, so idle must have come together with the end of the only send.
    QCOMPARE(idle.count(), 1);
    QCOMPARE(m_outbox->inFlight(), 0);
    QCOMPARE(rowCount(), deleted ? 0 : 1);
    QCOMPARE(m_server.requests().size(), 1);
}

void TestOutbox::storeOnly()
{
    QSignalSpy finished(m_outbox.get(), &Outbox::finished);
    // Stored but not sent, so nothing is in flight and no finished signal may come for this id.
    const qint64 kept = m_outbox->upload(Outbox::WatchedRanges, kLid, kCid, kItem, true);
    QVERIFY(kept >= 0);
    QCOMPARE(m_outbox->inFlight(), 0);
    // A message sent after it reaches the server; the stored one must not have gone before it.
    const qint64 sent = m_outbox->upload(Outbox::ExamResult, kLid, kCid, "r", false);
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(0).toLongLong(), sent);
    QCOMPARE(m_server.requests().size(), 1);
    // 111 is the exam result, 109 + 2. Had the stored message gone out as well, a 110 would have
    // been among the requests.
    QCOMPARE(quint8(m_server.requests().first().body.at(0)), quint8(111));
    QCOMPARE(rowCount(), 1);
    QVERIFY(!storedBody(kept).isEmpty());

    // The next start sends it and deletes it.
    restart();
    // Made after restart(), because the spy has to watch the new outbox; the old one no longer
    // exists.
    QSignalSpy idle(m_outbox.get(), &Outbox::idle);
    QCOMPARE(m_outbox->resendStored(), 1);
    QVERIFY(idle.wait(10000));
    QCOMPARE(rowCount(), 0);
    // The list was not cleared in between, so this counts the exam result from before and the
    // message sent again now.
    QCOMPARE(m_server.requests().size(), 2);
    QCOMPARE(m_server.requests().last().body, Outbox::message(Outbox::WatchedRanges, kLid, kCid, kItem));
}

void TestOutbox::serverDown()
{
    // CORVANTA_HOME_HOST still names this port, so the server has to come back on the same one for
    // the second attempt to find it.
    const quint16 port = m_server.port();
    m_server.stop();
    QSignalSpy finished(m_outbox.get(), &Outbox::finished);
    const QByteArray payload = Outbox::watchedRanges(kItem, {{2, 9}});
    const qint64 id = m_outbox->upload(Outbox::WatchedRanges, kLid, kCid, payload, false);
    QVERIFY(id >= 0);
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().at(1).toInt(), int(QNetworkReply::ConnectionRefusedError));
    QCOMPARE(finished.first().at(2).toBool(), false);
    // The row is what carries the message over to the next start, so a failed send must leave it
    // in place.
    QCOMPARE(rowCount(), 1);

    // Next start with the server back: the message goes out and its row goes away.
    QVERIFY(m_server.start(m_cert, m_key, port));
    restart();
    QSignalSpy resent(m_outbox.get(), &Outbox::finished);
    QCOMPARE(m_outbox->resendStored(), 1);
    QVERIFY(resent.wait(10000));
    QCOMPARE(resent.first().at(0).toLongLong(), id);
    QCOMPARE(resent.first().at(1).toInt(), 0);
    QCOMPARE(rowCount(), 0);
    // Only the second attempt counts, since the first was refused before there was a connection.
    QCOMPARE(m_server.requests().size(), 1);
    QCOMPARE(m_server.requests().first().body, Outbox::message(Outbox::WatchedRanges, kLid, kCid, payload));
}

void TestOutbox::failedStoreStillSent()
{
    // A connection without the table: storing fails, the message still goes out once.
    {
        // The connection stays open under its name after this block, while the handle goes away,
        // as removeDatabase needs later.
        QSqlDatabase empty = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("empty"));
        empty.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(empty.open());
    }
    {
        Outbox outbox(m_home.get(), nullptr, QStringLiteral("empty"));
        QSignalSpy finished(&outbox, &Outbox::finished);
        // Neither stored nor sent: with storing alone asked for, a failure leaves nothing to do
        // but report -1.
        QCOMPARE(outbox.upload(Outbox::ExamResult, kLid, kCid, "x", true), qint64(-1));
        QCOMPARE(outbox.inFlight(), 0);
        // Also -1, as there is no row, but the message goes out all the same. The id therefore
        // says nothing about whether a send was started.
        QCOMPARE(outbox.upload(Outbox::ExamResult, kLid, kCid, "y", false), qint64(-1));
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().at(0).toLongLong(), qint64(-1));
        QCOMPARE(finished.first().at(1).toInt(), 0);
        // No row existed, so none was deleted, even though the server accepted the message.
        QCOMPARE(finished.first().at(2).toBool(), false);
        QCOMPARE(m_server.requests().size(), 1);
        QCOMPARE(m_server.requests().first().body, Outbox::message(Outbox::ExamResult, kLid, kCid, "y"));
        QCOMPARE(outbox.resendStored(), 0);
    }
    // Comes after the block, when the outbox using this connection is gone.
    QSqlDatabase::removeDatabase(QStringLiteral("empty"));
    QCOMPARE(rowCount(), 0);
}

void TestOutbox::shutdownDuringSend()
{
    // The server has the message but the program ends before the reply: the row stays and
    // the next start sends it again.
    m_server.hold();
    const qint64 id = m_outbox->upload(Outbox::ExamResult, kLid, kCid, "late", false);
    // Waits until the request has arrived whole at the server. Ending the outbox any earlier would
    // test a message that was never delivered.
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requests().size(), 1, 10000);
    restart();
    // Released only after restart(), so the answer can't reach the outbox that sent the message
    // and have the row deleted.
    m_server.release();
    QCOMPARE(rowCount(), 1);
    QVERIFY(!storedBody(id).isEmpty());

    QSignalSpy finished(m_outbox.get(), &Outbox::finished);
    QCOMPARE(m_outbox->resendStored(), 1);
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().at(0).toLongLong(), id);
    QVERIFY(finished.first().at(2).toBool());
    QCOMPARE(rowCount(), 0);
    // The server gets this message twice, with the same bytes. A row goes only after an answer, so
    // a lost answer means a repeat rather than a loss.
    QCOMPARE(m_server.requests().size(), 2);
    QCOMPARE(m_server.requests().at(0).body, m_server.requests().at(1).body);
}

void TestOutbox::resendAll()
{
    QVector<QByteArray> bodies;
    // Puts the rows in directly, as if left by an earlier run. The payloads are "0" to "4", and
    // the last byte is what the replier below tells them apart by.
    for (int i = 0; i < 5; ++i) {
        bodies.append(Outbox::message(Outbox::ExamResult, kLid, kCid, QByteArray::number(i)));
        QSqlQuery insert;
        insert.prepare("INSERT INTO uploads (body) VALUES (?)");
        insert.addBindValue(bodies.last());
        QVERIFY(insert.exec());
    }
    // One of them fails at the server and stays for the start after.
    m_server.setReplier([](const HomeTestServer::Request &request) {
        HomeTestServer::Reply reply;
        reply.status = request.body.endsWith('3') ? 500 : 200;
        return reply;
    });
    // Waits for idle and not for finished, which comes once for each of the five sends.
    QSignalSpy idle(m_outbox.get(), &Outbox::idle);
    QCOMPARE(m_outbox->resendStored(), 5);
    QVERIFY(idle.wait(10000));
    QCOMPARE(m_server.requests().size(), 5);
    // A set, because the five sends run at the same time and may arrive in any order. Its size of
    // five also rules out one message sent twice.
    QSet<QByteArray> received;
    for (const auto &request : m_server.requests())
        received.insert(request.body);
    QCOMPARE(received.size(), 5);
    for (const QByteArray &body : bodies)
        QVERIFY(received.contains(body));
    QSqlQuery left;
    QVERIFY(left.exec("SELECT body FROM uploads"));
    QVERIFY(left.next());
    // Only the message ending in '3' got a 500, so exactly its row is left.
    QCOMPARE(left.value(0).toByteArray(), bodies[3]);
    QVERIFY(!left.next());
}

void TestOutbox::untrustedCertificate()
{
    HomeTestServer stranger;
    QVERIFY(stranger.start(m_strangerCert, m_strangerKey));
    qputenv("CORVANTA_HOME_HOST", stranger.host().toLatin1());
    // A new home server and outbox are made once the variable names the other server, so their
    // requests go there.
    restart();

    QSignalSpy finished(m_outbox.get(), &Outbox::finished);
    const qint64 id = m_outbox->upload(Outbox::WatchedRanges, kLid, kCid, kItem, false);
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().at(0).toLongLong(), id);
    QCOMPARE(finished.first().at(1).toInt(), int(QNetworkReply::SslHandshakeFailedError));
    QCOMPARE(finished.first().at(2).toBool(), false);
    QCOMPARE(rowCount(), 1);
    // The handshake fails before any of the request is sent, so the other server never sees the
    // message or the keys in it.
    QVERIFY(stranger.requests().isEmpty());

    // The start check fails the same way.
    int error = -1, wait = -1;
    QObject context; // drops the call-back if the test leaves early
    m_home->request(kLid, "p", &context, [&](int e, int w) { error = e; wait = w; });
    // -1 stands for "not called yet". The call-back writes to both variables, so they are declared
    // before the context object and outlive it.
    QTRY_VERIFY_WITH_TIMEOUT(error != -1, 10000);
    QCOMPARE(error, int(QNetworkReply::SslHandshakeFailedError));
    QCOMPARE(wait, 0);
    QVERIFY(stranger.requests().isEmpty());
}

void TestOutbox::versionKinds_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("kind");
    // The build counts as 33, as in the v=33 of its addresses. The reply is a lowest and a highest
    // version: here 33 is still within them and 34 is newer, which gives kind 1.
    QTest::newRow("33-34 newer") << QByteArray("33-34") << 1;
    // The lowest version, 34, is already above 33, so this build is no longer supported and the
    // kind is 550.
    QTest::newRow("34-35 unsupported") << QByteArray("34-35") << 550;
    QTest::newRow("34-34 unsupported") << QByteArray("34-34") << 550;
    QTest::newRow("1-99 newer") << QByteArray("1-99") << 1;
    QTest::newRow("33 single") << QByteArray("33") << 0;
    QTest::newRow("a-b") << QByteArray("a-b") << 0;
    QTest::newRow("33-33") << QByteArray("33-33") << 0;
    // 40 is above 33 as well, but the highest version is not, so nothing newer is on offer and the
    // reply is ignored. The lower bound alone must not lead to 550.
    QTest::newRow("40-33 not newer") << QByteArray("40-33") << 0;
    // Just two whole numbers count. With a third part, an empty part or a stray letter the reply
    // is treated as if it said nothing.
    QTest::newRow("33-34-35 three parts") << QByteArray("33-34-35") << 0;
    QTest::newRow("-34 empty part") << QByteArray("-34") << 0;
    QTest::newRow("33-3x") << QByteArray("33-3x") << 0;
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("line end") << QByteArray("33-34\r\n") << 1;
}

void TestOutbox::versionKinds()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, kind);
    QCOMPARE(HomeServer::versionKind(reply), kind);
}

void TestOutbox::versionReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("kind");
    QTest::newRow("33-34") << QByteArray("33-34") << 200 << 1;
    QTest::newRow("34-35") << QByteArray("34-35") << 200 << 550;
    QTest::newRow("33") << QByteArray("33") << 200 << 0;
    QTest::newRow("a-b") << QByteArray("a-b") << 200 << 0;
    QTest::newRow("33-33") << QByteArray("33-33") << 200 << 0;
    // The text alone would mean 550. Only a 200 may be believed, otherwise an error page could
    // shut out a working build.
    QTest::newRow("34-35 with status 500") << QByteArray("34-35") << 500 << 0;
    QTest::newRow("34-35 with status 302") << QByteArray("34-35") << 302 << 0;
}

void TestOutbox::versionReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QFETCH(int, kind);
    m_server.setReplier([reply, status](const HomeTestServer::Request &) {
        HomeTestServer::Reply answer;
        answer.status = status;
        answer.body = reply;
        return answer;
    });
    QSignalSpy notices(m_home.get(), &HomeServer::versionNotice);
    // Some rows expect no notice, so waiting for one would not do. The end of the network request
    // comes in every row.
    QSignalSpy done(m_home->client(), &QNetworkAccessManager::finished);
    m_home->checkVersion();
    QVERIFY(done.wait(10000));
    QCOMPARE(m_server.requests().size(), 1);
    QCOMPARE(m_server.requests().first().method, QByteArray("GET"));
    QCOMPARE(m_server.requests().first().target, "/player/?p=1&v=33&u=" + QByteArray(Build::publisherId));
    QCOMPARE(notices.count(), kind == 0 ? 0 : 1);
    if (kind != 0)
        QCOMPARE(notices.first().at(0).toInt(), kind);
    // Only 550 sets this mark; a newer version that is merely available gives a notice and leaves
    // it unset.
    QCOMPARE(m_home->unsupported(), kind == 550);
}

void TestOutbox::boundedReplies_data()
{
    QTest::addColumn<int>("request"); // 0 version check, 1 start check, 2 outbox message
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<qint64>("endless");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("kind"); // the version notice, 0 = none
    const int canceled = int(QNetworkReply::OperationCanceledError);
    // Blanks fill the reply up to exactly the limit. They are trimmed before reading, so "33-34"
    // still gives kind 1, and one more blank makes the difference between accepted and cancelled.
    const QByteArray atLimit = QByteArray("33-34").leftJustified(int(HomeServer::ReplyLimit::versionText), ' ');
    // 2 << 30 is 2147483648, one more than a 32-bit int can hold, so the value is widened before
    // the shift.
    const qint64 endless = qint64(2) << 30;
    QTest::newRow("version text at the limit") << 0 << atLimit << qint64(0) << 0 << 1;
    QTest::newRow("version text one byte over") << 0 << atLimit + ' ' << qint64(0) << canceled << 0;
    // The stream begins with a valid reply. As the request is cancelled, that beginning must not
    // lead to a notice.
    QTest::newRow("version text that never ends") << 0 << QByteArray("33-34") << endless << canceled << 0;
    QTest::newRow("start check that never ends") << 1 << QByteArray() << endless << canceled << 0;
    QTest::newRow("outbox answer at the limit")
        << 2 << QByteArray(int(HomeServer::ReplyLimit::outboxAnswer), 'a') << qint64(0) << 0 << 0;
    QTest::newRow("outbox answer that never ends") << 2 << QByteArray() << endless << canceled << 0;
}

void TestOutbox::boundedReplies()
{
    QFETCH(int, request);
    QFETCH(QByteArray, body);
    QFETCH(qint64, endless);
    QFETCH(int, error);
    QFETCH(int, kind);
    m_server.setReplier([body, endless](const HomeTestServer::Request &) {
        HomeTestServer::Reply reply;
        reply.body = body;
        reply.endless = endless;
        return reply;
    });
    QSignalSpy notices(m_home.get(), &HomeServer::versionNotice);
    QSignalSpy done(m_home->client(), &QNetworkAccessManager::finished);
    QObject context;
    if (request == 0)
        m_home->checkVersion();
    else if (request == 1)
        m_home->request(kLid, "p", &context, [](int, int) {});
    else
        QVERIFY(m_outbox->upload(Outbox::WatchedRanges, kLid, kCid, kItem, false) >= 0);
    QVERIFY(done.wait(20000));
    // Read at once, before events run again: replies delete themselves after they finish. The
    // waiting check further down would already be too late.
    auto *reply = done.first().at(0).value<QNetworkReply *>();
    QCOMPARE(int(reply->error()), error);
    QCOMPARE(notices.count(), kind == 0 ? 0 : 1);
    if (request == 2)
        QTRY_COMPARE(rowCount(), error == 0 ? 0 : 1);
    // An answer past its limit is abandoned while it arrives (the server would send 2 GiB),
    // and nothing of it piles up. Under AddressSanitizer the abort takes longer to land.
#ifdef __SANITIZE_ADDRESS__
    const qint64 sentBound = qint64(1) << 30;
#else
    // Far more than the limits on an answer, because the server also counts what sits in socket
    // buffers before the abort reaches it. It is still only 64 of the 2048 MiB on offer.
    const qint64 sentBound = 64 * 1024 * 1024;
#endif
    QVERIFY2(m_server.endlessSent() < sentBound, qPrintable(QString::number(m_server.endlessSent())));
#ifndef __SANITIZE_ADDRESS__
    // Under AddressSanitizer the late abort lets Qt's network thread read ahead; the bound on
    // the bytes sent above is the check there.
    rusage usage{};
    // On Linux ru_maxrss is in KiB, so dividing by 1024 gives MiB. It is the peak of the whole
    // process up to now, earlier tests included.
    getrusage(RUSAGE_SELF, &usage);
    QVERIFY2(usage.ru_maxrss / 1024 < 200, qPrintable(QString::number(usage.ru_maxrss / 1024)));
#endif
}

void TestOutbox::versionCheckFailureIgnored()
{
    m_server.stop();
    QSignalSpy notices(m_home.get(), &HomeServer::versionNotice);
    QSignalSpy done(m_home->client(), &QNetworkAccessManager::finished);
    m_home->checkVersion();
    QVERIFY(done.wait(10000));
    QCOMPARE(notices.count(), 0);
    QVERIFY(!m_home->unsupported());
    // May come up on another port than before; cleanup() then puts the new one into
    // CORVANTA_HOME_HOST.
    QVERIFY(m_server.start(m_cert, m_key));
}

void TestOutbox::startCheck_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("header"); // empty = no "x-wait" header
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("wait");
    QTest::newRow("no header") << 200 << QByteArray() << 0 << 0;
    QTest::newRow("wait 120") << 200 << QByteArray("120") << 0 << 120;
    QTest::newRow("wait 0") << 200 << QByteArray("0") << 0 << 0;
    // The header has to be a whole number. Anything else, like the fraction in the next row,
    // counts as no wait and is not reported as an error.
    QTest::newRow("not a number") << 200 << QByteArray("soon") << 0 << 0;
    QTest::newRow("fraction") << 200 << QByteArray("1.5") << 0 << 0;
    // The wait is read from failed answers too, so a server in trouble can still tell its clients
    // to hold off.
    QTest::newRow("server error keeps header") << 500 << QByteArray("30") << int(QNetworkReply::InternalServerError)
                                               << 30;
}

void TestOutbox::startCheck()
{
    QFETCH(int, status);
    QFETCH(QByteArray, header);
    QFETCH(int, error);
    QFETCH(int, wait);
    m_server.setReplier([status, header](const HomeTestServer::Request &) {
        HomeTestServer::Reply reply;
        reply.status = status;
        if (!header.isEmpty())
            reply.headers.append({"x-wait", header});
        return reply;
    });
    // Error and wait start at -1, which no row expects, so a call-back that passed nothing useful
    // can't look like a success.
    int gotError = -1, gotWait = -1, calls = 0;
    const QByteArray payload = bytes({1, 2, 3, 250});
    QObject context; // drops the call-back if the test leaves early
    m_home->request(kLid, payload, &context, [&](int e, int w) {
        gotError = e;
        gotWait = w;
        ++calls;
    });
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 10000);
    QCOMPARE(gotError, error);
    QCOMPARE(gotWait, wait);
    QCOMPARE(m_server.requests().size(), 1);
    const HomeTestServer::Request request = m_server.requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.headers.value("content-type"), QByteArray("application/octet-stream"));
    // A start check has a shorter header than an outbox message: 50, 1 and the lid, 14 bytes in
    // all, with no cid before the payload.
    QCOMPARE(request.body.toHex(), (bytes({50, 1}) + kLid + payload).toHex());
    QCOMPARE(rowCount(), 0); // a start check is no outbox message
}

void TestOutbox::startCheckContextGone()
{
    int calls = 0;
    auto *context = new QObject;
    QSignalSpy done(m_home->client(), &QNetworkAccessManager::finished);
    m_home->request(kLid, "p", context, [&](int, int) { ++calls; });
    // Deleted before the event loop runs again, so the answer can't have been handled yet. The
    // request itself goes on, as the count at the end shows.
    delete context;
    QVERIFY(done.wait(10000));
    // Gives a call that was queued when the reply finished its chance to run, so that the zero
    // below means it was dropped and is not just late.
    QCoreApplication::processEvents();
    QCOMPARE(calls, 0);
    QCOMPARE(m_server.requests().size(), 1);
}

// Needs only a QCoreApplication: network, timers and SQL work without a display.
QTEST_GUILESS_MAIN(TestOutbox)
#include "tst_outbox.moc"
