// Removing a course's files from its storage folder. The folder is one the user chose and
// may hold files of their own, so only what the course's documents name is touched.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace CourseFiles {

// Deletes both media files of one item (normal and low-complexity); returns how many
// files were removed.
int removeMedia(const QString &folder, const QByteArray &id);

// Deletes the media files of every media element of the data document, the pictures the
// documents name inside the picture folder (plain file names only), then the picture
// folder and the storage folder if they are left empty. Returns how many files went.
int removeCourse(const QString &folder, const QJsonObject &info, const QJsonArray &data);

} // namespace CourseFiles
