// The state-variables file reader on any file, for an engine state of a few unknowns and
// integration states (the first two bytes of the input): a refused file changes nothing of the
// engine, and an accepted one is exactly as long as the header, the length and the block the
// engine state needs.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "core/error_codes.h"
#include "engine/engine_state.h"
#include "engine/run_context.h"
#include "fuzz/fuzz_support.h"
#include "plots/state/state_variables_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetForInput();
  fuzz::Input input(data, size);
  const int unknowns = 1 + input.Byte() % 16;
  const int states = input.Byte() % 8;
  const std::string bytes(input.Rest());
  const std::filesystem::path path = fuzz::PrivateFolder() / "state.top";
  fuzz::WriteFile(path, bytes);

  RunContext context;
  context.engine = std::make_unique<EngineState>(context);
  EngineState& state = *context.engine;
  state.SizeVectors(unknowns, 0, states);
  std::fill(state.solution.begin(), state.solution.end(), 7.0);
  std::fill(state.charges.begin(), state.charges.end(), 7.0);
  const int result = TransferStateFile(kStateFileRead, path.string(), {.context = &context, .maxStep = 1e-6});
  if (result != kOk) {
    for (const double v : state.solution) {
      if (v != 7.0) fuzz::Fail("a refused file changes no solution value");
    }
    for (const double v : state.charges) {
      if (v != 7.0) fuzz::Fail("a refused file changes no integration state");
    }
    return 0;
  }
  int32_t events = 0;
  std::memcpy(&events, bytes.data() + 28, 4);
  if (bytes.size() != 28 + StateBlockLength(context, events)) fuzz::Fail("an accepted file holds exactly its block");
  for (size_t i = 1; i < state.stepHistory.size(); ++i) {
    if (state.stepHistory[i] == 0.0) fuzz::Fail("no step of the history is zero after a read");
  }
  return 0;
}
