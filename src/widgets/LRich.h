// A label for rich text from a course. It lays out and draws its markup through its own
// RichText document, so pictures come only from the course's picture folder: a QLabel's
// rich text goes through a document of the toolkit's that opens any path the markup names.
//
// It measures, aligns and paints as a word-wrapping rich-text QLabel does, and takes the
// application style sheet's rules for QLabel. The QLabel underneath holds the markup as
// plain text (text() returns it, textFormat() stays Qt::PlainText) and is never given rich
// text: do not change its text format.
//
// The markup is read into the document the first time the label is measured, drawn or its
// document asked for, so a label that stays hidden costs no parsing; widths it was measured
// at keep their heights until the text, the font or the margins change.
//
// Links open nothing by themselves. While the text interaction flags let links take the
// mouse, a left click on one emits linkActivated with its address and the hand cursor shows
// over it; with Qt::NoTextInteraction the label takes no mouse events at all, so they reach
// its parent.
#pragma once

#include <QFont>
#include <QHash>
#include <QLabel>
#include <QMargins>

class RichText;

// `text` as a tooltip that shows it as written: a tooltip takes whatever looks like markup
// for rich text, and draws it through the toolkit's own loading.
QString plainToolTip(const QString &text);

class LRich : public QLabel
{
    Q_OBJECT
public:
    // `pictureFolder` is the course's picture folder; empty shows no pictures.
    explicit LRich(const QString &markup = QString(), const QString &pictureFolder = QString(),
                   QWidget *parent = nullptr);

    // Hides QLabel::setText: the markup is shown as rich text.
    void setText(const QString &markup);
    void setPictureFolder(const QString &folder);
    RichText *document() const
    {
        ensureDocument();
        return m_doc;
    }

    // The address of the link at `pos` (label coordinates), or "".
    QString anchorAt(const QPoint &pos) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void ensureDocument() const;
    bool linksTakeMouse() const;
    Qt::LayoutDirection textDirection() const;
    QRect documentRect() const;
    QRectF layoutRect() const;
    void ensureOptions() const;
    void ensureLayout() const;
    QSize sizeForWidth(int width) const;
    void hover(const QString &anchor);

    // What the size hints depend on besides the document; the hints are kept while it stays.
    struct Measure {
        QFont font;
        Qt::Alignment alignment;
        bool wrap = false;
        int margin = 0, indent = 0, frame = 0;
        QMargins contents;
        QSize minimum;
        bool operator==(const Measure &o) const
        {
            return font == o.font && alignment == o.alignment && wrap == o.wrap && margin == o.margin
                   && indent == o.indent && frame == o.frame && contents == o.contents && minimum == o.minimum;
        }
    };
    Measure measure() const;
    // Drops the kept hints and heights when what they depend on changed.
    void checkMeasure() const;
    void forgetMeasures();

    RichText *m_doc;
    mutable bool m_parsed = false;
    bool m_onAnchor = false;
    mutable bool m_hintsValid = false;
    mutable Measure m_measured;
    mutable QSize m_hint, m_minimumHint;
    mutable QHash<int, int> m_heights; // width -> heightForWidth
    mutable bool m_heightsValid = false;
};
