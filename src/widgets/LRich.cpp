#include "widgets/LRich.h"

#include "widgets/Accessible.h"

#include "widgets/RichText.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTransform>
#include <QtMath>

QString plainToolTip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style='white-space: pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

LRich::LRich(const QString &markup, const QString &pictureFolder, QWidget *parent)
    : QLabel(parent)
    , m_doc(new RichText(this))
{
    QLabel::setTextFormat(Qt::PlainText);
    m_doc->setDefaultFont(font());
    m_doc->setPictureFolder(pictureFolder);
    // Links light up under the mouse, as on a rich-text QLabel.
    setMouseTracking(true);
    setText(markup);
}

void LRich::setText(const QString &markup)
{
    if (markup == text() && !markup.isEmpty())
        return;
    m_parsed = false;
    // Screen readers get the words, not the markup or the direction marks, and they get them
    // now, before the label is first measured; the words alone need no layout (what the parse
    // loads goes through the document's own loader).
    setAccessibleName(Accessible::withoutMarks(QTextDocumentFragment::fromHtml(markup, m_doc).toPlainText()));
    hover(QString());
    forgetMeasures();
    QLabel::setText(markup);
    updateGeometry();
    update();
}

void LRich::ensureDocument() const
{
    if (m_parsed)
        return;
    m_parsed = true;
    m_doc->forgetPictures();
    m_doc->setHtml(text());
    QTextFrameFormat root = m_doc->rootFrame()->frameFormat();
    root.setMargin(0);
    m_doc->rootFrame()->setFrameFormat(root);
}

void LRich::setPictureFolder(const QString &folder)
{
    m_doc->setPictureFolder(folder);
    if (m_parsed)
        m_doc->markContentsDirty(0, m_doc->characterCount());
    forgetMeasures();
    updateGeometry();
    update();
}

void LRich::forgetMeasures()
{
    m_hintsValid = false;
    m_heightsValid = false;
}

void LRich::checkMeasure() const
{
    const Measure now = measure();
    if (!(now == m_measured)) {
        m_measured = now;
        m_hintsValid = false;
        m_heightsValid = false;
    }
    if (!m_heightsValid) {
        m_heights.clear();
        m_heightsValid = true;
    }
}

bool LRich::linksTakeMouse() const
{
    return textInteractionFlags() & Qt::LinksAccessibleByMouse;
}

Qt::LayoutDirection LRich::textDirection() const
{
    return m_doc->defaultTextOption().textDirection();
}

QRect LRich::documentRect() const
{
    QRect rect = contentsRect();
    rect.adjust(margin(), margin(), -margin(), -margin());
    const Qt::Alignment align = QStyle::visualAlignment(textDirection(), alignment());
    int in = indent();
    if (in < 0 && frameWidth())
        in = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin();
    if (in > 0) {
        if (align & Qt::AlignLeft)
            rect.setLeft(rect.left() + in);
        if (align & Qt::AlignRight)
            rect.setRight(rect.right() - in);
        if (align & Qt::AlignTop)
            rect.setTop(rect.top() + in);
        if (align & Qt::AlignBottom)
            rect.setBottom(rect.bottom() - in);
    }
    return rect;
}

