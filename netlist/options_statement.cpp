// .OPTIONS: NAME=value items of the simulation option table, flags named alone, METHOD=GEAR or
// TRAP, MAXTIMESTEP and (in a text circuit) NUMDGT. Names the program does not know become
// warnings of the numeric output; a value outside its option's limits is clamped and warned
// about, so that a RELTOL or GMIN of 0 never reaches the engine.
#include "netlist/options_statement.h"

#include <cctype>
#include <string>
#include <string_view>

#include "circuit/circuit.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/number_parse.h"
#include "core/show_message.h"
#include "core/text_format.h"
#include "engine/analysis_limits.h"
#include "engine/simulation_options.h"
#include "expr/expr_engine_values.h"
#include "netlist/analysis_settings_target.h"
#include "netlist/definitions_context.h"
#include "netlist/model_statement.h"
#include "netlist/defines.h"
#include "netlist/netlist_build_state.h"
#include "engine/run_context.h"

namespace {

constexpr int kBadMethodId = 11895;        // "%EMethod must be followed by ether GEAR or TRAP."
constexpr int kMissingValueId = 11896;     // "%EMissing value for '%s'."
constexpr int kBadValueId = 11897;         // "%EBad value following %s."
constexpr int kOptionClampedId = 17991;    // "%WOption %s=%s lies outside its limits ..."
constexpr int kOptionsWarningKind = 4;

// The options of one statement.
class OptionsReader {
 public:
  OptionsReader(NetlistBuildState& build, RunContext& run, Circuit& circuit, const NetlistTextLine& line,
                const std::string& text)
      : build_(build), run_(run), circuit_(circuit), line_(line), text_(text) {}

  // 0, or 15055 after the first error was reported.
  int Read() {
    while (true) {
      SkipBlanks();
      while (pos_ < text_.size() && text_[pos_] == '=') ++pos_;
      if (pos_ >= text_.size()) return kOk;
      const std::string name = Word(true);
      if (const int result = ReadOption(name); result != kOk) return result;
    }
  }

