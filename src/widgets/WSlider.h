// Horizontal slider that paints a thin bar in three layers (groove, buffered, played) with
// a two-pixel gap at each chapter start. Presses past the buffered end are refused (and
// reported, so the bar's owner can say why) and drags stop there, so the seek bar only
// reaches what has been downloaded. With pointer hints on it also reports where the pointer
// is, for a label of its owner's.
#pragma once

#include <QColor>
#include <QProxyStyle>
#include <QSlider>
#include <QVector>

#include "engine/MediaItem.h"

// A left click sets the slider to the clicked value at once instead of paging.
class SClickable : public QProxyStyle
{
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};

class WSlider : public QSlider
{
    Q_OBJECT
public:
    struct Span {
        int left;
        int right; // inclusive
        QColor color;
        bool operator==(const Span &o) const { return left == o.left && right == o.right && color == o.color; }
    };

    explicit WSlider(QWidget *parent = nullptr);

    // seconds playable so far; the fraction is seconds / maximum.
    void setAvailable(int seconds);
    void setAvailableFraction(double fraction);
    double availableFraction() const { return m_available; }
    void setChapters(const QVector<Chapter> &chapters);
    const QVector<Chapter> &chapters() const { return m_chapters; }

    // The bar's layers, bottom first, for a bar of the given width.
    QVector<Span> spans(int width) const;
    // Title of the chapter under x, or "" when there is none.
    QString chapterAt(int x) const;
    // The value a left click at x sets.
    int valueAt(int x) const;

    // Mouse tracking with pointerMoved and pointerLeft.
    void setPointerHints(bool on);
    bool pointerHints() const { return m_hints; }

    static QColor grooveColor() { return QColor(0x55, 0x55, 0x55); }
    static QColor bufferedColor() { return QColor(0xCC, 0xCC, 0xCC); }
    static QColor playedColor();

signals:
    // The pointer over the bar, at x (while dragging, clamped to the buffered end).
    void pointerMoved(int x);
    void pointerLeft();
    // A press at x past the buffered end, refused.
    void refused(int x);

protected:
    void paintEvent(QPaintEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    double bufferedEnd() const { return width() * m_available; }

    double m_available = 1.0;
    bool m_hints = false;
    QVector<Chapter> m_chapters;
};
