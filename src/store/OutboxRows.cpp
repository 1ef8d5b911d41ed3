/*
 * Keeps the outbox's messages as rows, each call preparing its own Statement on the connection
 * named at construction.
 */
#include "store/OutboxRows.h"

#include "store/Statement.h"

qint64 OutboxRows::insert(const QByteArray &body) const
{
    Statement insert(QStringLiteral("INSERT INTO uploads (body) VALUES (?)"), m_connection);
    if (!insert.bind(body).exec())
        return -1;
    bool ok = false;
    const qint64 id = insert.lastInsertId().toLongLong(&ok);
    return ok ? id : -1;
}

QVector<OutboxRows::Message> OutboxRows::all() const
{
    QVector<Message> stored;
    Statement select(QStringLiteral("SELECT * FROM uploads"), m_connection);
    if (!select.exec())
        return stored;
    // SELECT * fixes no column order here, so the fields are found by name.
    const int idField = select.column(QStringLiteral("id"));
    const int bodyField = select.column(QStringLiteral("body"));
    if (idField < 0 || bodyField < 0)
        return stored;
    while (select.next())
        stored.append({select.value(idField).toLongLong(), select.value(bodyField).toByteArray()});
    return stored;
}

bool OutboxRows::remove(qint64 id) const
{
    Statement remove(QStringLiteral("DELETE FROM uploads WHERE id = ?"), m_connection);
    // A DELETE that matches no row still succeeds, so the row count decides: removing the same id
    // twice gives true, then false.
    return remove.bind(id).exec() && remove.rowsAffected() > 0;
}
