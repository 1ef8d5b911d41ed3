// Names from course documents inside the program's own texts. A name is written in its own
// direction, whatever the interface's: an English title in the Farsi interface keeps its
// full stop at its end and its number in front. A first-strong isolate does that: the name
// takes its direction from its own first letter, and the text around it (a direction mark,
// a Farsi sentence) sees it as one neutral piece, so the alignment stays the interface's.
#pragma once

#include <QChar>
#include <QString>

inline QString isolated(const QString &name)
{
    return QChar(0x2068) + name + QChar(0x2069); // FIRST STRONG ISOLATE ... POP DIRECTIONAL ISOLATE
}

// The mark that starts a line of the interface's own text in its direction.
inline QChar directionMarkFor(bool ltr)
{
    return ltr ? QChar(0x200E) : QChar(0x200F); // LEFT-TO-RIGHT MARK, RIGHT-TO-LEFT MARK
}
