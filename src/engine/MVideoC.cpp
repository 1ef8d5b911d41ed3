#include "engine/MVideoC.h"

#include "engine/PlaybackStats.h"

#include <QImage>
#include <QPainter>

extern "C" {
#include <libavutil/pixfmt.h>
}

MVideoC::MVideoC(QWidget *parent) : QWidget(parent)
{
    hide();
}

void MVideoC::setGeometry(const QPoint &position, const QSize &size)
{
    QWidget::setGeometry(QRect(position, size));
    m_paintRect = QRect(0, 0, size.width(), size.height());
}

void MVideoC::setVideoSize(int width, int height)
{
    setVisible(width > 0);
    if (width != 0) {
        hold(nullptr);
        videoWidth = width;
        videoHeight = height;
    }
}

void MVideoC::setFrame(AVFrame *newFrame)
{
    if (newFrame)
        PlaybackStats::pictureReceived();
    hold(newFrame);
    update();
}

void MVideoC::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // A frame of another format (the surface was just swapped) would be read past its end.
    const bool drawable = frame && frame->data[0] && frame->format == AV_PIX_FMT_RGB32
                          && frame->linesize[0] >= 4 * frame->width;
    if (drawable) {
        // Wraps the frame's memory; the frame outlives the painter.
        const QImage image(frame->data[0], frame->width, frame->height, frame->linesize[0],
                           QImage::Format_RGB32);
        p.drawImage(m_paintRect, image);
        PlaybackStats::picturePainted();
    } else {
        p.fillRect(m_paintRect, Qt::black);
    }
}
