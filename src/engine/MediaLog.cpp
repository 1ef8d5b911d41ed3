#include "engine/MediaLog.h"

#include "platform/Log.h"

extern "C" {
#include <libavutil/log.h>
}

#include <QByteArray>

#include <cstdarg>
#include <mutex>

namespace {

// One thread's line in progress and the library's prefix state for that thread.
struct Pending {
    QByteArray text;
    int level = AV_LOG_TRACE;
    int printPrefix = 1;
};

thread_local Pending pending;

void write(int level, const QByteArray &line)
{
    if (line.isEmpty())
        return;
    const QtMsgType type = MediaLog::typeOf(level);
    const QLoggingCategory &category = logEngine();
    if (!category.isEnabled(type))
        return;
    QMessageLogger logger(nullptr, 0, nullptr, category.categoryName());
    switch (type) {
    case QtCriticalMsg:
        logger.critical("%s", line.constData());
        break;
    case QtWarningMsg:
        logger.warning("%s", line.constData());
        break;
    case QtInfoMsg:
        logger.info("%s", line.constData());
        break;
    default:
        logger.debug("%s", line.constData());
        break;
    }
}

void flush()
{
    QByteArray line;
    line.swap(pending.text);
    const int level = pending.level;
    pending.level = AV_LOG_TRACE;
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    write(level, line);
}

void callback(void *context, int level, const char *format, va_list arguments)
{
    level &= 0xff; // the library may add colour bits above the level
    if (level > av_log_get_level() || level >= AV_LOG_TRACE)
        return;
    if (!logEngine().isEnabled(MediaLog::typeOf(level)))
        return;
    // The library's own line size; a longer message is cut, as its default writer cuts it.
    char piece[1024];
    const int written = av_log_format_line2(context, level, format, arguments, piece, sizeof piece,
                                            &pending.printPrefix);
    if (written < 0)
        return;
    pending.text.append(piece);
    // The most severe piece names the line's level.
    pending.level = qMin(pending.level, level);
    // A cut message lost its newline with its end: it ends the line all the same.
    const bool cut = written >= int(sizeof piece);
    if (cut || pending.text.endsWith('\n') || pending.text.size() >= MediaLog::lineLimit) {
        if (cut)
            pending.printPrefix = 1;
        flush();
    }
}

} // namespace

namespace MediaLog {

QtMsgType typeOf(int level)
{
    if (level <= AV_LOG_ERROR)
        return QtCriticalMsg;
    if (level <= AV_LOG_WARNING)
        return QtWarningMsg;
    if (level <= AV_LOG_INFO)
        return QtInfoMsg;
    return QtDebugMsg;
}

int levelFor(bool debug, bool info, bool warning, bool critical)
{
    if (debug)
        return AV_LOG_DEBUG;
    if (info)
        return AV_LOG_INFO;
    if (warning)
        return AV_LOG_WARNING;
    if (critical)
        return AV_LOG_ERROR;
    return AV_LOG_QUIET;
}

void install()
{
    // Written only when they change: every decoder installs, and the library reads both
    // from its threads without a lock.
    static std::once_flag routed;
    std::call_once(routed, [] { av_log_set_callback(callback); });
    const QLoggingCategory &category = logEngine();
    const int level = levelFor(category.isDebugEnabled(), category.isInfoEnabled(), category.isWarningEnabled(),
                               category.isCriticalEnabled());
    if (av_log_get_level() != level)
        av_log_set_level(level);
}

} // namespace MediaLog
