// The build's data are not made yet, except the text lines it appends (the text area's and the
// global include file's statements): those are dropped, so that the next build starts from the
// circuit's own lines again.
#include "netlist/simulation_arrays.h"

#include "netlist/definitions_context.h"
#include "netlist/netlist_build_state.h"

void ClearSimulationArrays(NetlistDefinitions& defs, int) {
  if (defs.textLinesEnd == nullptr) {
    defs.textLines.FreeAll();
  } else if (defs.textLinesEnd->next != nullptr) {
    defs.textLines.TruncateAt(defs.textLinesEnd->next);
  }
}

void FinishSimulationRun(Circuit& circuit) { ClearSimulationArrays(CircuitDefinitions(circuit), kReleaseAfterMemoryError); }
