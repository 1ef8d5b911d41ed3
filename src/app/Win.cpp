#include "app/Win.h"

#include "store/Store.h"
#include "widgets/WDialog.h"

namespace {
Win *running = nullptr; // user-interface thread only
}

Win::Win()
    : QFrame(nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    running = this;
    resize(1000, 600);
    show();
}

Win::~Win()
{
    if (running == this)
        running = nullptr;
}

Win *Win::instance()
{
    return running;
}

bool Win::DbError(const QSqlError &error)
{
    if (error.type() == QSqlError::NoError)
        return false;
    auto *dialog = new WDialog(running);
    dialog->addButton(tr("Reset APP"), [] { Store::reset(); });
    // The driver's text is the database's, not ours: shown as plain text.
    dialog->setMessage(tr("DB %1 Error.").arg(int(error.type())) + QStringLiteral("</div><div>")
                           + error.driverText().toHtmlEscaped(),
                       true);
    return true;
}
