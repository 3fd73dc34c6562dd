/*
 * Turns option texts into the numbers a run uses, driven by the rows of SimulationOptionTable. The
 * section handlers store texts in SimulationOptionTexts, SettleOptionTexts fills empty ones and
 * rewrites those beyond a limit, and ReadSimulationOptions parses them into a run's records.
 * LoadSimulationOptions does the last two in that order, and a successful section read or a reset
 * ends with it, so new texts reach the thread's run. SetSimulationOptionValue goes round the texts
 * and writes one run directly. One row number indexes both the table and the texts.
 */
#include "engine/simulation_options.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/format_code.h"
#include "core/key_value_file.h"
#include "core/number_parse.h"
#include "core/program_state.h"
#include "core/text_format.h"
#include "core/text_stream.h"
#include "engine/run_context.h"
#include "expr/expr_engine_values.h"

std::array<std::string, kSimulationOptionCount> SimulationOptionTexts;
int32_t MethodSetting = kMethodTrapezoid;

namespace {

// The settings key of the integration method and its two values.
constexpr const char* kMethodKey = "METHOD";
constexpr const char* kMethodTrapezoidText = "TRAP";
constexpr const char* kMethodGearText = "GEAR";

// Cuts the text at 14 characters without notice, so a long number loses its tail:
// "0.000000000001234" is kept as "0.000000000001", and a suffix beyond the limit is lost as well.
void SetOptionText(int row, std::string_view text) {
  SimulationOptionTexts[row] = std::string(text.substr(0, kOptionTextLimit));
}

// The records a load writes: the option values and the expression values that hold GMIN.
struct OptionRecords {
  SimulationOptionValues& options;
  ExprEngineValues& values;
};

// Stores a value into the row's field of the records.
void StoreOptionValue(const SimulationOptionRow& row, double value, const OptionRecords& records) {
  // The variant's alternative, not the row's type, picks the record and the field. The last branch
  // uses std::get, which throws on any other alternative, so a new alternative in
  // SimulationOptionField needs its own branch here and in SimulationOptionValue.
  if (auto field = std::get_if<double SimulationOptionValues::*>(&row.value)) {
    records.options.*(*field) = value;
  } else if (auto engine_field = std::get_if<double ExprEngineValues::*>(&row.value)) {
    records.values.*(*engine_field) = value;
  } else {
    records.options.*std::get<int32_t SimulationOptionValues::*>(row.value) = static_cast<int32_t>(value);
  }
}

// The value of a row read from its text: an empty text reads as the row's default; a real
// option's number is raised to the minimum or lowered to the maximum, an integer or flag
// option's to the integer parts of the limits. `clamped` tells whether a limit was taken.
double OptionValueOfText(int row, const std::string& text, bool& clamped) {
  const SimulationOptionRow& option = SimulationOptionTable[row];
  // The two arms differ in kind, so the result is a temporary copy whose life the reference
  // extends to the end of the function.
  const std::string& read = text.empty() ? std::string(option.defaultText) : text;
  clamped = false;
  if (option.type == OptionType::kReal) {
    double value = ParseNumber(read);
    if (value < option.minimum) {
      value = option.minimum;
      clamped = true;
    } else if (value > option.maximum) {
      value = option.maximum;
      clamped = true;
    }
    return value;
  }
  // The limits become integers before the comparison, so the result is whole and within them:
  // limits of 0.5 and 9.7 would admit 0 to 9, and a text of 12 would give 9 with `clamped` set.
  const int32_t minimum = ClampToInt(option.minimum);
  const int32_t maximum = ClampToInt(option.maximum);
  int32_t value = ParseInt(read);
  if (value < minimum) {
    value = minimum;
    clamped = true;
  } else if (value > maximum) {
    value = maximum;
    clamped = true;
  }
  // A double holds every int32 exactly, so the cast back in StoreOptionValue loses nothing.
  return value;
}

bool RowTaken(int row, OptionRows rows) {
  return rows == OptionRows::kAll || SimulationOptionTable[row].changeableDuringRun;
}

}  // namespace

void SetDefaultOptionTexts(int flags) {
  const bool every_text = (flags & kDefaultEveryText) != 0;
  for (int row = 0; row < kSimulationOptionCount; ++row) {
    // Only the kDefaultEveryText bit is tested: a call with any other flags fills the empty texts
    // and leaves MethodSetting alone.
    if (every_text || SimulationOptionTexts[row].empty()) {
      SimulationOptionTexts[row] = SimulationOptionTable[row].defaultText;
    }
  }
  if (every_text) MethodSetting = kMethodTrapezoid;
}

double SimulationOptionValue(const SimulationOptionRow& row, const SimulationOptionValues& options,
                             const ExprEngineValues& values) {
  if (auto field = std::get_if<double SimulationOptionValues::*>(&row.value)) return options.*(*field);
  if (auto engine_field = std::get_if<double ExprEngineValues::*>(&row.value)) return values.*(*engine_field);
  return options.*std::get<int32_t SimulationOptionValues::*>(row.value);
}

void SettleOptionTexts(OptionRows rows) {
  for (int row = 0; row < kSimulationOptionCount; ++row) {
    const SimulationOptionRow& option = SimulationOptionTable[row];
    // Filled before the row filter, so even a row that this load does not take gets its default
    // text.
    if (SimulationOptionTexts[row].empty()) SimulationOptionTexts[row] = option.defaultText;
    if (!RowTaken(row, rows)) continue;
    bool clamped = false;
    const double value = OptionValueOfText(row, SimulationOptionTexts[row], clamped);
    if (clamped) {
      // Only a clamped text is rewritten; one within the limits keeps the user's own spelling and
      // suffix. %g gives six digits, which can round a limit outward, as 1234567 to 1.23457e+06;
      // the read that follows clamps again, so the value still ends at the limit.
      SetOptionText(row, option.type == OptionType::kReal ? StrSprintf("%g", value)
                                                          : StrSprintf("%d", static_cast<int32_t>(value)));
    }
  }
}

