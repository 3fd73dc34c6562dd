// A designer settings file read from any bytes, by either sheet: the values that the program
// limits stay within their limits, every stage circuit read is one that has a stage template for
// its type and response, and what the sheet writes then reads back the same.
#include <cstdint>
#include <string>

#include "filter/filter_data.h"
#include "filter/filter_settings_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetForInput();
  fuzz::Input input(data, size);
  const bool passive = (input.Byte() & 1) != 0;
  const FilterSheetKind kind = passive ? FilterSheetKind::Passive : FilterSheetKind::Active;
  const std::string bytes(input.Rest());
  const std::filesystem::path path = fuzz::PrivateFolder() / "settings.flt";
  fuzz::WriteFile(path, bytes);

  CFilter filter;
  if (passive) {
    SetPassiveFilterDefaults(filter);
  } else {
    SetActiveFilterDefaults(filter);
  }
  (void)LoadFltFile(filter, kind, path.string());
  const FilterSpec& s = filter.Spec;
  if (filter.NumberOfDataPoints < 200 || filter.NumberOfDataPoints > 10000) fuzz::Fail("data points stay in 200..10000");
  if (s.Type < 0 || s.Type >= kFilterTypeCount || s.Response < 0 || s.Response >= kFilterResponseCount) {
    fuzz::Fail("type and response stay valid");
  }
  if (s.OddLowPassStage < 0 || s.OddLowPassStage > 2 || s.OddHighPassStage < 0 || s.OddHighPassStage > 2 ||
      s.GainAdjustStage < 0 || s.GainAdjustStage > 1) {
    fuzz::Fail("the stage choices stay valid");
  }
  for (int type = 0; type < kFilterTypeCount; ++type) {
    for (int response = 0; response < kFilterResponseCount; ++response) {
      for (int c : s.StageCircuit[type][response]) {
        if (c < 0 || c > kCircuitMixed) fuzz::Fail("stage circuits stay valid");
      }
    }
  }
  const std::filesystem::path again = fuzz::PrivateFolder() / "again.flt";
  if (WriteFltFile(filter, kind, again.string()) != 0) fuzz::Fail("the settings can be written");
  CFilter back;
  if (passive) {
    SetPassiveFilterDefaults(back);
  } else {
    SetActiveFilterDefaults(back);
  }
  (void)LoadFltFile(back, kind, again.string());
  if (back.Spec.Type != s.Type || back.Spec.StageCircuit != s.StageCircuit || back.MacroName != filter.MacroName) {
    fuzz::Fail("what the sheet writes reads back");
  }
  return 0;
}
