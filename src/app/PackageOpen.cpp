/*
 * Turns a path into an opened course, with every outcome passing through done(), the only place
 * that emits finished. start() reaches it directly for a folder or a failed plan; an archive goes
 * through the worker and unpacked() first.
 */
#include "app/PackageOpen.h"

#include <QApplication>
#include <QThread>
#include <QTimer>

#include "courses/CourseArchive.h"
#include "courses/CourseHost.h"
#include "platform/Log.h"
#include "widgets/WDialog.h"

PackageOpen::PackageOpen(CourseHost &host, QWidget *window)
    : m_host(host)
    , m_window(window)
{
}

PackageOpen::~PackageOpen()
{
    // A worker still set means unpacked() has not run, so its cleanup falls here; the thread
    // writes members, hence the wait before they go.
    if (m_worker) {
        m_cancel = true;
        m_worker->wait();
        delete m_worker;
        QApplication::restoreOverrideCursor();
    }
}

void PackageOpen::open(const QString &path)
{
    QTimer::singleShot(0, this, [this, path] { start(path); });
}

void PackageOpen::start(const QString &path)
{
    if (!CourseArchive::isArchive(path)) {
        done(CourseImport::import(path));
        return;
    }
    m_plan = ArchiveImport::plan(path);
    if (!m_plan.ok) {
        CourseImport::Result result;
        result.error = m_plan.error;
        result.sqlError = m_plan.sqlError;
        done(result);
        return;
    }
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // The worker gets its own copy, leaving m_plan to this thread.
    const ArchiveImport::Plan plan = m_plan;
    m_worker = QThread::create([this, plan] { m_unpacked = ArchiveImport::unpack(plan, &m_unpackError, &m_cancel); });
    connect(m_worker, &QThread::finished, this, &PackageOpen::unpacked, Qt::QueuedConnection);
    m_worker->start();
}

void PackageOpen::unpacked()
{
    // finished is emitted just before the thread ends, and deleting a running QThread aborts the
    // program.
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
    QApplication::restoreOverrideCursor();
    if (!m_unpacked) {
        CourseImport::Result result;
        result.error = m_unpackError;
        done(result);
        return;
    }
    done(CourseImport::import(m_plan.folder));
}

void PackageOpen::done(const CourseImport::Result &result)
{
    if (!result.ok) {
        // A valid SQL error that the host declines to report still gets the dialog.
        if (!(result.sqlError.isValid() && m_host.ReportDbError(result.sqlError))) {
            qCWarning(logApp).noquote() << "package not opened:" << result.error;
            auto *dialog = new WDialog(m_window);
            dialog->addButton(tr("Close"));
            dialog->setMessage(result.error.toHtmlEscaped(), true);
        }
        emit finished(false);
        return;
    }
    m_host.Course(result.lid, result.cid);
    emit finished(true);
}
