// The video surface interface. The media window (player/WMain) drives either surface the
// same way; every call comes from the user-interface thread.
//
//   MVideoC  raster painter, draws rgb32 frames that the video graph already scaled to
//            the surface's size, one to one.
//   MVideoG  OpenGL widget, uploads the three planes of a YUV 4:2:0 frame and converts
//            colour in a fragment shader; the GPU scales.
//
// Frames reach the surface through the queued Paint signal, so the playback thread has
// given each one up before the surface takes it.
#pragma once

#include <QPoint>
#include <QSize>

extern "C" {
#include <libavutil/frame.h>
}

class QWidget;

class MVideo
{
public:
    // Frees the held frame.
    virtual ~MVideo() { av_frame_free(&frame); }

    // Required. Places the surface inside the media window.
    virtual void setGeometry(const QPoint &position, const QSize &size) = 0;

    // Required. A new item starts: width > 0 shows the surface, 0 hides it (no picture).
    // A non-zero width also drops the held frame and remembers the size.
    virtual void setVideoSize(int width, int height) = 0;

    // Required. Takes ownership of the frame (or none, which shows black), frees the
    // previous one and schedules a repaint.
    virtual void setFrame(AVFrame *newFrame) = 0;

    // The surface as a widget, for stacking and visibility.
    virtual QWidget *widget() = 0;

    const AVFrame *heldFrame() const { return frame; }
    int shownWidth() const { return videoWidth; }
    int shownHeight() const { return videoHeight; }

protected:
    // Replaces the held frame; shared by both surfaces.
    void hold(AVFrame *newFrame)
    {
        av_frame_free(&frame);
        frame = newFrame;
    }

    AVFrame *frame = nullptr; // owned; written and read on the user-interface thread only
    int videoWidth = 0;
    int videoHeight = 0;
};
