// Raster video surface: paints rgb32 frames one to one, black without a frame.
#pragma once

#include <QRect>
#include <QWidget>

#include "engine/MVideo.h"

class MVideoC : public QWidget, public MVideo
{
    Q_OBJECT
public:
    explicit MVideoC(QWidget *parent = nullptr);

    void setGeometry(const QPoint &position, const QSize &size) override;
    void setVideoSize(int width, int height) override;
    void setFrame(AVFrame *newFrame) override;
    QWidget *widget() override { return this; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect m_paintRect; // local rectangle, cached by setGeometry
};
