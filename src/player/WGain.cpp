/*
 * Keeps the volume level in the slider alone and derives the rest from it. step and toggleMute
 * just set the slider; its valueChanged then updates the remembered audible level, the icon and
 * the accessible description, and goes out as the control's own signal.
 */
#include "player/WGain.h"

#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QRegularExpression>

#include "widgets/BButton.h"
#include "widgets/SVGIconEngine.h"
#include "widgets/WSlider.h"

WGain::WGain(QWidget *parent) : QWidget(parent)
{
    setFixedSize(collapsedWidth, 42);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_mute = new BButton(QStringLiteral("volume"), tr("Mute/Unmute"), 24, 42, 0, 14);
    row->addWidget(m_mute);
    m_slider = new WSlider(this);
    m_slider->setRange(0, 100);
    m_slider->setValue(50);
    m_slider->setFixedHeight(28);
    m_slider->setAccessibleName(tr("Volume"));
    m_slider->hide();
    row->addWidget(m_slider, 0, Qt::AlignVCenter);

    QFile file(QStringLiteral(":/img/volume.svg"));
    if (file.open(QIODevice::ReadOnly))
        m_svg = file.readAll();
    // Called directly, because the value 50 was set before the connections below exist.
    updateIcon(m_slider->value());

    // The slider's first value is its default, not a level anyone set.
    connect(m_slider, &QSlider::valueChanged, this, [this](int v) {
        if (v > 0)
            m_audible = v;
    });
    connect(m_slider, &QSlider::valueChanged, this, &WGain::updateIcon);
    connect(m_slider, &QSlider::valueChanged, this, &WGain::valueChanged);
    connect(m_mute, &QPushButton::clicked, this, &WGain::toggleMute);
}

int WGain::value() const
{
    return m_slider->value();
}

void WGain::step(int n, bool relative)
{
    m_slider->setValue(relative ? m_slider->value() + n : n);
}

QByteArray WGain::volumeSvg(const QByteArray &svg, int v)
{
    // Both styles are replaced in one pass: replacing one after the other would turn the
    // first wave's "opacity: 0;" at level 0 into the second wave's value.
    const QString text = QString::fromUtf8(svg);
    // The first wave fades in over 0 to 50, the second over 50 to 100. Level 25 gives 0.5 and
    // -0.5, level 75 gives 1.5 and 0.5; SVG clamps opacity to 0 to 1.
    const QString first = QStringLiteral("opacity: %1;").arg(v / 50.0);
    const QString second = QStringLiteral("opacity: %1;").arg((v - 50) / 50.0);
    static const QRegularExpression styles(QStringLiteral("opacity: ([01]);"));
    QString out;
    int from = 0;
    for (auto it = styles.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += text.midRef(from, match.capturedStart() - from);
        out += match.capturedRef(1) == QLatin1String("1") ? first : second;
        from = match.capturedEnd();
    }
    out += text.midRef(from);
    return out.toUtf8();
}

void WGain::updateIcon(int v)
{
    m_slider->setAccessibleDescription(QStringLiteral("%1%").arg(v));
    // If the SVG could not be read, the button keeps its named icon; the description is already up
    // to date.
    if (m_svg.isEmpty())
        return;
    m_iconSvg = volumeSvg(m_svg, v);
    m_mute->setIcon(QIcon(new SVGIconEngine(m_iconSvg)));
}

void WGain::toggleMute()
{
    // Muting from 30 sets the slider to 0, which m_audible ignores, so the next click brings 30
    // back.
    step(m_slider->value() <= 0 ? restoreLevel() : 0, false);
}

void WGain::enterEvent(QEvent *event)
{
    // The width is fixed, so the layout cannot make room for the slider by itself; leaveEvent sets
    // it back.
    setFixedWidth(expandedWidth);
    m_slider->show();
    QWidget::enterEvent(event);
}

void WGain::leaveEvent(QEvent *event)
{
    m_slider->hide();
    setFixedWidth(collapsedWidth);
    QWidget::leaveEvent(event);
}
