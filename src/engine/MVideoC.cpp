/*
 * Paints video pictures with a raster QPainter. setFrame stores a frame and schedules a repaint,
 * and paintEvent then picks the path: an RGB32 frame is drawn straight from its own memory, a
 * planar YUV frame is converted strip by strip in paintBands, and anything else gives black. When
 * a YUV frame's size differs from the surface's, scaled first makes a fitted copy. The converters,
 * the strip image and that copy are kept between paints and replaced when sizes or formats change.
 */
#include "engine/MVideoC.h"

#include "engine/PlaybackStats.h"

#include <QPaintEvent>
#include <QPainter>

extern "C" {
#include <libavutil/macros.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <iterator>

namespace {
// Any value other than 2 or 3 selects bicubic. The flag serves scaled() only; paintBands passes
// its own.
int scaleFlags(int quality)
{
    return quality == 3 ? SWS_POINT : quality == 2 ? SWS_BILINEAR : SWS_BICUBIC;
}
} // namespace

MVideoC::MVideoC(QWidget *parent, int quality) : QWidget(parent), m_scaleFlags(scaleFlags(quality))
{
    // Every pixel is painted (picture or black): nothing beneath is drawn first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
}

MVideoC::~MVideoC()
{
    // Contexts never created are still null, which these calls accept. The held frame is freed by
    // the base class.
    sws_freeContext(m_bandConverter);
    sws_freeContext(m_lastConverter);
    sws_freeContext(m_scaler);
    av_frame_free(&m_scaled);
}

void MVideoC::setGeometry(const QPoint &position, const QSize &size)
{
    QWidget::setGeometry(QRect(position, size));
    // In the widget's own coordinates, hence the origin at 0,0 whatever the position in the
    // window.
    m_paintRect = QRect(0, 0, size.width(), size.height());
}

void MVideoC::setVideoSize(int width, int height)
{
    setVisible(width > 0);
    if (width != 0) {
        // The frame number can stay as it is: without a frame, paintEvent fills black before it
        // would ask scaled() for the old copy.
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
    // Identifies the picture for scaled(). Comparing pointers would not do, since a new frame may
    // get the address of a freed one.
    ++m_frameNumber;
    update();
}

namespace {

constexpr int bandRows = 32; // even: every band starts on a chroma row of 4:2:0 too

// An RGB32 image whose lines are padded to 64 bytes with a spare line at the end: the
// converter writes whole groups of pixels, and its last group stays inside the buffer.
QImage paddedImage(const QSize &size)
{
    // A width of 854 takes 3416 bytes, padded to 3456.
    const int bytesPerLine = FFALIGN(size.width() * 4, 64);
    auto *bits = static_cast<uchar *>(av_malloc(size_t(bytesPerLine) * size_t(size.height() + 1)));
    if (!bits)
        return QImage();
    // The image owns the buffer from here: av_free runs when its last copy is gone.
    return QImage(bits, size.width(), size.height(), bytesPerLine, QImage::Format_RGB32, av_free, bits);
}

} // namespace

bool MVideoC::isYuv() const
{
    static const int formats[] = {AV_PIX_FMT_YUV422P, AV_PIX_FMT_YUVJ422P, AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVJ420P};
    return frame && std::find(std::begin(formats), std::end(formats), frame->format) != std::end(formats)
           && frame->data[0] && frame->data[1] && frame->data[2] && frame->width > 0 && frame->height > 0;
}

void MVideoC::paintBands(QPainter &painter, const AVFrame *picture, const QRect &area)
{
    const int width = picture->width;
    const int height = picture->height;
    // A failed allocation leaves a null image of width 0, so the next paint tries again.
    if (m_band.width() != width)
        m_band = paddedImage(QSize(width, bandRows));
    if (m_band.isNull())
        return;
    const AVPixelFormat format = AVPixelFormat(picture->format);
    const int chromaShift = av_pix_fmt_desc_get(format)->log2_chroma_h; // 1 for 4:2:0, 0 for 4:2:2
    // Rounds down to a band start. With a height of 360 and rows 70 to 100 exposed, first is 64
    // and end is 101, so the bands at 64 and 96 are drawn.
    const int first = qMax(0, area.top()) / bandRows * bandRows;
    const int end = qMin(height, area.bottom() + 1);
    for (int y = first; y < end; y += bandRows) {
        const int rows = qMin(bandRows, height - y);
        // A height of 360 ends in a band of 8 rows. With one shared context, sws_getCachedContext
        // would rebuild it at each change between 32 and 8 rows.
        SwsContext *&converter = rows == bandRows ? m_bandConverter : m_lastConverter;
        converter = sws_getCachedContext(converter, width, rows, format, width, rows, AV_PIX_FMT_RGB32, SWS_BILINEAR,
                                         nullptr, nullptr, nullptr);
        if (!converter)
            return;
        // Each band is a picture of its own: its rows of the three planes.
        const uint8_t *const in[4] = {picture->data[0] + y * picture->linesize[0],
                                      picture->data[1] + (y >> chromaShift) * picture->linesize[1],
                                      picture->data[2] + (y >> chromaShift) * picture->linesize[2], nullptr};
        uint8_t *const out[4] = {m_band.bits(), nullptr, nullptr, nullptr};
        const int outLines[4] = {int(m_band.bytesPerLine()), 0, 0, 0};
        sws_scale(converter, in, picture->linesize, 0, rows, out, outLines);
        painter.drawImage(QPoint(0, y), m_band, QRect(0, 0, width, rows));
    }
}

const AVFrame *MVideoC::scaled(const QSize &size)
{
    // Repaints of the same picture at the same size, such as after being uncovered, skip the
    // scaling.
    if (m_scaled && m_scaledNumber == m_frameNumber && m_scaled->width == size.width()
        && m_scaled->height == size.height())
        return m_scaled;
    if (!m_scaled || m_scaled->width != size.width() || m_scaled->height != size.height()) {
        av_frame_free(&m_scaled);
        m_scaled = av_frame_alloc();
        if (!m_scaled)
            return nullptr;
        m_scaled->width = size.width();
        m_scaled->height = size.height();
        // Keeps full chroma height, so paintBands uses a shift of 0 on this copy.
        m_scaled->format = AV_PIX_FMT_YUV422P;
        if (av_frame_get_buffer(m_scaled, 64) < 0) {
            av_frame_free(&m_scaled);
            return nullptr;
        }
    }
    m_scaler = sws_getCachedContext(m_scaler, frame->width, frame->height, AVPixelFormat(frame->format), size.width(),
                                    size.height(), AV_PIX_FMT_YUV422P, m_scaleFlags, nullptr, nullptr, nullptr);
    if (!m_scaler)
        return nullptr;
    sws_scale(m_scaler, frame->data, frame->linesize, 0, frame->height, m_scaled->data, m_scaled->linesize);
    m_scaledNumber = m_frameNumber;
    return m_scaled;
}

void MVideoC::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The line size test also turns away negative strides, which QImage cannot wrap.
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
    const AVFrame *picture = frame;
    if (frame->width == m_paintRect.width() && frame->height == m_paintRect.height()) {
        // The enlarged copy of an earlier size is not needed any more.
        av_frame_free(&m_scaled);
    } else {
        picture = scaled(m_paintRect.size());
        if (!picture) {
            p.fillRect(m_paintRect, Qt::black);
            return;
        }
    }
    // Only bands touching the exposed rectangle are converted.
    paintBands(p, picture, event->rect());
    PlaybackStats::picturePainted();
}
