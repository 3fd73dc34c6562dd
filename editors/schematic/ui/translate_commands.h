// The schematic's commands of the File menu's Translate popup that write the circuit in another
// form: a copy in the older circuit-file formats (the 5.03 comma records and the 5.20 sections)
// and the netlists for printed-circuit-board programs (Protel 1 and 2, Accel, OrCad) with their
// error listing, both shown in text windows.
#pragma once

#include <string>

class CCirDraw;

constexpr int kCommandSaveVersion503 = 18503;  // "QX6 Schematic to QX5 Version &1 Schematic File..."
constexpr int kCommandSaveVersion520 = 18504;  // "QX6 Schematic to QX5 Version &2 Schematic File..."

// Maps the six commands and their update handlers (disabled while an analysis is set up or the
// path-delay view is open) on the view.
void MapTranslateCommands(CCirDraw& view);

// Asks for a file name (the window's own name proposed) and writes a copy of the circuit in the
// version the command names. The window keeps its file, its name and its modified mark: the copy
// does not stand for the circuit's own file. 0, 1 when cancelled, or 15055 after a reported error.
int SaveOlderCircuitCommand(CCirDraw& view, int command);

// The PCB netlist of the command's format: the save dialog (the window's name with the
// extension NET proposed), the package checks, the parts renamed for the netlist through the
// window's edit path and their names given back by Undo after it, then the netlist and, when it
// lists problems, the error listing shown in text windows.
void PcbNetlistCommand(CCirDraw& view, int command);
