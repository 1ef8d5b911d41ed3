// A page frame with search: the search button swaps the header row for an edit; typing
// waits 1.5 s after the last key, then asks the page to filter. An emptied edit and the
// close button restore the whole list at once.
#pragma once

#include <QTimer>

#include <functional>

#include "widgets/WPane.h"

class QLineEdit;
class WLoad;

class WSPane : public WPane
{
    Q_OBJECT
public:
    explicit WSPane(QWidget *parent = nullptr);

    // Hides the search row and clears it without filtering (pages reloading themselves).
    void closeSearch();

    QWidget *searchRow() const { return m_searchRow; }
    QLineEdit *searchEdit() const { return m_edit; }
    BButton *searchButton() const { return m_searchButton; }
    BButton *closeButton() const { return m_closeButton; }
    WLoad *ring() const { return m_ring; }

    static constexpr int delayMs = 1500;

protected:
    // Receives the edit's text in lower case; empty when the search closes.
    virtual void Filter(const QString &text) { Q_UNUSED(text) }

    // Runs `change`, which shows and hides many blocks of the page, while the scroll area is
    // hidden: a block shown in a visible list lays the whole list out at once, so a search
    // over a long list would lay it out once per block.
    void batch(const std::function<void()> &change);

private:
    void openSearch();
    void edited();
    void expired();
    void closed();

    QWidget *m_searchRow;
    QLineEdit *m_edit;
    BButton *m_searchButton;
    BButton *m_closeButton;
    QTimer m_delay;
    WLoad *m_ring;
};
