// Store failures the user meets: the "DB %1 Error." dialog with the driver's own text and the
// "Reset APP" button, which resets the store and starts the program again. The window and
// the course controller report through it. User-interface thread only.
#pragma once

class QSqlError;
class QWidget;

namespace StoreErrors {

// False when `error` is no error; otherwise opens the dialog over `window` (on its own when
// there is none) and returns true.
bool report(const QSqlError &error, QWidget *window);

} // namespace StoreErrors