void ReadSimulationOptions(SimulationOptionValues& options, ExprEngineValues& values, int32_t& method_in_use,
                           OptionRows rows) {
  const OptionRecords records{options, values};
  for (int row = 0; row < kSimulationOptionCount; ++row) {
    if (!RowTaken(row, rows)) continue;
    bool clamped = false;
    StoreOptionValue(SimulationOptionTable[row], OptionValueOfText(row, SimulationOptionTexts[row], clamped), records);
  }
  // Copied whatever `rows` says, so a load of only the changeable rows also switches the run's
  // method.
  method_in_use = MethodSetting;
}

void LoadSimulationOptions(RunContext& run, OptionRows rows) {
  // Settling comes first so that the values read next come from the texts the user will see.
  SettleOptionTexts(rows);
  run.maxTimeStep = 0.0;
  ReadSimulationOptions(run.options, run.expr.values, run.methodInUse, rows);
}

void LoadSimulationOptions() { LoadSimulationOptions(ThreadRun(), OptionRows::kAll); }

double SetSimulationOptionValue(RunContext& run, int row, double value) {
  const SimulationOptionRow& option = SimulationOptionTable[row];
  double stored = value;
  if (option.type == OptionType::kReal) {
    // std::clamp would hand a NaN straight back, because its comparisons are all false; the
    // minimum is stored instead.
    stored = std::isnan(value) ? option.minimum : std::clamp(value, option.minimum, option.maximum);
  } else {
    // Clamped as integers, so the value returned is exactly the one that the int32 field receives.
    stored = std::clamp(ClampToInt(value), ClampToInt(option.minimum), ClampToInt(option.maximum));
  }
  StoreOptionValue(option, stored, OptionRecords{run.options, run.expr.values});
  return stored;
}

bool OptionRowEditable(int row, bool analysis_open) {
  // This control number lies outside the table's rows, so it must be accepted before the range
  // check rejects it.
  if (row == kMethodGearControl) return true;
  if (row < 0 || row >= kSimulationOptionCount) return false;
  return !analysis_open || SimulationOptionTable[row].changeableDuringRun;
}

int FindSimulationOption(std::string_view name) {
  for (int row = 0; row < kSimulationOptionCount; ++row) {
    if (EqualsNoCase(name, SimulationOptionTable[row].name)) return row;
  }
  return -1;
}

int SimulationOptionsSection(IOKEYS& stream) {
  if (stream.mode() == kStreamRead) {
    std::string line, key, value;
    while (stream.NextKeyLine(line)) {
      SplitKeyValue(line, key, value);
      const int row = FindSimulationOption(key);
      // A key missing from the file leaves its row's text as it was; nothing here returns it to
      // the default.
      if (row >= 0) {
        SetOptionText(row, value);
      } else if (EqualsNoCase(key, kMethodKey)) {
        // Any value other than GEAR, in whatever case, selects the trapezoid, an empty or misspelt
        // one included.
        MethodSetting = EqualsNoCase(value, kMethodGearText) ? kMethodGear : kMethodTrapezoid;
      } else {
        stream.KeepLine();
      }
    }
  } else {
    for (int row = 0; row < kSimulationOptionCount; ++row) {
      stream.WriteKeyText(SimulationOptionTable[row].name, SimulationOptionTexts[row]);
    }
    stream.WriteKeyText(kMethodKey,
                        MethodSetting == kMethodTrapezoid ? kMethodTrapezoidText : kMethodGearText);
  }
  LoadSimulationOptions();
  return stream.error();
}

int SimulationOptionsFileSection(CIO& stream, FormatCode& tag_format,
                                 FormatCode& node_voltage_format, int32_t& node_recalc) {
  int32_t count = 0;
  int result = stream.FieldInt32(count, kFieldEndsLine);
  if (result != kOk) return result;
  // Each text takes at least its separator, so a count the rest of the file cannot hold is bad.
  result = stream.CheckCount(count, 1);
  if (result != kOk) return result;
  std::string text;
  // With fewer texts than rows, the remaining rows keep what they had: a count of 30 sets rows 0
  // to 29 and leaves 30 to 37. METHOD has no place in this layout, so MethodSetting stays too.
  for (int32_t index = 0; index < count; ++index) {
    result = stream.FieldText(text, kFieldEndsLine);
    if (result != kOk) return result;
    // A file with more texts than the table has rows: the extra texts are read and dropped.
    if (index < kSimulationOptionCount) SetOptionText(index, text);
  }
  for (FormatCode* format : {&tag_format, &node_voltage_format}) {
    result = stream.FieldText(text, kFieldEndsLine);
    if (result != kOk) return result;
    SetFormatCode(*format, text);
  }
  result = stream.FieldInt32(node_recalc, kFieldEndsLine);
  if (result != kOk) return result;
  LoadSimulationOptions();
  return kOk;
}

void ResetSimulationOptions() {
  for (std::string& text : SimulationOptionTexts) text.clear();
  MethodSetting = kMethodTrapezoid;
  SetDefaultOptionTexts(kDefaultEveryText);
  LoadSimulationOptions();
}

namespace {

// Loading the defaults writes GMIN into the expression values, so this reset runs after theirs.
const ProgramStateJoin kSimulationOptionsJoin(&ResetSimulationOptions,
                                              ProgramStateRound::kLoadsOtherModules);

}  // namespace
