// Controls of a dialog addressed by their numeric ids, as the dialog templates number them. Each
// control widget carries its id; a dialog finds a control among its descendants by it. Stands for
// the window system's dialog control ids.
#pragma once

#include <string>

class QObject;
class QWidget;

// Gives the widget a control id.
void SetControlId(QWidget& control, int id);
// The control id of a widget; 0 when it has none.
int ControlIdOf(const QObject& object);
// The descendant of the window nearest to it that carries the id, or null.
QWidget* FindControl(const QWidget& window, int id);

// The text a control shows (edit fields, labels, buttons, check boxes, editable combo boxes);
// empty for other widgets.
std::string ControlText(const QWidget& control);
void SetControlText(QWidget& control, const std::string& text);
