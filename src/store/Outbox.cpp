#include "store/Outbox.h"

#include "store/HomeServer.h"

#include <QNetworkReply>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <QtEndian>

namespace {

constexpr char kFormat = 1;

} // namespace

Outbox::Outbox(HomeServer *server, QObject *parent, const QString &connection)
    : QObject(parent),
      m_server(server),
      m_connection(connection.isEmpty() ? QString::fromLatin1(QSqlDatabase::defaultConnection) : connection)
{
}

QByteArray Outbox::message(int kind, const QByteArray &lid, const QByteArray &cid, const QByteArray &payload)
{
    QByteArray body;
    body.reserve(headerSize + payload.size());
    body.append(char(109 - kind));
    body.append(kFormat);
    body += HomeServer::fixedId(lid);
    body += HomeServer::fixedId(cid);
    body += payload;
    return body;
}

QByteArray Outbox::watchedRanges(const QByteArray &itemId, const QVector<Range> &ranges)
{
    QByteArray payload = HomeServer::fixedId(itemId);
    const int idSize = payload.size();
    payload.resize(idSize + 4 * ranges.size());
    char *out = payload.data() + idSize;
    for (const Range &range : ranges) {
        qToBigEndian<qint16>(range.first, out);
        qToBigEndian<qint16>(range.second, out + 2);
        out += 4;
    }
    return payload;
}

qint64 Outbox::upload(int kind, const QByteArray &lid, const QByteArray &cid, const QByteArray &payload,
                      bool storeOnly)
{
    const QByteArray body = message(kind, lid, cid, payload);
    qint64 id = -1;
    QSqlQuery insert(QSqlDatabase::database(m_connection, false));
    if (insert.prepare(QStringLiteral("INSERT INTO uploads (body) VALUES (?)"))) {
        insert.addBindValue(body);
        if (insert.exec()) {
            bool ok = false;
            id = insert.lastInsertId().toLongLong(&ok);
            if (!ok)
                id = -1;
        }
    }
    // A failed store is not reported: the message is still sent once.
    if (!storeOnly)
        send(id, body);
    return id;
}

void Outbox::send(qint64 id, const QByteArray &body)
{
    QNetworkReply *reply = m_server->post(body, HomeServer::ReplyLimit::outboxAnswer);
    ++m_inFlight;
    connect(reply, &QNetworkReply::finished, this, [this, reply, id] {
        const int error = int(reply->error());
        // The reply's content is not read: only the absence of a network error (and a
        // status that says the message was taken) counts.
        const bool deleted = HomeServer::accepted(reply) && id >= 0 && remove(id);
        --m_inFlight;
        emit finished(id, error, deleted);
        if (m_inFlight == 0)
            emit idle();
    });
}

int Outbox::resendStored()
{
    QVector<QPair<qint64, QByteArray>> stored;
    {
        QSqlQuery select(QSqlDatabase::database(m_connection, false));
        if (!select.exec(QStringLiteral("SELECT * FROM uploads")))
            return 0;
        const int idField = select.record().indexOf(QStringLiteral("id"));
        const int bodyField = select.record().indexOf(QStringLiteral("body"));
        if (idField < 0 || bodyField < 0)
            return 0;
        while (select.next())
            stored.append({select.value(idField).toLongLong(), select.value(bodyField).toByteArray()});
    }
    for (const auto &message : stored)
        send(message.first, message.second);
    return stored.size();
}

bool Outbox::remove(qint64 id)
{
    QSqlQuery remove(QSqlDatabase::database(m_connection, false));
    if (!remove.prepare(QStringLiteral("DELETE FROM uploads WHERE id = ?")))
        return false;
    remove.addBindValue(id);
    return remove.exec() && remove.numRowsAffected() > 0;
}
