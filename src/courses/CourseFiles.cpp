/*
 * Deletes the files a course's documents name in a storage folder, and finds the media files still
 * to be fetched. Both removals go through removeFile(), which leaves real folders alone;
 * missingMedia() only compares sizes and changes nothing. An empty folder path ends each public
 * function early, because QDir takes an empty path as the current directory.
 */
#include "courses/CourseFiles.h"

#include "courses/CourseDoc.h"
#include "engine/MediaCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace CourseFiles {

static bool removeFile(const QString &path)
{
    // Symbolic links are removed as links; a folder of the same name stays.
    const QFileInfo info(path);
    // exists() follows links, so a link whose target is gone reads as absent; isSymLink() is what
    // still lets it be removed.
    if (!info.exists() && !info.isSymLink())
        return false;
    if (info.isDir() && !info.isSymLink())
        return false;
    return QFile::remove(path);
}

int removeMedia(const QString &folder, const QByteArray &id)
{
    if (folder.isEmpty() || id.isEmpty())
        return 0;
    int removed = 0;
    for (bool low : {false, true}) {
        const QString path = Doc::mediaFilePath(folder, id, low);
        if (removeFile(path)) {
            ++removed;
            MediaCheck::forget(path);
        }
    }
    return removed;
}

int removeCourse(const QString &folder, const QJsonObject &info, const QJsonArray &data)
{
    if (folder.isEmpty())
        return 0;
    int removed = 0;
    // Walks the raw array, not listElements(), so files of elements the page does not list go too.
    for (const QJsonValue &value : data) {
        const QJsonObject element = Doc::toObject(value);
        if (Doc::kindOf(Doc::stringAt(element, "type")) == RowKind::Media)
            removed += removeMedia(folder, Doc::idBytes(Doc::stringAt(element, "_id")));
    }
    const QString pictures = Doc::pictureFolder(folder);
    for (const QString &name : Doc::pictureNames(info, data)) {
        if (Doc::isPlainFileName(name))
            removed += removeFile(QDir(pictures).filePath(name)) ? 1 : 0;
    }
    // rmdir removes only empty folders.
    QDir(folder).rmdir(QStringLiteral("data"));
    // Must follow the removal of "data": while that subfolder exists, this folder is not empty and
    // stays.
    QDir().rmdir(folder);
    return removed;
}

QVector<Missing> missingMedia(const QString &folder, const QJsonArray &data, bool vlow)
{
    QVector<Missing> missing;
    if (folder.isEmpty())
        return missing;
    for (const Doc::Listed &listed : Doc::listElements(data)) {
        if (Doc::kindOf(listed.type) != RowKind::Media)
            continue;
        const QJsonArray sizes = Doc::arrayAt(listed.element, "size");
        const qint64 lowSize = Doc::intAt(sizes, 1);
        Missing item;
        item.id = Doc::idBytes(Doc::stringAt(listed.element, "_id"));
        // With `vlow` on, sizes [1000, 400] ask for the low file of 400 bytes and [1000] for the
        // normal one, because a missing element reads as 0.
        item.low = vlow && lowSize != 0;
        item.size = item.low ? lowSize : Doc::intAt(sizes, 0);
        item.name = Doc::stringAt(listed.element, "name");
        if (item.id.isEmpty() || item.size <= 0)
            continue;
        const QFileInfo file(Doc::mediaFilePath(folder, item.id, item.low));
        if (!file.isFile() || file.size() < item.size)
            missing.append(item);
    }
    return missing;
}

} // namespace CourseFiles
