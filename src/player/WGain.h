// Volume control: the loudspeaker button (its waves follow the level) and a slider that
// unfolds while the pointer is over the control.
#pragma once

#include <QByteArray>
#include <QWidget>

class BButton;
class WSlider;

class WGain : public QWidget
{
    Q_OBJECT
public:
    explicit WGain(QWidget *parent = nullptr);

    // value = n, or value + n when relative; the slider keeps it within 0..100.
    void step(int n, bool relative);
    int value() const;
    // The mute button: an audible level goes to 0; at 0 the last audible level comes back,
    // or 50 when none is known (the stored volume was 0 at start).
    void toggleMute();
    // The level toggleMute brings back now.
    int restoreLevel() const { return m_audible > 0 ? m_audible : unmuteLevel; }

    static constexpr int unmuteLevel = 50;

    BButton *muteButton() const { return m_mute; }
    WSlider *slider() const { return m_slider; }
    // SVG text of the icon currently shown.
    QByteArray iconSvg() const { return m_iconSvg; }

    // The volume icon's SVG with its two waves faded for the level v.
    static QByteArray volumeSvg(const QByteArray &svg, int v);

    static constexpr int collapsedWidth = 42;
    static constexpr int expandedWidth = 170;

signals:
    void valueChanged(int value);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void updateIcon(int v);

    BButton *m_mute;
    WSlider *m_slider;
    QByteArray m_svg; // ":/img/volume.svg", read once
    QByteArray m_iconSvg;
    int m_audible = 0; // the last level above 0 that was set; 0 = none yet
};
