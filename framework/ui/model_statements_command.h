// "Add Model Statements" in a circuit window (schematic or text): every model the circuit's own
// parts use is copied from wherever the netlist build found it (a library, an include file) into
// the circuit's text, so that the circuit no longer needs those files. One step of Undo.
#pragma once

class CCTDraw;

// Maps the command and its update handler (disabled while an analysis is set up or the path-delay
// view is open) on the view.
void MapAddModelStatementsCommand(CCTDraw& view);

// The command. Whether the text changed.
bool AddModelStatements(CCTDraw& view);
