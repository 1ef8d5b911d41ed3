#include "platform/Relaunch.h"

#include <QCoreApplication>
#include <QProcess>

namespace {
std::function<bool()> &hook()
{
    static std::function<bool()> value;
    return value;
}
} // namespace

namespace Platform {

bool relaunch()
{
    if (hook())
        return hook()();
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), QStringList());
}

void setRelaunchHook(std::function<bool()> value)
{
    hook() = std::move(value);
}

} // namespace Platform
