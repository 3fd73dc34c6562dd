/*
 * Writes the text parts of an analysis's numeric output file and manages the file's life on disk.
 * Opening derives the name from the circuit path and the analysis kind, and remembers it for the
 * emptiness check at closing. The header then goes out in a fixed order: title, limits and
 * options, model warnings. The free functions write to whatever stream they are given, so they
 * work without the file class. Most write errors are left in the stream, where the header's return
 * value or the close picks them up.
 */
#include "plots/numeric_output.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string_view>

#include "core/file_names.h"
#include "engine/analysis_limits.h"
#include "netlist/model_statement.h"
#include "plots/waveform_rows.h"

namespace {

// Indexed by analysis kind, so the order must follow the kind numbers.
constexpr char kKindLetters[3] = {'T', 'A', 'D'};

struct LimitLine {
  const char* label;
  // Otherwise an index into the setup's limits. The values -1 and -2 select the first and second
  // DC sweep method, which come from the header instead.
  int field;  // -1: a method name
};

// Table order is print order in this and the next two tables. The label "Temperature" is also
// compared by text when printing, so renaming it would drop the List or Linear prefix.
constexpr LimitLine kTransientLines[] = {
    {"Time Range", kTransientTimeRange},
    {"Maximum Time Step", kTransientMaxStep},
    {"Number of Points", kTransientPoints},
    {"Temperature", kTransientTemperature},
};
constexpr LimitLine kAcLines[] = {
    {"Frequency Range", kAcFrequencyRange}, {"Number of Points", kAcPoints}, {"Temperature", kAcTemperature},
    {"Maximum Change %", kAcMaxChange},     {"Noise Input", kAcNoiseInput},  {"Noise Output", kAcNoiseOutput},
};
constexpr LimitLine kDcLines[] = {
    {"Variable 1 Method", -1},           {"Variable 1 Name", kDcVariable1Name},
    {"Variable 1 Range", kDcVariable1Range}, {"Variable 2 Method", -2},
    {"Variable 2 Name", kDcVariable2Name}, {"Variable 2 Range", kDcVariable2Range},
    {"Temperature", kDcTemperature},     {"Number of Points", kDcPoints},
    {"Maximum Change %", kDcMaxChange},
};

// A kind that is neither AC nor DC gets the transient lines, and FirstLabel falls back the same
// way, so width and lines stay matched.
std::span<const LimitLine> Lines(int kind) {
  if (kind == kKindAc) return kAcLines;
  if (kind == kKindDc) return kDcLines;
  return kTransientLines;
}

// The label the header's width starts from.
const char* FirstLabel(int kind) {
  if (kind == kKindAc) return "State Variables";
  if (kind == kKindDc) return "Variable 1 Method";
  return "Operating Point Only";
}

const char* OnOff(bool on) { return on ? "On" : "Off"; }

}  // namespace

std::string NumericOutputFileName(const std::string& circuitPath, int analysisKind) {
  std::string path = circuitPath;
  // Clamping keeps the letter lookup inside the array, so kind 5 is treated as 2 and gives "DNO".
  // The closing 0 ends the C string.
  const char extension[4] = {kKindLetters[std::clamp(analysisKind, 0, 2)], 'N', 'O', 0};
  ReplaceExtension(path, extension);
  return path;
}

void WriteAnalysisLimits(CIO& out, const NumericOutputHeader& header) {
  const int kind = header.analysisKind;
  // The setup pointer defaults to null and is used unchecked, so the caller must set it first.
  const AnalysisKindSetup& setup = *header.setup;
  int width = static_cast<int>(std::string_view(FirstLabel(kind)).size());
  // The width has to cover the option labels printed after the table as well, which is why it
  // starts from FirstLabel. It comes to 20 for transient ("Operating Point Only"), 17 for DC and
  // 16 for AC.
  for (const LimitLine& line : Lines(kind)) width = std::max(width, static_cast<int>(std::string_view(line.label).size()));
  for (const LimitLine& line : Lines(kind)) {
    // Method lines must be caught before the branches below, where a negative field cast to size_t
    // would index far outside the limits.
    if (line.field == -1 || line.field == -2) {
      out.Printf("%-*s %s\n", width, line.label, line.field == -1 ? header.dcVariable1Method : header.dcVariable2Method);
    } else if (std::string_view(line.label) == "Temperature") {
      out.Printf("%-*s %s%s\n", width, line.label, setup.temperatureType == kTemperatureList ? "List " : "Linear ",
                 setup.limits[static_cast<size_t>(line.field)].c_str());
    } else {
      out.Printf("%-*s %s\n", width, line.label, setup.limits[static_cast<size_t>(line.field)].c_str());
    }
  }
  // In these three lists the fourth entry repeats the first: masking with 3 can yield 3, which
  // then reads as the default instead of running past the end.
  static constexpr const char* kRunOptions[] = {"Normal", "Save", "Retrieve", "Normal"};
  static constexpr const char* kStateVariables[] = {"Zero", "Read", "Leave", "Zero"};
  static constexpr const char* kFrequencySteps[] = {"Auto", "Linear", "Log", "Auto"};
  const uint32_t options = setup.options;
  out.Printf("%-*s %s\n", width, "Run Options", kRunOptions[RunDataMode(options) & 3]);
  if (kind != kKindDc) out.Printf("%-*s %s\n", width, "State Variables", kStateVariables[StateVariablesMode(options) & 3]);
  if (kind == kKindAc) {
    // The step choice is a bit field inside the options word: the mask isolates it and the shift
    // brings it down to a list index.
    out.Printf("%-*s %s\n", width, "Frequency Step",
               kFrequencySteps[((options & kLimitsAcStepMask) >> kLimitsAcStepShift) & 3]);
  }
  if (kind != kKindDc) out.Printf("%-*s %s\n", width, "Operating Point", OnOff((options & kLimitsOperatingPoint) != 0));
  if (kind == kKindTransient) {
    out.Printf("%-*s %s\n", width, "Operating Point Only", OnOff((options & kLimitsOperatingPointOnly) != 0));
  }
}