void LRich::ensureOptions() const
{
    ensureDocument();
    // Each setting is given only when it changed: every change lays the document out anew.
    const QTextOption current = m_doc->defaultTextOption();
    QTextOption wanted = current;
    // The option keeps only some bits of the alignment; compare what it keeps.
    wanted.setAlignment(alignment() | (wordWrap() ? Qt::Alignment(Qt::TextWordWrap) : Qt::Alignment()));
    wanted.setWrapMode(wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
    if (wanted.alignment() != current.alignment() || wanted.wrapMode() != current.wrapMode())
        m_doc->setDefaultTextOption(wanted);
}

void LRich::ensureLayout() const
{
    ensureOptions();
    const qreal width = documentRect().width();
    if (m_doc->textWidth() != width)
        m_doc->setTextWidth(width);
}

QRectF LRich::layoutRect() const
{
    const QRectF rect = documentRect();
    ensureLayout();
    // The document lays out from its top; vertical alignment is the label's to do.
    const qreal height = m_doc->documentLayout()->documentSize().height();
    qreal top = 0;
    if (alignment() & Qt::AlignVCenter)
        top = qMax((rect.height() - height) / 2, qreal(0));
    else if (alignment() & Qt::AlignBottom)
        top = qMax(rect.height() - height, qreal(0));
    return QRectF(rect.x(), rect.y() + top, rect.width(), rect.height());
}

QSize LRich::sizeForWidth(int width) const
{
    if (minimumWidth() > 0)
        width = qMax(width, minimumWidth());
    const QMargins margins = contentsMargins();
    const QSize contentsMargin(margins.left() + margins.right(), margins.top() + margins.bottom());
    int hextra = 2 * margin();
    int vextra = hextra;
    const Qt::Alignment align = QStyle::visualAlignment(textDirection(), alignment());
    int in = indent();
    if (in < 0 && frameWidth())
        in = fontMetrics().horizontalAdvance(QLatin1Char('x')) - margin() * 2;
    if (in > 0) {
        if (align & (Qt::AlignLeft | Qt::AlignRight))
            hextra += in;
        if (align & (Qt::AlignTop | Qt::AlignBottom))
            vextra += in;
    }

    ensureOptions();
    // The document keeps the width it was last measured at: the layout asks for the height
    // at the width it then gives the label, so the paint that follows lays out nothing anew.
    if (wordWrap()) {
        if (width >= 0)
            m_doc->setTextWidth(qMax(width - hextra - contentsMargin.width(), 0));
        else
            m_doc->adjustSize();
    } else {
        m_doc->setTextWidth(-1);
    }
    const QSizeF size = m_doc->size();
    const QSize text(qCeil(size.width()), qCeil(size.height()));
    return (QSize(text.width() + hextra, text.height() + vextra) + contentsMargin).expandedTo(minimumSize());
}

LRich::Measure LRich::measure() const
{
    Measure m;
    m.font = font();
    m.alignment = alignment();
    m.wrap = wordWrap();
    m.margin = margin();
    m.indent = indent();
    m.frame = frameWidth();
    m.contents = contentsMargins();
    m.minimum = minimumSize();
    return m;
}

QSize LRich::sizeHint() const
{
    minimumSizeHint();
    return m_hint;
}

QSize LRich::minimumSizeHint() const
{
    ensurePolished();
    checkMeasure();
    if (m_hintsValid)
        return m_minimumHint;
    m_hint = sizeForWidth(-1);
    // As high as one line at most, as wide as the widest word.
    m_minimumHint = QSize(sizeForWidth(0).width(), sizeForWidth(QWIDGETSIZE_MAX).height());
    if (m_hint.height() < m_minimumHint.height())
        m_minimumHint.setHeight(m_hint.height());
    // A picture still being fetched may change the size: such a document is measured anew.
    m_hintsValid = !m_doc->waitsForPictures();
    return m_minimumHint;
}

int LRich::heightForWidth(int width) const
{
    checkMeasure();
    const auto known = m_heights.constFind(width);
    if (known != m_heights.constEnd())
        return known.value();
    const int height = sizeForWidth(width).height();
    // A picture still being fetched may change the height: such a document is measured anew.
    if (!m_doc->waitsForPictures()) {
        if (m_heights.size() >= 16)
            m_heights.clear();
        m_heights.insert(width, height);
    }
    return height;
}

QString LRich::anchorAt(const QPoint &pos) const
{
    const QPointF inDocument = QPointF(pos) - layoutRect().toRect().topLeft();
    return m_doc->documentLayout()->anchorAt(inDocument);
}

void LRich::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) {
        m_doc->setDefaultFont(font());
        forgetMeasures();
    }
    QLabel::changeEvent(event);
}

void LRich::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    const QRectF rect = layoutRect().toAlignedRect();
    QStyleOption option;
    option.initFrom(this);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = option.palette;
    if (foregroundRole() != QPalette::Text && isEnabled())
        context.palette.setColor(QPalette::Text, context.palette.color(foregroundRole()));
    painter.setTransform(QTransform::fromTranslate(rect.x(), rect.y()), true);
    painter.setClipRect(rect.translated(-rect.x(), -rect.y()));
    m_doc->documentLayout()->draw(&painter, context);
}

void LRich::hover(const QString &anchor)
{
    if (anchor.isEmpty() == !m_onAnchor)
        return;
    m_onAnchor = !anchor.isEmpty();
    if (m_onAnchor)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void LRich::mousePressEvent(QMouseEvent *event)
{
    // The press goes on to the parent either way, as a rich-text QLabel's does.
    event->ignore();
}

void LRich::mouseMoveEvent(QMouseEvent *event)
{
    if (!linksTakeMouse()) {
        event->ignore();
        return;
    }
    hover(anchorAt(event->pos()));
}

void LRich::mouseReleaseEvent(QMouseEvent *event)
{
    if (!linksTakeMouse()) {
        event->ignore();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const QString anchor = anchorAt(event->pos());
    if (!anchor.isEmpty())
        emit linkActivated(anchor);
}

void LRich::leaveEvent(QEvent *event)
{
    hover(QString());
    QLabel::leaveEvent(event);
}
