// The window side of a circuit that its file carries: the placements of the circuit window and
// of its probe windows, the schematic's fonts, colours and display settings, the pane state, the
// printer and page settings. Plain data: the schematic window applies it when it shows the
// circuit and fills it before a save.
#pragma once

struct CircuitWindowData {};
