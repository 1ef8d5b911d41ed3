/*
 * Keeps the list of completed downloads as rows that are added one at a time, read back in id
 * order and deleted together. The table assigns each id, so add() ignores entry.id and returns the
 * new one for the caller to keep.
 */
#include "store/FinishedDownloads.h"

#include "store/Statement.h"

QVector<FinishedDownload> FinishedDownloads::all()
{
    QVector<FinishedDownload> entries;
    Statement query(QStringLiteral("SELECT id, lid, cid, mid, low, name FROM finished ORDER BY id"));
    const bool ok = query.exec();
    // After a failed exec() the loop is skipped and the empty list is returned.
    while (ok && query.next()) {
        FinishedDownload entry;
        entry.id = query.value(0).toLongLong();
        entry.lid = query.value(1).toByteArray();
        entry.cid = query.value(2).toByteArray();
        entry.mid = query.value(3).toByteArray();
        entry.low = query.value(4).toInt();
        entry.name = query.value(5).toString();
        entries.append(entry);
    }
    return entries;
}

qint64 FinishedDownloads::add(const FinishedDownload &entry)
{
    Statement query(QStringLiteral("INSERT INTO finished (lid, cid, mid, low, name) VALUES (?, ?, ?, ?, ?)"));
    query.bind(entry.lid).bind(entry.cid).bind(entry.mid).bind(entry.low).bind(entry.name);
    if (!query.exec())
        return -1;
    return query.lastInsertId().toLongLong();
}

void FinishedDownloads::clear()
{
    // There is no WHERE clause, so this deletes the rows of every course.
    Statement(QStringLiteral("DELETE FROM finished")).exec();
}
