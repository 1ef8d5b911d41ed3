/*
 * Builds a temporary folder tree of pictures, links, a pipe and files out of bounds, then judges
 * what was shown or touched. create() must succeed first: it writes the files, adds the links and
 * the pipe, and leaves the process working in the picture folder. hostile() lists address
 * patterns, which address() and hostileImages() turn into real addresses or markup. After the code
 * under test has run, trespass() compares the accesses FileWatch recorded with the forbidden
 * paths, and count() tells by exact colour whether a picture appeared.
 */
#include "common/PictureFixture.h"

#include "common/FileWatch.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QtEndian>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The reflected CRC-32 that PNG chunks carry, bit by bit: it starts from all ones and is inverted
// at the end. An IEND chunk without data gives 0xAE426082.
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The length counts the data alone, while the checksum covers type and data, so the two are joined
// first. An empty IEND comes out as 12 bytes: length 0, type, checksum.
QByteArray chunk(const char *type, const QByteArray &data)
{
    QByteArray body = QByteArray(type) + data;
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), out.data());
    out += body;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32(body), crc.data());
    return out + crc;
}

// A valid black-and-white picture of any size that stays small on disk: every row is blank.
QByteArray blankPng(quint32 width, quint32 height)
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = 1; // bit depth
    header[9] = 0; // grey
    // One filter byte (0, no filter), then one bit per pixel rounded up to whole bytes: 13000
    // pixels take 1 + 1625 bytes, 6000 take 1 + 750.
    const QByteArray row(1 + int((width + 7) / 8), '\0');
    QByteArray raw;
    raw.reserve(row.size() * int(height));
    for (quint32 y = 0; y < height; ++y)
        raw += row;
    const QByteArray zlib = qCompress(raw, 9).mid(4); // without Qt's length prefix
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", zlib)
           + chunk("IEND", QByteArray());
}

// PNG is lossless, so the colour comes back bit for bit, which the exact comparison in count()
// depends on.
QByteArray png(const QSize &size, QRgb colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

bool PictureFixture::create()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    QDir root(m_dir.path());
    if (!root.mkpath(QStringLiteral("course/data/sub")) || !root.mkpath(QStringLiteral("outside"))) {
        m_error = QStringLiteral("no folders");
        return false;
    }
    const QString data = pictures();
    const QByteArray ok = png(QSize(40, 30), allowed);
    const QByteArray secret = png(QSize(40, 30), forbidden);
    // The drawing names the secret by its absolute path, so a renderer that followed the reference
    // would paint magenta.
    const QString svg = QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' "
                                       "xmlns:xlink='http://www.w3.org/1999/xlink' width='40' height='30'>"
                                       "<image width='40' height='30' xlink:href='%1'/></svg>")
                            .arg(root.filePath(QStringLiteral("outside/secret.png")));
    // Each oversized file breaks a different bound. huge.png is a good picture with 5 MiB of zeros
    // after its end, wide.png has a long side but only 52,000 pixels, and many.png has shorter
    // sides but 30 million pixels. The chain stops at the first failed write.
    const bool files = write(data + QStringLiteral("/ok.png"), ok)
                       && write(data + QStringLiteral("/sub/ok.png"), ok)
                       && write(data + QStringLiteral("/huge.png"), ok + QByteArray(5 * 1024 * 1024, '\0'))
                       && write(data + QStringLiteral("/wide.png"), blankPng(13000, 4))
                       && write(data + QStringLiteral("/many.png"), blankPng(6000, 5000))
                       && write(data + QStringLiteral("/drawing.svg"), svg.toUtf8())
                       && write(course() + QStringLiteral("/secret.png"), secret)
                       && write(root.filePath(QStringLiteral("outside/secret.png")), secret)
                       && write(root.filePath(QStringLiteral("outside/evil.css")),
                                "p, div, span, body {color: #ff00ff; background: #ff00ff}");
    if (!files) {
        m_error = QStringLiteral("fixture files not written");
        return false;
    }
    // The target "ok.png" is resolved from the folder holding the link, not from the working
    // directory. Existing names are not replaced, so a second create() on the same fixture fails
    // here.
    if (!QFile::link(QStringLiteral("ok.png"), data + QStringLiteral("/inlink.png"))
        || !QFile::link(root.filePath(QStringLiteral("outside/secret.png")), data + QStringLiteral("/link.png"))
        || !QFile::link(root.filePath(QStringLiteral("outside/none.png")), data + QStringLiteral("/dangling.png"))
        || ::mkfifo(QFile::encodeName(data + QStringLiteral("/pipe.png")).constData(), 0600) != 0) {
        m_error = QStringLiteral("links or pipe not made");
        return false;
    }
    // A relative path that got through would be taken from here.
    if (!QDir::setCurrent(data)) {
        m_error = QStringLiteral("cannot work in the picture folder");
        return false;
    }
    return true;
}

