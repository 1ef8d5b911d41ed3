// What the course pages ask of the program. The course controller implements it; tests give
// a recorder.
#pragma once

#include <QByteArray>
#include <QSqlError>

class WContent;
class WMedia;

class CourseHost
{
public:
    virtual ~CourseHost() = default;

    // Open the course with this key (a course card was clicked).
    virtual void Course(const QByteArray &lid, const QByteArray &cid) = 0;
    // Open the course with this key on one of its items and start it (a card's Continue).
    virtual void Continue(const QByteArray &lid, const QByteArray &cid, const QByteArray &itemId) = 0;
    // Queue every media item of the course whose file is not complete (a card's menu).
    virtual void DownloadCourse(const QByteArray &lid, const QByteArray &cid) = 0;
    // Open an item row of the course page.
    virtual void OpenItem(WContent *row) = 0;
    // Queue the item's file of this variant for download.
    virtual void AddDownload(WMedia *row, bool low) = 0;
    // Delete both local files of the item, closing it first when it plays.
    virtual void RemoveFiles(WMedia *row) = 0;
    // Report a failed query; false when there is no error.
    virtual bool ReportDbError(const QSqlError &error) = 0;
    // Show the library again (after a course left it).
    virtual void ShowCourses() = 0;
};
