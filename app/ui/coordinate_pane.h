// The main status bar's coordinate pane, filled on every idle pass: the schematic coordinates of
// the cursor over a schematic pane, the caret's line and column in a circuit text, or the X and Y
// of the point under the mouse in a plot window.
#pragma once

#include <string>

class CircuitTextArea;

// The caret's place in a text area as the pane shows it: "Ln 1,Col 1" at the start of the text.
std::string CaretPositionText(const CircuitTextArea& text);

// Fills the coordinate pane; nothing without the status bar or with the pane turned off.
// Schematic views without the mouse over one of their drawing panes lose their cross-hair and
// component outline.
void UpdateCoordinatePane();
