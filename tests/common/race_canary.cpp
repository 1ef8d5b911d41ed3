// A program for the thread build's own check (tst_racereports): two threads of ours share a
// counter while Qt's own threads run beside them (the D-Bus connection thread, and the HTTP
// and bearer threads of a request to a loopback server). "unguarded" leaves the counter
// without a lock, so ThreadSanitizer must report it under the suite's settings; "guarded"
// takes a lock, so any report comes from Qt's threads and the settings let too much through.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <mutex>

namespace {
int counter = 0;
std::mutex counterMutex;
bool guarded = false;

void raiseCounter()
{
    if (guarded) {
        std::lock_guard<std::mutex> lock(counterMutex);
        ++counter;
    } else {
        ++counter;
    }
}

int readCounter()
{
    if (guarded) {
        std::lock_guard<std::mutex> lock(counterMutex);
        return counter;
    }
    return counter;
}

class Writer : public QThread
{
    void run() override
    {
        for (int i = 0; i < 200; ++i) {
            raiseCounter();
            QThread::usleep(500);
        }
        std::lock_guard<std::mutex> lock(counterMutex); // ordered before the wait's lock
    }
};
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    guarded = app.arguments().value(1) == QLatin1String("guarded");

    QDBusConnection bus = QDBusConnection::sessionBus();
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost))
        return 3;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
        QTcpSocket *socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            socket->readAll();
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
            socket->disconnectFromHost();
        });
    });
    QNetworkAccessManager network;
    QNetworkReply *reply =
        network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()))));

    Writer writer;
    writer.start();
    int seen = 0;
    QElapsedTimer clock;
    clock.start();
    while (!reply->isFinished() || !writer.isFinished()) {
        if (clock.elapsed() > 30000)
            return 4;
        QCoreApplication::processEvents();
        seen = std::max(seen, readCounter());
        QThread::usleep(300);
    }
    writer.wait();
    { std::lock_guard<std::mutex> lock(counterMutex); }
    const bool answered = reply->error() == QNetworkReply::NoError && reply->readAll() == "ok";
    delete reply;
    if (!bus.isConnected())
        return 5;
    return answered && seen > 0 ? 0 : 6;
}
