#include "models/ideal_line.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <new>

#include "core/error_codes.h"
#include "engine/ac_stamps.h"
#include "engine/engine_state.h"
#include "engine/matrix_stamps.h"
#include "engine/run_context.h"
#include "engine/simulation_options.h"
#include "engine/time_event_queue.h"
#include "expr/expr_engine_values.h"

namespace {

constexpr int kIdealLineZo = 0;
constexpr int kIdealLineTd = 1;
constexpr double kIdealLineLeastImpedance = 0.001;
constexpr double kIdealLineTinyWave = 1e-50;
constexpr double kIdealLineLeastSlopeChange = 0.001;
constexpr double kIdealLineTinySlope = 1e-20;
// The part of the larger slope by which the slope must change at a corner.
constexpr double kIdealLineCornerFraction = 0.5;

double IdealLineNodeVoltage(const EngineState& state, int node) { return state.solution[static_cast<size_t>(node)]; }

// The incident wave of a port: its voltage plus Z0 times its current.
double IdealLineWave(const EngineState& state, int pos, int neg, int internal) {
  return 2.0 * IdealLineNodeVoltage(state, pos) - IdealLineNodeVoltage(state, neg) - IdealLineNodeVoltage(state, internal);
}

double StoredIdealLineWave(double wave) {
  return wave != 0.0 && std::fabs(wave) < kIdealLineTinyWave ? std::copysign(kIdealLineTinyWave, wave) : wave;
}

bool IdealLineAtOperatingPoint(const EngineState& state) { return state.AnalysisPhase == kAnalysisDc; }

// Appends an entry for the waves of the present solution arriving at `arrival`: only at the
// start time, or after the start time and after the newest entry. A sharp change of slope of
// either wave schedules a breakpoint one delay after the point before the change.
int AppendIdealLineWaves(EngineState& state, IdealLine& line, double arrival, const AcceptedTimePoint& point,
                bool test_slopes) {
  const bool newest = line.HistoryCount() == 0 || arrival > line.history.back().time;
  if (!(arrival == point.start || (arrival > point.start && newest))) return kOk;
  const double wave1 = IdealLineWave(state, line.pos1, line.neg1, line.int1);
  const double wave2 = IdealLineWave(state, line.pos2, line.neg2, line.int2);
  try {
    line.history.push_back({arrival, StoredIdealLineWave(wave1), StoredIdealLineWave(wave2)});
  } catch (const std::bad_alloc&) {
    return kErrorOutOfMemory;
  }
  if (!test_slopes) {
    line.prevWave1 = wave1;
    line.prevWave2 = wave2;
    line.prevSlope1 = line.prevSlope2 = 0.0;
    return kOk;
  }
  const double delta = point.step;
  const double threshold = state.run.options.RELTOL * 1e5 / point.stop;
  // `change` is how far the wave moved over the step, or how far its move differs from the one
  // the last slope foretold: the end of a ramp moves the wave no more, yet it is a corner.
  struct SlopeTest {
    double change;
    double slope;
    bool sharp;
  };
  const auto test = [&](double wave, double prev_wave, double prev_slope) {
    const double d = wave - prev_wave;
    const double s = d / delta;
    double q = (s - prev_slope) / delta;
    if (std::fabs(q) < kIdealLineLeastSlopeChange) q = std::copysign(kIdealLineLeastSlopeChange, q);
    const double least = std::min(std::fabs(s), std::fabs(prev_slope));
    const double most = std::max(std::fabs(s), std::fabs(prev_slope));
    const double r = std::fabs(s - prev_slope) / (least > kIdealLineTinySlope ? least : kIdealLineTinySlope);
    const double change = std::max(std::fabs(d), std::fabs(d - prev_slope * delta));
    // A corner: the slope changed by a large part of itself. The end of a ramp leaves a slope
    // that is small but seldom exactly zero, so the ratio to the smaller slope alone misses it.
    const bool turned = r > threshold || std::fabs(s - prev_slope) > kIdealLineCornerFraction * most;
    return SlopeTest{change, s, turned && std::fabs(q) > threshold};
  };
  const SlopeTest port1 = test(wave1, line.prevWave1, line.prevSlope1);
  const SlopeTest port2 = test(wave2, line.prevWave2, line.prevSlope2);
  int result = kOk;
  const double vntol = state.run.options.VNTOL;
  if ((std::fabs(port1.change) > vntol || std::fabs(port2.change) > vntol) && (port1.sharp || port2.sharp)) {
    const double corner = point.time - delta + line.delay;
    if (point.queue != nullptr && corner < point.stop) {
      const double ticks = std::trunc((corner - point.start) / point.queue->base.unit);
      result = point.queue->ScheduleBreakpoint(static_cast<uint32_t>(ticks));
    }
  }
  line.prevWave1 = wave1;
  line.prevSlope1 = port1.slope;
  line.prevWave2 = wave2;
  line.prevSlope2 = port2.slope;
  return result;
}

// Drops the head entry when the entry before the last one below t is not the head: the
// interpolation at t and later never reaches back past that entry.
void TrimIdealLineHistory(IdealLine& line, double t) {
  size_t last_below = line.history.size();
  for (size_t k = line.historyHead; k < line.history.size() && line.history[k].time < t; ++k) last_below = k;
  if (last_below == line.history.size() || last_below < line.historyHead + 2) return;
  ++line.historyHead;
  if (line.historyHead * 2 > line.history.size()) {
    line.history.erase(line.history.begin(), line.history.begin() + static_cast<std::ptrdiff_t>(line.historyHead));
    line.historyHead = 0;
  }
}

}  // namespace

