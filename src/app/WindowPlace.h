// Where the main window goes at start-up: back where the learner left it, as long as that
// place is on a screen that is still there. The normal (not maximised) place is kept as
// "x,y,width,height" in the settings record's `wrect`.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

namespace WindowPlace {

// "x,y,width,height"; and back, a null rectangle for anything that is not four integers with
// a positive width and height.
QString toText(const QRect &rect);
QRect fromText(const QString &text);

// The place for a window last at `stored`, given the available areas of the screens there
// are now (the primary first): on the screen it overlaps most, or on the primary when it
// overlaps none; no larger than that screen's area and no smaller than `minimum`; moved
// inside the area where it sticks out. With no screens the stored place is kept.
QRect fit(const QRect &stored, const QVector<QRect> &screens, const QSize &minimum);

// The available areas of the screens present, the primary first.
QVector<QRect> screenAreas();

} // namespace WindowPlace
