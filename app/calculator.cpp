#include "app/calculator.h"

#include <cmath>
#include <new>

#include "core/error_codes.h"
#include "core/last_error.h"
#include "core/last_used.h"
#include "core/number_format.h"
#include "core/program_state.h"
#include "core/real_complex_math.h"
#include "expr/expr_classes.h"
#include "expr/expr_collapse_signs.h"
#include "expr/expr_compiled.h"
#include "expr/expr_compiler.h"
#include "expr/expr_engine_values.h"
#include "expr/expr_evaluator.h"
#include "expr/expr_math_fault.h"
#include "expr/expr_parse_request.h"
#include "netlist/defines.h"
#include "netlist/definitions_context.h"
#include "netlist/netlist_build_state.h"
#include "plots/digital_value_text.h"

namespace {

constexpr char kHistoryKeyPrefix[] = "EXPRESSION_";
// The classes of an analog circuit's expressions, and those a circuit with digital parts adds:
// five-state digital values and the BIN, OCT, DEC and HEX contexts.
constexpr uint32_t kAnalogClasses = kExprClassAnalog;
constexpr uint32_t kDigitalCircuitClasses = kExprClassAnalog | kExprClassFiveState | kExprClassBin | kExprClassOct |
                                            kExprClassDec | kExprClassHex;
static_assert(kDigitalCircuitClasses == 0x3C840);

// The history goes back to its empty start; the last typed expression belongs to the run of the
// program and stays.
const ProgramStateJoin kCalculatorReset(ApplyDefaultCalculatorHistory);

// The definitions of the global include file alone, in a table of their own.
struct IncludeDefinitions {
  NetlistDefinitions defs;

  int Read(MessageWindow* owner) {
    defs.window = owner;
    defs.scopes.assign(2, SubcircuitScope());
    defs.scopes[kGlobalIncludeScope].fileText = GetGlobalIncludePath();
    defs.scopes[kGlobalIncludeScope].scopeName = kGlobalIncludeScopeName;
    defs.scopes[kCircuitScope].owner = owner;
    if (const int error = ReadGlobalIncludeFile(defs); error != kOk) return error;
    return PrepareDefinitions(defs, kCircuitScope);
  }
};

// The message of an error code as the result area shows it: none for a message already shown.
std::string ErrorText(int code) {
  if (code == kErrorReported) return {};
  std::string text = FormatErrorMessage(code).text;
  if (text.size() > kCalculatorMessageLength) text.resize(kCalculatorMessageLength);
  return text;
}

std::string CalculatorValueText(const CRPNHeader& expr, const Complex& value, const FormatCode& format) {
  if ((expr.featureFlags & kExprFlagDigital) != 0) {
    return FormatDigitalValue(expr, std::trunc(value.re), MaxRadixWidth(expr));
  }
  std::string text = FormatNumber(value.re, format.digits, format.letter, kFormatLowerSuffix);
  if (value.im != 0.0) text += "\r\ni=" + FormatNumber(value.im, format.digits, format.letter, kFormatLowerSuffix);
  return text;
}

}  // namespace

CLastUsed& CalculatorHistory() {
  static CLastUsed history = [] {
    CLastUsed empty;
    empty.Init(kCalculatorHistoryCapacity, kHistoryKeyPrefix, "");
    return empty;
  }();
  return history;
}

void ApplyDefaultCalculatorHistory() { CalculatorHistory().Init(kCalculatorHistoryCapacity, kHistoryKeyPrefix, ""); }

int CalculatorExpressionsSection(IOKEYS& stream) { return CalculatorHistory().Section(stream); }

std::string& LastCalculatorExpression() {
  static std::string expression;
  return expression;
}

CalculatorContext AnalysisCalculatorContext(Circuit* circuit, int running_kind, bool analysis_window_current,
                                            MessageWindow* owner) {
  CalculatorContext context;
  context.owner = owner;
  if (running_kind < 0 || circuit == nullptr) return context;
  context.analysisDefinitions = &CircuitDefinitions(*circuit);
  context.digitalCircuit = CircuitBuild(*circuit).digitalNodeCount > 0;
  if (analysis_window_current) context.analysisKind = running_kind;
  return context;
}

CalculatorResult EvaluateCalculatorExpression(const std::string& typed, const CalculatorContext& context,
                                              const FormatCode& format) {
  CalculatorResult result;
  std::string& expression = LastCalculatorExpression();
  expression = typed.substr(0, kCalculatorExpressionLength);
  if (expression.empty()) return result;
  // The expression compiles and runs in the analysis's context when one is given, else in the
  // thread's own: the fault state cleared is that context's.
  ExprContext& expressions = context.expressions != nullptr ? *context.expressions : ThreadExprContext();
  ClearMathError(expressions);
  CollapseSigns(expression);

  try {
    IncludeDefinitions include;
    NetlistDefinitions* defs = context.analysisDefinitions;
    if (defs == nullptr) {
      if (include.Read(context.owner) != kOk) {
        result.outcome = CalculatorOutcome::kDefinitionsFailed;
        return result;
      }
      defs = &include.defs;
    }
    std::string expanded;
    if (const int error = ExpandDefines(*defs, kCircuitScope, expression, expanded); error != kOk) {
      result.outcome = CalculatorOutcome::kError;
      result.text = ErrorText(error);
      return result;
    }

    CRPNHeader compiled;
    ExprParse request;
    const uint32_t mask = context.analysisKind >= 0 ? 1u << context.analysisKind : kExprOutsideAnalysis;
    InitExprParse(request, expanded, &compiled, mask, context.digitalCircuit ? kDigitalCircuitClasses : kAnalogClasses,
                  expressions);
    request.owner = context.owner;
    // Errors come back as the pending text, for the result area.
    request.quiet = 1;
    Complex value;
    int error = CompileExpression(request);
    if (error == kOk) error = EvaluateExpression(compiled, &value);
    if (error != kOk) {
      result.outcome = CalculatorOutcome::kError;
      result.text = ErrorText(error);
      FreeCompiledExpr(compiled);
      return result;
    }
    CalculatorHistory().Add(expression);
    result.outcome = CalculatorOutcome::kValue;
    result.digital = (compiled.featureFlags & kExprFlagDigital) != 0;
    result.text = CalculatorValueText(compiled, value, format);
    FreeCompiledExpr(compiled);
  } catch (const std::bad_alloc&) {
    result.outcome = CalculatorOutcome::kError;
    result.text = ErrorText(kErrorOutOfMemory);
  }
  return result;
}
