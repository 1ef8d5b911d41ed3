#include "exams/LImage.h"

#include <QPixmap>
#include <QResizeEvent>

LImage::LImage(const QString &path, QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("image"));
    setScaledContents(true);
    setMinimumSize(1, 1);
    QPixmap picture;
    if (!path.isEmpty() && picture.load(path)) {
        m_width = picture.width();
        m_height = picture.height();
        setPixmap(picture);
    }
}

void LImage::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // Without a picture there are no proportions to keep.
    if (m_width > 0)
        setFixedHeight(int(qint64(event->size().width()) * m_height / m_width));
}
