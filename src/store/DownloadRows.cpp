/*
 * Moves queue entries between DownloadRow values and the downloads table, one statement per call
 * and with nothing cached. The table assigns the id: insert() returns it, all() reads it back, and
 * remove() needs it to name the entry. Ordering by that id gives the queue its order.
 */
#include "store/DownloadRows.h"

#include "store/Statement.h"

QVector<DownloadRow> DownloadRows::all(QSqlError *error)
{
    QVector<DownloadRow> rows;
    Statement query(QStringLiteral("SELECT * FROM downloads ORDER BY id"));
    const bool ok = query.exec();
    if (error)
        *error = query.error();
    if (!ok)
        return rows;
    // SELECT * leaves the column order to the table, so positions are looked up by name, once
    // before the loop.
    const int id = query.column(QStringLiteral("id")), lid = query.column(QStringLiteral("lid")),
              cid = query.column(QStringLiteral("cid")), mid = query.column(QStringLiteral("mid")),
              low = query.column(QStringLiteral("low")), size = query.column(QStringLiteral("size")),
              name = query.column(QStringLiteral("name"));
    while (query.next()) {
        DownloadRow row;
        row.id = query.value(id).toInt();
        row.lid = query.value(lid).toByteArray();
        row.cid = query.value(cid).toByteArray();
        row.mid = query.value(mid).toByteArray();
        // Any non-zero value becomes 1, as in insert(), so the unique index sees only 0 or 1 from
        // here.
        row.low = query.value(low).toInt() ? 1 : 0;
        row.size = query.value(size).toLongLong();
        row.name = query.value(name).toString();
        rows.append(row);
    }
    return rows;
}

int DownloadRows::insert(const DownloadRow &row)
{
    Statement query(QStringLiteral("INSERT INTO downloads (lid, cid, mid, low, size, name) VALUES (?, ?, ?, ?, ?, ?)"));
    query.bind(row.lid).bind(row.cid).bind(row.mid).bind(row.low ? 1 : 0).bind(row.size).bind(row.name);
    if (!query.exec())
        return -1;
    return query.lastInsertId().toInt();
}

void DownloadRows::remove(int id)
{
    Statement(QStringLiteral("DELETE FROM downloads WHERE id=?")).bind(id).exec();
}
