// Raster video surface: paints the frames of the video graph, black without a frame.
//
// The graph delivers YUV 4:2:0 pictures already scaled to the surface's size: they queue
// at 1.5 bytes a pixel instead of 4, and the conversion to 32-bit RGB is made here, for
// the pictures that are painted only (a picture replaced before the paint is never
// converted). A picture of the surface's size is converted band by band into one small
// image and each band drawn one to one, so no second full-size copy of the picture is
// kept; only the bands inside the area to paint are converted. A picture of another size
// (while the window is resized) is scaled into an image of the surface's size. 32-bit
// RGB frames are drawn as they are.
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
    explicit MVideoC(QWidget *parent = nullptr);
    ~MVideoC() override;

    void setGeometry(const QPoint &position, const QSize &size) override;
    void setVideoSize(int width, int height) override;
    void setFrame(AVFrame *newFrame) override;
    QWidget *widget() override { return this; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool isYuv() const;
    // Draws the rows of the held frame (of the surface's size) that `area` needs.
    void paintBands(QPainter &painter, const QRect &area);
    // The held frame scaled to `size` as 32-bit RGB; a null image on failure.
    const QImage &scaled(const QSize &size);

    QRect m_paintRect;             // local rectangle, cached by setGeometry
    QImage m_band;                 // one band of converted rows
    QImage m_picture;              // the held frame scaled, when its size is not the surface's
    quint64 m_frameNumber = 0;     // counts setFrame calls
    quint64 m_scaledNumber = 0;    // the frame m_picture holds
    SwsContext *m_bandConverter = nullptr;  // bandRows rows of the surface's width
    SwsContext *m_lastConverter = nullptr;  // the shorter last band
    SwsContext *m_scaler = nullptr;
};
