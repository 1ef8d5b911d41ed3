// The downloads page's "Finished" list: the files the queue completed, newest last, kept in
// the store until the learner clears the list. Hidden while empty. User-interface thread only.
#pragma once

#include "store/FinishedDownloads.h"

#include <QStringList>
#include <QVector>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

class WFinished : public QWidget
{
    Q_OBJECT
public:
    // Names are cut at the right end to fit this many pixels.
    static constexpr int nameWidth = 240;

    // Lists what the store keeps.
    explicit WFinished(QWidget *parent = nullptr);

    // Stores the entry and lists it.
    void add(const FinishedDownload &entry);
    // Empties the list, here and in the store ("Clear").
    void clear();

    const QVector<FinishedDownload> &entries() const { return m_entries; }
    QLabel *heading() const { return m_heading; }
    QPushButton *clearButton() const { return m_clear; }
    // The rows' labels, in order.
    QList<QLabel *> rows() const;

private:
    void appendRow(const FinishedDownload &entry);

    QVector<FinishedDownload> m_entries;
    QLabel *m_heading;
    QPushButton *m_clear;
    QVBoxLayout *m_list;
};
