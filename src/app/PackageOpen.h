// The course package given on the command line (corvanta PATH): added to the library and
// opened, as if its card had been clicked. A folder is imported at once; an archive is
// unpacked on a worker thread while the window runs, then imported. A package that cannot
// be added is explained in a dialog over the window; a failed store goes to the host's
// database error report.
//
// User-interface thread. The worker only writes the archive's files; it is stopped and
// waited for when this object goes, and what it had unpacked is removed.
#pragma once

#include "courses/ArchiveImport.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>

class CourseHost;
class QThread;
class QWidget;

class PackageOpen : public QObject
{
    Q_OBJECT
public:
    // `window` is the dialogs' parent; both outlive this object.
    PackageOpen(CourseHost &host, QWidget *window);
    ~PackageOpen() override;

    // Starts once the event loop runs.
    void open(const QString &path);

    bool isBusy() const { return m_worker != nullptr; }

signals:
    // The package was added (and the course asked to open), or it was not.
    void finished(bool added);

private:
    void start(const QString &path);
    void unpacked();
    void done(const CourseImport::Result &result);

    CourseHost &m_host;
    QPointer<QWidget> m_window;
    ArchiveImport::Plan m_plan;
    QThread *m_worker = nullptr;
    std::atomic<bool> m_cancel{false};
    // Written by the worker, read after it finished.
    bool m_unpacked = false;
    QString m_unpackError;
};
