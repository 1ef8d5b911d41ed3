// Page frame of the side bar: an accent-coloured header with a back button and a title,
// above a kinetic scroll area that the page fills. Combo boxes, sliders and spin boxes in
// the page take the mouse wheel only while they have the focus; otherwise it scrolls the
// page.
#pragma once

#include <QWidget>

class BButton;
class QFrame;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

class WPane : public QWidget
{
    Q_OBJECT
public:
    explicit WPane(QWidget *parent = nullptr);

    BButton *backButton() const { return m_back; }
    QLabel *title() const { return m_title; }
    // Pages append their own header buttons here (after the stretch).
    QHBoxLayout *headerRow() const { return m_headerRow; }
    QWidget *headerRowWidget() const { return m_headerRowWidget; }
    QFrame *header() const { return m_header; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *content() const { return m_content; }
    QVBoxLayout *outerLayout() const { return m_outer; }
    QVBoxLayout *headerLayout() const { return m_headerLayout; }

private:
    QVBoxLayout *m_outer;
    QFrame *m_header;
    QVBoxLayout *m_headerLayout;
    QWidget *m_headerRowWidget;
    QHBoxLayout *m_headerRow;
    BButton *m_back;
    QLabel *m_title;
    QScrollArea *m_scroll;
    QWidget *m_content;
};
