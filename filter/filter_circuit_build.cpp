#include "filter/filter_circuit_build.h"

#include "core/error_codes.h"
#include "core/show_message.h"
#include "filter/filter_messages.h"

// Waits for the circuit generation from the stage templates.
int BuildFilterCircuit(CFilter&, int, int) {
  ShowMessage("AE", kMessageCircuitBuildMissing);
  return kErrorReported;
}
