#include "engine/dc_sweep_text.h"

#include <new>
#include <vector>

#include "core/error_codes.h"
#include "engine/dc_sweep.h"
#include "engine/run_context.h"
#include "engine/run_control.h"
#include "engine/value_list.h"

namespace {

constexpr int kMissingParenthesis = 13582;  // "%EMissing ')'."
constexpr int kMissingListValues = 13287;   // "%EMissing list values."

std::string Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

}  // namespace

SweepVariableText ParseSweepVariableText(std::string_view typed) {
  SweepVariableText out;
  const std::string text = Upper(typed);
  std::string head = text;
  std::string parameter;
  bool parenthesised = false;
  if (const size_t open = text.find('('); open != std::string::npos) {
    const size_t close = text.find(')', open + 1);
    if (close == std::string::npos) {
      out.error = kMissingParenthesis;
      return out;
    }
    parenthesised = true;
    head = text.substr(0, open);
    parameter = Trimmed(std::string_view(text).substr(open + 1, close - open - 1));
    if (!Trimmed(std::string_view(text).substr(close + 1)).empty()) {
      out.error = kErrorFormat;
      return out;
    }
  }
  std::string name = Trimmed(head);
  std::string second;
  if (const size_t blank = name.find_first_of(" \t"); blank != std::string::npos) {
    second = Trimmed(std::string_view(name).substr(blank));
    name.erase(blank);
  }
  if (name.empty()) {
    out.error = parenthesised || !second.empty() ? kErrorFormat : kErrorSourceNotFound;
    return out;
  }
  out.name = name;
  if (name == "PARAM") {
    out.kind = kSweepVariableParam;
    out.name = second;
    if (second.empty() || parenthesised || second.find_first_of(" \t") != std::string::npos) out.error = kErrorFormat;
  } else if (name == "TEMP") {
    out.kind = kSweepVariableTemperature;
    if (!second.empty() || parenthesised) out.error = kErrorFormat;
  } else if (!second.empty() && parenthesised) {
    out.kind = kSweepVariableModelParameter;
    out.modelName = second;
    out.parameter = parameter;
    if (parameter.empty() || second.find_first_of(" \t") != std::string::npos) out.error = kErrorFormat;
  } else {
    out.kind = kSweepVariableSource;
    if (!second.empty() || parenthesised) out.error = kErrorFormat;
  }
  return out;
}

int EvaluateSweepRange(RunContext& run, const LimitsFieldTexts& texts, int field, DcSweepVariable& v) {
  if (v.method != kDcSweepList) {
    v.list.clear();
    return EvaluateLimitsField(run, kKindDc, texts, field, &v.end, &v.start, &v.nominalStep, nullptr);
  }
  const std::string& text = texts[static_cast<size_t>(field)];
  int count = 0;
  int error = kOk;
  std::vector<double> values = ParseNumberList(text, count, error);
  if (error == kOk && (count == 0 || Trimmed(text).empty())) error = kMissingListValues;
  if (error != kOk) {
    ReportRunError(run, kLocateLimitsField, field, text, error);
    return error;
  }
  v.list = std::move(values);
  v.count = count;
  v.index = 0;
  v.start = v.list.front();
  v.end = v.list.back();
  return kOk;
}
