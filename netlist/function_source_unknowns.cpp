// The unknowns each function source's expression reads: every solution entry its compiled ops
// address (node voltages and branch currents read by address; during an AC analysis node
// voltages by their index), in increasing order, so that each load can linearise the source by
// them.
#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "core/error_codes.h"
#include "engine/current_run.h"
#include "engine/engine_state.h"
#include "engine/run_context.h"
#include "expr/expr_opcodes.h"
#include "models/function_source.h"
#include "netlist/device_links.h"

namespace {

// Adds the solution indexes the ops of an expression (and its sub-expressions) read.
void CollectReadUnknowns(const CRPNHeader& expr, const std::vector<double>& solution, std::vector<int>& read) {
  const double* first = solution.data();
  const double* end = first + solution.size();
  for (const ExprOp& op : expr.ops) {
    int64_t index = -1;
    if (op.opcode == kOpValue && op.operand.address >= first && op.operand.address < end) {
      index = op.operand.address - first;
    } else if (op.opcode == kOpAcNodeVoltage) {
      index = op.operand.index;
    }
    if (index > 0 && static_cast<size_t>(index) < solution.size()) read.push_back(static_cast<int>(index));
  }
  for (const CRPNHeader& sub : expr.subExpressions) CollectReadUnknowns(sub, solution, read);
}

}  // namespace

int BuildFunctionSourceUnknowns(RunContext& run) {
  const EngineState* state = run.engine.get();
  if (state == nullptr) return kOk;
  try {
    std::vector<int> read;
    for (DeviceRecord* d = run.deviceLists[kFunctionSourceList].items.head; d != nullptr; d = d->next) {
      auto* s = static_cast<FunctionSource*>(d);
      // The main expression's unknowns, then the FREQ expression's.
      for (const auto& [expression, dependencies] :
           {std::pair{s->expression.get(), &s->dependencies}, std::pair{s->acExpression.get(), &s->acDependencies}}) {
        dependencies->clear();
        if (expression == nullptr) continue;
        // Gathered from the ops and sorted, not marked in a flag per unknown: a circuit of many
        // sources would otherwise walk all its unknowns once for each.
        read.clear();
        CollectReadUnknowns(*expression, state->solution, read);
        std::sort(read.begin(), read.end());
        read.erase(std::unique(read.begin(), read.end()), read.end());
        for (int index : read) dependencies->push_back({index, 0.0});
      }
    }
  } catch (const std::bad_alloc&) {
    return kErrorOutOfMemory;
  }
  return kOk;
}
