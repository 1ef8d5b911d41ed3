// Reading one picture of a course's picture folder. Names come from course documents, so a
// name stands for a file directly inside the folder or for nothing: the file must be a
// regular file there (a link may point to another file of the folder, never out of it), of
// a raster format, small enough on disk and in memory. Anything else is refused before it
// is opened.
#pragma once

#include <QImage>
#include <QString>

namespace PictureFile {

// Bounds of one picture: bytes on disk, pixels on each side and in all.
constexpr qint64 maxBytes = 4 * 1024 * 1024;
constexpr int maxSide = 12000;
constexpr qint64 maxPixels = 25 * 1000 * 1000;

enum class Status {
    Read,    // the picture is in the image
    Missing, // no such file yet (it may still be fetched)
    Refused, // not a picture this folder may show; asking again gives the same answer
};

// A name that stands for one file inside a known folder: not empty, not "." or "..", no
// separator of either kind, no drive letter, no NUL.
bool isPlainName(const QString &name);

// Reads the picture `name` of `folder` into `image` (left null unless Read).
Status read(const QString &folder, const QString &name, QImage *image);
// The picture, or a null image for a missing or refused one.
QImage read(const QString &folder, const QString &name);

} // namespace PictureFile
