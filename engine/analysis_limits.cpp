/*
 * Turns the limits texts of an analysis into numbers, with tables that supply the default for an
 * empty field. A text is split at its commas into at most three parts, and each part is evaluated
 * as an expression against a context: the thread's active one, or the run's own. The run versions
 * add two things: they yield zeros once the run has a fatal error, and the field version reports a
 * failed conversion against its field.
 */
#include "engine/analysis_limits.h"

#include <algorithm>

#include "core/message_format.h"
#include "core/number_parse.h"
#include "engine/run_context.h"
#include "engine/run_control.h"
#include "engine/value_list.h"
#include "expr/constant_expression.h"
#include "expr/expr_engine_values.h"

namespace {

// The position of a row is its field index, so the order must match the kTransient constants of
// the header.
constexpr std::array<LimitsFieldRow, kTransientFieldCount> kTransientFields = {{
    {17131, "Time Range", "TRange", "1u"},
    {17132, "Maximum Time Step", "TStep", "0"},
    {17133, "Number of Points", "NPts", "51"},
    {17134, "Temperature", "Temp", "27"},
}};

// Rows follow the kAc field constants. Ranges are written high value first, as in the default
// "1E8,1Meg". The control ids repeat between the kinds, so an id identifies a field only together
// with its kind.
constexpr std::array<LimitsFieldRow, kAcFieldCount> kAcFields = {{
    {17131, "Frequency Range", "FRange", "1E8,1Meg"},
    {17132, "Number of Points", "NPts", "51"},
    {17133, "Temperature", "Temp", "27"},
    {17134, "Maximum Change %", "MaxChng", "5"},
    {17135, "Noise Input", "NInput", "NONE"},
    {17136, "Noise Output", "NOutput", "2"},
}};

// Here the point count is row 4 and the temperature row 5, unlike the other kinds. Rows with an
// empty default stay empty when defaults are filled in.
constexpr std::array<LimitsFieldRow, kDcFieldCount> kDcFields = {{
    {17131, "", "I2Range", ""},
    {17132, "", "I2", ""},
    {17133, "", "I1Range", "10,0,.5"},
    {17134, "", "I1", ""},
    {17135, "Number of Points", "NPts", "51"},
    {17136, "", "Temp", "27"},
    {17137, "Maximum Change %", "MaxChng", "5"},
}};

// Converts one part, an expression reading the values of `context`; counts it when it converted.
int ConvertPart(std::string_view part, double* out, int* count, ExprContext& context) {
  int error = 0;
  const double value = ParseValueEx(part, &error, context);
  *out = error == 0 ? value : 0.0;
  // Counts only successes, so after an error the count tells how many parts converted before it.
  if (error == 0 && count != nullptr) ++*count;
  return error;
}

// EvaluateLimitsText, its expressions reading the values of `context`.
int EvaluateLimitsParts(std::string_view text, double* first, double* second, double* third, int* count,
                        ExprContext& context) {
  if (count != nullptr) *count = 0;
  // Cleared before any conversion, so an early return leaves zeros in the outputs not reached.
  if (second != nullptr) *second = 0.0;
  if (third != nullptr) *third = 0.0;
  std::string_view first_text = text;
  std::string_view second_text;
  std::string_view third_text;
  // The text is split only as far as outputs are given. "10,0,.5" gives 10, 0 and .5 with three
  // outputs; with two, the second part is "0,.5", and with one the whole text is converted as a
  // single expression.
  if (second != nullptr) {
    const TopLevelSplit split = SplitTopLevelComma(text);
    first_text = split.item;
    second_text = split.rest;
    if (third != nullptr) {
      const TopLevelSplit rest = SplitTopLevelComma(second_text);
      second_text = rest.item;
      third_text = rest.rest;
    }
  }
  // Unlike the later parts, an empty first part is still handed to the conversion.
  if (const int error = ConvertPart(first_text, first, count, context); error != 0) return error;
  if (second == nullptr) return 0;
  if (!second_text.empty()) {
    if (const int error = ConvertPart(second_text, second, count, context); error != 0) return error;
  }
  // The count does not tell which parts were present: "10,5" and "10,,2" both give 2.
  if (third == nullptr || third_text.empty()) return 0;
  return ConvertPart(third_text, third, count, context);
}


}  // namespace

