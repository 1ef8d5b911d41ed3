// Raster video surface: paints the frames of the video graph, black without a frame.
//
// The graph delivers YUV 4:2:0 pictures already scaled to the surface's size: they queue
// at 1.5 bytes a pixel instead of 4, and the conversion to 32-bit RGB is made here, once
// for each picture that is painted (a picture replaced before the paint is never
// converted). The converted picture is kept in one image of the surface's size and drawn
// one to one. 32-bit RGB frames are drawn as they are.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

#include "engine/MVideo.h"

struct SwsContext;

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
    // The held frame as 32-bit RGB of `size`; a null image for a format it cannot draw.
    const QImage &converted(const QSize &size);

    QRect m_paintRect;            // local rectangle, cached by setGeometry
    QImage m_picture;             // the held frame converted, when it is not RGB already
    quint64 m_frameNumber = 0;    // counts setFrame calls
    quint64 m_convertedNumber = 0; // the frame m_picture holds
    SwsContext *m_converter = nullptr;
};
