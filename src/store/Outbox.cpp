/*
 * Builds the binary messages for the home server, stores each one and posts it, and deletes its
 * row once the server has accepted it. A new message goes from upload through message and insert
 * to send; resendStored feeds rows left from earlier runs into the same send. The row id ties a
 * reply to its row, and m_inFlight counts the replies still awaited.
 */
#include "store/Outbox.h"

#include "store/HomeServer.h"

#include <QNetworkReply>
#include <QtEndian>

Outbox::Outbox(HomeServer *server, QObject *parent, const QString &connection)
    : QObject(parent),
      m_server(server),
      m_rows(connection)
{
}

QByteArray Outbox::message(int kind, const QByteArray &lid, const QByteArray &cid, const QByteArray &payload)
{
    QByteArray body;
    body.reserve(headerSize + payload.size());
    body.append(char(HomeMessage::kindByte(kind)));
    body.append(char(HomeMessage::FormatVersion));
    body += HomeServer::fixedId(lid);
    body += HomeServer::fixedId(cid);
    body += payload;
    return body;
}

QByteArray Outbox::watchedRanges(const QByteArray &itemId, const QVector<Range> &ranges)
{
    QByteArray payload = HomeServer::fixedId(itemId);
    const int idSize = payload.size();
    // Each range takes 4 bytes, so two ranges give 12 + 8 = 20. data() is taken after the resize,
    // which may move the buffer.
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
    const qint64 id = m_rows.insert(body);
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
        const bool deleted = HomeServer::accepted(reply) && id >= 0 && m_rows.remove(id);
        // Lowered before finished is emitted, so a slot reads the count without this send; if that
        // slot sends again, the count is above 0 and idle waits.
        --m_inFlight;
        emit finished(id, error, deleted);
        if (m_inFlight == 0)
            emit idle();
    });
}

int Outbox::resendStored()
{
    const QVector<OutboxRows::Message> stored = m_rows.all();
    for (const auto &message : stored)
        send(message.first, message.second);
    return stored.size();
}
