/*
 * Builds a clickable frame from a spinner and a caption, centred by a stretch on either side.
 * Mouse and keyboard handlers both end in the Clicked signal, and both consult the busy flag that
 * Busy sets.
 */
#include "exams/BLoad.h"

#include "widgets/Accessible.h"
#include "widgets/FocusFrame.h"
#include "widgets/WLoad.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>

BLoad::BLoad(const char *key, QWidget *parent)
    : QFrame(parent)
{
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 7);
    row->setSpacing(6);
    row->addStretch();
    m_spinner = new WLoad(this, 12, 2, 0, QColor(QStringLiteral("#FFF")));
    m_spinner->hide();
    row->addWidget(m_spinner);
    m_caption = new QLabel(QCoreApplication::translate("MExam", key), this);
    row->addWidget(m_caption);
    row->addStretch();

    // A button for the keyboard and for screen readers too.
    setFocusPolicy(Qt::StrongFocus);
    Accessible::markClickable(this);
    setAccessibleName(m_caption->text());
}

void BLoad::Busy(bool busy)
{
    m_busy = busy;
    if (busy)
        m_spinner->setProgress(0);
    else
        m_spinner->hideRing();
}

void BLoad::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Accepted before the checks, so a press while busy or a repeat from a held key is
        // swallowed and does not travel on to the parent.
        event->accept();
        if (!m_busy && !event->isAutoRepeat())
            emit Clicked();
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}

void BLoad::paintEvent(QPaintEvent *event)
{
    // The frame paints first so that the focus mark lies on top.
    QFrame::paintEvent(event);
    paintFocusFrame(this);
}

void BLoad::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press keeps it from the parent and makes Qt send the matching release here,
    // where the click is emitted.
    event->accept();
}

void BLoad::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_busy)
        emit Clicked();
}
