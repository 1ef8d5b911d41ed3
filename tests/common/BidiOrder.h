// Where the letters of a plain label's text land on screen, as QLabel lays it out: the
// paragraph takes the direction of the first strong letter outside any isolate (a
// direction mark in front decides it), and each character is placed by the bidi rules.
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QString>
#include <QTextLayout>

// The x of the glyph drawn for text[index], in the text's own layout; -1 if none.
inline qreal glyphX(const QString &text, const QFont &font, int index)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(100000);
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns(index, 1);
    if (runs.isEmpty() || runs.first().positions().isEmpty())
        return -1;
    return runs.first().positions().first().x();
}

// True when `first` is drawn to the left of `second` (both given as indexes into text).
inline bool drawnLeftOf(const QString &text, const QFont &font, int first, int second)
{
    return glyphX(text, font, first) < glyphX(text, font, second);
}
