// The program's one progress ring: an arc that grows, shrinks and turns while waiting,
// with the percentage drawn in the middle once a progress is known.
#pragma once

#include <QColor>
#include <QRect>
#include <QVariantAnimation>
#include <QWidget>

class WLoad : public QWidget
{
    Q_OBJECT
public:
    // diameter D, ring width T, text size S (pixels); an invalid background means none.
    WLoad(QWidget *parent, int diameter, int ringWidth, int textSize, const QColor &ring,
          const QColor &background = QColor());

    // p >= 1 stops and hides the ring; below 1 it shows and animates.
    void setProgress(double p);
    void hideRing();

    double progress() const { return m_progress; }
    bool animating() const { return m_anim.state() == QAbstractAnimation::Running; }
    // What the ring writes in its middle: "" while the progress is 0, else "46%" and so on.
    QString text() const;

    // Arc start and span in degrees for the animation value a (0 to 2).
    static double arcStart(double a);
    static double arcSpan(double a);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void step();

    const int m_diameter;
    const int m_ringWidth;
    const int m_textSize;
    const QColor m_ring;
    const QColor m_background;
    double m_progress = 0;
    QVariantAnimation m_anim;
    QRect m_updateRect;
};
