// How a video stream asks to be turned for display: the display matrix it carries (or,
// from older demuxers, a "rotate" tag in clockwise degrees). A tavrel file has no such
// field, so the packer turns the pictures themselves while it encodes them.
#pragma once

#include <QString>

extern "C" {
#include <libavformat/avformat.h>
}

namespace TavrelPack {

struct DisplayTurn {
    int quarters = 0; // counter-clockwise quarter turns, 0 to 3
    QString error;    // a turn the packer cannot apply (a mirror, an odd angle); quarters is 0 then

    bool none() const { return quarters == 0; }
    bool swapsSize() const { return quarters % 2 != 0; }
    int degrees() const { return quarters * 90; }
    // Filter chain that turns decoded pictures upright; empty for none().
    QString filter() const;
};

DisplayTurn displayTurn(const AVStream *stream);

} // namespace TavrelPack
