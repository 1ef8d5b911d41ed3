// Raster video surface: paints the frames of the video graph, black without a frame.
//
// The graph delivers planar YUV pictures scaled down to the surface's size, or at the
// video's own size when the surface is as large or larger: they queue at 1.5 or 2 bytes
// a pixel instead of 4. This surface enlarges a smaller picture itself (with the scaler
// of its quality level, into one 4:2:2 picture of its size) and converts to 32-bit RGB
// only what it paints (a picture replaced before the paint is never converted): band by
// band into one small image, each band drawn one to one, only the bands inside the area
// to paint. 32-bit RGB frames are drawn as they are.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

#include "engine/MVideo.h"

struct SwsContext;
class QPainter;

class MVideoC : public QWidget, public MVideo
{
    Q_OBJECT
public:
    // quality: the vquality level, the scaler used to enlarge (1 bicubic, 2 bilinear,
    // 3 nearest neighbour).
    explicit MVideoC(QWidget *parent = nullptr, int quality = 1);
    ~MVideoC() override;

    void setGeometry(const QPoint &position, const QSize &size) override;
    void setVideoSize(int width, int height) override;
    void setFrame(AVFrame *newFrame) override;
    QWidget *widget() override { return this; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool isYuv() const;
    // Draws the rows of `picture` (of the surface's size) that `area` needs.
    void paintBands(QPainter &painter, const AVFrame *picture, const QRect &area);
    // The held frame scaled to `size` (4:2:2); none on failure.
    const AVFrame *scaled(const QSize &size);

    const int m_scaleFlags;
    QRect m_paintRect;             // local rectangle, cached by setGeometry
    QImage m_band;                 // one band of converted rows
    AVFrame *m_scaled = nullptr;   // the held frame scaled, when its size is not the surface's
    quint64 m_frameNumber = 0;     // counts setFrame calls
    quint64 m_scaledNumber = 0;    // the frame m_scaled holds
    SwsContext *m_bandConverter = nullptr;  // bandRows rows of the surface's width
    SwsContext *m_lastConverter = nullptr;  // the shorter last band
    SwsContext *m_scaler = nullptr;
};
