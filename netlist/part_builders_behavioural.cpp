// Builders of the behavioural sources: function sources (a value expression), table sources
// (x, y points), Laplace sources (a transfer function of S, or of Z for the z-domain parts),
// frequency-table sources (frequency, magnitude, phase rows) and sample-and-hold sources (an
// input expression sampled periodically or on a trigger). The expressions are compiled by the
// device expressions stage once every device exists.
#include <cctype>
#include <new>
#include <string>
#include <vector>

#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "core/error_codes.h"
#include "core/show_message.h"
#include "engine/analysis_limits.h"
#include "engine/run_context.h"
#include "expr/expr_engine_values.h"
#include "expr/constant_expression.h"
#include "models/function_source.h"
#include "models/laplace_source.h"
#include "models/sampled_source.h"
#include "models/table_source.h"
#include "netlist/device_expressions.h"
#include "netlist/device_instance.h"
#include "netlist/element_line.h"
#include "netlist/netlist_build_dispatch.h"
#include "netlist/netlist_build_state.h"
#include "netlist/part_builders.h"
#include "netlist/table_values.h"

namespace {

// Each builder below passes one of these tags to ListAddNew together with its own list row. The
// tag, the row and the record type belong together, so change them as a set.
constexpr int kFunctionSourceTag = 6;
constexpr int kLaplaceSourceTag = 18;
constexpr int kTableSourceTag = 23;
constexpr int kFreqTableSourceTag = 24;
constexpr int kSampledSourceTag = 39;
constexpr int kSampleOrPeriodId = 10864;  // "%EEither SAMPLE EXPR or PERIOD must be specified."
constexpr int kUnknownKeywordId = 10844;
constexpr int kTwoMagnitudeKeywordsId = 10845;
constexpr int kTwoPhaseKeywordsId = 10846;
constexpr int kMixedRealImaginaryId = 10850;

// Adds an empty record to the run's device list for the row. The cast is unchecked, so Record must
// be the type that row holds. On a null result the build is already aborted here, and the caller
// has only to return kErrorReported.
template <class Record>
Record* AddRecord(const BuilderCall& call, DeviceListRow row, int tag) {
  RunContext& run = *call.run;
  auto* record = static_cast<Record*>(ListAddNew(run.deviceLists[row], tag));
  if (record == nullptr) AbortNetlistOnMemoryError(*call.build);
  return record;
}

// The main text of a text circuit's line: an "=" before the value and the braces around it go.
std::string MainText(const BuilderCall& call) {
  // A call without text counts as empty. Only spaces are trimmed and only one "=" is dropped: " =
  // V(1)*2 " gives "V(1)*2", and a text of spaces or a lone "=" gives "", which the expression
  // builders report as a missing value.
  std::string text = call.text ? *call.text : std::string();
  size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  if (start < text.size() && text[start] == '=') ++start;
  while (start < text.size() && text[start] == ' ') ++start;
  size_t end = text.size();
  while (end > start && text[end - 1] == ' ') --end;
  return text.substr(start, end - start);
}

// Shows a table parse error for the part; returns kErrorReported.
int ReportTableError(const NetlistDefinitions* defs, const SchematicItem& part, const TableParseError& error) {
  // A bracket error names the bracket and whether it is missing or extra, and a value error shows
  // the text that failed with its code. For the remaining kinds the error's code is itself the
  // message number.
  switch (error.kind) {
    case TableParseError::kBracket:
      return ReportPartError(defs, part, kTableBracketId, error.missing ? "Missing" : "Extra", static_cast<int>(error.bracket));
    case TableParseError::kValue: {
      ShowMessage("dNtE", defs ? defs->window : nullptr, PartSubject(part), error.text, error.code);
      return kErrorReported;
    }
    default: return ReportPartError(defs, part, error.code);
  }
}

// The Z of a z-domain text as exp(S / clock frequency): every Z standing alone.
std::string ZToLaplace(const std::string& text, const std::string& clock) {
  static constexpr std::string_view kSeparators = " ,=()[]<>{}^~*/+-='!|&";
  // Both pairs of brackets matter: the inner one keeps a clock such as 2*F whole under the
  // division, the outer one keeps the replacement a single operand, as in Z^2.
  const std::string replacement = "(EXP(S/(" + clock + ")))";
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // The neighbours are looked up in the source text, not in the output, so earlier replacements
    // can't affect the test. With clock 1k, "1/(Z-1)" becomes "1/((EXP(S/(1k)))-1)", while the Z
    // in "ZO" or "2Z" stays because a letter or digit is no separator.
    const bool alone = (text[i] == 'Z' || text[i] == 'z') &&
                       (i == 0 || kSeparators.find(text[i - 1]) != std::string_view::npos) &&
                       (i + 1 == text.size() || kSeparators.find(text[i + 1]) != std::string_view::npos);
    if (alone) {
      out += replacement;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

// The result can't tell a failed expansion of the clock attribute from a text that needed no
// change, since both return the text as given. A caller has to ask the build itself whether it
// failed, as BuildLaplaceSource does.
std::string ConvertLaplaceExpression(NetlistDefinitions* defs, SchematicItem& part, const std::string& text) {
  if (text.empty()) return text;
  std::string clock;
  if (!ExpandPartAttribute(defs, part, kAttrClockFrequency, clock)) return text;
  return ZToLaplace(text, clock);
}

int BuildFunctionSource(const BuilderCall& call) {
  SchematicItem& part = *call.part;
  auto* s = AddRecord<FunctionSource>(call, kFunctionSourceList, kFunctionSourceTag);
  if (s == nullptr) return kErrorReported;
  s->outPlus = call.nodes[0];
  s->outMinus = call.nodes[1];
  s->sourceKind = call.code;
  s->owner = PartSubject(part);
  const std::string text = MainText(call);
  if (text.empty()) return ReportPartError(call.build->definitions, part, kErrorExpecting, "<value>");
  // The field's address goes along with the text, so the expression ends up in this record when it
  // is compiled later.
  if (!AddExpressionText(*call.build, part, text, &s->expression, nullptr)) return kErrorReported;
  // An AC run also takes the small-signal form (FREQ) and the noise density (NOISE_EXPRESSION)
  // the part gives.
  if (call.run->expr.values.runningAnalysisKind == kKindAc) {
    for (const auto& [attribute, target] : {std::pair{kAttrNoiseExpression, &s->noiseExpression},
                                            std::pair{kAttrFreq, &s->acExpression}}) {
      std::string form;
      if (!ExpandPartAttribute(call.build->definitions, part, attribute, form)) return kErrorReported;
      // A form the part doesn't give is skipped and its field stays as the new record had it.
      if (!form.empty() && !AddExpressionText(*call.build, part, form, target, nullptr)) return kErrorReported;
    }
  }
  // The device instance comes last, as in the other builders here: any error above returns before
  // one exists, although the record is already in its list.
  return AddModelDeviceInstance(*call.build, s, call.code, nullptr, nullptr, part) ? kOk : kErrorReported;
}

int BuildTableSource(const BuilderCall& call) {
  SchematicItem& part = *call.part;
  auto* s = AddRecord<TableSource>(call, kTableSourceList, kTableSourceTag);
  if (s == nullptr) return kErrorReported;
  s->outPlus = call.nodes[0];
  s->outMinus = call.nodes[1];
  s->ctrlPlus = call.nodes[2];
  s->ctrlMinus = call.nodes[3];
  s->sourceKind = call.code;
  std::vector<double> values;
  TableParseError error;
  // Two values make a point. The code below reads values[0] and values[2 * n - 2], so it relies on
  // a successful parse giving at least one whole point.
  if (!ParseTableValues(MainText(call), 2, values, error)) return ReportTableError(call.build->definitions, part, error);
  // The points with a copy of the first before them and of the last after them: beyond either
  // end the output holds the end's value.
  const size_t n = values.size() / 2;
  // For the points (0,0) and (1,5), n is 2 and the arrays become xs 0, 0, 1, 1 and ys 0, 0, 5, 5.
  s->xs.reserve(n + 2);
  s->ys.reserve(n + 2);
  s->xs.push_back(values[0]);
  s->ys.push_back(values[1]);
  for (size_t i = 0; i < n; ++i) {
    s->xs.push_back(values[2 * i]);
    s->ys.push_back(values[2 * i + 1]);
  }
  s->xs.push_back(values[2 * n - 2]);
  s->ys.push_back(values[2 * n - 1]);
  return AddModelDeviceInstance(*call.build, s, call.code, nullptr, nullptr, part) ? kOk : kErrorReported;
}

int BuildLaplaceSource(const BuilderCall& call) {
  SchematicItem& part = *call.part;
  auto* s = AddRecord<LaplaceSource>(call, kLaplaceFormulaSourceList, kLaplaceSourceTag);
  if (s == nullptr) return kErrorReported;
  s->ctrlPlus = call.nodes[2];
  s->ctrlMinus = call.nodes[3];
  s->outPlus = call.nodes[0];
  s->outMinus = call.nodes[1];
  s->sourceKind = call.code;
  s->owner = PartSubject(part);
  std::string text = MainText(call);
  if (call.zDomain) text = ConvertLaplaceExpression(call.build->definitions, part, text);
  // Catches a failed clock expansion, which the conversion above doesn't return; without it the
  // unconverted Z text would go on as a transfer function of S.
  if (BuildFailed(*call.build)) return kErrorReported;
  if (text.empty()) return ReportPartError(call.build->definitions, part, kErrorExpecting, "<value>");
  // The kLaplace use marks this text as a transfer function, unlike the plain expressions of the
  // other sources.
  if (!AddExpressionText(*call.build, part, text, &s->transfer, nullptr, DeviceExpressionUse::kLaplace)) return kErrorReported;
  return AddModelDeviceInstance(*call.build, s, call.code, nullptr, nullptr, part) ? kOk : kErrorReported;
}

// The keywords are read and checked before the record is added, so a bad keyword leaves nothing in
// the device list.
int BuildLaplaceTableSource(const BuilderCall& call) {
  SchematicItem& part = *call.part;
  std::string keywords;
  if (!ExpandPartAttribute(call.build->definitions, part, kAttrKeyword, keywords)) return kErrorReported;
  // Minus one means not given yet; it serves both to catch a second keyword of the same group and
  // to choose the defaults below.
  int magnitude = -1;
  int phase = -1;
  size_t pos = 0;
  while (pos < keywords.size()) {
    const size_t start = keywords.find_first_not_of(" \t,", pos);
    if (start == std::string::npos) break;
    // The last word has no separator after it, so the search gives npos, which the minimum turns
    // into the end of the text.
    const size_t end = std::min(keywords.find_first_of(" \t,", start), keywords.size());
    const std::string word = keywords.substr(start, end - start);
    pos = end;
    const int code = FindFreqKeyword(word);
    if (code < 0) return ReportPartError(call.build->definitions, part, kUnknownKeywordId, word);
    // Codes 2 and 3 choose the phase format and the other codes the magnitude format, so the two
    // keywords may come in either order.
    if (code == 2 || code == 3) {
      if (phase >= 0) return ReportPartError(call.build->definitions, part, kTwoPhaseKeywordsId);
      phase = code;
    } else {
      if (magnitude >= 0) return ReportPartError(call.build->definitions, part, kTwoMagnitudeKeywordsId);
      magnitude = code;
    }
  }
  // Magnitude code 4 can't be combined with a phase keyword. The test waits until the loop is done
  // because either one may come first.
  if (magnitude == 4 && phase >= 0) return ReportPartError(call.build->definitions, part, kMixedRealImaginaryId);
  auto* s = AddRecord<FreqTableSource>(call, kLaplaceTableSourceList, kFreqTableSourceTag);
  if (s == nullptr) return kErrorReported;
  // Without keywords the formats are 1 and 2. A magnitude of 4 also leaves the phase format at 2,
  // as no phase keyword can be present then.
  s->magnitudeFormat = magnitude >= 0 ? magnitude : 1;
  s->phaseFormat = phase >= 0 ? phase : 2;
  s->ctrlPlus = call.nodes[2];
  s->ctrlMinus = call.nodes[3];
  s->outPlus = call.nodes[0];
  s->outMinus = call.nodes[1];
  s->sourceKind = call.code;
  s->owner = PartSubject(part);
  std::vector<double> values;
  TableParseError error;
  if (!ParseTableValues(MainText(call), 3, values, error)) return ReportTableError(call.build->definitions, part, error);
  const size_t n = values.size() / 3;
  s->rows.reserve(n + 2);
  // The end rows are doubled as in the table source: two rows of three values become four, the
  // first and last twice. This too needs at least one row from the parse.
  s->rows.push_back({values[0], values[1], values[2]});
  for (size_t i = 0; i < n; ++i) s->rows.push_back({values[3 * i], values[3 * i + 1], values[3 * i + 2]});
  s->rows.push_back(s->rows.back());
  return AddModelDeviceInstance(*call.build, s, call.code, nullptr, nullptr, part) ? kOk : kErrorReported;
}

int BuildSampleAndHold(const BuilderCall& call) {
  SchematicItem& part = *call.part;
  std::string trigger;
  std::string period;
  // Both attributes are expanded before the record is added, so a failure here leaves the list as
  // it was.
  if (!ExpandPartAttribute(call.build->definitions, part, kAttrSampleExpression, trigger) || !ExpandPartAttribute(call.build->definitions, part, kAttrPeriod, period)) {
    return kErrorReported;
  }
  auto* s = AddRecord<SampledSource>(call, kSampleAndHoldList, kSampledSourceTag);
  if (s == nullptr) return kErrorReported;
  s->outPlus = call.nodes[0];
  s->outMinus = call.nodes[1];
  s->owner = PartSubject(part);
  // Without a period the record keeps the value it was created with, and sampling depends on the
  // trigger alone.
  if (!period.empty()) {
    int error = 0;
    s->period = ParseValueEx(period, &error);
    if (error != 0) {
      const NetlistDefinitions* defs = call.build->definitions;
      ShowMessage("dNtE", defs ? defs->window : nullptr, PartSubject(part), period, error);
      return kErrorReported;
    }
  }
  // One of the two is enough and both may be given; the trigger's text is only compiled later, so
  // here it counts as given whatever its value.
  if (trigger.empty() && period.empty()) return ReportPartError(call.build->definitions, part, kSampleOrPeriodId);
  const std::string input = MainText(call);
  if (input.empty()) return ReportPartError(call.build->definitions, part, kErrorExpecting, "<value>");
  // The input stays an expression even when it is a constant: the held value starts at 0 with
  // every run and takes the input only when it samples.
  if (!AddExpressionText(*call.build, part, input, &s->sampleExpression, nullptr)) return kErrorReported;
  if (!trigger.empty() && !AddExpressionText(*call.build, part, trigger, &s->triggerExpression, nullptr)) return kErrorReported;
  // The device code is fixed here, where the other builders pass on the call's code.
  return AddModelDeviceInstance(*call.build, s, 135, nullptr, nullptr, part) ? kOk : kErrorReported;
}
