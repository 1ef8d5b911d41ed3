// The focus of the program's own frame widgets that take it (the exam's buttons): drawn by
// the application style sheet's "Class:focus {outline: ...}" rule inside the widget's own
// rectangle, over its background and under its children, so nothing moves when the focus
// arrives. Call it at the end of the widget's paintEvent.
#pragma once

class QWidget;

void paintFocusFrame(QWidget *widget);
