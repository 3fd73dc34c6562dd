// Builders of the SPICE independent sources (with the stimulus text of their value), of the
// pulse, sine and user-file sources, and of the linear controlled sources E, F, G and H.
#include <cctype>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "core/error_codes.h"
#include "core/show_message.h"
#include "engine/run_context.h"
#include "engine/value_list.h"
#include "models/dependent_source.h"
#include "models/independent_source.h"
#include "models/model_sources.h"
#include "models/user_source.h"
#include "netlist/device_instance.h"
#include "netlist/netlist_build_dispatch.h"
#include "netlist/netlist_build_state.h"
#include "netlist/part_builders.h"
#include "netlist/sim_model.h"

namespace {

constexpr int kSourceTagPartBuildersSources = 8;
constexpr int kDependentSourceTag = 11;
constexpr int kVoltageSourceKindPartBuildersSources = 30;
constexpr int kPulseSourceKind = 13;
constexpr int kUserSourceKind = 16;
constexpr int kSineSourceKind = 17;
constexpr int kUserSourceTag = 21;
// The SIN model's series resistance, among F A DC PH RS RP TAU.
constexpr size_t kSineModelRs = 4;
constexpr int kAlreadyDcId = 10839;           // "%EAlready have a DC value."
constexpr int kTooFewValuesId = 10622;        // "%ENeed at least two values for '%s'."
constexpr int kStimulusInPwlId = 10623;       // warning
constexpr int kMissingForId = 10624;
constexpr int kExpectingForId = 10625;
constexpr int kEndBeforeRepeatId = 10626;
constexpr int kMissingEndRepeatId = 10627;
constexpr int kFileInPwlId = 10628;           // warning
constexpr int kMissingTimeScaleId = 10629;
constexpr int kMissingValueScaleId = 10630;
constexpr int kEmptyRepeatId = 10632;
constexpr int kZeroTimeScaleId = 10633;
constexpr int kMissingPwlValueId = 10621;

// The words of a stimulus text: cut at blanks, commas and parentheses.
std::vector<std::string> StimulusTokens(std::string_view text) {
  std::vector<std::string> tokens;
  std::string token;
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == ',' || c == '(' || c == ')' || c == '\r' || c == '\n') {
      if (!token.empty()) tokens.push_back(std::move(token));
      token.clear();
    } else {
      token += c;
    }
  }
  if (!token.empty()) tokens.push_back(std::move(token));
  return tokens;
}

