// Position and duration label of the control bar; a click switches between the time
// played and the time left.
#pragma once

#include <QLabel>

class LTime : public QLabel
{
    Q_OBJECT
public:
    explicit LTime(QWidget *parent = nullptr);

    // A new item: its duration picks the format; the time goes back to 0.
    void setTotal(int seconds);
    void setTime(int seconds);
    void setRemaining(bool remaining);

    int total() const { return m_total; }
    int current() const { return m_current; }
    bool remaining() const { return m_remaining; }
    QString format() const { return m_format; }

    // "ss", "m:ss", "mm:ss" or "h:mm:ss" for a duration of `total` seconds.
    static QString formatFor(int total);
    // "07/45", "01:05/12:34", "-11:29/12:34", ...
    static QString timeText(int current, int total, bool remaining);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void redraw();

    int m_total = 0;
    int m_current = 0;
    bool m_remaining = false;
    QString m_format = formatFor(0);
};
