// No outbox message is lost when the program dies: a helper that queues and sends messages is
// killed with SIGKILL at random moments, each time restarted against the same database and the
// same loopback HTTPS server. At the end one more start drains the outbox. Every message the
// helper reported as stored must then have reached the server. A message that the server got
// but whose row was not yet deleted is sent again after the restart: a duplicate by design,
// counted and printed.
#include "store/HomeTestServer.h"
#include "store/Store.h"

#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#ifndef CORVANTA_KILLCHILD
#error "CORVANTA_KILLCHILD must name the helper program"
#endif

namespace {

constexpr int kRounds = 100;
constexpr quint32 kNumbersPerRound = 100000;

// The number a helper message carries, or -1 for a body that is no helper message.
qint64 numberOf(const QByteArray &body)
{
    if (body.size() < 30 || body.at(1) != 1)
        return -1;
    const auto kind = quint8(body.at(0));
    if (kind == 110 && body.size() >= 38)
        return qFromBigEndian<quint32>(body.constData() + 34);
    if (kind == 111)
        return qFromBigEndian<quint32>(body.constData() + 26);
    return -1;
}

} // namespace

class TestOutboxKill : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void killedAtRandom();

private:
    QProcessEnvironment childEnvironment() const;
    // Reads the helper's complete output lines into the tallies.
    void collect(const QByteArray &output);

    QTemporaryDir m_dir;
    QString m_cert, m_key, m_database; // m_database: the store folder
    HomeTestServer m_server;
    QSet<quint32> m_queued;
    int m_resent = 0;
    int m_drained = 0;
};

void TestOutboxKill::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QString error;
    QVERIFY2(HomeTestServer::makeCertificate(m_dir.path(), "home", &m_cert, &m_key, &error), qPrintable(error));
    QVERIFY(m_server.start(m_cert, m_key));

    // The store makes the database; the helpers then take turns on it.
    m_database = m_dir.filePath("store");
    QVERIFY(Store::open(m_database));
    Store::close();
}

QProcessEnvironment TestOutboxKill::childEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CORVANTA_HOME_HOST", m_server.host());
    env.insert("CORVANTA_CA_CERTS", m_cert);
    return env;
}

void TestOutboxKill::collect(const QByteArray &output)
{
    const QList<QByteArray> lines = output.split('\n');
    // The last piece is empty or a line cut by the kill; either way not a report.
    for (int i = 0; i + 1 < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].split(' ');
        if (fields.value(0) == "q" && fields.size() == 3)
            m_queued.insert(fields[1].toUInt());
        else if (fields.value(0) == "r" && fields.size() == 2)
            m_resent += fields[1].toInt();
        else if (fields.value(0) == "d")
            ++m_drained;
    }
}

void TestOutboxKill::killedAtRandom()
{
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("seed %u", seed);
    QRandomGenerator random(seed);
    // Replies come a little late at times, so some deaths fall between the server taking a
    // message and the helper deleting its row.
    m_server.setReplier([&random](const HomeTestServer::Request &) {
        HomeTestServer::Reply reply;
        reply.delayMs = random.bounded(3) == 0 ? random.bounded(1, 40) : 0;
        return reply;
    });

    int killed = 0;
    for (int round = 0; round < kRounds; ++round) {
        QProcess child;
        child.setProcessEnvironment(childEnvironment());
        child.start(QStringLiteral(CORVANTA_KILLCHILD),
                    {m_database, QString::number(quint32(round + 1) * kNumbersPerRound), QStringLiteral("queue")});
        QVERIFY2(child.waitForStarted(10000), qPrintable(child.errorString()));
        // Start-up takes its own time (far longer under the sanitizers or a loaded machine):
        // the random moment counts from the helper's first report, once its start-up re-send
        // is under way.
        QVERIFY2(child.waitForReadyRead(30000), child.readAllStandardError().constData());
        QTest::qWait(random.bounded(0, 400));
        if (child.state() == QProcess::Running) {
            child.kill();
            ++killed;
        }
        QVERIFY(child.waitForFinished(10000));
        const QByteArray errors = child.readAllStandardError();
        QVERIFY2(child.exitStatus() == QProcess::CrashExit || child.exitCode() == 0, errors.constData());
        collect(child.readAllStandardOutput());
    }

    // One last start with nobody killing it sends what is left.
    QProcess drain;
    drain.setProcessEnvironment(childEnvironment());
    QSignalSpy finished(&drain, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
    drain.start(QStringLiteral(CORVANTA_KILLCHILD), {m_database, QStringLiteral("0"), QStringLiteral("drain")});
    QVERIFY(finished.wait(40000));
    QCOMPARE(drain.exitStatus(), QProcess::NormalExit);
    QCOMPARE(drain.exitCode(), 0);
    collect(drain.readAllStandardOutput());
    QCOMPARE(m_drained, 1);

    QHash<quint32, int> received;
    int foreign = 0;
    for (const auto &request : m_server.requests()) {
        const qint64 number = numberOf(request.body);
        if (number < 0)
            ++foreign;
        else
            ++received[quint32(number)];
    }
    int left = -1;
    {
        QVERIFY(Store::open(m_database));
        QSqlQuery count;
        QVERIFY(count.exec("SELECT COUNT(*) FROM uploads") && count.next());
        left = count.value(0).toInt();
    }
    Store::close();

    int lost = 0, duplicates = 0;
    for (quint32 number : qAsConst(m_queued)) {
        if (!received.contains(number))
            ++lost;
    }
    for (int times : qAsConst(received))
        duplicates += times - 1;
    qInfo("rounds %d, killed %d, stored %d, re-sent at start %d, received %d, duplicates %d, lost %d, "
          "left in uploads %d",
          kRounds, killed, int(m_queued.size()), m_resent, int(received.size()), duplicates, lost, left);

    QCOMPARE(foreign, 0);
    QVERIFY(m_queued.size() >= kRounds); // the helper did work in most rounds
    QVERIFY(killed >= kRounds / 2);
    QCOMPARE(lost, 0);
    QCOMPARE(left, 0);
}

QTEST_GUILESS_MAIN(TestOutboxKill)
#include "tst_outboxkill.moc"
