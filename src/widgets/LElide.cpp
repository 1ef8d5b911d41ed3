/*
 * Leaves painting to QLabel while the whole text fits, and otherwise draws a shortened copy within
 * the same frame and margins, with shownText() deciding which.
 */
#include "widgets/LElide.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

LElide::LElide(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    // Widths are measured and cut on the string as written, so it must not be read as markup.
    setTextFormat(Qt::PlainText);
}

QRect LElide::textRoom() const
{
    return contentsRect().adjusted(margin(), margin(), -margin(), -margin());
}

QString LElide::shownText() const
{
    const QFontMetrics metrics(font());
    const int room = textRoom().width();
    if (metrics.horizontalAdvance(text()) <= room)
        return text();
    // Margins wider than the label make the room negative; it counts as 0 then.
    return metrics.elidedText(text(), Qt::ElideRight, qMax(room, 0));
}

QSize LElide::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

void LElide::paintEvent(QPaintEvent *event)
{
    const QString shown = shownText();
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    QStyleOption option;
    option.initFrom(this);
    style()->drawItemText(&painter, textRoom(), QStyle::visualAlignment(layoutDirection(), alignment()),
                          option.palette, isEnabled(), shown, foregroundRole());
}
