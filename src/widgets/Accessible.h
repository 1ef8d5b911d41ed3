// What screen readers (Orca over AT-SPI on Linux) learn of the program's own controls.
// Qt describes its standard widgets itself: a push button by its text, a check box by its
// label, a combo box by its form label. The program's rows, cards and frame buttons are plain
// widgets that act on a click; they are marked here with the role they play, so a reader
// presents them as controls and its press action clicks them.
//
// User-interface thread only.
#pragma once

#include <QAccessible>
#include <QString>

class QWidget;

namespace Accessible {

// `widget` acts on a left click: readers present it as `role` (a button, a list item) and
// their press action clicks it at its centre. Mark a widget before anything asks for its
// accessible interface, in its constructor.
void markClickable(QWidget *widget, QAccessible::Role role = QAccessible::Button);
bool isClickable(const QWidget *widget);
// `widget` is presented as `role` (a row that is not pressed itself, such as a download's).
void setRole(QWidget *widget, QAccessible::Role role);

// A marked widget that opens and closes something (a segment's head) tells readers which.
void setExpanded(QWidget *widget, bool expanded);

// The words of a text that may be markup, for a name: markup, direction marks and isolates
// removed, white space run together.
QString plainText(const QString &text);
// The same for a text shown as written (titles, names, addresses): only the marks go.
QString withoutMarks(const QString &text);

} // namespace Accessible
