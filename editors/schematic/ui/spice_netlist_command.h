// Schematic to SPICE Netlist: the schematic written as a netlist for an outside simulator in the
// dialect, with the analyses and options, that the Translate to SPICE dialog chooses; the written
// file is then shown in a text window.
#pragma once

#include <string>

class CCirDraw;

// Maps the command and its update handler (disabled while an analysis is set up or a
// demonstration plays) on the view.
void MapSpiceNetlistCommand(CCirDraw& view);

// The command: the dialog, then the netlist written to the file it names and shown.
void OnTranslateToSpice(CCirDraw& view);

// Shows a file the program wrote in a text window: a window that shows it already reads it
// again, unless it holds edits of its own, which are kept.
void ShowWrittenTextFile(const std::string& path);
