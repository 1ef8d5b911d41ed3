#include "widgets/WPane.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScroller>
#include <QScrollerProperties>
#include <QVBoxLayout>

#include "store/Settings.h"
#include "widgets/BButton.h"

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

    m_back = new BButton(Settings::get().ltr ? QStringLiteral("a1l") : QStringLiteral("a1r"),
                         tr("Back to Courses"), 18, 30);
    m_headerRow->addWidget(m_back);
    m_headerRow->addSpacing(3);
    m_title = new QLabel(m_headerRowWidget);
    m_title->setContentsMargins(0, 0, 0, 0);
    m_headerRow->addWidget(m_title);
    m_headerRow->addStretch();

    m_scroll = new QScrollArea(this);
    m_scroll->setFocusPolicy(Qt::NoFocus);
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

    hide();
}
