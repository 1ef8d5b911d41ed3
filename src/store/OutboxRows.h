// The outbox's stored messages: rows of the store's `uploads` table (id, body). A message
// is stored before it is sent and its row deleted only after the server took it.
// User-interface thread only.
#pragma once

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QVector>

class OutboxRows
{
public:
    using Message = QPair<qint64, QByteArray>; // row id, body

    // `connection` names the database connection that holds `uploads`; empty = the store's.
    explicit OutboxRows(const QString &connection = QString()) : m_connection(connection) {}

    // The new row's id, or -1 when storing failed.
    qint64 insert(const QByteArray &body) const;
    // Every stored message; empty when the read fails.
    QVector<Message> all() const;
    // True when the row was there and is gone.
    bool remove(qint64 id) const;

private:
    QString m_connection;
};
