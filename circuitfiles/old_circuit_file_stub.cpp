// Older circuit files are not read yet: opening one says so and changes nothing.
#include "circuitfiles/old_circuit_file.h"

#include "core/show_message.h"

namespace {
constexpr int kOldCircuitNotBuilt = 30880;  // "Circuit files older than version 5.20 cannot be read yet."
}

int ReadOldCircuitBody(CircuitDocument&, CCirIO&) {
  ShowMessage("E", kOldCircuitNotBuilt);
  return 15055;
}

void FixOldAttributes(CircuitDocument&) {}
