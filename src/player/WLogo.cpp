/*
 * Puts the logo, the name and the version in a column, centred by equal stretches above and below.
 * The logo is drawn once, in the constructor, for the pixel ratio the widget has then.
 */
#include "player/WLogo.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "resources/BuildSettings.h"

namespace {
// The logo resource may be an SVG or a plain image; what the SVG renderer rejects is loaded as a
// pixmap and scaled to fit the square.
QPixmap logoPixmap(int side, qreal ratio)
{
    const QString path = QStringLiteral(":/skin/logo");
    QSvgRenderer svg(path);
    if (!svg.isValid())
        return QPixmap(path).scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // At ratio 2 a side of 150 gives 300 pixels, and setting the ratio below makes them show as
    // 150 again, but sharp.
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    svg.render(&painter);
    painter.end();
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}
} // namespace

WLogo::WLogo(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background: #000"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch();

    auto *logo = new QLabel(this);
    logo->setFixedSize(150, 150);
    logo->setPixmap(logoPixmap(150, devicePixelRatioF()));
    column->addWidget(logo, 0, Qt::AlignHCenter);
    column->addSpacing(10);

    m_name = new QLabel(QString::fromLatin1(Build::appName), this);
    m_name->setStyleSheet(QStringLiteral("font-size: 32px; font-weight:bold; height: 5px"));
    column->addWidget(m_name, 0, Qt::AlignHCenter);
    m_version = new QLabel(tr("Version ") + QString::fromLatin1(Build::appVersion), this);
    m_version->setStyleSheet(QStringLiteral("font-size: 15px"));
    column->addWidget(m_version, 0, Qt::AlignHCenter);
    column->addStretch();
}
