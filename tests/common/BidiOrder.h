// Where the letters of a plain label's text land on screen, as QLabel lays it out: the
// paragraph takes the direction of the first strong letter outside any isolate (a
// direction mark in front decides it), and each character is placed by the bidi rules.
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>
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

// The same for rich text as a label shows it in a right-to-left page: `index` counts in the
// text of the first block that has any.
inline qreal richGlyphX(const QString &html, const QFont &font, int index)
{
    QTextDocument doc;
    doc.setDefaultFont(font);
    QTextOption option = doc.defaultTextOption();
    option.setTextDirection(Qt::RightToLeft);
    doc.setDefaultTextOption(option);
    doc.setHtml(html);
    doc.setTextWidth(100000);
    doc.size(); // lays the blocks out
    QTextBlock block = doc.begin();
    while (block.isValid() && block.text().isEmpty())
        block = block.next();
    if (!block.isValid() || !block.layout())
        return -1;
    const QList<QGlyphRun> runs = block.layout()->glyphRuns(index, 1);
    if (runs.isEmpty() || runs.first().positions().isEmpty())
        return -1;
    return runs.first().positions().first().x();
}

// The text of that block, to find indexes in.
inline QString richBlockText(const QString &html)
{
    QTextDocument doc;
    doc.setHtml(html);
    QTextBlock block = doc.begin();
    while (block.isValid() && block.text().isEmpty())
        block = block.next();
    return block.isValid() ? block.text() : QString();
}
