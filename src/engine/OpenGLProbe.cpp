/*
 * Decides whether OpenGL is hardware-drawn by making a short-lived context on an offscreen surface
 * and matching its renderer name against known software rasterisers. hardware() takes a forced
 * answer first, then the kept one, and only then asks the system. Whatever keeps the question from
 * being answered, such as no QGuiApplication or a context that cannot be made current, counts as
 * software.
 */
#include "engine/OpenGLProbe.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace {

int forced = -1;
int answer = -1;

bool envSaysSoftware()
{
    // Mesa's documented switches for its software rasterisers.
    const QByteArray always = qgetenv("LIBGL_ALWAYS_SOFTWARE").trimmed().toLower();
    if (!always.isEmpty() && always != "0" && always != "false")
        return true;
    const QByteArray driver = qgetenv("GALLIUM_DRIVER").trimmed().toLower();
    return driver == "llvmpipe" || driver == "softpipe" || driver == "swr";
}

bool askTheRenderer()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()) || envSaysSoftware())
        return false;
    QOpenGLContext context;
    if (!context.create())
        return false;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return false;
    // The name can only be read while the context is current. A null result becomes an empty
    // string, which the return below treats as not hardware.
    const auto *name = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    const QString renderer = QString::fromLatin1(name ? name : "");
    context.doneCurrent();
    return !renderer.isEmpty() && !OpenGLProbe::isSoftwareRenderer(renderer);
}

} // namespace

namespace OpenGLProbe {

bool hardware()
{
    if (forced >= 0)
        return forced != 0;
    if (answer < 0)
        answer = askTheRenderer() ? 1 : 0;
    return answer != 0;
}

bool isSoftwareRenderer(const QString &renderer)
{
    static const char *const software[] = {"llvmpipe", "softpipe", "software rasterizer", "swrast", "swr",
                                           "gdi generic", "microsoft basic render"};
    // Drivers add details around the name, so this looks for a lower-case substring: "llvmpipe
    // (LLVM ...)" matches "llvmpipe".
    const QString name = renderer.toLower();
    for (const char *s : software)
        if (name.contains(QLatin1String(s)))
            return true;
    return false;
}

void setAnswerForTests(int value)
{
    forced = value;
}

} // namespace OpenGLProbe