std::span<const LimitsFieldRow> LimitsFieldTable(int kind) {
  switch (kind) {
    case kKindTransient:
      return kTransientFields;
    case kKindAc:
      return kAcFields;
    case kKindDc:
      return kDcFields;
    default:
      return {};
  }
}

int LimitsDialogTemplate(int kind, bool probe) {
  constexpr std::array<int, kAnalysisKindCount> kTemplates = {16065, 16066, 16067};
  constexpr std::array<int, kAnalysisKindCount> kProbeTemplates = {16068, 16069, 16070};
  // The kind is the index into both tables, so it is checked before either is read.
  if (kind < 0 || kind >= kAnalysisKindCount) return 0;
  return probe ? kProbeTemplates[static_cast<size_t>(kind)] : kTemplates[static_cast<size_t>(kind)];
}

int LimitsPointsField(int kind) {
  switch (kind) {
    case kKindTransient:
      return kTransientPoints;
    case kKindAc:
      return kAcPoints;
    case kKindDc:
      return kDcPoints;
    default:
      return -1;
  }
}

bool FillDefaultLimitsFields(int kind, LimitsFieldTexts& texts) {
  bool changed = false;
  const std::span<const LimitsFieldRow> rows = LimitsFieldTable(kind);
  for (size_t i = 0; i < rows.size(); ++i) {
    // Only the rows of this kind are visited; the remaining entries of the fixed-size array are
    // left alone. A field whose default is also empty does not count as changed.
    if (texts[i].empty() && rows[i].defaultText[0] != '\0') {
      texts[i] = rows[i].defaultText;
      changed = true;
    }
  }
  return changed;
}

int EvaluateLimitsText(std::string_view text, double* first, double* second, double* third, int* count) {
  return EvaluateLimitsParts(text, first, second, third, count, ThreadActiveExprContext());
}

int EvaluateLimitsExpression(const RunContext& run, std::string_view text, double* first, double* second,
                             double* third, int* count) {
  // An expression in the text reads the run's values.
  if (run.control.fatalError == 0) return EvaluateLimitsParts(text, first, second, third, count, run.expr);
  *first = 0.0;
  // Reached once the run has a fatal error: the text is not evaluated, and the zero result keeps
  // EvaluateLimitsField from reporting a second error. Callers must therefore not take a result of
  // 0 as proof that the values were read.
  if (second != nullptr) *second = 0.0;
  if (third != nullptr) *third = 0.0;
  if (count != nullptr) *count = 0;
  return 0;
}

int EvaluateLimitsField(RunContext& run, int kind, const LimitsFieldTexts& texts, int index, double* first,
                        double* second, double* third, int* count) {
  const std::span<const LimitsFieldRow> rows = LimitsFieldTable(kind);
  // The index is not checked here and must lie within the text array.
  const std::string& field = texts[static_cast<size_t>(index)];
  // The default is used for this evaluation only and is not stored in the texts, unlike in
  // FillDefaultLimitsFields. The row check covers an unknown kind, whose table is empty.
  const std::string_view text = field.empty() && static_cast<size_t>(index) < rows.size()
                                    ? std::string_view(rows[static_cast<size_t>(index)].defaultText)
                                    : std::string_view(field);
  const int error = EvaluateLimitsExpression(run, text, first, second, third, count);
  // The reported text is the one evaluated, which may be the default rather than what the field
  // holds.
  if (error != 0) ReportRunError(run, kLocateLimitsField, index, text, error);
  return error;
}

int EvaluateLimitsValue(RunContext& run, int kind, const LimitsFieldTexts& texts, int index, double* value) {
  return EvaluateLimitsField(run, kind, texts, index, value, nullptr, nullptr, nullptr);
}

// "51" gives 51 and "3" gives 5. After an earlier fatal error the value reads as 0 with no error,
// and the lower bound turns that into 5 as well.
int EvaluateLimitsCount(RunContext& run, int kind, const LimitsFieldTexts& texts, int index) {
  double value = 0.0;
  if (EvaluateLimitsField(run, kind, texts, index, &value, nullptr, nullptr, nullptr) != 0) return 5;
  return std::max(5, ClampToInt(value));
}
