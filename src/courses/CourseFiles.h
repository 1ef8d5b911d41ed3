// Removing a course's files from its storage folder. The folder is one the user chose and
// may hold files of their own, so only what the course's documents name is touched.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVector>

namespace CourseFiles {

// Deletes both media files of one item (normal and low-complexity); returns how many
// files were removed.
int removeMedia(const QString &folder, const QByteArray &id);

// Deletes the media files of every media element of the data document, the pictures the
// documents name inside the picture folder (plain file names only), then the picture
// folder and the storage folder if they are left empty. Returns how many files went.
int removeCourse(const QString &folder, const QJsonObject &info, const QJsonArray &data);

// A media item whose file is not complete yet, in the variant a row of it would play.
struct Missing {
    QByteArray id;  // identifier bytes
    bool low = false;
    qint64 size = 0; // bytes of that variant
    QString name;
};
// Every listed media item of the data document, in page order, whose file of the variant in
// use (the low-complexity one when `vlow` is on and the item has one) is shorter than the
// document says or missing. Items of unknown size are left out: there is nothing to fetch.
QVector<Missing> missingMedia(const QString &folder, const QJsonArray &data, bool vlow);

} // namespace CourseFiles
