// Records what the course pages ask of the main window.
#pragma once

#include "courses/CourseHost.h"

#include <QByteArray>
#include <QList>
#include <QPair>

// Each override only appends its arguments, so the lists hold the calls in order and a test
// compares them afterwards. The row pointers are kept as passed and not owned; once a row is
// deleted they may still be compared with nothing but care, never followed.
class FakeHost : public CourseHost
{
public:
    QList<QPair<QByteArray, QByteArray>> courses;
    QList<QList<QByteArray>> continued; // lid, cid, item
    QList<QPair<QByteArray, QByteArray>> wholeCourses;
    QList<WContent *> opened;
    QList<QPair<WMedia *, bool>> downloads;
    QList<WMedia *> removed;
    QList<QSqlError> dbErrors;
    int showCourses = 0;

    void Course(const QByteArray &lid, const QByteArray &cid) override { courses.append({lid, cid}); }
    void Continue(const QByteArray &lid, const QByteArray &cid, const QByteArray &itemId) override
    {
        continued.append({lid, cid, itemId});
    }
    void DownloadCourse(const QByteArray &lid, const QByteArray &cid) override { wholeCourses.append({lid, cid}); }
    void OpenItem(WContent *row) override { opened.append(row); }
    void AddDownload(WMedia *row, bool low) override { downloads.append({row, low}); }
    void RemoveFiles(WMedia *row) override { removed.append(row); }
    bool ReportDbError(const QSqlError &error) override
    {
        // A default QSqlError is not valid and means success: it is not recorded, and false tells
        // the caller that there was nothing to report.
        if (!error.isValid())
            return false;
        dbErrors.append(error);
        return true;
    }
    void ShowCourses() override { ++showCourses; }
};
