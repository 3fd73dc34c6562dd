// The status bar's prompt for the part of a circuit window under the mouse: while the mouse
// moves over the view or one of its controls (scroll bars, page tabs, the text area), the
// window's prompt function names the string to show, as the menus' and buttons' prompts do.
#pragma once

#include <functional>
#include <initializer_list>

#include <QPoint>

class QWidget;

// The prompt string id for a point in the view's coordinates; 0 clears the prompt.
using ContextPromptAt = std::function<int(const QPoint& view_point)>;

// Watches the mouse entering and moving over the view and each control (a child of the view,
// at any depth) and shows the prompt of the point.
void WatchContextPrompts(QWidget& view, std::initializer_list<QWidget*> controls, ContextPromptAt prompt_at);

// Shows a string's prompt in the main window's status bar (0 clears it); nothing without one.
void ShowContextPrompt(int id);