// A token that a value starts: a digit, a sign, a point or a brace.
bool BeginsLikeNumber(const std::string& token) {
  if (token.empty()) return false;
  const char c = token[0];
  return std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.' || c == '{';
}

// Reads the stimulus words in order; each method returns false after the message that ends the
// parse.
class StimulusParser {
 public:
  StimulusParser(NetlistBuildState& build, TimeSource& source, SchematicItem& part,
                 std::vector<std::string> tokens)
      : build_(build), source_(source), part_(part), tokens_(std::move(tokens)) {}

  bool Parse() {
    SourceWaveform& wave = source_.wave;
    while (i_ < tokens_.size()) {
      const std::string& token = tokens_[i_];
      if (token == "DC") {
        if (has_dc_) return Fail(kAlreadyDcId);
        if (i_ + 1 >= tokens_.size()) return Fail(kErrorExpectingToFollow, "<value>", "DC");
        if (!Value(tokens_[i_ + 1], wave.dcValue)) return false;
        has_dc_ = true;
        i_ += 2;
      } else if (BeginsLikeNumber(token)) {
        if (has_dc_) return Fail(kAlreadyDcId);
        if (!Value(token, wave.dcValue)) return false;
        has_dc_ = true;
        ++i_;
      } else if (token == "AC") {
        // AC alone (at the end, or before another keyword) is a magnitude of 1, as SPICE reads it.
        ++i_;
        const bool alone = i_ >= tokens_.size() || tokens_[i_] == "DC" || tokens_[i_] == "AC" ||
                           tokens_[i_] == "STIMULUS" || Keyword(tokens_[i_]) != nullptr;
        if (alone) {
          wave.acMagnitude = 1.0;
          continue;
        }
        if (!Value(tokens_[i_], wave.acMagnitude)) return false;
        ++i_;
        if (i_ < tokens_.size() && BeginsLikeNumber(tokens_[i_])) {
          if (!Value(tokens_[i_], wave.acPhase)) return false;
          ++i_;
        }
      } else if (token == "STIMULUS") {
        Warn(kStimulusInPwlId);
        ++i_;
      } else if (const SourceWaveKeyword* keyword = Keyword(token); keyword != nullptr && !has_wave_) {
        has_wave_ = true;
        wave.waveKind = keyword->kind;
        ++i_;
        if (keyword->kind == kWavePwl) {
          if (!ParsePwl()) return false;
        } else if (!ParseParams(*keyword)) {
          return false;
        }
      } else {
        return Fail(kErrorExtraText, token);
      }
    }
    return true;
  }

 private:
  template <class... Args>
  bool Fail(int id, const Args&... args) {
    ReportPartError(build_.definitions, part_, id, args...);
    return false;
  }
  void Warn(int id) {
    ShowMessage("dNE", build_.definitions != nullptr ? build_.definitions->window : nullptr, PartSubject(part_), id);
  }
  // A value token (a constant); a parse error is shown with the token.
  bool Value(const std::string& token, double& value) {
    int error = 0;
    if (ParseConstant(token, value, error)) return true;
    ShowMessage("dNtE", build_.definitions != nullptr ? build_.definitions->window : nullptr, PartSubject(part_), token, error);
    return false;
  }
  static const SourceWaveKeyword* Keyword(const std::string& token) {
    for (const SourceWaveKeyword& keyword : kSourceWaveKeywords) {
      if (token == keyword.name) return &keyword;
    }
    return nullptr;
  }

  // PULSE, SIN, EXP and SFFM: up to their number of values; another word ends the list.
  bool ParseParams(const SourceWaveKeyword& keyword) {
    SourceWaveform& wave = source_.wave;
    int read = 0;
    while (read < keyword.paramCount && i_ < tokens_.size() && BeginsLikeNumber(tokens_[i_])) {
      if (!Value(tokens_[i_], wave.params[static_cast<size_t>(read)])) return false;
      ++read;
      ++i_;
    }
    wave.lastGivenParam = read - 1;
    if (read < 2) return Fail(kTooFewValuesId, keyword.name);
    return true;
  }

  // The PWL entries: scale factors, REPEAT FOR n / FOREVER ... ENDREPEAT blocks and (time,
  // value) points. The first word of another form ends the list.
  bool ParsePwl() {
    PwlWaveform& pwl = source_.wave.pwl;
    pwl.timeScale = 1.0;
    pwl.valueScale = 1.0;
    std::vector<size_t> open;  // the entries of the REPEATs not yet closed
    try {
      while (i_ < tokens_.size()) {
        const std::string& token = tokens_[i_];
        if (token == "TIME_SCALE_FACTOR") {
          // A scale without its value would silently change every time of the source.
          if (i_ + 1 >= tokens_.size()) return Fail(kMissingTimeScaleId);
          if (!Value(tokens_[i_ + 1], pwl.timeScale)) return false;
          if (pwl.timeScale == 0.0) return Fail(kZeroTimeScaleId);
          i_ += 2;
        } else if (token == "VALUE_SCALE_FACTOR") {
          if (i_ + 1 >= tokens_.size()) return Fail(kMissingValueScaleId);
          if (!Value(tokens_[i_ + 1], pwl.valueScale)) return false;
          i_ += 2;
        } else if (token == "REPEAT") {
          PwlEntry entry;
          entry.kind = kPwlRepeat;
          if (i_ + 1 < tokens_.size() && tokens_[i_ + 1] == "FOREVER") {
            entry.repeatCount = kPwlRepeatForever;
            i_ += 2;
          } else if (i_ + 1 < tokens_.size() && tokens_[i_ + 1] == "FOR") {
            if (i_ + 2 >= tokens_.size() || !BeginsLikeNumber(tokens_[i_ + 2])) return Fail(kMissingForId);
            double count = 0.0;
            if (!Value(tokens_[i_ + 2], count)) return false;
            entry.repeatCount = static_cast<int>(std::lround(count));
            i_ += 3;
          } else {
            return Fail(kExpectingForId);
          }
          open.push_back(pwl.pwlEntries.size());
          pwl.pwlEntries.push_back(std::move(entry));
        } else if (token == "ENDREPEAT") {
          if (open.empty()) return Fail(kEndBeforeRepeatId);
          if (open.back() + 1 == pwl.pwlEntries.size()) return Fail(kEmptyRepeatId);
          open.pop_back();
          PwlEntry entry;
          entry.kind = kPwlEndRepeat;
          pwl.pwlEntries.push_back(std::move(entry));
          ++i_;
        } else if (token == "FILE") {
          Warn(kFileInPwlId);
          i_ += 2;
        } else if (BeginsLikeNumber(token)) {
          PwlEntry entry;
          entry.kind = kPwlPoint;
          if (!Value(token, entry.time)) return false;
          if (i_ + 1 >= tokens_.size() || !BeginsLikeNumber(tokens_[i_ + 1])) return Fail(kMissingPwlValueId);
          entry.valueText = tokens_[i_ + 1];
          pwl.pwlEntries.push_back(std::move(entry));
          i_ += 2;
        } else {
          break;
        }
      }
    } catch (const std::bad_alloc&) {
      AbortNetlistOnMemoryError(build_);
      return false;
    }
    if (!open.empty()) return Fail(kMissingEndRepeatId);
    return true;
  }

  NetlistBuildState& build_;  // the build whose definitions' window shows the messages
  TimeSource& source_;
  SchematicItem& part_;
  std::vector<std::string> tokens_;
  size_t i_ = 0;
  bool has_dc_ = false;
  bool has_wave_ = false;
};

}  // namespace

