// Ctrl+B in a schematic: moves text between the text area and the drawing. With the focus in
// the text area, its selected text becomes grid text at the last mouse position of the active
// pane (one grid text a line, continuation lines joined); otherwise the selected grid texts move
// to the end of the text area, selected there. Either move is one step of Undo.
#pragma once

class CCirDraw;

constexpr int kCommandTransferText = 17670;

// Maps the command on the view.
void MapTextTransferCommand(CCirDraw& view);

// The command. Whether anything moved.
bool OnTransferText(CCirDraw& view);
