// Sample-and-hold sources: a voltage source that takes the value of its input expression only at
// sample instants and holds it in between. A periodic source samples every `period` (the run's
// stop time / 1000 when none is given), at instants the transient run lands on exactly; a
// triggered source samples at every load whose trigger expression is non-zero. In an operating
// point every load samples. A time step the transient run rejects does not keep a sample taken
// during it: each new time point starts from the value held at the last accepted one.
#pragma once

#include <memory>

#include "engine/device_kinds.h"
#include "engine/device_list_table.h"
#include "expr/expr_compiled.h"

class EngineState;
class MessageComponent;
class TimeEventQueue;
struct TransientTimes;

struct SampledSource : DeviceRecord {
  int outPlus = 0;
  int outMinus = 0;
  double heldValue = 0.0;
  std::unique_ptr<CRPNHeader> sampleExpression;  // the input; null when it has no operations
  double savedHeldValue = 0.0;                     // the value held at the last accepted point
  double period = 0.0;                             // seconds; periodic sources only
  int branch = 0;
  std::unique_ptr<CRPNHeader> triggerExpression;  // null for a periodic source
  double generatedPower = 0.0;
  double outputCurrent = 0.0;  // the branch current of the last load
  double stopTime = 0.0;       // the transient run's stop time (the sample instants' tolerance)
  bool pointAccepted = false;  // the run has accepted a point since it started
  const MessageComponent* owner = nullptr;  // the part messages name

  bool Triggered() const { return triggerExpression != nullptr; }
  int BranchRowCount() const override { return 1; }
  void SetFirstBranchRow(int row) override { branch = row; }
};

// A run asks before it takes more samples than this for one periodic source.
constexpr double kManySamples = 1e6;

int SetupSampledSources(EngineState& state, DeviceList& list);
// 0 or the error code of an expression's evaluation.
int LoadSampledSources(EngineState& state, DeviceList& list);
// The small-signal stamp: the held value does not follow the circuit, so the branch holds its
// nodes together with no excitation.
int LoadSampledSourcesAc(EngineState& state, DeviceList& list);
// Before a transient run: clears the held values, gives a periodic source without a period the
// stop time / 1000, and queues two breakpoints per sample instant (one just before it, one on
// it). Returns 0, 15056 when the user declines a run of very many samples, or the queue's error.
int SetSampledSourceBreakpoints(EngineState& state, DeviceList& list, const TransientTimes& times,
                                TimeEventQueue& queue);
// After an accepted time point: the held value becomes the one a rejected step goes back to.
int SaveSampledSourceStates(EngineState& state, DeviceList& list, const AcceptedTimePoint& point);
// The source joins its output nodes at DC.
void SampledSourceDcPaths(const DeviceRecord& device, DcPathSink& sink);
