#include "app/StoreErrors.h"

#include "platform/Log.h"
#include "platform/Relaunch.h"
#include "store/Store.h"
#include "widgets/WDialog.h"

#include <QCoreApplication>
#include <QSqlError>

namespace StoreErrors {

bool report(const QSqlError &error, QWidget *window)
{
    if (error.type() == QSqlError::NoError)
        return false;
    // What the dialog says, once, where it is shown.
    qCWarning(logStore).noquote() << QStringLiteral("database error %1 (code %2): %3; %4")
                                         .arg(QString::number(int(error.type())),
                                              error.nativeErrorCode().isEmpty() ? QStringLiteral("none")
                                                                                : error.nativeErrorCode(),
                                              error.driverText(), error.databaseText());
    // The dialog's texts are the window's, in its translation context.
    auto *dialog = new WDialog(window);
    dialog->addButton(QCoreApplication::translate("Win", "Reset APP"), [] { Store::reset(Platform::relaunch); });
    // The driver's text is the database's, not ours: shown as plain text.
    dialog->setMessage(QCoreApplication::translate("Win", "DB %1 Error.").arg(int(error.type()))
                           + QStringLiteral("</div><div>") + error.driverText().toHtmlEscaped(),
                       true);
    return true;
}

} // namespace StoreErrors
