/*
 * Checks a parsed course document against the size bounds and reports the first one it passes. The
 * number of top-level items is tested first, then a recursive walk goes through info and data with
 * one shared budget of values. The walk stops at the first excess, and the place of an overlong
 * text is put together while the recursion unwinds.
 */
#include "courses/DocLimits.h"

#include <QJsonValue>
#include <QStringList>

namespace Doc {

namespace {

// Walks one value, counting every value it holds against the budget. On the first bound
// passed it fills *excess and returns false; *where then gathers the place on the way out.
bool walk(const QJsonValue &value, qint64 *values, Excess *excess, QStringList *where)
{
    // Containers count as well as what they hold, keys do not: {"a":[1,2]} takes 4 values, the
    // object, the array and the two numbers.
    if (++*values > maxValues) {
        *excess = Excess{Excess::Values, *values, QString()};
        return false;
    }
    if (value.isString()) {
        const int length = value.toString().size();
        if (length > maxTextLength) {
            *excess = Excess{Excess::Text, length, QString()};
            return false;
        }
        return true;
    }
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (int i = 0; i < array.size(); ++i)
            if (!walk(array.at(i), values, excess, where)) {
                where->prepend(QStringLiteral("[%1]").arg(i));
                return false;
            }
        return true;
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            // The place carries just the first 16 characters of such a key, or it would be as
            // overlong as the key itself.
            if (it.key().size() > maxTextLength) {
                *excess = Excess{Excess::Text, it.key().size(), QString()};
                where->prepend(QStringLiteral(".") + it.key().left(16) + QStringLiteral("…"));
                return false;
            }
            if (!walk(it.value(), values, excess, where)) {
                where->prepend(QLatin1Char('.') + it.key());
                return false;
            }
        }
    }
    return true;
}

} // namespace

Excess excess(const QJsonObject &info, const QJsonArray &data)
{
    Excess found;
    if (data.size() > maxItems) {
        found = Excess{Excess::Items, data.size(), QString()};
        return found;
    }
    qint64 values = 0;
    QStringList where;
    // Inner steps were prepended before outer ones, so the root name goes in last: ".name", then
    // "[12]", then "data" join to data[12].name. Data is not walked once info has failed.
    if (!walk(info, &values, &found, &where))
        where.prepend(QStringLiteral("info"));
    else if (!walk(data, &values, &found, &where))
        where.prepend(QStringLiteral("data"));
    if (found.kind == Excess::Text)
        found.where = where.join(QString());
    return found;
}

} // namespace Doc
