// The program's log: one category per subsystem, named "corvanta.<subsystem>", each quiet
// by default (warnings and above). QT_LOGGING_RULES turns on more, for example
// QT_LOGGING_RULES="corvanta.*.debug=true" or "corvanta.net.debug=true" (README).
//
// What goes in: what the user was shown when something failed (logged once, where it is
// shown), and at debug level the steps of each subsystem. Never a password, a token or a
// key: addresses are logged through address(), which leaves out the user, the password and
// the query.
#pragma once

#include <QLoggingCategory>
#include <QString>

class QUrl;

Q_DECLARE_LOGGING_CATEGORY(logApp)       // start-up, the window, the course controller, the error card
Q_DECLARE_LOGGING_CATEGORY(logEngine)    // decoder, playback thread, sound devices, the media library
Q_DECLARE_LOGGING_CATEGORY(logReader)    // the stream reader that fetches a playing item's file
Q_DECLARE_LOGGING_CATEGORY(logNet)       // home server requests and the upload outbox
Q_DECLARE_LOGGING_CATEGORY(logStore)     // the database
Q_DECLARE_LOGGING_CATEGORY(logDownloads) // the download queue
Q_DECLARE_LOGGING_CATEGORY(logExams)     // the exam overlay

namespace Log {

// Scheme, host, port and path only: a download or server address may carry a key in its
// query or a password in its user part.
QString address(const QUrl &url);
QString address(const QString &url);

} // namespace Log
