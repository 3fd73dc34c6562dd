// The schematic commands that act on the whole circuit or on one selected object's place in the
// drawing order: Rename Components, Rename Defines, Reset Node Positions, Bring to Front and
// Send to Back. The renamings and the moves in the drawing order are undone by Undo like any
// other edit.
#pragma once

#include "framework/ui/document_window.h"

class CCirDraw;

constexpr int kCommandRenameComponents = 17454;
constexpr int kCommandRenameDefines = 17455;
constexpr int kCommandResetNodePositions = 17456;

// Maps the commands and their update handlers on the view.
void MapSchematicCircuitCommands(CCirDraw& view);

// The commands: the renamings of parts and of clashing defines (with the text area's text), and
// Reset Node Positions (kept out of the undo pair). Each waits while an analysis is set up or
// the path view is open.
void OnRenameComponents(CCirDraw& view);
void OnRenameDefines(CCirDraw& view);
void OnResetNodePositions(CCirDraw& view);

// Gives every node label its own place back (offsets 0, 0); whether any moved.
bool ResetNodePositions(CCirDraw& view);
// Moves the one selected item or grid text of the circuit to the end of its list (drawn last,
// over the others) or to its start (drawn first); nothing unless exactly one is selected.
// Whether it moved.
bool BringToFrontOrBack(CCirDraw& view, bool to_front);
