#include "widgets/WSPane.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include "widgets/BButton.h"
#include "widgets/WLoad.h"

WSPane::WSPane(QWidget *parent) : WPane(parent)
{
    m_searchRow = new QWidget(header());
    m_searchRow->setObjectName(QStringLiteral("search"));
    auto *row = new QHBoxLayout(m_searchRow);
    row->setContentsMargins(0, 0, 0, 0);
    m_edit = new QLineEdit(m_searchRow);
    m_edit->setPlaceholderText(tr("Search"));
    // Readers do not say the placeholder.
    m_edit->setAccessibleName(m_edit->placeholderText());
    m_edit->setLayoutDirection(Qt::RightToLeft);
    row->addWidget(m_edit);
    m_closeButton = new BButton(QStringLiteral("close"), tr("Close Search"), 18, 30);
    row->addWidget(m_closeButton);
    headerLayout()->addWidget(m_searchRow);
    m_searchRow->hide();

    m_searchButton = new BButton(QStringLiteral("search"), tr("Search"), 18, 30);
    headerRow()->addWidget(m_searchButton);

    m_ring = new WLoad(this, 50, 8, 22, QColor(QStringLiteral("#61D")));
    outerLayout()->addWidget(m_ring, 1, Qt::AlignCenter);

    m_delay.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the search waits the whole delay.
    m_delay.setTimerType(Qt::PreciseTimer);
    m_delay.setInterval(delayMs);
    connect(&m_delay, &QTimer::timeout, this, &WSPane::expired);
    connect(m_searchButton, &QPushButton::clicked, this, &WSPane::openSearch);
    connect(m_closeButton, &QPushButton::clicked, this, &WSPane::closed);
    connect(m_edit, &QLineEdit::textEdited, this, &WSPane::edited);
}

void WSPane::openSearch()
{
    m_edit->setFocus();
    m_searchRow->show();
    headerRowWidget()->hide();
}

void WSPane::edited()
{
    if (m_edit->text().isEmpty()) {
        // Nothing left to search for: the whole list comes back without waiting.
        m_delay.stop();
        Filter(QString());
        m_ring->hideRing();
        scrollArea()->show();
        return;
    }
    scrollArea()->hide();
    m_ring->setProgress(0);
    m_delay.start();
}

void WSPane::expired()
{
    Filter(m_edit->text().toLower());
    m_ring->hideRing();
    scrollArea()->show();
}

void WSPane::closed()
{
    Filter(QString());
    closeSearch();
}

void WSPane::batch(const std::function<void()> &change)
{
    // Hidden, the area draws nothing meanwhile, and it is drawn once when shown again.
    QScrollArea *area = scrollArea();
    const bool shown = !area->isHidden();
    if (shown)
        area->hide();
    change();
    if (shown)
        area->show();
}

void WSPane::closeSearch()
{
    // A search still waiting for its delay is dropped, or it would filter the new list.
    m_delay.stop();
    if (!m_ring->isHidden()) {
        m_ring->hideRing();
        scrollArea()->show();
    }
    m_edit->clear();
    headerRowWidget()->show();
    m_searchRow->hide();
}
