#include "plots/probe_menu_defaults.h"

#include <string>

#include "core/case_compare.h"
#include "core/decimal_text.h"
#include "core/key_value_file.h"
#include "core/program_state.h"

std::array<ProbeMenuRecord, 3> ProbeSettings{};

// Command ids with their menu texts:
//   16005 "Many Traces", 16007 "Save V and I Only";
//   transient X: 16019 "Voltage" .. 16029 "Time"; Y: 16008 "Voltage" .. 16018 "Time";
//   AC X: 16041 "Voltage" .. 16045 "Frequency", functions 16046 "Magnitude" .. 16051 "Imag Part";
//   AC Y: 16030 "Voltage" .. 16034 "Frequency", functions 16035 "Magnitude" .. 16040 "Imag Part"
//   (16036 "Magnitude(dB)"); DC X: 16055 "Voltage" .. 16057 "Power"; Y: 16052 "Voltage" ..
//   16054 "Power".
// clang-format off
constinit const std::array<ProbeMenuRecord, 3> ProbeMenuDefaults = {{
    // trace, save, selectors per axis, separate analog and digital,
    // X and Y {variable, function, scale, first variable, first function, last variable,
    // last function}, graph group
    {16005, 16007, 1, 0, {16029, 0,     2, 16019, 0,     16029, 0},     {16008, 0,     2, 16008, 0,     16018, 0},     1},  // transient
    {16005, 16007, 2, 0, {16045, 16046, 1, 16041, 16046, 16045, 16051}, {16030, 16036, 2, 16030, 16035, 16034, 16040}, 1},  // AC
    {16005, 16007, 1, 0, {16055, 0,     2, 16055, 0,     16057, 0},     {16052, 0,     2, 16052, 0,     16054, 0},     1},  // DC
}};
// clang-format on

void ResetProbeMenuDefaults() { ProbeSettings = ProbeMenuDefaults; }

namespace {

constexpr int32_t kOneTrace = 16004;
constexpr int32_t kManyTraces = 16005;
constexpr int32_t kSaveAll = 16006;
constexpr int32_t kSaveVAndIOnly = 16007;
constexpr int32_t kLastGraphGroup = 9;

// The analysis kind an "Analysis" value names, or -1.
int ProbeSectionKind(const std::string& value) {
  if (EqualsNoCase(value, "Transient")) return 0;
  if (EqualsNoCase(value, "AC")) return 1;
  if (EqualsNoCase(value, "DC")) return 2;
  return -1;
}

const ProgramStateJoin kProbeMenuJoin(&ResetProbeMenuDefaults);

}  // namespace

int ProbeSettingsSection(IOKEYS& stream) {
  if (stream.mode() != kStreamRead) {
    for (int kind = 0; kind < 3; ++kind) {
      const ProbeMenuRecord& record = ProbeSettings[static_cast<size_t>(kind)];
      if (kind > 0) stream.WriteSectionHeader("Probe");
      stream.WriteKeyAnalysis(kind);
      stream.WriteKeyText("Trace", record.traceMode == kOneTrace ? "One" : "Many");
      stream.WriteKeyText("Save", record.saveMode == kSaveAll ? "All" : "VandI");
      stream.WriteKeyBool("Separate", record.separateAnalogDigital);
      stream.WriteKeyInt("Graph Group", record.graphGroup);
    }
    return stream.error();
  }
  ProbeMenuRecord* record = nullptr;
  std::string line, key, value;
  while (stream.NextKeyLine(line)) {
    SplitKeyValue(line, key, value);
    if (key == "ANALYSIS") {
      const int kind = ProbeSectionKind(value);
      record = kind < 0 ? nullptr : &ProbeSettings[static_cast<size_t>(kind)];
      if (record == nullptr) stream.KeepLine();
    } else if (record == nullptr) {
      stream.KeepLine();
    } else if (key == "TRACE") {
      record->traceMode = EqualsNoCase(value, "One") ? kOneTrace : kManyTraces;
    } else if (key == "SAVE") {
      record->saveMode = EqualsNoCase(value, "All") ? kSaveAll : kSaveVAndIOnly;
    } else if (key == "SEPARATE") {
      record->separateAnalogDigital = EqualsNoCase(value, "True") ? 1 : 0;
    } else if (key == "GRAPH GROUP") {
      // A group the menu has no item for leaves the group as it was.
      const int32_t group = DecimalInt32(value);
      if (group >= 1 && group <= kLastGraphGroup) record->graphGroup = group;
    } else {
      stream.KeepLine();
    }
  }
  return stream.error();
}