void WriteModelWarnings(CIO& out, const std::vector<ModelWarning>& warnings,
                        const std::vector<ModelStatement>& statements) {
  // Leaves before the blank lines that frame the block, so a build without warnings adds nothing
  // to the file.
  if (warnings.empty()) return;
  out.Printf("\n");
  for (const ModelWarning& warning : warnings) {
    // A negative index turns into a huge unsigned value, fails the bounds check below and leaves
    // the model name empty.
    const size_t index = static_cast<size_t>(warning.statementIndex);
    const std::string model = index < statements.size() ? statements[index].name : std::string();
    if (warning.kind == 1) out.Printf("Warning unknown parameter %s in model %s.\n", warning.text.c_str(), model.c_str());
    if (warning.kind == 2) {
      out.Printf("Warning duplicated parameter %s in model %s.\n", warning.text.c_str(), model.c_str());
    }
    // Options belong to no model, so this message names none.
    if (warning.kind == 4) out.Printf("Warning unknown .options parameter %s.\n", warning.text.c_str());
    if (warning.kind == kModelWarningDeviceText) {
      // Searching backwards from position 0 tests for a leading "%W" marker, which is cut off:
      // "%Wabc" prints as "abc". A marker further in stays.
      const std::string_view text = std::string_view(warning.text).substr(warning.text.rfind("%W", 0) == 0 ? 2 : 0);
      // Unlike the other messages this adds no line break, so one appears only if the text holds
      // it. Passing the text as an argument keeps its percent signs literal.
      out.Printf("Warning: %s", std::string(text).c_str());
    }
  }
  out.Printf("\n");
}

void WriteModelTemperatureWarnings(CIO& out, const std::vector<ModelWarning>& warnings,
                                   const std::vector<ModelStatement>& statements) {
  // The list may hold other kinds of warning, so the leading blank line and the closing advice
  // depend on a match being found, not on the list's size.
  bool written = false;
  for (const ModelWarning& warning : warnings) {
    if (warning.kind != kModelWarningTemperature) continue;
    if (!written) out.Printf("\n");
    written = true;
    const size_t index = static_cast<size_t>(warning.statementIndex);
    // An index out of range and a statement without a name both give "N/A".
    const std::string model = index < statements.size() && !statements[index].name.empty() ? statements[index].name
                                                                                           : std::string("N/A");
    out.Printf("Warning %s temperature adjusted PHI (or PB, VJ, VJE, or VJC) went negative at temperature=%f.\n",
               model.c_str(), ModelWarningTemperature(warning));
  }
  if (written) out.Printf("Check model parameter value and or the operating temperature.\n");
}

int NumericOutputFile::Open(const std::string& circuitPath, int analysisKind) {
  return OpenFile(NumericOutputFileName(circuitPath, analysisKind));
}

int NumericOutputFile::OpenFile(const std::string& path) {
  // Stored before opening because Close needs the path to find the file again.
  path_ = path;
  stream_.SetRunOutput();
  const int error = stream_.OpenWrite(path_);
  // Closing after a failed open does not disturb the result: the open error was saved first and is
  // what the caller gets.
  if (error != 0) stream_.Close();
  return error;
}

int NumericOutputFile::WriteHeader(const TitleText& title, const std::string& circuitName, int lineWidth,
                                   const NumericOutputHeader& header, const std::vector<ModelWarning>& warnings,
                                   const std::vector<ModelStatement>& statements) {
  // A failure in the title stops the header and switches the tables off. Errors in the later parts
  // are returned too, but leave the flag as it was.
  if (const int error = ExpandTitleText(title, stream_, circuitName, header.analysisKind, false, lineWidth);
      error != 0) {
    tables = false;
    return error;
  }
  WriteAnalysisLimits(stream_, header);
  WriteModelWarnings(stream_, warnings, statements);
  return stream_.error();
}

void NumericOutputFile::WriteRunLine(const std::string& temperatureLegend, int lineWidth) {
  stream_.Printf("\n");
  // The legend goes through "%s" so that a percent sign in it is not read as a format.
  stream_.PrintCentered(lineWidth, "%s", temperatureLegend.c_str());
  stream_.Printf("\n");
}

int NumericOutputFile::Close() {
  if (!IsOpen()) return 0;
  const int error = stream_.Close();
  std::error_code ignored;
  // The size is checked after closing, when buffered text has reached the disk. If the size can't
  // be read, file_size returns the largest value rather than 0, so the file is kept, as it is
  // after a close error. Failures here are ignored and do not change the result.
  if (error == 0 && std::filesystem::file_size(path_, ignored) == 0) std::filesystem::remove(path_, ignored);
  return error;
}
