// The calculator's headless half: the program-wide history of the expressions that worked and
// the last typed expression, and the evaluation of one typed expression into the text the
// calculator shows. The expression goes through the same define expansion, compiler and
// evaluator as every expression of the program.
#pragma once

#include <cstddef>
#include <string>

#include "core/format_code.h"

class CLastUsed;
class Circuit;
struct ExprContext;
class IOKEYS;
class MessageWindow;
struct NetlistDefinitions;

constexpr int kCalculatorHistoryCapacity = 10;
// The longest expression kept, and the longest message shown.
constexpr size_t kCalculatorExpressionLength = 92;
constexpr size_t kCalculatorMessageLength = 199;

// The expressions that evaluated, most recent first ("EXPRESSION_1"...), saved in the settings
// data file's section "Last Used Calculator Expressions".
CLastUsed& CalculatorHistory();
void ApplyDefaultCalculatorHistory();
int CalculatorExpressionsSection(IOKEYS& stream);

// The last typed expression, normalised; kept while the program runs.
std::string& LastCalculatorExpression();

// Where an evaluation takes its names from.
struct CalculatorContext {
  // While an analysis runs: the definitions of the circuit under analysis. Null: the
  // definitions of the global include file, read afresh for each evaluation.
  NetlistDefinitions* analysisDefinitions = nullptr;
  // The kind of the running analysis while an analysis window is current, else -1.
  int analysisKind = -1;
  // The circuit has digital parts: the digital and radix contexts are allowed too.
  bool digitalCircuit = false;
  MessageWindow* owner = nullptr;
  // The expression context the evaluation compiles in: the open analysis's run's while one is
  // open (its values and its circuit's names), else the thread's own (null). The compiled
  // expression lasts the evaluation only.
  ExprContext* expressions = nullptr;
};

// The context while an analysis of kind `running_kind` (-1: none) is set up on `circuit` (null:
// none): its definitions and whether it has digital parts; the analysis kind counts only while
// its window is current.
CalculatorContext AnalysisCalculatorContext(Circuit* circuit, int running_kind, bool analysis_window_current,
                                            MessageWindow* owner);

enum class CalculatorOutcome {
  kEmpty,              // nothing typed: nothing changes
  kDefinitionsFailed,  // the global include file could not be read (its error was reported)
  kError,              // the text is the error's message (empty when it was already shown)
  kValue,              // the text is the value
};

struct CalculatorResult {
  CalculatorOutcome outcome = CalculatorOutcome::kEmpty;
  std::string text;
  bool digital = false;  // the value is a digital state or bus value
};

// Evaluates the typed text (its first 92 characters), which becomes the last typed expression,
// normalised. A value goes to the front of the history; an analog value is written with the
// format (lower-case suffixes), and a complex one gets a second line "i=" with its imaginary part.
CalculatorResult EvaluateCalculatorExpression(const std::string& typed, const CalculatorContext& context,
                                              const FormatCode& format);