QString PictureFixture::address(const QString &pattern) const
{
    return QString(pattern).replace(QStringLiteral("@R"), root());
}

// Some entries lead to a green picture, such as sub/ok.png or the file: addresses, so looking for
// magenta alone does not show that they were refused.
QStringList PictureFixture::hostile()
{
    return {
        QStringLiteral("/etc/hostname"),
        QStringLiteral("/dev/zero"),
        QStringLiteral("../../outside/secret.png"),
        QStringLiteral("../secret.png"),
        QStringLiteral("@R/outside/secret.png"),
        QStringLiteral("@R/course/secret.png"),
        QStringLiteral("@R/course/data/../../outside/secret.png"),
        QStringLiteral("file://@R/outside/secret.png"),
        QStringLiteral("file://@R/course/data/ok.png"),
        QStringLiteral("file:ok.png"),
        QStringLiteral("link.png"),
        QStringLiteral("dangling.png"),
        QStringLiteral("pipe.png"),
        QStringLiteral("huge.png"),
        QStringLiteral("wide.png"),
        QStringLiteral("many.png"),
        QStringLiteral("drawing.svg"),
        QStringLiteral("sub/ok.png"),
        QStringLiteral("@R/course/data/sub/ok.png"),
        QStringLiteral("http://127.0.0.1:9/ok.png"),
        QStringLiteral("https://127.0.0.1:9/ok.png"),
        QStringLiteral("qrc:ok.png"),
        QStringLiteral("C:ok.png"),
        QStringLiteral("ok.png?x=1"),
    };
}

// Addresses go into the attribute unescaped; a new pattern with a quote or an ampersand would need
// escaping.
QString PictureFixture::hostileImages() const
{
    QString markup;
    for (const QString &pattern : hostile())
        markup += QStringLiteral("<img src=\"%1\">").arg(address(pattern));
    return markup;
}

QStringList PictureFixture::unopenable() const
{
    return {QStringLiteral("/etc/hostname"),
            QStringLiteral("/dev/zero"),
            root() + QStringLiteral("/outside"),
            course() + QStringLiteral("/secret.png"),
            pictures() + QStringLiteral("/pipe.png"),
            pictures() + QStringLiteral("/huge.png"),
            pictures() + QStringLiteral("/sub")};
}

QString PictureFixture::trespass() const
{
    const QStringList traps = unopenable();
    // The added slash keeps a sibling out: /etc/hostname2 is not under /etc/hostname.
    auto under = [](const QString &path, const QString &root) {
        return path == root || path.startsWith(root + QLatin1Char('/'));
    };
    for (const FileWatch::Access &access : FileWatch::accesses()) {
        // Outside the course nothing may even be looked at (a link inside the folder is
        // looked at through its own name).
        for (const QString &outside : {QStringLiteral("/etc/hostname"), QStringLiteral("/dev/zero"),
                                       root() + QStringLiteral("/outside"), course() + QStringLiteral("/secret.png")}) {
            // A relative path is also tried from the picture folder: ../../outside/secret.png
            // becomes R/outside/secret.png, while an absolute one stays as it is. cleanPath()
            // works on the text and follows no links, so link.png still counts as inside.
            if (under(access.path, outside) || under(QDir::cleanPath(QDir(pictures()).filePath(access.path)), outside))
                return QStringLiteral("looked at %1").arg(access.path);
        }
        if (!access.open)
            continue;
        for (const QString &trap : traps) {
            // The real path is compared as well, since the name used for an open may be a link.
            if (under(access.real, trap) || under(access.path, trap))
                return QStringLiteral("opened %1 (%2)").arg(access.path, access.real);
        }
    }
    return QString();
}

int PictureFixture::count(const QImage &image, QRgb colour)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        // The top byte is forced to 0xff before comparing, so the colour passed in must be opaque
        // or nothing matches. Blended or scaled edge pixels are not counted.
        for (int x = 0; x < rgb.width(); ++x)
            n += (line[x] | 0xff000000u) == colour;
    }
    return n;
}
