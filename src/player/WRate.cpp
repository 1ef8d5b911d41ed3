/*
 * Speed control that folds down to its label: enter and leave events switch the width, while
 * dragging and step() both act on the slider, whose change signal refreshes the label and is then
 * passed on.
 */
#include "player/WRate.h"

#include <QHBoxLayout>
#include <QLabel>

#include "widgets/WSlider.h"

WRate::WRate(QWidget *parent) : QWidget(parent)
{
    setFixedSize(collapsedWidth, 40);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 14);
    m_slider = new WSlider(this);
    m_slider->setRange(0, 35);
    // Set before the connections below exist, so no signal reaches the label; it is built with the
    // same 5.
    m_slider->setValue(5);
    m_slider->setAccessibleName(tr("Speed"));
    m_slider->hide();
    row->addWidget(m_slider);
    m_label = new QLabel(speedText(5), this);
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // As wide as collapsedWidth, so the label alone fills the folded control.
    m_label->setFixedSize(36, 16);
    m_label->setStyleSheet(QStringLiteral("background: #DDD; color: #111; border-radius: 3px; "
                                          "font-size: 12px; padding: 2px 3px; font-weight: bold"));
    row->addWidget(m_label, 0, Qt::AlignRight);
    m_slider->setAccessibleDescription(m_label->text());

    // The label follows the slider itself, so it is right however the value was set.
    connect(m_slider, &QSlider::valueChanged, this, [this](int v) { setLabel(speedText(v)); });
    // Connected second: slots run in connection order, so receivers find the label already
    // updated.
    connect(m_slider, &QSlider::valueChanged, this, &WRate::valueChanged);
}

QString WRate::speedText(int v)
{
    return QString::asprintf("%01.1fx", speed(v));
}

int WRate::value() const
{
    return m_slider->value();
}

void WRate::step(int n, bool relative)
{
    // At 0, step(-1, true) asks for -1, stays at 0 and emits no valueChanged.
    m_slider->setValue(relative ? m_slider->value() + n : n);
}

void WRate::setLabel(const QString &text)
{
    m_label->setText(text);
    m_slider->setAccessibleDescription(text);
}

void WRate::enterEvent(QEvent *event)
{
    setFixedWidth(expandedWidth);
    m_slider->show();
    QWidget::enterEvent(event);
}

void WRate::leaveEvent(QEvent *event)
{
    m_slider->hide();
    setFixedWidth(collapsedWidth);
    QWidget::leaveEvent(event);
}
