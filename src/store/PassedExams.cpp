/*
 * Reads and adds the passed exams of one course, leaving it to the table's key to refuse
 * duplicates.
 */
#include "store/PassedExams.h"

#include "store/Statement.h"

QStringList PassedExams::list(const QByteArray &lid, const QByteArray &cid, QSqlError *error)
{
    QStringList list;
    Statement query(QStringLiteral("SELECT eid FROM passed WHERE lid=? AND cid=? ORDER BY rowid"));
    query.bind(lid).bind(cid);
    const bool ok = query.exec();
    while (ok && query.next())
        list.append(query.value(0).toString());
    if (error)
        *error = query.error();
    return list;
}

QSqlError PassedExams::add(const QByteArray &lid, const QByteArray &cid, const QString &examId)
{
    Statement query(QStringLiteral("INSERT OR IGNORE INTO passed (lid, cid, eid) VALUES (?, ?, ?)"));
    // The key compares text case-sensitively: without lower-casing, "AB" and "ab" would become two
    // rows for one exam.
    query.bind(lid).bind(cid).bind(examId.toLower());
    query.exec();
    return query.error();
}
