#include "widgets/PictureFile.h"

#include <QBuffer>
#include <QByteArray>
#include "widgets/PlainName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace PictureFile {

bool isPlainName(const QString &name)
{
    return isPlainFileName(name);
}

// Course pictures are photographs and drawings; vector formats are left out because they
// may name further files of their own.
static bool isRasterFormat(const QByteArray &format)
{
    static const char *const formats[] = {"png", "jpeg", "jpg", "gif", "webp", "bmp"};
    for (const char *known : formats) {
        if (format == known)
            return true;
    }
    return false;
}

Status read(const QString &folder, const QString &name, QImage *image)
{
    *image = QImage();
    if (folder.isEmpty() || !isPlainName(name))
        return Status::Refused;
    const QFileInfo entry(QDir(folder).filePath(name));
    if (!entry.exists() && !entry.isSymLink())
        return Status::Missing;
    // Where the name really leads, links followed; only the folder itself may hold it.
    const QString real = entry.canonicalFilePath();
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    if (real.isEmpty() || realFolder.isEmpty() || QFileInfo(real).absolutePath() != realFolder)
        return Status::Refused;
    // Devices, pipes and sockets are no pictures, and opening some of them never returns.
    const QFileInfo target(real);
    if (!target.isFile() || target.size() > maxBytes)
        return Status::Refused;

    QFile file(real);
    if (!file.open(QIODevice::ReadOnly) || file.isSequential())
        return Status::Refused;
    // The file may have grown since it was looked at: read one byte past the bound at most.
    QByteArray bytes = file.read(maxBytes + 1);
    file.close();
    if (bytes.isEmpty() || bytes.size() > maxBytes)
        return Status::Refused;

    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (!isRasterFormat(format))
        return Status::Refused;
    QImageReader reader(&buffer, format);
    // A small file may still unpack to a huge picture; the header says how big it will be.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > maxSide || size.height() > maxSide
        || qint64(size.width()) * size.height() > maxPixels)
        return Status::Refused;
    QImage picture = reader.read();
    if (picture.isNull())
        return Status::Refused;
    *image = picture;
    return Status::Read;
}

QImage read(const QString &folder, const QString &name)
{
    QImage image;
    read(folder, name, &image);
    return image;
}

} // namespace PictureFile
