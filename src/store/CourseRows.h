// The library: rows of the store's `courses` table, one per course key (`lid`, `cid`, 12
// bytes each), with its info and data documents (JSON text) and its storage folder. Read by
// the courses page, the course controller and the download queue; written by the import, the
// courses page's card menu and the course controller when a course opens.
// Operations whose callers report failures hand back the error; the others are unchecked.
// User-interface thread only.
#pragma once

#include <QByteArray>
#include <QSqlError>
#include <QString>
#include <QVector>

struct CourseRow {
    QByteArray lid, cid;
    QString path;    // the storage folder
    QByteArray info; // JSON object text
    QByteArray data; // JSON array text
};

class CourseRows
{
public:
    // The courses page's list, most recently opened first (never opened last), with lid,
    // cid, path and info. Empty with `error` set when the read fails.
    static QVector<CourseRow> list(QSqlError *error = nullptr);

    // Path, info and data of one course. False when there is no such row or the read failed;
    // `error` tells the two apart.
    static bool read(const QByteArray &lid, const QByteArray &cid, CourseRow *row, QSqlError *error = nullptr);
    // Info and data only (what deleting a course's files needs); false as read.
    static bool documents(const QByteArray &lid, const QByteArray &cid, CourseRow *row);
    // The storage folder of a course; false when there is no row or the read failed.
    static bool path(const QByteArray &lid, const QByteArray &cid, QString *path);

    // Unchecked writes of the page and the window.
    static void setLastOpened(const QByteArray &lid, const QByteArray &cid, qint64 msecsSinceEpoch);
    static void setPath(const QByteArray &lid, const QByteArray &cid, const QString &path);
    static void remove(const QByteArray &lid, const QByteArray &cid);

    // The import: how many rows hold the key (0 or 1), -1 when the read fails; then either a
    // new row with its folder, or new documents for a known key (its path and last-opened
    // time stay).
    static int count(const QByteArray &lid, const QByteArray &cid, QSqlError *error = nullptr);
    static QSqlError insert(const CourseRow &row);
    static QSqlError updateDocuments(const CourseRow &row);
};