int ParseStimulus(NetlistBuildState& build, TimeSource& source, std::string_view text, SchematicItem& part) {
  std::vector<std::string> tokens;
  try {
    tokens = StimulusTokens(text);
  } catch (const std::bad_alloc&) {
    AbortNetlistOnMemoryError(build);
    return kErrorReported;
  }
  // A text that does not parse fails the build through its builder's result.
  StimulusParser parser(build, source, part, std::move(tokens));
  return parser.Parse() ? kOk : kErrorReported;
}

int BuildIndependentSource(const BuilderCall& call) {
  SchematicItem& part = *call.part;
  auto* source = static_cast<TimeSource*>(ListAddNew(call.run->deviceLists[kIndependentSourceList], kSourceTagPartBuildersSources));
  if (source == nullptr) {
    AbortNetlistOnMemoryError(*call.build);
    return kErrorReported;
  }
  source->plusNode = call.nodes[0];
  source->minusNode = call.nodes[1];
  source->isVoltage = call.code == kVoltageSourceKindPartBuildersSources;
  source->wave.owner = PartSubject(part);
  if (AddModelDeviceInstance(*call.build, source, call.code, nullptr, &source->wave.dcValue, part) == nullptr) {
    return kErrorReported;
  }
  return ParseStimulus(*call.build, *source, call.text ? *call.text : std::string(), part);
}

