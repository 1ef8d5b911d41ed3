// Reading the two course documents (info object, data array) with one set of rules:
// a key of the wrong type reads as its empty value, never as an error.
#pragma once

#include "resources/Codes.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVector>

namespace Doc {

// Integer inside the signed 32-bit range, else 0 (strings, booleans, fractions and
// larger numbers all read as 0).
int toInt(const QJsonValue &value);
// String, else "".
QString toString(const QJsonValue &value);
// Array, else an empty array.
QJsonArray toArray(const QJsonValue &value);
// Object, else an empty object.
QJsonObject toObject(const QJsonValue &value);

// The same rules looked up by key; a missing key reads as the empty value.
inline int intAt(const QJsonObject &o, const char *key) { return toInt(o.value(QLatin1String(key))); }
inline QString stringAt(const QJsonObject &o, const char *key) { return toString(o.value(QLatin1String(key))); }
inline QJsonArray arrayAt(const QJsonObject &o, const char *key) { return toArray(o.value(QLatin1String(key))); }
inline QJsonObject objectAt(const QJsonObject &o, const char *key) { return toObject(o.value(QLatin1String(key))); }
// Element i of an array; past the end reads as 0.
inline int intAt(const QJsonArray &a, int i) { return i < a.size() ? toInt(a.at(i)) : 0; }

// Text that is not valid JSON of the right shape, or passes a bound of DocLimits.h, reads
// as an empty object or array.
QJsonObject parseInfo(const QByteArray &text);
QJsonArray parseData(const QByteArray &text);

// Identifier bytes: the text as Latin-1, hexadecimal digits taken two per byte, every
// other character skipped (a lone trailing digit is dropped).
QByteArray idBytes(const QString &id);
// 24 lower-case hexadecimal digits for 12 identifier bytes.
QString hexId(const QByteArray &id);

// Element i of a "sha" array as 32 bytes: a string of exactly 64 hexadecimal digits (either
// case); anything else, and a missing element, reads as empty (no hash given).
QByteArray shaAt(const QJsonArray &shas, int i);

// True for a name that can safely stand for one file inside a known folder: not empty,
// not "." or "..", no separator of either kind, no drive letter, no NUL.
bool isPlainFileName(const QString &name);

// Media file names: hex id + ".tavrel", or hex id + "L.tavrel" for the low-complexity file.
QString mediaFileName(const QByteArray &id, bool low);
QString mediaFilePath(const QString &folder, const QByteArray &id, bool low);

// The picture folder of a course storage folder.
QString pictureFolder(const QString &folder);

// Row kind of a type code ("vid", "aud", "txt", "dls", "exm"); "seg" and unknown codes are
// RowKind::Other.
RowKind::Kind kindOf(const QString &type);

// One element of the data document that the listing rule keeps.
struct Listed {
    QJsonObject element;
    QString type;
    int number = 0;   // 0 for a segment, 1, 2, 3, ... for every other listed element
    int segment = -1; // index (among the listed segments) of the segment it stands in, -1 = none
};

// Listing rule: an element is listed when its "stat" is non-zero and, for "vid" and
// "aud", its "cdn" array has at least one element. Listed segments open segments; every
// other listed element takes the next number, including types without a row.
QVector<Listed> listElements(const QJsonArray &data);

} // namespace Doc

namespace Doc {

// Picture names the documents hold, in fetch order: the info document's "img", then for
// every object of the data document (recursively) its "items" first, its "img", its
// "imgs". Empty names are left out; nothing is de-duplicated.
QStringList pictureNames(const QJsonObject &info, const QJsonArray &data);

} // namespace Doc
