#include "widgets/SlicedColumn.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace {

// Shown, or to be shown with its parent: not hidden on purpose.
bool wanted(const QWidget *widget)
{
    return !(widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide));
}

} // namespace

SlicedColumn::SlicedColumn(QVBoxLayout *layout, int at, int count, Make make, QObject *parent)
    : QObject(parent)
    , m_layout(layout)
    , m_at(at)
    , m_count(count)
    , m_make(std::move(make))
{
    m_more.setSingleShot(true);
    m_more.setInterval(0);
    connect(&m_more, &QTimer::timeout, this, &SlicedColumn::slice);
}

void SlicedColumn::follow(QScrollArea *area)
{
    m_area = area;
    QScrollBar *bar = area->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &SlicedColumn::resume);
    connect(bar, &QScrollBar::rangeChanged, this, &SlicedColumn::resume);
    area->installEventFilter(this);
}

bool SlicedColumn::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area && (event->type() == QEvent::Show || event->type() == QEvent::Resize))
        resume();
    return false;
}

bool SlicedColumn::moreWanted() const
{
    if (!m_area)
        return true;
    if (!m_area->isVisible())
        return false;
    const QScrollBar *bar = m_area->verticalScrollBar();
    return bar->maximum() - bar->value() < 2 * m_area->viewport()->height();
}

void SlicedColumn::resume()
{
    if (m_started && building() && !m_more.isActive())
        m_more.start();
}

void SlicedColumn::start()
{
    m_started = true;
    while (m_made < first && building())
        makeOne();
    if (building())
        m_more.start();
}

void SlicedColumn::makeOne()
{
    const int index = m_made++;
    if (index < first) {
        m_layout->insertWidget(nextAt(), m_make(index, m_layout->parentWidget()));
        if (!building())
            emit finished();
        return;
    }
    if (!m_block) {
        m_block = new QWidget(m_layout->parentWidget());
        m_block->setObjectName(QStringLiteral("block"));
        m_block->hide();
        auto *column = new QVBoxLayout(m_block);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(m_layout->spacing());
    }
    static_cast<QVBoxLayout *>(m_block->layout())->addWidget(m_make(index, m_block));
    if (m_block->layout()->count() >= perBlock || !building())
        place();
    if (!building())
        emit finished();
}

void SlicedColumn::place()
{
    QWidget *block = m_block;
    m_block = nullptr;
    // Shown in a visible column, the block would lay the column out at once in the height it
    // had before, every widget of it squeezed, and once more when the scroll area around it
    // gives it its new height. The area gives the height first; the column is laid out once.
    m_layout->setEnabled(false);
    m_layout->insertWidget(nextAt(), block);
    m_blocks.append(block);
    showBlock(block);
    m_layout->setEnabled(true);
    QWidget *column = m_layout->parentWidget();
    if (!column->isVisible())
        return;
    for (QWidget *up = column->parentWidget(); up; up = up->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(up)) {
            QEvent request(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(area, &request);
            break;
        }
    }
    m_layout->activate();
}

int SlicedColumn::nextAt()
{
    return m_at == beforeLast ? std::max(0, m_layout->count() - 1) : m_at++;
}

void SlicedColumn::makeUpTo(int index)
{
    if (index >= m_made) {
        while (m_made <= index && building())
            makeOne();
        // The item asked for is wanted now: its block goes in even when not yet full.
        if (m_block)
            place();
    }
    if (!building())
        m_more.stop();
}

void SlicedColumn::slice()
{
    QElapsedTimer clock;
    clock.start();
    // The column's height is known again only once a block is placed.
    while (building() && clock.elapsed() < sliceMs && (m_block || moreWanted()))
        makeOne();
    if (building() && (m_block || moreWanted()))
        m_more.start();
}

void SlicedColumn::showBlock(QWidget *block)
{
    for (QObject *child : block->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (widget && wanted(widget)) {
            block->show();
            return;
        }
    }
    block->hide();
}

void SlicedColumn::showBlocks()
{
    for (QWidget *block : qAsConst(m_blocks))
        showBlock(block);
}
