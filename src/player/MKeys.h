// The card that lists every key and mouse action of the player, opened with "?" or F1 over
// the media area and closed with Escape, its Close button or "?" again. It looks like the
// program's dialogs (a head, a body, a strip with the button) but is part of the media area,
// so the lesson keeps playing under it and the window's keys keep working.
//
// Key names printed on the keys themselves (M, Home, PgUp, F1, the arrows) are shown as
// printed; everything else is in the interface's language, which also sets the card's
// direction. User-interface thread only.
#pragma once

#include <QFrame>
#include <QList>
#include <QPair>
#include <QString>

class QLabel;
class QPushButton;
class QScrollArea;

class MKeys : public QFrame
{
    Q_OBJECT
public:
    explicit MKeys(QWidget *parent = nullptr);

    // Centred in the parent below the title bar, no taller than it allows (the list
    // scrolls then).
    void place();
    void open();
    void toggle();

    // The rows as shown: what to press, and what it does.
    using Row = QPair<QString, QString>;
    static QList<Row> keyRows();
    static QList<Row> mouseRows();

    QLabel *title() const { return m_title; }
    QPushButton *closeButton() const { return m_close; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // Every label of the two lists, in order, for the tests.
    QList<QLabel *> labels() const { return m_labels; }

    static constexpr int cardWidth = 440;
    static constexpr int margin = 20;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_title;
    QScrollArea *m_scroll;
    QPushButton *m_close;
    QWidget *m_buttons;
    QList<QLabel *> m_labels;
};
