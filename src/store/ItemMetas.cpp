/*
 * Stores a single number per item identifier and offers it under two meanings, a playback second
 * and a failure time. All reads go through number() and all writes of a value through
 * storeNumber(), so both use row key 0.
 */
#include "store/ItemMetas.h"

#include "store/Statement.h"

namespace {

// Media positions and exam failure times share the row: items have distinct identifiers.
qint64 number(const QByteArray &id)
{
    Statement query(QStringLiteral("SELECT num FROM metas WHERE id=? AND key=0"));
    query.bind(id);
    if (!query.exec() || !query.next())
        return 0;
    return query.value(0).toLongLong();
}

void storeNumber(const QByteArray &id, qint64 value)
{
    Statement(QStringLiteral("REPLACE INTO metas (id, key, num) VALUES (?, 0, ?)")).bind(id).bind(value).exec();
}

} // namespace

int ItemMetas::resumeSecond(const QByteArray &mediaId)
{
    // The cast loses nothing for values written by storeResumeSecond(), which takes an int.
    return int(number(mediaId));
}

void ItemMetas::storeResumeSecond(const QByteArray &mediaId, int second)
{
    storeNumber(mediaId, second);
}

qint64 ItemMetas::lastExamFailure(const QByteArray &examId)
{
    return number(examId);
}

void ItemMetas::storeExamFailure(const QByteArray &examId, qint64 when)
{
    storeNumber(examId, when);
}

void ItemMetas::clearExamFailure(const QByteArray &examId)
{
    // With the row gone, lastExamFailure() returns 0 again, as before any attempt.
    Statement(QStringLiteral("DELETE FROM metas WHERE id=? AND key=0")).bind(examId).exec();
}
