// The outbox: small binary messages for the home server (watched ranges, exam results).
// A message is stored in `uploads` before it is sent and its row is deleted only after a send
// that ended without a network error and with a 2xx status, so that no message is lost when the network or the
// program fails. A message whose send failed waits for the next start; there is no retry timer.
//
// Message layout, bytes in order: kind (110 watched ranges, 111 exam result), format 1,
// 12 bytes `lid`, 12 bytes `cid`, then the payload of the kind.
//
// Used on the user-interface thread only; the rows are kept by OutboxRows.
#pragma once

#include "resources/Codes.h"
#include "store/OutboxRows.h"

#include <QByteArray>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVector>

class HomeServer;

class Outbox : public QObject {
    Q_OBJECT
public:
    // The kinds of HomeMessage, as callers name them; the kind byte is HomeMessage::kindByte.
    enum Kind { WatchedRanges = HomeMessage::WatchedRanges, ExamResult = HomeMessage::ExamResult };
    static constexpr int headerSize = 26;

    // A watched range in units of 5 seconds: start, end.
    using Range = QPair<qint16, qint16>;

    // `server` must outlive the outbox. `connection` names the database connection that holds
    // `uploads` (the store's default connection unless told otherwise).
    explicit Outbox(HomeServer *server, QObject *parent = nullptr,
                    const QString &connection = QString());

    // The body of a new message: kind byte, format byte, `lid`, `cid`, payload. Identifiers
    // are cut or zero-filled to 12 bytes so the payload always starts at offset 26.
    static QByteArray message(int kind, const QByteArray &lid, const QByteArray &cid, const QByteArray &payload);
    // Payload of kind 110: the item's first 12 identifier bytes (zero-filled when shorter),
    // then start and end of each range as big-endian signed 16-bit integers, in order.
    static QByteArray watchedRanges(const QByteArray &itemId, const QVector<Range> &ranges);

    // A new message: stored with "INSERT INTO uploads", then sent unless `storeOnly` (the
    // program is shutting down; the next start sends it). Returns the new row id, or -1 when
    // storing failed; such a message is still sent once unless `storeOnly`.
    qint64 upload(int kind, const QByteArray &lid, const QByteArray &cid, const QByteArray &payload,
                  bool storeOnly);
    // Send the stored message `id`; its row is deleted when the send ends without a network
    // error and with a 2xx status (HomeServer::accepted). An `id` below 0 means not stored: sent, nothing deleted.
    void send(qint64 id, const QByteArray &body);
    // Start-up: send every stored message side by side. Returns how many were sent.
    int resendStored();

    // Sends that have not finished yet.
    int inFlight() const { return m_inFlight; }

signals:
    // A send of message `id` ended with network error `error` (0 = none); `deleted` tells
    // whether its row is gone (a redirect ends without an error and keeps the row).
    void finished(qint64 id, int error, bool deleted);
    // The last send in flight has ended.
    void idle();

private:
    // User-interface thread only; replies arrive there, so no guard is needed.
    HomeServer *m_server; // not owned
    OutboxRows m_rows;
    int m_inFlight = 0;   // raised by send, lowered by each finished reply
};
