#include "engine/run_context.h"

#include <algorithm>
#include <vector>

#include "engine/device_kinds.h"
#include "engine/digital_run.h"
#include "engine/engine_state.h"

namespace {

// The context of a thread outside any analysis (it works with the thread's own expression
// context), and the contexts made active over it, the active one last.
thread_local std::vector<RunContext*> active_runs;
thread_local bool making_own_run = false;

RunContext& OwnRun() {
  // Made on first use and kept for the thread's life, so that its device lists and values
  // outlive every expression compiled in it.
  thread_local const std::unique_ptr<RunContext> own = [] {
    making_own_run = true;
    auto made = std::make_unique<RunContext>();
    making_own_run = false;
    return made;
  }();
  return *own;
}

// Makes the expression context of the top run active (the thread's own under its own run).
void FollowTop() {
  SetThreadActiveExprContext(active_runs.empty() ? nullptr : &active_runs.back()->expr);
}

}  // namespace

RunContext::RunContext() : expr(making_own_run ? ThreadExprContext() : own_expr_) {
  // Each list makes the records of its kind: the installed kind's, else the table's.
  for (int row = 0; row < kDeviceListCount; ++row) GiveListKindRecords(deviceLists[row], row);
  // The thread's own context starts from the defaults; every other from the thread's own, the
  // settings as they stand.
  if (!making_own_run) TakeValuesFrom(ThreadRun());
}

RunContext::~RunContext() {
  for (DeviceList& list : deviceLists) ListClear(list);
}

void RunContext::TakeValuesFrom(const RunContext& other) {
  if (&other == this) return;
  options = other.options;
  methodInUse = other.methodInUse;
  maxTimeStep = other.maxTimeStep;
  // A run's expression values are its own expression context's (the thread's own run works in
  // the thread's own expression context).
  expr.values = other.expr.values;
}

RunContext& ThreadRun() { return OwnRun(); }

void PushRunContext(RunContext& context) {
  active_runs.push_back(&context);
  FollowTop();
}

void WithdrawRunContext(RunContext& context) {
  const auto found = std::find(active_runs.rbegin(), active_runs.rend(), &context);
  if (found == active_runs.rend()) return;
  active_runs.erase(std::next(found).base());
  FollowTop();
}
