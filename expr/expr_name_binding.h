// Name binding: how the compiler turns node names, part quantities and part parameters into
// ops that read the simulator's data. A binder belongs to the expression context whose
// expressions read the circuit's solution (ExprContext::nameBinder): the circuit and engine code
// set one on the run's context that knows its circuit; a context without one knows no name of a
// node or a part, and such names compile to the compiler's "Unknown identifier" error.
#pragma once

#include <string>
#include <string_view>

#include "expr/expr_engine_values.h"
#include "expr/expr_parse_request.h"

struct ExprSymbol;

// Returned by a binder lookup that found nothing, so that the compiler reports the name.
constexpr int kExprNameNotFound = -2;

// What the compiler knows of a part function (V, I, Q, C, X, L, R, B, H, PG, PD, PS and their
// terminal forms) when the ")" of its argument list has been emitted.
struct ExprPartCall {
  const ExprSymbol* row = nullptr;
  int argCount = 0;
  std::string argText[2];  // texts of the first two arguments
  int argNode[2] = {-1, -1};  // their node numbers; -1 for a name that is no node
  char terminalLetters[2] = {0, 0};  // the second and third letters of the function's name
  size_t firstOpIndex = 0;  // index in the work ops of the "(" that opened the list
};

class ExprNameBinder {
 public:
  virtual ~ExprNameBinder() = default;

  // The node number of a name in the scope, or -1.
  virtual int FindNodeIndexByName(std::string_view name, int scope) const;
  // The highest valid node number of the current circuit, digital or analog.
  virtual int NodeCount(bool digital) const;
  // Turns the op into the node op of the node: a digital node's state, the AC node value or the
  // real solution entry. Node -1 (a name) gives a null binding that FinishPartFunction replaces.
  virtual void EmitNodeOp(ExprParse& request, ExprWorkOp& op, int node, bool digital) const;
  // Emits the ops of a part function whose argument names a part or two nodes, rewriting the
  // work ops from call.firstOpIndex on; reports a failure through ReportExprError.
  virtual int FinishPartFunction(ExprParse& request, const ExprPartCall& call) const;
  // Emits the ops of a part.parameter token; kExprNameNotFound when it names no parameter.
  virtual int BindPartParameter(ExprParse& request, std::string_view token) const;
};

// The binder of an expression context: the one set on it, else one that knows no circuit.
const ExprNameBinder& ContextNameBinder(const ExprContext& context);

// Turns the runs of ops of a compiled performance-function argument (and of the Monte Carlo Report
// When) that equal a plotted waveform into one op of the given opcode (516 or 517). A binder
// belongs to the expression context the arguments are compiled in (ExprContext::storedWaveforms):
// the plot data of an analysis set one on the run's context while the analysis lasts
// (plots/stored_waveform_binding.h), so two analyses in two threads bind to their own plots; a
// context without one finds no plotted waveform.
class StoredWaveformBinder {
 public:
  virtual ~StoredWaveformBinder() = default;
  virtual void BindStoredWaveforms(CRPNHeader& expr, int opcode) const = 0;
};
