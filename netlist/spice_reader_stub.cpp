// The SPICE reader is not built yet: a schematic needs none, a text circuit cannot be built.
#include "netlist/spice_reader.h"

#include "circuit/circuit.h"
#include "core/error_codes.h"
#include "core/show_message.h"
#include "netlist/dot_commands.h"

namespace {

constexpr int kNoTextReaderId = 17942;  // "%EText circuits cannot be simulated yet."

}  // namespace

int ResetSpiceReader() {
  ResetDotCommandState();
  return kOk;
}

int ParseTextCircuit(Circuit& circuit) {
  if (circuit.IsSchematic()) return kOk;
  ShowMessage("dE", circuit.window, kNoTextReaderId);
  return kErrorReported;
}
