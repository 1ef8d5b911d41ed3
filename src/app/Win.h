// The main window. For now a plain frame that shows itself; the store error report
// lives here because every part reports failed queries through it.
#pragma once

#include <QFrame>
#include <QSqlError>

class Win : public QFrame {
    Q_OBJECT
public:
    Win();
    ~Win() override;

    // The running main window, or nullptr before it exists and after it is gone.
    static Win *instance();

    // False when `error` is no error; otherwise opens the "DB %1 Error." dialog with its
    // "Reset APP" button (over the main window when there is one) and returns true.
    static bool DbError(const QSqlError &error);
};
