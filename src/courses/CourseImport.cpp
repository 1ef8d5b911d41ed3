/*
 * Checks a course package and stores its documents as a row of the library. import() runs
 * readPackage(), which hands the text to parsePackage(), then writes both documents as compact
 * JSON and either updates or inserts the row. Each step returns at its first failure with a
 * message, so the store is written only after the checks have passed. Where the Doc getters read a
 * wrong type as an empty value, the key, info and data are refused here.
 */
#include "courses/CourseImport.h"

#include "courses/DocLimits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

#include "store/CourseRows.h"

// parsePackage() relies on this test: QByteArray::fromHex() skips characters that are not
// hexadecimal, so a bad key would come out shorter than 12 bytes instead of failing.
bool CourseImport::isKeyText(const QString &text)
{
    if (text.size() != 24)
        return false;
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return false;
    }
    return true;
}

bool CourseImport::readPackage(const QString &folder, Package &package, QString &error)
{
    const QFileInfo dir(folder);
    if (folder.isEmpty() || !dir.isDir()) {
        error = tr("The folder %1 does not exist.").arg(folder);
        return false;
    }
    QFile file(QDir(folder).filePath(QStringLiteral("course.json")));
    if (!file.open(QIODevice::ReadOnly)) {
        error = tr("The folder %1 holds no readable course.json, so it is not a course package.").arg(folder);
        return false;
    }
    // Looked at before readAll(), so an oversized file is not loaded into memory. parsePackage()
    // does not repeat the test; a caller with its own text has to bound it first.
    if (file.size() > Doc::maxDocumentBytes) {
        error = tr("The course.json of %1 is too large to be a course description.").arg(folder);
        return false;
    }
    return parsePackage(file.readAll(), folder, package, error);
}

// `package` is filled only after the last check, so a failure leaves it as the caller passed it.
bool CourseImport::parsePackage(const QByteArray &json, const QString &folder, Package &package, QString &error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        error = tr("The course.json of %1 is damaged: %2.")
                    .arg(folder, parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                            : tr("it is not a JSON object"));
        return false;
    }
    const QJsonObject root = doc.object();
    const QJsonValue lid = root.value(QLatin1String("lid"));
    const QJsonValue cid = root.value(QLatin1String("cid"));
    if (!lid.isString() || !cid.isString() || !isKeyText(lid.toString()) || !isKeyText(cid.toString())) {
        error = tr("The course.json of %1 has no valid course key (lid and cid must be 24 hexadecimal digits each).")
                    .arg(folder);
        return false;
    }
    const QJsonValue info = root.value(QLatin1String("info"));
    const QJsonValue data = root.value(QLatin1String("data"));
    if (!info.isObject() || !data.isArray()) {
        error = tr("The course.json of %1 lacks its course description (info must be an object and data a list).")
                    .arg(folder);
        return false;
    }
    // parseInfo() and parseData() read a document beyond these bounds as empty, so it is refused
    // here with the reason and not stored as a course that would look blank.
    const Doc::Excess excess = Doc::excess(info.toObject(), data.toArray());
    switch (excess.kind) {
    case Doc::Excess::None:
        break;
    case Doc::Excess::Text:
        error = tr("The course.json of %1 holds a text of %2 characters at %3; a name, description or page may have "
                   "at most %4.")
                    .arg(folder).arg(excess.size).arg(excess.where).arg(Doc::maxTextLength);
        return false;
    case Doc::Excess::Items:
        error = tr("The course.json of %1 lists %2 items; a course may have at most %3.")
                    .arg(folder).arg(excess.size).arg(Doc::maxItems);
        return false;
    case Doc::Excess::Values:
        // arg() replaces every %2, so one argument fills both places.
        error = tr("The course.json of %1 holds more than %2 values; a course description may hold at most %2.")
                    .arg(folder).arg(Doc::maxValues);
        return false;
    }
    package.lid = QByteArray::fromHex(lid.toString().toLatin1());
    package.cid = QByteArray::fromHex(cid.toString().toLatin1());
    package.info = info.toObject();
    package.data = data.toArray();
    return true;
}

CourseImport::Result CourseImport::import(const QString &folder)
{
    Result result;
    Package package;
    if (!readPackage(folder, package, result.error))
        return result;
    // Set before the store is touched, so the caller has the key even when storing fails.
    result.lid = package.lid;
    result.cid = package.cid;

    CourseRow row;
    row.lid = package.lid;
    row.cid = package.cid;
    row.info = QJsonDocument(package.info).toJson(QJsonDocument::Compact);
    row.data = QJsonDocument(package.data).toJson(QJsonDocument::Compact);
    // Absolute, because a relative path would change its meaning with the working directory.
    row.path = QFileInfo(folder).absoluteFilePath();
    // The player reads no stored document beyond the bound; written again, one may grow.
    if (row.info.size() > Doc::maxDocumentBytes || row.data.size() > Doc::maxDocumentBytes) {
        result.error = tr("The course.json of %1 is too large to be a course description.").arg(folder);
        return result;
    }

    // A negative count means the query failed. It must not be taken for 0, which would lead to an
    // insert.
    const int known = CourseRows::count(row.lid, row.cid, &result.sqlError);
    if (known < 0) {
        result.error = tr("The library could not be read: %1").arg(result.sqlError.text());
        return result;
    }
    result.updated = known > 0;

    // `updated` is already set here, so it can be true while `ok` is false; read `ok` first.
    result.sqlError = result.updated ? CourseRows::updateDocuments(row) : CourseRows::insert(row);
    if (result.sqlError.isValid()) {
        result.error = tr("The course could not be stored: %1").arg(result.sqlError.text());
        return result;
    }
    result.ok = true;
    return result;
}
