#include "widgets/WPane.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QScrollerProperties>
#include <QStyle>
#include <QVBoxLayout>

#include "widgets/BButton.h"
#include "widgets/UiContext.h"

namespace {
// A title longer than the header's room ends in an ellipsis instead of running on under the
// page's header buttons; text() keeps the whole title.
class ElidedTitle : public QLabel
{
public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRect area = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
        // Like a plain label: the text's own direction sets its alignment and its order.
        const bool rtl = text().isRightToLeft();
        const int flags = QStyle::visualAlignment(rtl ? Qt::RightToLeft : Qt::LeftToRight, alignment())
                          | (rtl ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
        style()->drawItemText(&painter, area, flags, palette(), isEnabled(), shown, foregroundRole());
    }
};
// Combo boxes, sliders and spin boxes of a page take the wheel only while they have the
// focus; otherwise a learner who scrolls the page over one would change (and store) its
// value. The wheel then goes on to the page's scroll area. The filter sits on the
// application, so it also sees the controls a page adds later.
class WheelGuard : public QObject
{
public:
    explicit WheelGuard(WPane *pane) : QObject(pane), m_pane(pane) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Wheel && type != QEvent::Polish)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || !isValueControl(widget) || !m_pane->content()->isAncestorOf(widget))
            return false;
        if (type == QEvent::Polish) {
            // A wheel would first give it the focus, and then turn it.
            if (widget->focusPolicy() == Qt::WheelFocus)
                widget->setFocusPolicy(Qt::StrongFocus);
            return false;
        }
        if (widget->hasFocus())
            return false;
        // Unhandled and ignored, the event travels on to the parents.
        event->ignore();
        return true;
    }

private:
    static bool isValueControl(QWidget *widget)
    {
        // Scroll bars are how the wheel scrolls; they keep it.
        if (qobject_cast<QScrollBar *>(widget))
            return false;
        return qobject_cast<QComboBox *>(widget) || qobject_cast<QAbstractSlider *>(widget)
               || qobject_cast<QAbstractSpinBox *>(widget);
    }

    WPane *m_pane;
};
} // namespace

WPane::WPane(QWidget *parent) : QWidget(parent)
{
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);

    m_header = new QFrame(this);
    m_header->setObjectName(QStringLiteral("SHead"));
    m_headerLayout = new QVBoxLayout(m_header);
    m_headerLayout->setContentsMargins(10, 14, 10, 16);
    m_outer->addWidget(m_header);

    m_headerRowWidget = new QWidget(m_header);
    m_headerRow = new QHBoxLayout(m_headerRowWidget);
    m_headerRow->setContentsMargins(0, 0, 0, 0);
    m_headerRow->setSpacing(0);
    m_headerLayout->addWidget(m_headerRowWidget);

    m_back = new BButton(UiContext::get().ltr ? QStringLiteral("a1l") : QStringLiteral("a1r"),
                         tr("Back to Courses"), 18, 30);
    m_headerRow->addWidget(m_back);
    m_headerRow->addSpacing(3);
    m_title = new ElidedTitle(m_headerRowWidget);
    m_title->setContentsMargins(0, 0, 0, 0);
    m_headerRow->addWidget(m_title);
    m_headerRow->addStretch();

    m_scroll = new QScrollArea(this);
    // Tab reaches the page's list, whose keys then scroll it; a click leaves the focus
    // where it was, so the window's keys keep working after a row is clicked.
    m_scroll->setFocusPolicy(Qt::TabFocus);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setWidgetResizable(true);
    m_content = new QWidget;
    m_scroll->setWidget(m_content);
    m_outer->addWidget(m_scroll);

    QScroller::grabGesture(m_scroll->viewport(), QScroller::LeftMouseButtonGesture);
    QScroller *scroller = QScroller::scroller(m_scroll->viewport());
    QScrollerProperties properties = scroller->scrollerProperties();
    const QVariant off = QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff);
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, off);
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, off);
    scroller->setScrollerProperties(properties);
    new WheelGuard(this);

    hide();
}
