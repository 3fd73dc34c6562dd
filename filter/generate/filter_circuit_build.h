// The build of a designed filter as a schematic: its stage templates placed side by side from
// input to output, with the extra gain-adjust and first-order stages, the step source, the
// supplies of an active filter or the source and load resistors of a passive one, the values of
// the stage design, the model statements, texts and plot settings. The target is a new or the
// topmost schematic window, or a macro file with a part that calls it.
#pragma once

#include <string>

class CFilter;
class Circuit;

// Builds the circuit of the designed filter (stageCount stages of the design of the order).
// 0, or the code of a failure after its message (15055, 15002, 12516, 5355).
int BuildFilterCircuit(CFilter& filter, int stageCount, int order);

// The library component of the macro file (a two-pin macro "IN", "OUT" in the group "Filters"
// of the first component library, added when there is none) and a part of it in the main
// circuit. 0, or 15055 after message 13652, 13653, 13654 or 13657, or 15002.
int AddFilterMacroComponent(CFilter& filter, Circuit& mainCircuit, const std::string& macroPath, bool mainIsNew);
