// Icon engine that draws one SVG document held as bytes, so an icon can be recoloured
// or changed by editing its SVG text (the volume icon follows the level this way).
#pragma once

#include <QByteArray>
#include <QIconEngine>

class SVGIconEngine : public QIconEngine
{
public:
    explicit SVGIconEngine(const QByteArray &svg);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;

    const QByteArray &svg() const { return m_svg; }

private:
    QByteArray m_svg;
};
