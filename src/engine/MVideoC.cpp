#include "engine/MVideoC.h"

#include "engine/PlaybackStats.h"

#include <QPainter>

extern "C" {
#include <libavutil/macros.h>
#include <libavutil/mem.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

MVideoC::MVideoC(QWidget *parent) : QWidget(parent)
{
    // Every pixel is painted (picture or black): nothing beneath is drawn first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
}

MVideoC::~MVideoC()
{
    sws_freeContext(m_converter);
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
    ++m_frameNumber;
    update();
}

const QImage &MVideoC::converted(const QSize &size)
{
    static const QImage none;
    const bool yuv = frame->format == AV_PIX_FMT_YUV420P || frame->format == AV_PIX_FMT_YUVJ420P;
    if (!yuv || !frame->data[0] || !frame->data[1] || !frame->data[2] || frame->width <= 0 || frame->height <= 0
        || size.isEmpty())
        return none;
    if (m_convertedNumber == m_frameNumber && m_picture.size() == size)
        return m_picture;
    if (m_picture.size() != size) {
        // The converter writes whole groups of pixels: lines padded to 64 bytes and a spare
        // line at the end keep its last group inside the buffer.
        const int bytesPerLine = FFALIGN(size.width() * 4, 64);
        auto *bits = static_cast<uchar *>(av_malloc(size_t(bytesPerLine) * size_t(size.height() + 1)));
        if (!bits)
            return none;
        m_picture = QImage(bits, size.width(), size.height(), bytesPerLine, QImage::Format_RGB32, av_free, bits);
    }
    // The graph has scaled the picture to this size already; only a picture that comes
    // while the size changes is scaled here.
    m_converter = sws_getCachedContext(m_converter, frame->width, frame->height, AVPixelFormat(frame->format),
                                       size.width(), size.height(), AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr,
                                       nullptr, nullptr);
    if (!m_converter)
        return none;
    uint8_t *out[4] = {m_picture.bits(), nullptr, nullptr, nullptr};
    const int outLines[4] = {int(m_picture.bytesPerLine()), 0, 0, 0};
    sws_scale(m_converter, frame->data, frame->linesize, 0, frame->height, out, outLines);
    m_convertedNumber = m_frameNumber;
    return m_picture;
}

void MVideoC::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (frame && frame->data[0] && frame->format == AV_PIX_FMT_RGB32 && frame->linesize[0] >= 4 * frame->width) {
        // Wraps the frame's memory; the frame outlives the painter.
        const QImage image(frame->data[0], frame->width, frame->height, frame->linesize[0], QImage::Format_RGB32);
        p.drawImage(m_paintRect, image);
        PlaybackStats::picturePainted();
        return;
    }
    const QImage *picture = frame ? &converted(m_paintRect.size()) : nullptr;
    if (!picture || picture->isNull()) {
        // No frame, or one of a format this surface cannot read.
        p.fillRect(m_paintRect, Qt::black);
        return;
    }
    p.drawImage(m_paintRect.topLeft(), *picture);
    PlaybackStats::picturePainted();
}
