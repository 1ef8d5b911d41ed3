/*
 * Measures and draws a document's pictures, and decides which files they may come from. The layout
 * hands each image object to the handler registered in the constructor, which asks the document
 * for the resource; loadResource() turns the address into a plain file name with pictureName(),
 * reads it through PictureFile and keeps the outcome under that name for later requests. The name
 * sets and the pixel count track the budget and are emptied together with the kept pictures.
 */
#include "widgets/RichText.h"

#include "widgets/PictureFile.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTextFormat>
#include <QTextObjectInterface>
#include <QThread>
#include <QUrl>

namespace {

// Draws a document's pictures from what the document itself hands out. The toolkit's own
// handler falls back to loading the format's name as a file and draws a placeholder where
// that fails; this one draws nothing instead.
class PictureObjects : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;

    QSizeF intrinsicSize(QTextDocument *doc, int position, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int position,
                    const QTextFormat &format) override;

private:
    static QVariant picture(QTextDocument *doc, const QTextImageFormat &format)
    {
        return doc->resource(QTextDocument::ImageResource, QUrl(format.name()));
    }
    // Size in device-independent pixels: a 200 x 100 pixmap of pixel ratio 2 counts as 100 x 50.
    // Without a picture the size is empty.
    static QSizeF pictureSize(const QVariant &picture)
    {
        if (picture.userType() == QMetaType::QPixmap) {
            const QPixmap pixmap = picture.value<QPixmap>();
            return QSizeF(pixmap.size()) / pixmap.devicePixelRatioF();
        }
        if (picture.userType() == QMetaType::QImage) {
            const QImage image = picture.value<QImage>();
            return QSizeF(image.size()) / image.devicePixelRatioF();
        }
        return QSizeF();
    }
};

QSizeF PictureObjects::intrinsicSize(QTextDocument *doc, int, const QTextFormat &format)
{
    // The toolkit's rules: a size the markup gives wins, a missing side follows the
    // picture's proportions, and everything scales with the paint device's resolution.
    const QTextImageFormat image = format.toImageFormat();
    const bool hasWidth = image.hasProperty(QTextFormat::ImageWidth);
    const bool hasHeight = image.hasProperty(QTextFormat::ImageHeight);
    QSize size(qRound(image.width()), qRound(image.height()));
    QSizeF natural;
    if (!hasWidth || !hasHeight) {
        natural = pictureSize(picture(doc, image));
        if (natural.isEmpty()) {
            if (!hasWidth)
                size.setWidth(0);
            if (!hasHeight)
                size.setHeight(0);
        } else {
            // With height 50 given and a 200 x 100 picture, the width becomes 50 * (200 / 100) =
            // 100. An empty natural size never reaches these divisions.
            if (!hasWidth)
                size.setWidth(hasHeight ? qRound(size.height() * (natural.width() / natural.height()))
                                        : qRound(natural.width()));
            if (!hasHeight)
                size.setHeight(hasWidth ? qRound(size.width() * (natural.height() / natural.width()))
                                        : qRound(natural.height()));
        }
    }
    qreal scale = 1.0;
    if (QPaintDevice *device = doc->documentLayout()->paintDevice()) {
        // With both sides given the picture was not asked for above, but only an existing one is
        // scaled: 192 dots per inch doubles its size, while a missing one keeps the markup's size.
        if (natural.isEmpty())
            natural = pictureSize(picture(doc, image));
        if (!natural.isEmpty())
            scale = qreal(device->logicalDpiY()) / 96.0;
    }
    return QSizeF(size) * scale;
}

void PictureObjects::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int,
                                const QTextFormat &format)
{
    const QVariant shown = picture(doc, format.toImageFormat());
    if (shown.userType() == QMetaType::QPixmap) {
        const QPixmap pixmap = shown.value<QPixmap>();
        painter->drawPixmap(rect, pixmap, pixmap.rect());
    } else if (shown.userType() == QMetaType::QImage) {
        const QImage image = shown.value<QImage>();
        painter->drawImage(rect, image, image.rect());
    }
}

bool onGuiThread()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance())
           && QThread::currentThread() == QCoreApplication::instance()->thread();
}

