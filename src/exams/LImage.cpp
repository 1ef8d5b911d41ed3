/*
 * Loads a picture once, remembers its size, and recomputes the label's height from its width on
 * each resize.
 */
#include "exams/LImage.h"

#include "widgets/PictureFile.h"

#include <QPixmap>
#include <QResizeEvent>

LImage::LImage(const QString &folder, const QString &name, QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("image"));
    setScaledContents(true);
    // An explicit minimum overrides the pixmap's size hint, so layouts can shrink the label.
    setMinimumSize(1, 1);
    const QImage picture = PictureFile::read(folder, name);
    if (!picture.isNull()) {
        m_width = picture.width();
        m_height = picture.height();
        setPixmap(QPixmap::fromImage(picture));
    }
}

// An 800 x 600 picture at width 400 gets height 300.
void LImage::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // Without a picture there are no proportions to keep.
    if (m_width > 0)
        setFixedHeight(int(qint64(event->size().width()) * m_height / m_width));
}
