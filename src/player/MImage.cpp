/*
 * Reads a named picture, prepares a blurred copy once, and paints both on each paint event.
 * setFolder() only stores the folder, so it has to come before the setImage() that reads from it.
 * The two rectangle functions work from the widget's current size, so a resize needs no new blur.
 */
#include "player/MImage.h"

#include "widgets/PictureFile.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPainter>

MImage::MImage(QWidget *parent) : QFrame(parent)
{
    hide();
}

void MImage::setFolder(const QString &folder)
{
    m_folder = folder;
}

void MImage::setImage(const QString &name)
{
    // Names come from the course documents: only pictures of the picture folder itself.
    const QImage image = PictureFile::read(m_folder, name);
    // Both images are dropped, so a failed read does not leave the previous item's picture behind.
    if (image.isNull()) {
        m_image = QImage();
        m_blurred = QImage();
        hide();
        return;
    }
    m_image = image;
    m_blurred = blur(image, 60);
    show();
    // show() alone repaints nothing when the overlay is already visible with another picture.
    update();
}

QImage MImage::blur(const QImage &image, qreal radius)
{
    // The graphics-effect blur is the toolkit's own; a scene renders it off screen.
    QGraphicsScene scene;
    // The scene takes over the item and the item its effect, so both go when the scene leaves
    // scope.
    auto *item = new QGraphicsPixmapItem(QPixmap::fromImage(image));
    auto *effect = new QGraphicsBlurEffect;
    effect->setBlurRadius(radius);
    effect->setBlurHints(QGraphicsBlurEffect::QualityHint);
    item->setGraphicsEffect(effect);
    scene.addItem(item);
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    // The source is given as the image's own rectangle, because the blur spreads beyond it;
    // rendering the whole scene would shrink the picture to fit the spread.
    scene.render(&painter, QRectF(), QRectF(0, 0, image.width(), image.height()));
    return out;
}

QRect MImage::backdropRect(int w, int h)
{
    // A square on the longer side, slightly enlarged, covers the whole overlay. For 800 x 450, e
    // is 800 and m is 13, giving x -13, y -175, width 813 and height 826.
    const int e = qMax(w, h);
    const int m = e / 60;
    return QRect((w - e) / 2 - m, (h - e) / 2, e + m, e + 2 * m);
}

QRect MImage::pictureRect(int w, int h)
{
    // The square takes about two thirds of the shorter side, centred. For 800 x 450, g is 450 and
    // t is 150, giving a 300 x 300 square at 250, 75.
    const int g = qMin(w, h);
    const int t = g / 3;
    return QRect((w + t - g) / 2, (h + t - g) / 2, g - t, g - t);
}

void MImage::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.setOpacity(0.8);
    // drawImage() stretches the image to fill the rectangle, so a picture that is not square loses
    // its proportions in both layers.
    p.drawImage(backdropRect(width(), height()), m_blurred);
    p.setOpacity(1.0);
    p.drawImage(pictureRect(width(), height()), m_image);
}
