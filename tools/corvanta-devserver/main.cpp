// corvanta-devserver --root DIR [--port N] [--home-port N] [--cert PEM --key PEM]
//                    [--version-check A-B] [--wait S] [--throttle KIB] [--hosts N]
// Serves the course packages under DIR to a player on this machine, loopback only.
#include "platform/CommandLine.h"
#include "resources/BuildSettings.h"
#include "tools/corvanta-devserver/DevServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonDocument>
#include <cstdio>

// Arguments are checked before any listener opens. The exit status is the command line's for wrong
// arguments, 1 when the server cannot start, and otherwise the event loop's.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    CommandLine commandLine(QStringLiteral("corvanta-devserver"), QString::fromLatin1(Build::appVersion),
                            QStringLiteral("Serves course packages to the player over the download and home protocols, on loopback only."));
    QCommandLineParser &parser = commandLine.parser();
    const QCommandLineOption root(QStringLiteral("root"), QStringLiteral("Folder of course packages."), QStringLiteral("DIR"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port of the download hosts 127.0.1.<k>."), QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption homePort(QStringLiteral("home-port"), QStringLiteral("Port of the home server on 127.0.0.1."), QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption cert(QStringLiteral("cert"), QStringLiteral("PEM certificate of the home server."), QStringLiteral("PEM"));
    const QCommandLineOption key(QStringLiteral("key"), QStringLiteral("PEM private key of the home server."), QStringLiteral("PEM"));
    const QCommandLineOption version(QStringLiteral("version-check"), QStringLiteral("Answer of the version check."), QStringLiteral("A-B"), QStringLiteral("33-33"));
    const QCommandLineOption wait(QStringLiteral("wait"), QStringLiteral("x-wait seconds of the start check."), QStringLiteral("S"), QStringLiteral("-1"));
    const QCommandLineOption throttle(QStringLiteral("throttle"), QStringLiteral("KiB/s per download reply."), QStringLiteral("KIB"), QStringLiteral("0"));
    const QCommandLineOption hosts(QStringLiteral("hosts"), QStringLiteral("Number of download host numbers."), QStringLiteral("N"), QStringLiteral("20"));
    parser.addOptions({root, port, homePort, cert, key, version, wait, throttle, hosts});
    // A status of 0 or more ends the program here; a negative one means the arguments were read
    // and the run goes on.
    if (const int status = commandLine.process(app.arguments()); status >= 0)
        return status;
    if (!parser.positionalArguments().isEmpty())
        return commandLine.fail(QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first()));
    if (!parser.isSet(root))
        return commandLine.fail(QStringLiteral("--root is needed."));
    if (parser.isSet(cert) != parser.isSet(key))
        return commandLine.fail(QStringLiteral("--cert and --key go together."));
    DevServer::Options options;
    options.root = parser.value(root);
    // Text that is no number converts to 0, the same as the default, which asks for any free port.
    options.downloadPort = quint16(parser.value(port).toUInt());
    options.homePort = quint16(parser.value(homePort).toUInt());
    options.certFile = parser.value(cert);
    options.keyFile = parser.value(key);
    options.version = parser.value(version);
    options.wait = parser.value(wait).toInt();
    options.throttle = parser.value(throttle).toInt();
    // The bounds keep at least one listener and keep the host number within the last byte of its
    // address: 0 becomes 1, and 500 becomes 200, whose highest host is 127.0.1.199.
    options.hosts = qBound(1, parser.value(hosts).toInt(), 200);

    DevServer server(options);
    // Connected before start(), so no entry can be emitted unheard. Each entry is flushed because
    // stdout is block-buffered when it goes to a pipe, and a reading program would otherwise see
    // requests late.
    QObject::connect(&server, &DevServer::logged, [](const QJsonObject &entry) {
        std::printf("%s\n", QJsonDocument(entry).toJson(QJsonDocument::Compact).constData());
        std::fflush(stdout);
    });
    if (!server.start()) {
        std::fprintf(stderr, "corvanta-devserver: %s\n", qPrintable(server.error()));
        return 1;
    }
    // Printed only once the listeners are open, so a caller can wait for this line and take the
    // real ports from it when it asked for port 0. The doubled percent sign prints a literal %1
    // where the caller puts the host number.
    std::printf("{\"ready\":true,\"packages\":%d,\"download_hosts\":\"127.0.1.%%1:%d\",\"home_host\":\"127.0.0.1:%d\"}\n",
                server.packageCount(), server.downloadPort(), server.homePort());
    std::fflush(stdout);
    return app.exec();
}
