// Compiles the expressions the builders left: each text with its repeated signs collapsed,
// compiled in its part's scope with node and part names bound to the run's solution vector and
// device records. A constant result goes to the device's constant value; anything else stays as
// the device's expression, evaluated at every load.
#include "netlist/device_expressions.h"

#include <algorithm>
#include <new>

#include "circuit/circuit.h"
#include "core/error_codes.h"
#include "core/show_message.h"
#include "engine/current_run.h"
#include "engine/run_context.h"
#include "engine/solution_name_binder.h"
#include "engine/state_variable_numbering.h"
#include "expr/expr_classes.h"
#include "expr/expr_collapse_signs.h"
#include "expr/expr_compiler.h"
#include "expr/expr_engine_values.h"
#include "expr/expr_opcodes.h"
#include "models/engine_solution_view.h"
#include "netlist/device_instance.h"
#include "netlist/netlist_build_state.h"
#include "netlist/part_names.h"
#include "netlist/spice_node_names.h"

namespace {

constexpr int kLaplaceMixedId = 10870;    // "%ECan't mix S with other variables in a Laplace source."
constexpr int kLaplaceNeedsSId = 10869;   // "%ELaplace sources require the variable S. ..."
// The quantity bits of the symbol table a transfer function may use besides S: frequency names
// and the magnitude-like functions.
constexpr uint32_t kVariableS = 0x1000;
constexpr uint32_t kLaplaceAllowed = kVariableS | 0x2000 | 0x40000000;
// The token classes a device expression is read with.
constexpr uint32_t kDeviceExpressionClasses = 0x800;

// The names of the circuit being built as its device expressions see them: node names in their
// part's scope, and parts by their scoped names.
class DeviceExpressionView : public EngineSolutionView {
 public:
  DeviceExpressionView(const EngineState& state, Circuit& circuit, const NetlistDefinitions& defs)
      : EngineSolutionView(state), circuit_(circuit), defs_(defs) {
    for (const DeviceRecord* d = state.run.deviceLists[kPartNameList].items.head; d != nullptr; d = d->next) {
      const auto& instance = static_cast<const DeviceInstance&>(*d);
      if (instance.device != nullptr) partNames.emplace(instance.qualifiedName, instance.device);
    }
  }

  int FindNodeByName(std::string_view name, int scope) const override {
    if (name == "0") return 0;
    const std::string qualified = QualifyScopedName(defs_, name, scope);
    int plain = -1;
    for (const NodeNameEntry& entry : NodeNameTable(defs_)) {
      if (entry.net < 0) continue;
      if (entry.name == qualified) return entry.net;
      if (entry.name == name && entry.scope == 1) plain = entry.net;
    }
    for (const GridTextItem* text = circuit_.gridTexts.head; text != nullptr; text = text->next) {
      if (text->IsNodeName() && text->node >= 0 && EqualsNoCaseText(text->text, name)) return text->node;
    }
    return plain;
  }

  bool FindPart(std::string_view name, int scope, BoundDevice& part) const override {
    const DeviceInstance* instance = FindPartByName(defs_, name, scope);
    if (instance == nullptr) return EngineSolutionView::FindPart(name, scope, part);
    return EngineSolutionView::FindPart(instance->qualifiedName, scope, part);
  }

 private:
  static bool EqualsNoCaseText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
  }

  Circuit& circuit_;
  const NetlistDefinitions& defs_;
};

// Whether a transfer function uses S and nothing else that varies; reports the part's error.
bool CheckLaplaceVariable(const PendingDeviceExpression& pending, const CRPNHeader& expr, Circuit& circuit) {
  const uint32_t used = expr.featureFlags;
  if ((used & kVariableS) != 0 && (used & ~kLaplaceAllowed) == 0) return true;
  ShowMessage("dNE", circuit.window, static_cast<const MessageComponent*>(pending.part),
              (used & kVariableS) != 0 ? kLaplaceMixedId : kLaplaceNeedsSId);
  return false;
}

