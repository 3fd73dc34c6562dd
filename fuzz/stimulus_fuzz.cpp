// The value text of a SPICE voltage or current source part, as typed into its attribute: DC,
// AC, the waveform keywords and the PWL entries with their scale factors and REPEAT blocks.
// Every text must end quickly without a crash, and a parsed PWL must expand or report.
#include <cstdint>
#include <string>

#include "circuit/schematic_item.h"
#include "core/case_compare.h"
#include "fuzz/fuzz_support.h"
#include "models/independent_source.h"
#include "netlist/netlist_build_state.h"
#include "netlist/part_builders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetForInput();
  fuzz::Input input(data, size);
  // The build hands the builders upper-cased texts.
  const std::string text = UpperCased(input.Rest());
  SchematicItem part;
  TimeSource source;
  NetlistBuildState build;
  if (ParseStimulus(build, source, text, part) == 0 && source.wave.waveKind == kWavePwl) {
    (void)ExpandPwlRepeats(source.wave.pwl, 1e-3, nullptr);
  }
  return 0;
}