double IdealLineImpedance(const IdealLine& line) {
  const double zo = line.model != nullptr ? line.model[kIdealLineZo] : 0.0;
  return zo < kIdealLineLeastImpedance ? kIdealLineLeastImpedance : zo;
}

int SetupIdealLines(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* line = static_cast<IdealLine*>(node);
    state.BeginDevice(line);
    for (const auto& [a, b] : {std::array{line->pos1, line->int1}, std::array{line->pos2, line->int2},
                               std::array{line->pos1, line->neg1}, std::array{line->pos2, line->neg2}}) {
      if (const int error = ReserveVsourceElements(state, a, b); error != kOk) return error;
    }
    // Each branch row: the other port's wave (the operating point's coupling), then the
    // source between the port's minus node and its internal node.
    const auto reserve_branch = [&](int b, int internal, int neg, int other_pos, int other_neg, int other_internal) {
      for (const auto& [row, column] :
           {std::array{b, other_pos}, std::array{b, other_neg}, std::array{b, other_pos}, std::array{b, other_internal},
            std::array{b, internal}, std::array{b, neg}, std::array{internal, b}, std::array{neg, b}}) {
        if (const int error = ReserveMatrixElement(state, row, column); error != kOk) return error;
      }
      return kOk;
    };
    if (const int error = reserve_branch(line->branch1, line->int1, line->neg1, line->pos2, line->neg2, line->int2);
        error != kOk) {
      return error;
    }
    if (const int error = reserve_branch(line->branch2, line->int2, line->neg2, line->pos1, line->neg1, line->int1);
        error != kOk) {
      return error;
    }
  }
  return kOk;
}

void EvaluateIdealLineDelayedWaves(IdealLine& line, double t) {
  const std::vector<IdealLineHistoryEntry>& h = line.history;
  size_t k = line.historyHead;
  while (k < h.size() && h[k].time < t) ++k;
  if (k == h.size() || k == line.historyHead) return;
  const IdealLineHistoryEntry& p = h[k - 1];
  const IdealLineHistoryEntry& n = h[k];
  double d = n.time - p.time;
  if (std::fabs(d) < kIdealLineTinyWave) d = std::copysign(kIdealLineTinyWave, d);
  const double f = (t - p.time) / d;
  line.delayedWave2 = p.wave1 + f * (n.wave1 - p.wave1);
  line.delayedWave1 = p.wave2 + f * (n.wave2 - p.wave2);
}