#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity pathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity pathCase = Qt::CaseSensitive;
#endif

} // namespace

RichText::RichText(QObject *parent)
    : QTextDocument(parent)
{
    setUndoRedoEnabled(false);
    QAbstractTextDocumentLayout *layout = documentLayout();
    // The handler is a child of the layout and goes with it; a layout set later would need it
    // registered again.
    layout->registerHandler(QTextFormat::ImageObject, new PictureObjects(layout));
}

void RichText::setPictureFolder(const QString &folder)
{
    // An empty path must stay empty, since QDir would take it for the working directory.
    // pictureName() compares addresses with the absolute form.
    m_folder = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
    // Outcomes are kept by plain name alone, so those of the former folder must not answer here.
    forgetPictures();
}

void RichText::forgetPictures()
{
    m_pictures.clear();
    m_asked.clear();
    m_missing.clear();
    m_pixels = 0;
}

void RichText::setBudget(int pictures, qint64 pixels)
{
    m_maxPictures = pictures;
    m_maxPixels = pixels;
    forgetPictures();
}

// With the folder /data/img, both a.png and /data/img/a.png give a.png; /data/img/sub/a.png gives
// an empty string, as the part before its last slash is not the folder.
QString RichText::pictureName(const QUrl &address) const
{
    if (m_folder.isEmpty() || !address.isValid() || address.hasQuery() || address.hasFragment())
        return QString();
    // One letter before the colon is a Windows drive, anything longer a scheme.
    const QString scheme = address.scheme();
    if (scheme.size() > 1 || address.port() != -1 || !address.userInfo().isEmpty())
        return QString();
    // Decoded before it is split, so that a%2Fb.png is judged as a/b.png and no encoded separator
    // stays in the name.
    QString path = address.path(QUrl::FullyDecoded);
    if (!address.host().isEmpty())
        path = QStringLiteral("//") + address.host(QUrl::FullyDecoded) + path; // a network share
    // QUrl takes the drive of C:/x/a.png for a scheme and lower-cases it; rejoined as c:/x/a.png
    // it still matches C:/x on Windows through pathCase.
    if (!scheme.isEmpty())
        path = scheme + QLatin1Char(':') + path;

    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    if (!PictureFile::isPlainName(name))
        return QString();
    if (slash >= 0 && path.left(slash).compare(m_folder, pathCase) != 0)
        return QString();
    return name;
}

QVariant RichText::loadResource(int type, const QUrl &name)
{
    if (type != QTextDocument::ImageResource)
        return QVariant();
    const QString file = pictureName(name);
    if (file.isEmpty())
        return QVariant();
    const auto known = m_pictures.constFind(file);
    if (known != m_pictures.constEnd())
        return known.value();
    if (!m_asked.contains(file)) {
        // Names count before their outcome is known, so missing and refused ones use the budget
        // too. A name already counted may be tried again when the budget is full.
        if (m_asked.size() >= m_maxPictures)
            return QVariant();
        m_asked.insert(file);
    }

    QImage image;
    switch (PictureFile::read(m_folder, file, &image)) {
    case PictureFile::Status::Missing:
        m_missing.insert(file);
        return QVariant(); // looked for again next time: its fetch may still be running
    case PictureFile::Status::Refused:
        m_missing.remove(file);
        m_pictures.insert(file, QVariant());
        return QVariant();
    case PictureFile::Status::Read:
        m_missing.remove(file);
        break;
    }
    const qint64 pixels = qint64(image.width()) * image.height();
    // By default four pictures of 25 million pixels just fit and a fifth does not. The one left
    // out is kept as an empty value, so it is not decoded again, and adds nothing to the total.
    if (m_pixels + pixels > m_maxPixels) {
        m_pictures.insert(file, QVariant());
        return QVariant();
    }
    m_pixels += pixels;
    // Picture backgrounds take pixmaps only on the user-interface thread.
    const QVariant picture = onGuiThread() ? QVariant(QPixmap::fromImage(image)) : QVariant(image);
    m_pictures.insert(file, picture);
    return picture;
}

#include "RichText.moc"
