/*
 * Hands the arguments, without the program name, to the probe and writes the collected texts to
 * standard output and standard error once it returns.
 */
#include "tools/tavrel-probe/TavrelProbe.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments();
    arguments.removeFirst();
    QByteArray out, err;
    const int status = TavrelProbe::run(arguments, &out, &err);
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fwrite(err.constData(), 1, size_t(err.size()), stderr);
    return status;
}
