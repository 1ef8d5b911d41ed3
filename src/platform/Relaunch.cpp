/*
 * Starts a detached process and leaves its id for a waiting script; relaunch() goes through a
 * replaceable hook first.
 */
#include "platform/Relaunch.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSaveFile>

namespace {
std::function<bool()> &hook()
{
    // Built on first use, so the hook exists whichever caller comes first.
    static std::function<bool()> value;
    return value;
}

// Written whole or not at all: the script may read it the moment this instance ends.
void recordPid(qint64 pid)
{
    const QString name = QString::fromLocal8Bit(qgetenv("CORVANTA_RELAUNCH_FILE"));
    if (name.isEmpty())
        return;
    QSaveFile file(name);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QByteArray::number(pid) + '\n');
        // QSaveFile writes to a temporary file, and the named file is replaced only by this call.
        file.commit();
    }
}
} // namespace

namespace Platform {

bool relaunch()
{
    // A hook that is set decides the result alone; no process id is recorded unless it does so.
    if (hook())
        return hook()();
    return launchDetached(QCoreApplication::applicationFilePath());
}

bool launchDetached(const QString &program, const QStringList &arguments)
{
    qint64 pid = 0;
    if (!QProcess::startDetached(program, arguments, QString(), &pid))
        return false;
    recordPid(pid);
    return true;
}

void setRelaunchHook(std::function<bool()> value)
{
    hook() = std::move(value);
}

} // namespace Platform
