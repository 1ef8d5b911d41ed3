// Speed control: a label with the speed and a slider of 36 steps (0.5x to 4.0x) that
// unfolds while the pointer is over the control.
#pragma once

#include <QWidget>

class QLabel;
class WSlider;

class WRate : public QWidget
{
    Q_OBJECT
public:
    explicit WRate(QWidget *parent = nullptr);

    // value = n, or value + n when relative; the slider keeps it within 0..35.
    void step(int n, bool relative);
    int value() const;
    void setLabel(const QString &text);

    QLabel *label() const { return m_label; }
    WSlider *slider() const { return m_slider; }

    // Speed factor of step v: 5 is 1.0.
    static double speed(int v) { return (v + 5) / 10.0; }
    // "1.0x", "1.5x", "4.0x".
    static QString speedText(int v);

    static constexpr int collapsedWidth = 36;
    static constexpr int expandedWidth = 170;

signals:
    void valueChanged(int value);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    WSlider *m_slider;
    QLabel *m_label;
};
