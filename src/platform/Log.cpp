/*
 * Defines the log categories and cuts addresses down to what may be logged.
 */
#include "platform/Log.h"

#include <QUrl>

// Warnings and above unless the rules say otherwise.
Q_LOGGING_CATEGORY(logApp, "corvanta.app", QtWarningMsg)
Q_LOGGING_CATEGORY(logEngine, "corvanta.engine", QtWarningMsg)
Q_LOGGING_CATEGORY(logReader, "corvanta.reader", QtWarningMsg)
Q_LOGGING_CATEGORY(logNet, "corvanta.net", QtWarningMsg)
Q_LOGGING_CATEGORY(logStore, "corvanta.store", QtWarningMsg)
Q_LOGGING_CATEGORY(logDownloads, "corvanta.downloads", QtWarningMsg)
Q_LOGGING_CATEGORY(logExams, "corvanta.exams", QtWarningMsg)

namespace Log {

QString address(const QUrl &url)
{
    // An empty address is invalid too; either way the fixed text stands in for the input, which
    // isn't echoed.
    if (!url.isValid())
        return QStringLiteral("(invalid address)");
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
}

QString address(const QString &url)
{
    return address(QUrl(url));
}

} // namespace Log
