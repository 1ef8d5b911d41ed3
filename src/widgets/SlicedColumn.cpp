#include "widgets/SlicedColumn.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScrollArea>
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

void SlicedColumn::start()
{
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
    while (building() && clock.elapsed() < sliceMs)
        makeOne();
    if (building())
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
