/*
 * Rewrites the define texts a design left in the filter as one expression of S and evaluates it
 * over a logarithmic frequency sweep. FilterResponseExpression picks the text and puts the
 * definition of U into it; SweepFilterResponse compiles the result once and then runs it point by
 * point through the same context. The previous phase and the delay history pass from each point to
 * the next, so the points must be computed in rising order. Missing gains are marked during the
 * loop and filled after it.
 */
#include "filter/plot/filter_response.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "core/error_codes.h"
#include "core/floating_point_flags.h"
#include "core/last_error.h"
#include "expr/expr_classes.h"
#include "expr/expr_compiler.h"
#include "expr/expr_engine_values.h"
#include "expr/expr_evaluator.h"
#include "expr/expr_functions_history.h"
#include "filter/filter_data.h"
#include "filter/generate/filter_circuit_texts.h"

namespace {

constexpr uint32_t kAcAnalysisMask = 2;
constexpr int kAcKind = 1;

std::string UpperCaseText(std::string text) {
  // std::toupper is undefined for negative values, which a plain char above 127 can have; hence
  // the cast.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The value of a ".define NAME value" text (its lines joined by blanks), upper case; empty when
// the text is no such statement.
std::string DefinedValueOf(const std::string& text) {
  std::string joined = UpperCaseText(text);
  for (char& c : joined) {
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  }
  constexpr std::string_view kDefine = ".DEFINE ";
  const size_t start = joined.find(kDefine);
  if (start == std::string::npos) return {};
  size_t at = joined.find_first_not_of(' ', start + kDefine.size());
  if (at == std::string::npos) return {};
  // For ".define LP 1/(U + 1)" this is the blank after LP, and the result is "1/(U + 1)": blanks
  // inside the value stay, those at its ends go. A name with nothing after it gives an empty text.
  at = joined.find(' ', at);  // past the name
  if (at == std::string::npos) return {};
  const size_t first = joined.find_first_not_of(' ', at);
  const size_t last = joined.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : joined.substr(first, last - first + 1);
}

bool IsResponseNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$'; }

// Every whole name `name` in the expression replaced by the value in parentheses.
std::string ReplaceDefinedName(const std::string& expression, std::string_view name, const std::string& value) {
  std::string out;
  out.reserve(expression.size() * 2);
  size_t at = 0;
  while (at < expression.size()) {
    const bool starts = expression.compare(at, name.size(), name) == 0;
    // The neighbours are looked up in the source text, not in the output, so "U*U2" with the name
    // U becomes "(value)*U2".
    const bool before = at > 0 && IsResponseNameCharacter(expression[at - 1]);
    const size_t end = at + name.size();
    const bool after = end < expression.size() && IsResponseNameCharacter(expression[end]);
    if (starts && !before && !after) {
      // The parentheses keep the value one operand: U^2 must square the whole quotient, not just
      // its last factor. The inserted value is not scanned again, so a value that contains the
      // name cannot loop.
      out += "(" + value + ")";
      at = end;
    } else {
      out += expression[at++];
    }
  }
  return out;
}

// Each gain that has no finite value takes its neighbour's: the one before, else the first
// finite one after it.
void FillGainGaps(std::vector<double>& values) {
  const auto finite = std::find_if(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
  if (finite == values.end()) {
    std::fill(values.begin(), values.end(), 0.0);
    return;
  }
  // Starting from the first finite value covers a gap at the front: {NaN, NaN, -3, NaN, -6}
  // becomes {-3, -3, -3, -3, -6}. Without a finite value the whole curve is 0.
  double last = *finite;
  for (double& v : values) {
    if (std::isfinite(v)) {
      last = v;
    } else {
      v = last;
    }
  }
}

}  // namespace

std::string FilterResponseExpression(const CFilter& filter) {
  const std::string& define = filter.Spec.Type == kFilterLowPass ? filter.LowPassDefineText : filter.TransformDefineText;
  if (define.empty() || filter.UDefineText.empty()) return {};
  const std::string u = DefinedValueOf(filter.UDefineText);
  const std::string response = DefinedValueOf(define);
  if (u.empty() || response.empty()) return {};
  return ReplaceDefinedName(response, "U", u);
}

int SweepFilterResponse(const CFilter& filter, const FilterResponseRequest& request, FilterResponseSweep& out) {
  // Cleared before the first return, so a failed call leaves no points of an earlier sweep.
  out = FilterResponseSweep{};
  const std::string expression = FilterResponseExpression(filter);
  if (expression.empty()) return kErrorReported;

  // Flags the sweep raises (underflow deep in a stopband) are not the caller's.
  KeepFloatingPointFlags keep;
  ExprContext context;
  context.values.runningAnalysisKind = kAcKind;
  CRPNHeader compiled;
  ExprParse parse;
  InitExprParse(parse, expression, &compiled, kAcAnalysisMask, kExprClassAnalog, context);
  parse.quiet = 1;
  if (CompileExpression(parse) != kOk) {
    FreeCompiledExpr(compiled);
    ClearLastError();
    return kErrorReported;
  }

  const int n = std::max(request.points, 2);
  // The pair comes back with the maximum first.
  const auto [fmax, fmin] = FilterPlotFrequencyRange(filter);
  out.fmin = fmin;
  out.fmax = fmax;
  // n points have n - 1 steps: 1 Hz to 1000 Hz in 4 points gives the ratio 10 and the points 1,
  // 10, 100, 1000. The minimum of 2 points keeps the divisor above 0.
  out.ratio = std::pow(fmax / fmin, 1.0 / (n - 1));
  out.frequency.resize(static_cast<size_t>(n));
  if (request.gain) out.gain.resize(static_cast<size_t>(n));
  if (request.phase) out.phase.resize(static_cast<size_t>(n));
  if (request.delay) out.delay.resize(static_cast<size_t>(n));

  GroupDelayHistory history{};
  double previousPhase = 0;
  double f = fmin;
  for (int i = 0; i < n; ++i) {
    const size_t k = static_cast<size_t>(i);
    // The last point lands on fmax exactly, whatever the rounding of the ratio's powers.
    if (i == n - 1) f = fmax;
    out.frequency[k] = f;
    context.values.frequency = f;
    context.values.analysisX = f;
    // Reset for each point, so one that fails does not spoil those after it.
    context.abortFlag = 0;
    Complex h;
    EvaluateExpression(compiled, &h);
    double magnitude = std::hypot(h.re, h.im);
    if (context.abortFlag != 0 || !std::isfinite(magnitude)) {
      h = Complex{1, 1};
      magnitude = 0;
    }
    if (request.gain) out.gain[k] = magnitude > 0 ? 20 * std::log10(magnitude) : NAN;
    const double phase = PhaseDegreesUnwrapped(h, previousPhase, i > 0);
    if (request.phase) out.phase[k] = phase;
    if (request.delay) {
      const double delay = i > 0 ? GroupDelayValue(phase, f, history) : 0.0;
      out.delay[k] = delay;
      history.points = i + 1;
      // The older pair must be saved before the newer one is overwritten, here and for the
      // frequency below. Phase and frequency of this point go in last, because GroupDelayValue
      // needs the point before it.
      history.delayBefore = history.delay;
      history.frequencyBefore = history.frequency;
      history.delay = delay;
    }
    history.phase = phase;
    history.frequency = f;
    previousPhase = phase;
    f *= out.ratio;
  }
  if (request.gain) FillGainGaps(out.gain);
  FreeCompiledExpr(compiled);
  ClearLastError();
  return kOk;
}
