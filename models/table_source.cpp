/*
 * Stamps controlled sources whose output follows a table of points, replacing the table at each
 * load with the straight line of the segment the input falls in. The load leaves that segment, the
 * input and the slope in the source. The small-signal stamp and the AC current calculation reuse
 * the slope without looking at the table again, so a load at the operating point must come first,
 * and the AC solution must exist before the currents are computed.
 */
#include "models/table_source.h"

#include <cmath>

#include "core/error_codes.h"
#include "engine/ac_stamps.h"
#include "engine/engine_state.h"
#include "engine/matrix_stamps.h"
#include "engine/non_convergence.h"
#include "engine/run_context.h"
#include "expr/expr_engine_values.h"
#include "models/behavioural_checks.h"

namespace {

constexpr int kReasonTable = 29;

// The input of a controlled-source form: the control voltage (G, E) or the sensing branch's
// current (F, H).
double TableFormInput(const std::vector<double>& x, int form, int plus, int minus, int branch) {
  if (form == 0 || form == 2) return x[static_cast<size_t>(plus)] - x[static_cast<size_t>(minus)];
  return x[static_cast<size_t>(branch)];
}

}  // namespace

// Needs at least two points, because the load reads entry i - 1 as well as i. An input equal to a
// point stays in the segment on its left: with xs 0, 0, 1, 2, 2 an input of 1 gives 2, and an
// input of 5 stops at 4.
int TableSegment(const std::vector<double>& xs, double x) {
  const int last = static_cast<int>(xs.size()) - 1;
  int i = 1;
  while (i < last && x > xs[static_cast<size_t>(i)]) ++i;
  return i;
}

int SetupTableSources(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* s = static_cast<TableSource*>(node);
    state.BeginDevice(s);
    if (const int error = ReserveControlledSourceElements(state, s->Form(), s->branch, s->ctrlPlus, s->ctrlMinus,
                                                          s->outPlus, s->outMinus);
        error != kOk) {
      return error;
    }
  }
  return kOk;
}

int LoadTableSources(EngineState& state, DeviceList& list) {
  const std::vector<double>& x = state.solution;
  const double gmin = state.run.expr.values.gmin;
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* s = static_cast<TableSource*>(node);
    state.BeginDevice(s);
    const int form = s->Form();
    const double in = TableFormInput(x, form, s->ctrlPlus, s->ctrlMinus, s->branch);
    const int i = TableSegment(s->xs, in);
    s->segment = i;
    s->input = in;
    const auto k = static_cast<size_t>(i);
    const double dx = s->xs[k] - s->xs[k - 1];
    // A zero-width segment would divide by zero, so its slope starts at 0 and the gmin floor below
    // supplies the gain. Where the end points are doubled, an input beyond the table therefore
    // gives the end value plus gmin times the overshoot.
    double g = dx == 0.0 ? 0.0 : (s->ys[k] - s->ys[k - 1]) / dx;
    // A flat segment keeps a least gain, so the output stays tied to its input.
    if (std::fabs(g) < gmin) g = g < 0.0 ? -gmin : gmin;
    s->slope = g;
    const double y = (in - s->xs[k - 1]) * g + s->ys[k - 1];
    // Splits the line into y = g * in + c. With points (1, 3) and (3, 7) and an input of 2, g is
    // 2, y is 5 and c is 1.
    const double c = y - g * in;
    // Forms 2 and 3 put the offset in the output branch's own equation, which for form 3 is the
    // second row. The current outputs take it out of one node and into the other, hence the
    // opposite signs.
    switch (form) {
      case 2: state.rightHandSide[static_cast<size_t>(s->branch)] += c; break;
      case 3: state.rightHandSide[static_cast<size_t>(s->branch + 1)] += c; break;
      default:
        state.rightHandSide[static_cast<size_t>(s->outPlus)] -= c;
        state.rightHandSide[static_cast<size_t>(s->outMinus)] += c;
        break;
    }
    // A failed check is recorded but does not stop the load: the stamp still goes in and the
    // result is still kOk.
    if (!CheckSourceValue(state, form, y, s->lastOutput)) RecordNonConvergence(state, s, kReasonTable, y);
    StampControlledSource(state, form, s->branch, s->ctrlPlus, s->ctrlMinus, s->outPlus, s->outMinus, g);
    double current = s->lastOutput;
    if (form == 2) current = x[static_cast<size_t>(s->branch)];
    if (form == 3) current = x[static_cast<size_t>(s->branch + 1)];
    s->generatedPower = -(x[static_cast<size_t>(s->outPlus)] - x[static_cast<size_t>(s->outMinus)]) * current;
    state.powerGenerated += s->generatedPower;
  }
  return kOk;
}

void SaveTableSourceStates(DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* s = static_cast<TableSource*>(node);
    s->savedSegment = s->segment;
    s->savedInput = s->input;
  }
}

int LoadTableSourcesAc(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* s = static_cast<TableSource*>(node);
    const double g = s->slope;
    const int branch = s->branch;
    int result = kOk;
    switch (s->Form()) {
      case 0:
        result = AddAcTransconductance(state, s->outPlus, s->outMinus, s->ctrlPlus, s->ctrlMinus, g, 0.0);
        break;
      case 1:
        result = AddAcBranch(state, branch, s->ctrlPlus, s->ctrlMinus);
        if (result == kOk) result = AddAcMatrixReal(state, s->outPlus, branch, g);
        if (result == kOk) result = AddAcMatrixReal(state, s->outMinus, branch, -g);
        break;
      case 2:
        result = AddAcBranch(state, branch, s->outPlus, s->outMinus);
        if (result == kOk) result = AddAcMatrixReal(state, branch, s->ctrlPlus, -g);
        if (result == kOk) result = AddAcMatrixReal(state, branch, s->ctrlMinus, g);
        break;
      default:
        result = AddAcBranch(state, branch, s->ctrlPlus, s->ctrlMinus);
        if (result == kOk) result = AddAcBranch(state, branch + 1, s->outPlus, s->outMinus);
        if (result == kOk) result = AddAcMatrixReal(state, branch + 1, branch, -g);
        break;
    }
    if (result != kOk) return result;
  }
  return kOk;
}

int ComputeTableSourceAcCurrents(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* s = static_cast<TableSource*>(node);
    AcValue current;
    switch (s->Form()) {
      case 0: current = AcSolutionDifference(state, s->ctrlPlus, s->ctrlMinus); break;
      case 1: current = AcSolutionValue(state, s->branch); break;
      case 2: current = AcSolutionValue(state, s->branch); break;
      default: current = AcSolutionValue(state, s->branch + 1); break;
    }
    // Forms 0 and 1 have no output branch to read, so their current is the input times the slope:
    // 0.002 and 3 + 4j give 0.006 + 0.008j.
    const double scale = s->Form() <= 1 ? s->slope : 1.0;
    s->acCurrent[0] = scale * current.real;
    s->acCurrent[1] = scale * current.imaginary;
  }
  return kOk;
}

void TableSourceDcPaths(const DeviceRecord& device, DcPathSink& sink) {
  const auto& s = static_cast<const TableSource&>(device);
  // A voltage output ties its two nodes together at DC, and so does a current-sensing branch; form
  // 0 has neither and joins nothing.
  if (s.Form() >= 2) sink.Join(s.outPlus, s.outMinus);
  if (s.Form() == 1 || s.Form() == 3) sink.Join(s.ctrlPlus, s.ctrlMinus);
}
