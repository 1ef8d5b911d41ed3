// Helper of tst_outboxkill: a program that uses the outbox the way the player does, to be
// killed at random moments.
//
//   outbox_killchild <store folder> <first number> queue   re-sends what is stored, then
//                                                          queues a numbered message every
//                                                          few milliseconds
//   outbox_killchild <store folder> 0 drain                re-sends what is stored and exits
//                                                          when every send has ended
//
// On standard output: "r <count>" after the start-up re-send, "q <number> <row id>" once a
// message is stored (its send already issued), "d" when draining is done. The home server
// comes from CORVANTA_HOME_HOST and its authority from CORVANTA_CA_CERTS.
#include "store/HomeServer.h"
#include "store/Outbox.h"
#include "store/Store.h"

#include <QCoreApplication>
#include <QTimer>
#include <QtEndian>

#include <cstdio>

namespace {

const QByteArray kLid = QByteArray::fromHex("0a0b0c0d0e0f101112131415");
const QByteArray kCid = QByteArray::fromHex("161718191a1b1c1d1e1f2021");
constexpr int kMaxMessages = 20000; // a bound, in case nobody kills us
constexpr int kDrainLimitMs = 30000;

void say(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QByteArray numbered(quint32 number, int kind)
{
    QByteArray tag(4, '\0');
    qToBigEndian<quint32>(number, tag.data());
    if (kind == Outbox::WatchedRanges)
        return Outbox::watchedRanges(QByteArray(8, '\0') + tag, {{1, 2}, {qint16(number & 0x7fff), 3}});
    return tag + "result";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4 || (args[3] != QLatin1String("queue") && args[3] != QLatin1String("drain"))) {
        std::fprintf(stderr, "usage: outbox_killchild <store folder> <first number> queue|drain\n");
        return 2;
    }
    if (!Store::open(args[1])) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(args[1]));
        return 2;
    }

    HomeServer home;
    Outbox outbox(&home);
    const int resent = outbox.resendStored();
    say("r " + QByteArray::number(resent));

    if (args[3] == QLatin1String("drain")) {
        QObject::connect(&outbox, &Outbox::idle, &app, [&app] {
            say("d");
            app.quit();
        });
        if (resent == 0) {
            say("d");
            return 0;
        }
        QTimer::singleShot(kDrainLimitMs, &app, [&app] { app.exit(3); });
        return app.exec();
    }

    quint32 next = args[2].toUInt();
    int queued = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &app, [&] {
        const int kind = (next % 2) ? Outbox::ExamResult : Outbox::WatchedRanges;
        const qint64 id = outbox.upload(kind, kLid, kCid, numbered(next, kind), false);
        if (id >= 0)
            say("q " + QByteArray::number(next) + ' ' + QByteArray::number(id));
        ++next;
        if (++queued >= kMaxMessages)
            app.quit();
    });
    tick.start(4);
    return app.exec();
}
