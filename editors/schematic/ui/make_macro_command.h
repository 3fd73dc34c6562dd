// Make Macro... (Ctrl+M, command 17224) of a schematic window: the boxed selection becomes a
// macro file beside the circuit and one part of a new AutoMacro component in its place; the
// macro opens in a window of its own.
#pragma once

class CCirDraw;

constexpr int kCommandMakeMacro = 17224;

// Maps the command and its update handler onto the view.
void MapMakeMacroCommand(CCirDraw& view);
// The command itself.
void MakeMacroCommand(CCirDraw& view);