 private:
  void SkipBlanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }
  // The run up to the next blank (and "=" when `stopAtEquals`) or the end.
  std::string Word(bool stopAtEquals) {
    const size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != ' ' && !(stopAtEquals && text_[pos_] == '=')) ++pos_;
    return text_.substr(start, pos_ - start);
  }
  template <class... Args>
  int Report(int id, const Args&... args) {
    ShowMessage("dTE", circuit_.window, static_cast<const MessageTextLine*>(&line_), id, args...);
    return kErrorReported;
  }

  int ReadOption(const std::string& name) {
    const int row = FindSimulationOption(name);
    enum { kTable, kNumdgt, kMethod, kMaxTimeStep } target = kTable;
    if (row < 0) {
      if (name == "NUMDGT" && !circuit_.IsSchematic()) {
        target = kNumdgt;
      } else if (name == "METHOD") {
        target = kMethod;
      } else if (name == "MAXTIMESTEP") {
        target = kMaxTimeStep;
      } else if (name == "ACCT" || name == "LIST" || name == "OPTS") {
        return kOk;
      } else {
        return SkipUnknownOption(name);
      }
    }
    if (row >= 0 && SimulationOptionTable[row].type == OptionType::kFlag) {
      SetSimulationOptionValue(run_, row, 1.0);
      return kOk;
    }
    SkipBlanks();
    if (pos_ >= text_.size() || text_[pos_] != '=') return Report(kErrorExpectingToFollow, "=", name.c_str());
    ++pos_;
    SkipBlanks();
    const std::string value = Word(false);
    if (value.empty()) return Report(kMissingValueId, name.c_str());
    switch (target) {
      case kMethod:
        if (value == "GEAR") {
          run_.methodInUse = kMethodGear;
        } else if (value == "TRAP") {
          run_.methodInUse = kMethodTrapezoid;
        } else {
          return Report(kBadMethodId);
        }
        return kOk;
      case kNumdgt:
        if (!BeginsNumber(value)) return ReportBadValue(name, value);
        build_.numdgtOption = ParseInt(value);
        return kOk;
      case kMaxTimeStep:
        if (!BeginsNumber(value)) return ReportBadValue(name, value);
        run_.maxTimeStep = ParseNumber(value);
        return kOk;
      case kTable:
        break;
    }
    if (!BeginsNumber(value)) return ReportBadValue(name, value);
    const SimulationOptionRow& option = SimulationOptionTable[row];
    const double given = option.type == OptionType::kReal ? ParseNumber(value) : ParseInt(value);
    const double stored = SetSimulationOptionValue(run_, row, given);
    if (stored != given) {
      ShowMessage("dTE", circuit_.window, static_cast<const MessageTextLine*>(&line_), kOptionClampedId,
                  name.c_str(), value.c_str(), StrSprintf("%g", option.minimum).c_str(),
                  StrSprintf("%g", option.maximum).c_str(), StrSprintf("%g", stored).c_str());
    }
    return kOk;
  }

  // A name the program does not know: a warning of the numeric output; its value is passed over.
  int SkipUnknownOption(const std::string& name) {
    if (AddModelWarning(CircuitDefinitions(circuit_), 0, name, kOptionsWarningKind) != kOk) return kErrorReported;
    SkipBlanks();
    if (pos_ < text_.size() && text_[pos_] == '=') {
      ++pos_;
      Word(false);
    }
    return kOk;
  }

  int ReportBadValue(const std::string& name, const std::string& value) {
    ShowMessage("dTEM", circuit_.window, static_cast<const MessageTextLine*>(&line_), kBadValueId, "Value:",
                value.c_str(), name.c_str());
    return kErrorReported;
  }

  static bool BeginsNumber(std::string_view value) {
    const char c = value.empty() ? '\0' : value[0];
    return std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
  }

  NetlistBuildState& build_;
  RunContext& run_;
  Circuit& circuit_;
  const NetlistTextLine& line_;
  const std::string& text_;
  size_t pos_ = 0;
};

// The length of the .OPTIONS, .OPTION or .OPT keyword the text begins with (followed by a blank
// or the end); 0 for another text.
size_t OptionsKeywordLength(std::string_view text) {
  for (const std::string_view keyword : {".OPTIONS", ".OPTION", ".OPT"}) {
    if (StartsWithNoCase(text, keyword) &&
        (text.size() == keyword.size() || std::isspace(static_cast<unsigned char>(text[keyword.size()])) != 0)) {
      return keyword.size();
    }
  }
  return 0;
}

}  // namespace

int ParseOptionsStatement(NetlistBuildState& build, RunContext& run, Circuit& circuit) {
  build.numdgtOption = -1;
  NetlistDefinitions& defs = CircuitDefinitions(circuit);
  for (const NetlistTextLine* line = defs.textLines.head; line != nullptr; line = line->next) {
    if (line->skip) continue;
    const size_t keyword = OptionsKeywordLength(line->text);
    if (keyword == 0) continue;
    std::string text;
    if (ExpandDefines(defs, line->scope, line->text.substr(keyword), text) != kOk) return kErrorReported;
    text = UpperCased(text);
    for (char& c : text) {
      if (std::isspace(static_cast<unsigned char>(c)) != 0) c = ' ';
    }
    if (const int result = OptionsReader(build, run, circuit, *line, text).Read(); result != kOk) return result;
  }
  return kOk;
}

void SetDefaultAnalysisTemperature(const RunContext& run, Circuit& circuit) {
  AnalysisSettingsTarget* target = CircuitBuild(circuit).analysisSettings;
  const int kind = run.expr.values.runningAnalysisKind;
  if (target == nullptr || kind < 0 || kind >= kAnalysisKindCount) return;
  std::string& field = target->Limits(kind)[LimitsTemperatureField(kind)];
  if (field.empty()) field = StrSprintf("%g", run.expr.values.temp);
}
