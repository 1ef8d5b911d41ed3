/*
 * Paints a seek bar from pixel spans and limits the mouse to the buffered part. The available
 * fraction drives both: spans cuts the buffered layer with it, and the mouse handlers compare the
 * pointer with bufferedEnd. Chapters split the layers and supply the tooltip, and they must be in
 * ascending order of start, since spans and chapterAt walk them once from left to right.
 */
#include "widgets/WSlider.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>

#include "resources/BuildSettings.h"
#include "widgets/LRich.h"

int SClickable::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                          QStyleHintReturn *returnData) const
{
    if (hint == QStyle::SH_Slider_AbsoluteSetButtons)
        return Qt::LeftButton;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

WSlider::WSlider(QWidget *parent) : QSlider(Qt::Horizontal, parent)
{
    setFocusPolicy(Qt::NoFocus);
    auto *style = new SClickable;
    // setStyle does not take ownership, so the parent is what frees the style together with the
    // slider.
    style->setParent(this);
    setStyle(style);
}

QColor WSlider::playedColor()
{
    return QColor(QString::fromLatin1(Build::accentColor));
}

void WSlider::setAvailable(int seconds)
{
    // The fraction is worked out once, here, so the maximum must be set first and a later change
    // of it needs a new call. With a maximum of 0 nothing counts as available and every press is
    // refused.
    setAvailableFraction(maximum() == 0 ? 0.0 : double(seconds) / maximum());
}

void WSlider::setAvailableFraction(double fraction)
{
    m_available = fraction;
    update();
}

void WSlider::setChapters(const QVector<Chapter> &chapters)
{
    m_chapters = chapters;
    update();
}

QVector<WSlider::Span> WSlider::spans(int w) const
{
    QVector<Span> out;
    const int m = maximum() < 2 ? 1 : maximum();
    const double k = double(w) / m;
    const int buffered = qRound(w * m_available);
    const int played = qRound(value() * k);

    auto segment = [&](int left, int groove, int bufferedLimit, int playedLimit) {
        if (groove >= left)
            out.append({left, groove, grooveColor()});
        if (bufferedLimit >= left)
            out.append({left, bufferedLimit, bufferedColor()});
        if (playedLimit >= left)
            out.append({left, playedLimit, playedColor()});
    };

    // For w = 200, maximum 100, value 30, half buffered and a chapter at 40, x is 80. The first
    // segment gets groove and buffered 0 to 78 and played 0 to 59; pixels 79 and 80 stay bare. The
    // second starts at 81 with groove to 199 and buffered to 99, and its played layer is dropped
    // because it would end before it starts.
    int left = 0;
    for (const Chapter &chapter : m_chapters) {
        const int x = qRound(chapter.start * k);
        segment(left, x - 2, qMin(x - 1, buffered) - 1, qMin(x - 1, played) - 1);
        left = x + 1;
    }
    segment(left, w - 1, buffered - 1, played - 1);
    return out;
}

QString WSlider::chapterAt(int x) const
{
    if (m_chapters.isEmpty() || maximum() <= 0)
        return QString();
    QString title;
    const qint64 span = width() - 2;
    for (const Chapter &chapter : m_chapters) {
        // No break: the last chapter starting at or before x wins, and x before the first start
        // gives an empty title.
        if (span * chapter.start / maximum() <= x)
            title = chapter.name;
    }
    return title;
}

int WSlider::valueAt(int x) const
{
    // As QSlider places a left click with absolute set buttons: the handle's centre goes to x.
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const int first = groove.x();
    const int last = groove.right() - handle.width() + 1;
    const int centre = (handle.center() - handle.topLeft()).x();
    // The handle's left edge travels from first to last. With a 200 pixel groove at 0 and a handle
    // 10 wide, last is 190 and centre 4, so x = 99 becomes 95 of 190, which is 50 in a range of 0
    // to 100. Positions beyond either end give the minimum or maximum.
    return QStyle::sliderValueFromPosition(minimum(), maximum(), x - centre - first, last - first, option.upsideDown);
}

void WSlider::setPointerHints(bool on)
{
    m_hints = on;
    setMouseTracking(on);
}

void WSlider::leaveEvent(QEvent *event)
{
    if (m_hints)
        emit pointerLeft();
    QSlider::leaveEvent(event);
}

void WSlider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int middle = height() / 2;
    for (const Span &span : spans(width()))
        p.fillRect(QRect(span.left, middle - 1, span.right - span.left + 1, 2), span.color);

    QStyleOptionSlider option;
    initStyleOption(&option);
    // Only the handle is drawn by the style; its own groove would cover the spans painted above.
    option.subControls = QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &p, this);
}

void WSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->x() >= bufferedEnd()) {
        // Accepted, so the press does not travel on to the parent, and QSlider never sees it, so
        // no drag begins.
        event->accept();
        emit refused(event->x());
        return;
    }
    QSlider::mousePressEvent(event);
}

void WSlider::mouseMoveEvent(QMouseEvent *event)
{
    const double end = bufferedEnd();
    if (m_hints)
        emit pointerMoved(event->buttons() && isSliderDown() ? qMin(event->x(), int(end)) : event->x());
    if (event->x() <= end) {
        QSlider::mouseMoveEvent(event);
        return;
    }
    // QSlider gets a copy of the move placed at the buffered end: at width 200 and a fraction of
    // 0.25, a drag to 120 arrives as 50.
    QMouseEvent clamped(event->type(), QPointF(end, event->localPos().y()),
                        mapToGlobal(QPoint(int(end), event->y())), event->button(), event->buttons(),
                        event->modifiers());
    QSlider::mouseMoveEvent(&clamped);
    event->setAccepted(clamped.isAccepted());
}

bool WSlider::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && !m_chapters.isEmpty()) {
        // The blank text replaces the title left by an earlier position; the base handler below
        // shows whatever tooltip is set by then.
        setToolTip(QStringLiteral(" "));
        const QString title = chapterAt(static_cast<QHelpEvent *>(event)->x());
        // Chapter names come from course documents: shown as written, never as markup.
        if (!title.isEmpty())
            setToolTip(plainToolTip(title));
    }
    return QSlider::event(event);
}
