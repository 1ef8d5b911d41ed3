/*
 * Turns the text of the two course documents into values that callers can use without checking
 * types. The parse functions bound and check the text once; after that the getters read single
 * keys, and listElements() makes the numbered, segmented list that the page order and the download
 * check build on. Other helpers derive identifier bytes, file paths and picture names. Nothing
 * here keeps state between calls.
 */
#include "courses/CourseDoc.h"

#include "courses/DocLimits.h"
#include "engine/MediaCheck.h"
#include "engine/MediaItem.h"
#include "widgets/PlainName.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace Doc {

int toInt(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double d = value.toDouble();
    if (!std::isfinite(d) || std::floor(d) != d)
        return 0;
    // Converting a double that int cannot hold is undefined behaviour, so the range is tested
    // before the cast: 2147483647 passes, 2147483648 reads as 0.
    if (d < double(std::numeric_limits<qint32>::min()) || d > double(std::numeric_limits<qint32>::max()))
        return 0;
    return int(d);
}

QString toString(const QJsonValue &value)
{
    return value.isString() ? value.toString() : QString();
}

QJsonArray toArray(const QJsonValue &value)
{
    return value.isArray() ? value.toArray() : QJsonArray();
}

QJsonObject toObject(const QJsonValue &value)
{
    return value.isObject() ? value.toObject() : QJsonObject();
}

QJsonObject parseInfo(const QByteArray &text)
{
    if (text.size() > maxDocumentBytes)
        return QJsonObject();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    // excess() takes both documents; the half not being read goes in empty. A refused text and a
    // plain {} look the same to the caller.
    if (error.error != QJsonParseError::NoError || !doc.isObject() || excess(doc.object(), QJsonArray()))
        return QJsonObject();
    return doc.object();
}

QJsonArray parseData(const QByteArray &text)
{
    if (text.size() > maxDocumentBytes)
        return QJsonArray();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || excess(QJsonObject(), doc.array()))
        return QJsonArray();
    return doc.array();
}

static int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// For "5a-0F1" the result is the bytes 0x5A and 0x0F: the dash is skipped without breaking a pair,
// and the final 1 stays in `high` and is not appended.
QByteArray idBytes(const QString &id)
{
    const QByteArray latin = id.toLatin1();
    QByteArray bytes;
    bytes.reserve(latin.size() / 2);
    int high = -1;
    for (char c : latin) {
        const int v = hexValue(c);
        if (v < 0)
            continue;
        if (high < 0) {
            high = v;
        } else {
            bytes.append(char(high << 4 | v));
            high = -1;
        }
    }
    return bytes;
}

QString hexId(const QByteArray &id)
{
    return QString::fromLatin1(id.toHex());
}

QByteArray shaAt(const QJsonArray &shas, int i)
{
    return MediaCheck::fromHex(i < shas.size() ? toString(shas.at(i)) : QString());
}

bool isPlainFileName(const QString &name)
{
    // The leading :: picks the global function; without it the name would resolve to this one and
    // recurse without end.
    return ::isPlainFileName(name);
}

QString mediaFileName(const QByteArray &id, bool low)
{
    return ::mediaFileName(id, low);
}

QString mediaFilePath(const QString &folder, const QByteArray &id, bool low)
{
    return QDir(folder).filePath(Doc::mediaFileName(id, low));
}

QString pictureFolder(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("data"));
}

RowKind::Kind kindOf(const QString &type)
{
    if (type == QLatin1String("vid") || type == QLatin1String("aud"))
        return RowKind::Media;
    if (type == QLatin1String("txt") || type == QLatin1String("dls"))
        return RowKind::Text;
    if (type == QLatin1String("exm"))
        return RowKind::Exam;
    return RowKind::Other;
}

QVector<Listed> listElements(const QJsonArray &data)
{
    QVector<Listed> listed;
    int number = 0;
    int segment = -1;
    for (const QJsonValue &value : data) {
        const QJsonObject element = toObject(value);
        const QString type = stringAt(element, "type");
        // Elements left out here take no number and open no segment. A value that is no object
        // became an empty one above, so its "stat" reads as 0 and it drops out too.
        if (intAt(element, "stat") == 0)
            continue;
        if (kindOf(type) == RowKind::Media && arrayAt(element, "cdn").isEmpty())
            continue;
        Listed entry;
        entry.element = element;
        entry.type = type;
        // For seg, vid, txt, seg, exm, all listed, the segments are 0, 0, 0, 1, 1 and the numbers
        // 0, 1, 2, 0, 3: numbering runs on across segments.
        if (type == QLatin1String("seg")) {
            entry.segment = ++segment;
        } else {
            entry.number = ++number;
            entry.segment = segment;
        }
        listed.append(entry);
    }
    return listed;
}

} // namespace Doc

namespace Doc {

static void collectPictures(const QJsonArray &array, QStringList &names)
{
    for (const QJsonValue &value : array) {
        if (!value.isObject())
            continue;
        const QJsonObject o = value.toObject();
        // Nested items come before the object's own picture: {"img":"a","items":[{"img":"b"}]}
        // gives b, then a.
        if (o.value(QLatin1String("items")).isArray())
            collectPictures(o.value(QLatin1String("items")).toArray(), names);
        const QString img = stringAt(o, "img");
        if (!img.isEmpty())
            names.append(img);
        for (const QJsonValue &name : arrayAt(o, "imgs")) {
            const QString s = toString(name);
            if (!s.isEmpty())
                names.append(s);
        }
    }
}

QStringList pictureNames(const QJsonObject &info, const QJsonArray &data)
{
    QStringList names;
    const QString img = stringAt(info, "img");
    if (!img.isEmpty())
        names.append(img);
    collectPictures(data, names);
    return names;
}

} // namespace Doc
