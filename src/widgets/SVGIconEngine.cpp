/*
 * Keeps an icon as SVG bytes and parses them anew for each painting; pixmap() goes through paint()
 * too.
 */
#include "widgets/SVGIconEngine.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

SVGIconEngine::SVGIconEngine(const QByteArray &svg) : m_svg(svg) {}

void SVGIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State)
{
    QSvgRenderer renderer(m_svg);
    renderer.render(painter, rect);
}

QPixmap SVGIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the drawing need not cover them all.
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    }
    return QPixmap::fromImage(image, Qt::NoFormatConversion);
}

QIconEngine *SVGIconEngine::clone() const
{
    return new SVGIconEngine(m_svg);
}
