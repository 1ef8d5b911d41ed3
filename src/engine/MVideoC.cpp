#include "engine/MVideoC.h"

#include "engine/PlaybackStats.h"

#include <QPaintEvent>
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
    sws_freeContext(m_bandConverter);
    sws_freeContext(m_lastConverter);
    sws_freeContext(m_scaler);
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

namespace {

constexpr int bandRows = 32; // even: every band starts on a chroma row

// An RGB32 image whose lines are padded to 64 bytes with a spare line at the end: the
// converter writes whole groups of pixels, and its last group stays inside the buffer.
QImage paddedImage(const QSize &size)
{
    const int bytesPerLine = FFALIGN(size.width() * 4, 64);
    auto *bits = static_cast<uchar *>(av_malloc(size_t(bytesPerLine) * size_t(size.height() + 1)));
    if (!bits)
        return QImage();
    return QImage(bits, size.width(), size.height(), bytesPerLine, QImage::Format_RGB32, av_free, bits);
}

} // namespace

bool MVideoC::isYuv() const
{
    return frame && (frame->format == AV_PIX_FMT_YUV420P || frame->format == AV_PIX_FMT_YUVJ420P) && frame->data[0]
           && frame->data[1] && frame->data[2] && frame->width > 0 && frame->height > 0;
}

void MVideoC::paintBands(QPainter &painter, const QRect &area)
{
    const int width = frame->width;
    const int height = frame->height;
    if (m_band.width() != width)
        m_band = paddedImage(QSize(width, bandRows));
    if (m_band.isNull())
        return;
    const AVPixelFormat format = AVPixelFormat(frame->format);
    const int first = qMax(0, area.top()) / bandRows * bandRows;
    const int end = qMin(height, area.bottom() + 1);
    for (int y = first; y < end; y += bandRows) {
        const int rows = qMin(bandRows, height - y);
        SwsContext *&converter = rows == bandRows ? m_bandConverter : m_lastConverter;
        converter = sws_getCachedContext(converter, width, rows, format, width, rows, AV_PIX_FMT_RGB32, SWS_BILINEAR,
                                         nullptr, nullptr, nullptr);
        if (!converter)
            return;
        // Each band is a picture of its own: its rows of the three planes.
        const uint8_t *const in[4] = {frame->data[0] + y * frame->linesize[0],
                                      frame->data[1] + (y / 2) * frame->linesize[1],
                                      frame->data[2] + (y / 2) * frame->linesize[2], nullptr};
        uint8_t *const out[4] = {m_band.bits(), nullptr, nullptr, nullptr};
        const int outLines[4] = {int(m_band.bytesPerLine()), 0, 0, 0};
        sws_scale(converter, in, frame->linesize, 0, rows, out, outLines);
        painter.drawImage(QPoint(0, y), m_band, QRect(0, 0, width, rows));
    }
}

const QImage &MVideoC::scaled(const QSize &size)
{
    static const QImage none;
    if (m_scaledNumber == m_frameNumber && m_picture.size() == size)
        return m_picture;
    if (m_picture.size() != size)
        m_picture = paddedImage(size);
    m_scaler = sws_getCachedContext(m_scaler, frame->width, frame->height, AVPixelFormat(frame->format), size.width(),
                                    size.height(), AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (m_picture.isNull() || !m_scaler)
        return none;
    uint8_t *const out[4] = {m_picture.bits(), nullptr, nullptr, nullptr};
    const int outLines[4] = {int(m_picture.bytesPerLine()), 0, 0, 0};
    sws_scale(m_scaler, frame->data, frame->linesize, 0, frame->height, out, outLines);
    m_scaledNumber = m_frameNumber;
    return m_picture;
}

void MVideoC::paintEvent(QPaintEvent *event)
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
    if (!isYuv() || m_paintRect.isEmpty()) {
        // No frame, or one of a format this surface cannot read.
        p.fillRect(m_paintRect, Qt::black);
        return;
    }
    if (frame->width == m_paintRect.width() && frame->height == m_paintRect.height()) {
        // The large image of another size is not needed any more.
        m_picture = QImage();
        paintBands(p, event->rect());
    } else {
        const QImage &picture = scaled(m_paintRect.size());
        if (picture.isNull()) {
            p.fillRect(m_paintRect, Qt::black);
            return;
        }
        p.drawImage(m_paintRect.topLeft(), picture);
    }
    PlaybackStats::picturePainted();
}
