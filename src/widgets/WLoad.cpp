/*
 * Turns a looping two-second animation into a moving arc. setProgress stores the progress, then
 * starts the animation and shows the widget, or stops and hides it from 1 upwards. Each tick
 * schedules a paint through step, and paintEvent works out the angles afresh from the animation,
 * so none are stored.
 */
#include "widgets/WLoad.h"

#include <QPainter>
#include <QPaintEvent>

WLoad::WLoad(QWidget *parent, int diameter, int ringWidth, int textSize, const QColor &ring,
             const QColor &background)
    : QWidget(parent), m_diameter(diameter), m_ringWidth(ringWidth), m_textSize(textSize),
      m_ring(ring), m_background(background)
{
    // The pen is centred on the arc, so half the ring width lies outside the diameter: 50 and 8
    // give 60, leaving one pixel free on each side.
    const int side = diameter + ringWidth + 2;
    setFixedSize(side, side);
    m_anim.setStartValue(0.0);
    m_anim.setEndValue(2.0);
    m_anim.setDuration(2000);
    m_anim.setLoopCount(-1);
    connect(&m_anim, &QVariantAnimation::valueChanged, this, &WLoad::step);
    hide();
}

void WLoad::setProgress(double p)
{
    m_progress = p;
    if (p >= 1) {
        hideRing();
        return;
    }
    if (!animating())
        m_anim.start();
    step();
    show();
    repaint();
}

void WLoad::hideRing()
{
    m_anim.stop();
    hide();
}

QString WLoad::text() const
{
    if (m_progress <= 0)
        return QString();
    return QStringLiteral("%1%").arg(qRound(m_progress * 100));
}

double WLoad::arcStart(double a)
{
    // At a = 2 the start is 720 and the span 45, the same arc as at a = 0, so the loop closes
    // without a jump.
    return a <= 1 ? 225 * a : 225 + 495 * (a - 1);
}

double WLoad::arcSpan(double a)
{
    return a <= 1 ? 45 + 270 * a : 315 - 270 * (a - 1);
}

void WLoad::step()
{
    const int side = m_diameter + 1;
    m_updateRect = QRect((width() - side) / 2, (height() - side) / 2, side, side);
    update(m_updateRect);
}

void WLoad::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_background.isValid())
        p.fillRect(event->rect(), m_background);

    p.setPen(QPen(m_ring, m_ringWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const double a = m_anim.currentValue().toDouble();
    const double t = m_anim.currentTime();
    const QRect square((width() - m_diameter) / 2, (height() - m_diameter) / 2, m_diameter, m_diameter);
    // Angles are in sixteenths of a degree, negative being clockwise. t keeps counting across
    // loops, so t / 2 adds a further 62.5 degrees every 2000 ms.
    p.drawArc(square, int(-t / 2 - 16 * arcStart(a)), int(-16 * arcSpan(a)));

    if (m_progress > 0) {
        p.setPen(QPen(QColor(QStringLiteral("#FFF")), m_ringWidth));
        QFont font = p.font();
        font.setPixelSize(m_textSize);
        font.setWeight(QFont::Bold);
        p.setFont(font);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
}
