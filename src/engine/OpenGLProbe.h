// Whether OpenGL is drawn by a graphics processor here. On a software renderer (Mesa's
// llvmpipe, Windows' GDI Generic) every step of the OpenGL surface runs on the CPU, and
// the toolkit composes the whole window through OpenGL on top: the OpenGL surface then
// costs several times what the raster surface does. Where this answers false, the `vgpu`
// setting falls back to the raster surface, as mpv's OpenGL output refuses software
// renderers unless told otherwise.
//
// User-interface thread. The first call may create a small OpenGL context to read the
// renderer's name; the answer is kept for the run.
#pragma once

#include <QString>

namespace OpenGLProbe {

bool hardware();
// True for the renderer names of the known software rasterisers.
bool isSoftwareRenderer(const QString &renderer);
// Tests: replaces the answer (1 hardware, 0 software), -1 asks the system again.
void setAnswerForTests(int answer);

} // namespace OpenGLProbe
