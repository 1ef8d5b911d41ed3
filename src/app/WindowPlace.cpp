/*
 * Turns the window's place into text and back, and fits a stored place to the screens present now.
 * The first area passed to fit() is its fallback, which is why screenAreas() has to put the
 * primary screen at the front.
 */
#include "app/WindowPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>

#include <algorithm>

namespace WindowPlace {

QString toText(const QRect &rect)
{
    return QStringLiteral("%1,%2,%3,%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

QRect fromText(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return QRect();
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts.at(i).trimmed().toInt(&ok);
        if (!ok)
            return QRect();
    }
    // QRect would accept such sizes, so they are refused here; x and y may be negative, as on a
    // screen left of the primary.
    if (values[2] <= 0 || values[3] <= 0)
        return QRect();
    return QRect(values[0], values[1], values[2], values[3]);
}

static qint64 overlap(const QRect &a, const QRect &b)
{
    const QRect both = a.intersected(b);
    // Widening one factor first makes the multiplication 64-bit.
    return both.isEmpty() ? 0 : qint64(both.width()) * both.height();
}

QRect fit(const QRect &stored, const QVector<QRect> &screens, const QSize &minimum)
{
    if (screens.isEmpty())
        return stored;
    QRect area = screens.first();
    qint64 best = 0;
    for (const QRect &screen : screens) {
        const qint64 shared = overlap(stored, screen);
        // Strictly greater, so a tie keeps the earlier screen and no overlap keeps the first.
        if (shared > best) {
            best = shared;
            area = screen;
        }
    }
    // A screen smaller than the window's minimum still gets the minimum.
    const int width = std::max(minimum.width(), std::min(stored.width(), area.width()));
    const int height = std::max(minimum.height(), std::min(stored.height(), area.height()));
    // With an area from 0 to 1920 and a width of 800, a stored x of 1500 becomes 1120. The outer
    // max comes last, so a window wider than the area starts at its left edge.
    const int x = std::max(area.left(), std::min(stored.x(), area.left() + area.width() - width));
    const int y = std::max(area.top(), std::min(stored.y(), area.top() + area.height() - height));
    return QRect(x, y, width, height);
}

QVector<QRect> screenAreas()
{
    QVector<QRect> areas;
    if (QScreen *primary = QGuiApplication::primaryScreen())
        areas.append(primary->availableGeometry());
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            areas.append(screen->availableGeometry());
    }
    return areas;
}

} // namespace WindowPlace
