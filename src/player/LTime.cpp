/*
 * Draws position and duration as one text. The setters store their value and redraw through
 * timeText(), which other classes can also call without a label. The format follows the duration
 * alone, so both halves keep the same shape while the item plays.
 */
#include "player/LTime.h"

#include <QTime>

LTime::LTime(QWidget *parent) : QLabel(QStringLiteral("00:00:00"), parent)
{
    setFixedSize(110, 18);
    setContentsMargins(0, 0, 0, 0);
    setStyleSheet(QStringLiteral("font-size: 14px"));
}

QString LTime::formatFor(int total)
{
    // Each limit belongs to the longer format: 59 gives "ss", 60 gives "m:ss" and 600 gives
    // "mm:ss".
    if (total < 60)
        return QStringLiteral("ss");
    if (total < 600)
        return QStringLiteral("m:ss");
    if (total < 3600)
        return QStringLiteral("mm:ss");
    return QStringLiteral("h:mm:ss");
}

QString LTime::timeText(int current, int total, bool remaining)
{
    const QString format = formatFor(total);
    const auto clock = [&](int seconds) { return QTime(0, 0).addSecs(seconds).toString(format); };
    // At 90 of 600 seconds, the time left is 510 and the text is "-08:30/10:00".
    const QString shown = remaining ? QStringLiteral("-") + clock(total - current) : clock(current);
    return shown + QStringLiteral("/") + clock(total);
}

void LTime::setTotal(int seconds)
{
    // A new item starts at its beginning.
    m_total = seconds;
    m_format = formatFor(seconds);
    // m_remaining is kept, so the choice of time left carries over to the next item.
    m_current = 0;
    redraw();
}

void LTime::setTime(int seconds)
{
    m_current = seconds;
    redraw();
}

void LTime::setRemaining(bool remaining)
{
    m_remaining = remaining;
    redraw();
}

void LTime::redraw()
{
    setText(timeText(m_current, m_total, m_remaining));
}

void LTime::mouseReleaseEvent(QMouseEvent *)
{
    setRemaining(!m_remaining);
}
