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
    QDir().rmdir(folder);
    return removed;
}

} // namespace CourseFiles
