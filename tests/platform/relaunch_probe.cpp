// Stands for the player in the run script's test: "relaunch_probe N" notes its start in
// the file $RELAUNCH_PROBE_LOG, lives a little, relaunches itself as "relaunch_probe N-1"
// the way the player does (while N > 0), notes its end and quits.
#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include "platform/Relaunch.h"

static void note(const QByteArray &line)
{
    QFile log(QString::fromLocal8Bit(qgetenv("RELAUNCH_PROBE_LOG")));
    if (log.open(QIODevice::Append))
        log.write(line + '\n');
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray left = argc > 1 ? QByteArray(argv[1]) : QByteArray("0");
    note("start " + left);
    QThread::msleep(400);
    if (left.toInt() > 0
        && !Platform::launchDetached(QCoreApplication::applicationFilePath(), {QString::number(left.toInt() - 1)}))
        note("relaunch failed");
    note("end " + left);
    return 0;
}
