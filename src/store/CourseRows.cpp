/*
 * Runs one SQL statement per call: each method builds a Statement, binds the key (lid, cid) where
 * one is needed, executes it and copies the result out. Nothing is kept between calls, so the
 * table is the only shared state. Columns are read by position, so a SELECT list and the value()
 * indexes below it must change together. Storing a course takes two calls: count() tells whether
 * the key is known, then insert() or updateDocuments() writes.
 */
#include "store/CourseRows.h"

#include "store/Statement.h"

namespace {

// Overwrites the caller's error on success too, so an old error never outlives a call that worked.
void report(const Statement &query, QSqlError *error)
{
    if (error)
        *error = query.error();
}

} // namespace

QVector<CourseRow> CourseRows::list(QSqlError *error)
{
    QVector<CourseRow> rows;
    // The data column is not fetched, so row.data stays empty here; read() and documents() supply
    // it.
    Statement query(QStringLiteral("SELECT lid, cid, path, info FROM courses ORDER BY last DESC"));
    const bool ok = query.exec();
    report(query, error);
    while (ok && query.next()) {
        CourseRow row;
        row.lid = query.value(0).toByteArray();
        row.cid = query.value(1).toByteArray();
        row.path = query.value(2).toString();
        row.info = query.value(3).toByteArray();
        rows.append(row);
    }
    return rows;
}

bool CourseRows::read(const QByteArray &lid, const QByteArray &cid, CourseRow *row, QSqlError *error)
{
    Statement query(QStringLiteral("SELECT path, info, data FROM courses WHERE lid = ? AND cid = ?"));
    query.bind(lid).bind(cid);
    const bool ok = query.exec();
    report(query, error);
    // With no matching row, `error` has just been set to "no error"; that is how the caller tells
    // a missing course from a failed read. `row` is untouched in both cases.
    if (!ok || !query.next())
        return false;
    row->lid = lid;
    row->cid = cid;
    row->path = query.value(0).toString();
    row->info = query.value(1).toByteArray();
    row->data = query.value(2).toByteArray();
    return true;
}

bool CourseRows::documents(const QByteArray &lid, const QByteArray &cid, CourseRow *row)
{
    // The path is not selected, so row->path keeps whatever the caller had in it.
    Statement query(QStringLiteral("SELECT info, data FROM courses WHERE lid = ? AND cid = ?"));
    query.bind(lid).bind(cid);
    if (!query.exec() || !query.next())
        return false;
    row->lid = lid;
    row->cid = cid;
    row->info = query.value(0).toByteArray();
    row->data = query.value(1).toByteArray();
    return true;
}

bool CourseRows::path(const QByteArray &lid, const QByteArray &cid, QString *path)
{
    Statement query(QStringLiteral("SELECT path FROM courses WHERE lid=? AND cid=?"));
    query.bind(lid).bind(cid);
    if (!query.exec() || !query.next())
        return false;
    *path = query.value(0).toString();
    return true;
}

void CourseRows::setLastOpened(const QByteArray &lid, const QByteArray &cid, qint64 msecsSinceEpoch)
{
    // The temporary Statement lives until the end of the whole chain. Binds fill the placeholders
    // from left to right, so the time comes before the key.
    Statement(QStringLiteral("UPDATE courses SET last = ? WHERE lid = ? AND cid = ?"))
        .bind(msecsSinceEpoch)
        .bind(lid)
        .bind(cid)
        .exec();
}

void CourseRows::setPath(const QByteArray &lid, const QByteArray &cid, const QString &path)
{
    Statement(QStringLiteral("UPDATE courses SET path = ? WHERE lid = ? AND cid = ?")).bind(path).bind(lid).bind(cid).exec();
}

void CourseRows::remove(const QByteArray &lid, const QByteArray &cid)
{
    Statement(QStringLiteral("DELETE FROM courses WHERE lid=? AND cid=?")).bind(lid).bind(cid).exec();
}

int CourseRows::count(const QByteArray &lid, const QByteArray &cid, QSqlError *error)
{
    Statement query(QStringLiteral("SELECT COUNT(*) FROM courses WHERE lid = ? AND cid = ?"));
    query.bind(lid).bind(cid);
    // COUNT(*) yields a row even when nothing matches, so a failing next() means a failed read,
    // not an unknown course.
    const bool ok = query.exec() && query.next();
    report(query, error);
    return ok ? query.value(0).toInt() : -1;
}

QSqlError CourseRows::insert(const CourseRow &row)
{
    Statement query(QStringLiteral("INSERT INTO courses (lid, cid, data, info, path) VALUES (?, ?, ?, ?, ?)"));
    // The bind order follows the column list, with data before info. The info bytes are converted
    // to a string and so bound as text, while data is bound as bytes.
    query.bind(row.lid).bind(row.cid).bind(row.data).bind(QString::fromUtf8(row.info)).bind(row.path);
    query.exec();
    return query.error();
}

QSqlError CourseRows::updateDocuments(const CourseRow &row)
{
    // An UPDATE that matches no row changes nothing and still reports no error, so the result
    // alone does not prove that the course exists.
    Statement query(QStringLiteral("UPDATE courses SET info = ?, data = ? WHERE lid = ? AND cid = ?"));
    query.bind(QString::fromUtf8(row.info)).bind(row.data).bind(row.lid).bind(row.cid);
    query.exec();
    return query.error();
}