int LoadIdealLines(EngineState& state, DeviceList& list) {
  const double gmin = state.run.expr.values.gmin;
  const bool operating_point = IdealLineAtOperatingPoint(state);
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* line = static_cast<IdealLine*>(node);
    state.BeginDevice(line);
    const double g = 1.0 / IdealLineImpedance(*line);
    line->delay = line->model != nullptr ? line->model[kIdealLineTd] : 0.0;
    StampConductance(state, line->pos1, line->int1, g);
    StampConductance(state, line->pos2, line->int2, g);
    StampConductance(state, line->pos1, line->neg1, gmin);
    StampConductance(state, line->pos2, line->neg2, gmin);

    if (operating_point) {
      // A new run: the last run's history is spent.
      if (line->HistoryCount() > 0 || line->delayedWavesValid) line->ClearHistory();
    } else if (line->HistoryCount() == 0) {
      // The first time point: the delayed waves are the operating point's.
      line->delayedWave2 = IdealLineWave(state, line->pos1, line->neg1, line->int1);
      line->delayedWave1 = IdealLineWave(state, line->pos2, line->neg2, line->int2);
    } else if (!line->delayedWavesValid || line->delayedWavesTime != state.time) {
      EvaluateIdealLineDelayedWaves(*line, state.time);
      line->delayedWavesTime = state.time;
      line->delayedWavesValid = true;
    }

    const double coupling = operating_point ? 1.0 : 0.0;
    const auto stamp_branch = [&](int b, int internal, int neg, int other_pos, int other_neg, int other_internal,
                                  double delayed) {
      state.TakeElement(b, other_pos) -= coupling;
      state.TakeElement(b, other_neg) += coupling;
      state.TakeElement(b, other_pos) -= coupling;
      state.TakeElement(b, other_internal) += coupling;
      state.TakeElement(b, internal) += 1.0;
      state.TakeElement(b, neg) -= 1.0;
      state.TakeElement(internal, b) += 1.0;
      state.TakeElement(neg, b) -= 1.0;
      if (!operating_point) state.rightHandSide[static_cast<size_t>(b)] += state.SourceStepFactor * delayed;
    };
    stamp_branch(line->branch1, line->int1, line->neg1, line->pos2, line->neg2, line->int2, line->delayedWave1);
    stamp_branch(line->branch2, line->int2, line->neg2, line->pos1, line->neg1, line->int1, line->delayedWave2);
  }
  return kOk;
}

double LimitStepIdealLines(EngineState& state, DeviceList& list) {
  (void)state;
  double limit = 1e30;
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    const auto* line = static_cast<const IdealLine*>(node);
    const double delay = line->model != nullptr ? line->model[kIdealLineTd] : 0.0;
    if (delay > 0.0) limit = std::min(limit, 0.5 * delay);
  }
  return limit;
}

int AcceptIdealLines(EngineState& state, DeviceList& list, const AcceptedTimePoint& point) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* line = static_cast<IdealLine*>(node);
    line->delay = line->model != nullptr ? line->model[kIdealLineTd] : 0.0;
    int result = kOk;
    if (point.first) {
      // The operating point's waves have been on the line since the start.
      line->ClearHistory();
      result = AppendIdealLineWaves(state, *line, point.start, point, false);
      if (result == kOk) result = AppendIdealLineWaves(state, *line, point.time + line->delay, point, false);
    } else {
      TrimIdealLineHistory(*line, point.time);
      result = AppendIdealLineWaves(state, *line, point.time + line->delay, point, true);
      }
    if (result != kOk) return result;
  }
  return kOk;
}

void FreeIdealLineHistories(DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* line = static_cast<IdealLine*>(node);
    line->ClearHistory();
    line->history.shrink_to_fit();
  }
}

int LoadIdealLinesAc(EngineState& state, DeviceList& list) {
  const double omega = state.ac.omega;
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* line = static_cast<IdealLine*>(node);
    const double g = 1.0 / IdealLineImpedance(*line);
    const double delay = line->model != nullptr ? line->model[kIdealLineTd] : 0.0;
    const std::complex<double> p = std::polar(1.0, -omega * delay);
    int result = AddAcConductance(state, line->pos1, line->int1, g);
    if (result == kOk) result = AddAcConductance(state, line->pos2, line->int2, g);
    // V(int) - V(neg) of each port is the other port's wave 2 V(pos) - V(neg) - V(int), delayed.
    const auto coupling = [&](int b, int internal, int neg, int other_pos, int other_neg, int other_internal) {
      int r = AddAcBranch(state, b, internal, neg);
      for (const auto& [column, weight] : {std::pair{other_pos, -2.0}, std::pair{other_neg, 1.0},
                                           std::pair{other_internal, 1.0}}) {
        if (r == kOk) r = AddAcMatrixReal(state, b, column, weight * p.real());
        if (r == kOk) r = AddAcMatrixImag(state, b, column, weight * p.imag());
      }
      return r;
    };
    if (result == kOk) result = coupling(line->branch1, line->int1, line->neg1, line->pos2, line->neg2, line->int2);
    if (result == kOk) result = coupling(line->branch2, line->int2, line->neg2, line->pos1, line->neg1, line->int1);
    if (result != kOk) return result;
  }
  return kOk;
}

void IdealLineDcPaths(const DeviceRecord& device, DcPathSink& sink) {
  const auto& line = static_cast<const IdealLine&>(device);
  sink.Join(line.pos1, line.int1);
  sink.Join(line.int1, line.neg1);
  sink.Join(line.pos2, line.int2);
  sink.Join(line.int2, line.neg2);
  sink.Join(line.pos1, line.pos2);
}