// Strips one pair of braces around the whole text.
std::string Unbraced(std::string text) {
  while (text.size() >= 2 && text.front() == '{' && text.back() == '}') text = text.substr(1, text.size() - 2);
  return text;
}

int CompileDeviceExpression(const RunContext& run, PendingDeviceExpression& pending, Circuit& circuit) {
  auto compiled = std::make_unique<CRPNHeader>();
  std::string text = Unbraced(pending.text);
  CollapseSigns(text);
  const int kind = run.expr.values.runningAnalysisKind;
  ExprParse request;
  InitExprParse(request, text, compiled.get(), kind >= 0 ? 1u << kind : 8u, kDeviceExpressionClasses,
                run.expr);
  request.owner = circuit.window;
  request.scope = pending.part != nullptr ? pending.part->scopeIndex : 1;
  request.partContext = static_cast<const MessageComponent*>(pending.part);
  if (const int error = CompileExpression(request); error != kOk) return error;
  if (pending.use == DeviceExpressionUse::kLaplace) {
    if (!CheckLaplaceVariable(pending, *compiled, circuit)) return kErrorReported;
  } else if (pending.constant != nullptr && compiled->ops.size() == 1 && compiled->ops[0].opcode == kOpConstant &&
             compiled->subExpressions.empty()) {
    // A constant leaves nothing to evaluate during the run.
    *pending.constant = compiled->ops[0].operand.re;
    if (pending.target != nullptr) pending.target->reset();
    return kOk;
  }
  if (pending.target != nullptr) *pending.target = std::move(compiled);
  return kOk;
}

}  // namespace

bool AddExpressionText(NetlistBuildState& build, const SchematicItem& part, std::string text, std::unique_ptr<CRPNHeader>* target,
                         double* constant, DeviceExpressionUse use) {
  try {
    build.pendingExpressions.push_back({&part, std::move(text), target, constant, use});
  } catch (const std::bad_alloc&) {
    AbortNetlistOnMemoryError(build);
    return false;
  }
  return true;
}

void CompileDeviceExpressions(NetlistBuildState& build, RunContext& run, Circuit& circuit) {
  std::vector<PendingDeviceExpression> pending;
  pending.swap(build.pendingExpressions);
  if (BuildFailed(build) || CircuitBuild(circuit).digitalViewBuild || pending.empty()) return;
  NetlistDefinitions* defs = build.definitions;
  if (defs == nullptr) return;
  // The expressions keep addresses in the solution vector: it gets its size for the run now, and
  // sizing it again to the same size keeps it in place.
  std::unique_ptr<EngineState>& engine = run.engine;
  if (engine == nullptr) engine = std::make_unique<EngineState>(run);
  const int nodes = CircuitBuild(circuit).analogNodeCount;
  const int unknowns = NumberStateVariables(run.deviceLists, nodes);
  try {
    engine->SizeVectors(nodes, unknowns - nodes, CountIntegratedStates(run.deviceLists));
  } catch (const std::bad_alloc&) {
    AbortNetlistOnMemoryError(build);
    return;
  }
  const DeviceExpressionView view(*engine, circuit, *defs);
  const ScopedSolutionNameBinder binder(run.expr, view);
  for (PendingDeviceExpression& entry : pending) {
    int error = kOk;
    try {
      error = CompileDeviceExpression(run, entry, circuit);
    } catch (const std::bad_alloc&) {
      error = kErrorOutOfMemory;
    }
    if (error == kErrorOutOfMemory) {
      AbortNetlistOnMemoryError(build);
      return;
    }
    if (error != kOk) {
      if (error != kErrorReported) {
        ShowMessage("dNE", circuit.window, static_cast<const MessageComponent*>(entry.part), error);
      }
      SetBuildError(build);
      return;
    }
  }
}

bool AcExpressionsReadCurrents() { return false; }