int BuildLinearControlledSource(const BuilderCall& call) {
  SchematicItem& part = *call.part;
  const std::string text = call.text ? *call.text : std::string();
  if (const int error = ParseValues(text, 3); error != kOk) {
    const NetlistDefinitions* defs = call.build->definitions;
    ShowMessage("dNtE", defs ? defs->window : nullptr, PartSubject(part), text, error);
    return kErrorReported;
  }
  auto* source = static_cast<LinearControlledSource*>(
      ListAddNew(call.run->deviceLists[kLinearDependentSourceList], kDependentSourceTag));
  if (source == nullptr) {
    AbortNetlistOnMemoryError(*call.build);
    return kErrorReported;
  }
  // Codes 26 to 29 are G, F, E and H, the device's types 0 to 3.
  source->type = call.code - 26;
  source->outputPlus = call.nodes[0];
  source->outputMinus = call.nodes[1];
  source->controlPlus = call.nodes[2];
  source->controlMinus = call.nodes[3];
  source->gain = ParsedValues[0];
  source->secondValue = ParsedValues[1];
  source->thirdValue = static_cast<int>(std::lround(ParsedValues[2]));
  return AddModelDeviceInstance(*call.build, source, call.code, nullptr, &source->gain, part) ? kOk : kErrorReported;
}

namespace {

// A pulse or sine source's record on the part's first two pins, bound to the part's model; null
// after a reported failure.
template <class Source>
Source* AddModelSource(const BuilderCall& call, DeviceListRow row, SimModel*& model) {
  model = BindPartModel(*call.build, *call.part);
  if (model == nullptr) return nullptr;
  auto* source = static_cast<Source*>(ListAddNew(call.run->deviceLists[row], 0));
  if (source == nullptr) {
    AbortNetlistOnMemoryError(*call.build);
    return nullptr;
  }
  source->owner = PartSubject(*call.part);
  source->plusNode = call.nodes[0];
  source->minusNode = call.nodes[1];
  source->model = model->values.data();
  return source;
}

}  // namespace

int BuildPulseSource(const BuilderCall& call) {
  SimModel* model = nullptr;
  auto* source = AddModelSource<PulseSource>(call, kPulseSourceList, model);
  if (source == nullptr) return kErrorReported;
  return AddModelDeviceInstance(*call.build, source, kPulseSourceKind, model, nullptr, *call.part) ? kOk : kErrorReported;
}

int BuildSineSource(const BuilderCall& call) {
  SimModel* model = nullptr;
  auto* source = AddModelSource<SineSource>(call, kSineSourceList, model);
  if (source == nullptr) return kErrorReported;
  // A series resistance puts the branch behind an internal node.
  const double rs = model->values[kSineModelRs];
  source->innerPlusNode = MakeInternalNode(*call.build, *call.part, rs, "_plus", source->plusNode);
  if (source->innerPlusNode < 0) return kErrorReported;
  if (source->innerPlusNode != source->plusNode &&
      AddResistorDevice(*call.build, rs, source->plusNode, source->innerPlusNode) == nullptr) {
    return kErrorReported;
  }
  return AddModelDeviceInstance(*call.build, source, kSineSourceKind, model, nullptr, *call.part) ? kOk : kErrorReported;
}

int BuildUserSource(const BuilderCall& call) {
  SchematicItem& part = *call.part;
  auto* source = static_cast<UserSource*>(ListAddNew(call.run->deviceLists[kUserSourceList], kUserSourceTag));
  if (source == nullptr) {
    AbortNetlistOnMemoryError(*call.build);
    return kErrorReported;
  }
  source->owner = PartSubject(part);
  source->plusNode = call.nodes[0];
  source->minusNode = call.nodes[1];
  try {
    source->fileName = call.text ? *call.text : std::string();
  } catch (const std::bad_alloc&) {
    AbortNetlistOnMemoryError(*call.build);
    return kErrorReported;
  }
  if (!ExpandPartAttribute(call.build->definitions, part, kAttrExpression, source->label)) return kErrorReported;
  return AddModelDeviceInstance(*call.build, source, kUserSourceKind, nullptr, nullptr, part) ? kOk : kErrorReported;
}
