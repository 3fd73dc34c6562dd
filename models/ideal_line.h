// The ideal (lossless) transmission line: a two-port bound to a TRN model with ZO and TD (or F
// and NL). Each port is a conductance 1/Z0 from its plus node to an internal node, in series
// with a voltage source from the port's minus node to that internal node. The source of one
// port carries the incident wave of the other port, delayed by TD:
//
//   wave1 = V1 + Z0 I1 = 2 V(pos1) - V(neg1) - V(int1)     (and the same for port 2)
//   V(int1) - V(neg1) = wave2 (t - TD),   V(int2) - V(neg2) = wave1 (t - TD)
//
// At the operating point the two sources are tied to the other port's present wave inside the
// matrix. In a transient run each line keeps a history of the waves of its accepted points,
// stamped with their arrival time t + TD, and interpolates the delayed waves from it. The line
// limits the time step to TD / 2 and sets a breakpoint one delay after a point where a wave
// changed its slope sharply, so that the corner reaches the other port at a time point.
#pragma once

#include <vector>

#include "engine/device_kinds.h"
#include "engine/device_list_table.h"

class EngineState;
class MessageComponent;

// One point of a line's history: the time the waves arrive at the other port, and the waves
// of port 1 and port 2 that left then.
struct IdealLineHistoryEntry {
  double time = 0.0;
  double wave1 = 0.0;
  double wave2 = 0.0;
};

struct IdealLine : DeviceRecord {
  const MessageComponent* owner = nullptr;  // the part that messages name
  // The TRN model's values: ZO at index 0 and TD at index 1.
  const double* model = nullptr;
  int neg1 = 0;
  int pos1 = 0;
  int neg2 = 0;
  int pos2 = 0;
  int int1 = 0;
  int int2 = 0;
  double delay = 0.0;
  double prevWave1 = 0.0;
  double prevSlope1 = 0.0;
  double prevWave2 = 0.0;
  double prevSlope2 = 0.0;
  double delayedWave1 = 0.0;  // the port 1 source: port 2's wave, delayed
  double delayedWave2 = 0.0;  // the port 2 source: port 1's wave, delayed
  int branch1 = 0;
  int branch2 = 0;
  // In increasing arrival time from `historyHead` on; entries before it are spent and are
  // dropped in bulk when they make up half of the vector.
  std::vector<IdealLineHistoryEntry> history;
  size_t historyHead = 0;
  // The time for which the delayed waves were last interpolated (NaN: not yet).
  double delayedWavesTime = 0.0;
  bool delayedWavesValid = false;

  int BranchRowCount() const override { return 2; }
  void SetFirstBranchRow(int row) override {
    branch1 = row;
    branch2 = row + 1;
  }
  size_t HistoryCount() const { return history.size() - historyHead; }
  void ClearHistory() {
    history.clear();
    historyHead = 0;
    delayedWavesValid = false;
  }
};

// The impedance the stamps use: ZO, raised to 1 mOhm.
double IdealLineImpedance(const IdealLine& line);

int SetupIdealLines(EngineState& state, DeviceList& list);
// The conductances of the ports and the two source branches (see above).
int LoadIdealLines(EngineState& state, DeviceList& list);
// Half the shortest delay of the lines.
double LimitStepIdealLines(EngineState& state, DeviceList& list);
// Keeps the waves of the accepted point (at the first point of a run the history starts anew
// with the operating point) and schedules the breakpoints of sharp slope changes. 0, 15002, or
// the breakpoint queue's error.
int AcceptIdealLines(EngineState& state, DeviceList& list, const AcceptedTimePoint& point);
// The delayed waves at time t, interpolated from the history; kept when the history does not
// reach around t.
void EvaluateIdealLineDelayedWaves(IdealLine& line, double t);
void FreeIdealLineHistories(DeviceList& list);

// The small-signal stamps: the port conductances and the couplings e^(-j omega TD).
int LoadIdealLinesAc(EngineState& state, DeviceList& list);

void IdealLineDcPaths(const DeviceRecord& device, DcPathSink& sink);
