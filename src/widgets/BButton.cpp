/*
 * Sets up a flat, fixed-size icon button that takes no focus, and keeps its accessible name in
 * step with its tooltip through event().
 */
#include "widgets/BButton.h"

#include <QEvent>
#include <QIcon>

BButton::BButton(const QString &icon, const QString &tooltip, int iconSize, int width, int height,
                 int bottomSpace, QWidget *parent)
    : QPushButton(parent)
{
    setFlat(true);
    setFocusPolicy(Qt::NoFocus);
    // An icon has no words: readers name the button by its tooltip (and follow it, below).
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setFixedSize(width, height == 0 ? width : height);
    setIconName(icon);
    setIconSize(QSize(iconSize, iconSize));
    setCursor(Qt::PointingHandCursor);
    if (bottomSpace != 0)
        setStyleSheet(QStringLiteral("QPushButton {padding-bottom: %1}").arg(bottomSpace));
}

void BButton::setIconName(const QString &name)
{
    m_iconName = name;
    setIcon(QIcon(iconPath(name)));
}

bool BButton::event(QEvent *event)
{
    // Qt sends this after storing the new text, so toolTip() is already current; the base class
    // still handles the event afterwards.
    if (event->type() == QEvent::ToolTipChange)
        setAccessibleName(toolTip());
    return QPushButton::event(event);
}
