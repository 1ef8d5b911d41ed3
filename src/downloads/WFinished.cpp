/*
 * Lists completed downloads from the store, one label for each, and keeps m_entries in the same
 * order as the labels. The constructor reads the stored entries, add() writes a new one and
 * appends it, and clear() empties the store, the vector and the labels together.
 */
#include "downloads/WFinished.h"

#include "widgets/Bidi.h"
#include "widgets/LRich.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

WFinished::WFinished(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("finished"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 20, 0, 0);
    column->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    m_heading = new QLabel(tr("Finished"), this);
    m_heading->setObjectName(QStringLiteral("sect"));
    head->addWidget(m_heading, 1);
    m_clear = new QPushButton(tr("Clear"), this);
    m_clear->setObjectName(QStringLiteral("clear"));
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setStyleSheet(QStringLiteral("QPushButton {padding: 2px 12px 4px; background: #333; border-radius: 3px;"
                                          " font-size: 13px}"));
    head->addWidget(m_clear, 0, Qt::AlignBottom);
    column->addLayout(head);
    m_list = new QVBoxLayout;
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(10);
    column->addLayout(m_list);
    connect(m_clear, &QPushButton::clicked, this, &WFinished::clear);

    for (const FinishedDownload &entry : FinishedDownloads::all()) {
        // Appended directly, because add() would write the entry to the store a second time.
        m_entries.append(entry);
        appendRow(entry);
    }
    setVisible(!m_entries.isEmpty());
}

void WFinished::add(const FinishedDownload &entry)
{
    FinishedDownload stored = entry;
    // A failed write keeps it listed for this run.
    stored.id = FinishedDownloads::add(entry);
    m_entries.append(stored);
    appendRow(stored);
    // The constructor or clear() may have left the widget hidden.
    show();
}

void WFinished::clear()
{
    FinishedDownloads::clear();
    m_entries.clear();
    // rows() returns a separate list, so deleting a label, which also takes it out of the layout,
    // does not disturb this loop.
    for (QLabel *row : rows())
        delete row;
    hide();
}

QList<QLabel *> WFinished::rows() const
{
    QList<QLabel *> labels;
    for (int i = 0; i < m_list->count(); ++i) {
        if (auto *label = qobject_cast<QLabel *>(m_list->itemAt(i)->widget()))
            labels.append(label);
    }
    return labels;
}

void WFinished::appendRow(const FinishedDownload &entry)
{
    auto *row = new QLabel(this);
    row->setObjectName(QStringLiteral("name"));
    // Names come from course documents.
    row->setTextFormat(Qt::PlainText);
    // The width limit applies to the name alone; the tick and its space come on top of the 240
    // pixels.
    row->setText(QStringLiteral("\u2713 ")
                 + isolated(QFontMetrics(row->font()).elidedText(entry.name, Qt::ElideRight, nameWidth)));
    row->setToolTip(plainToolTip(entry.name));
    m_list->addWidget(row);
}
