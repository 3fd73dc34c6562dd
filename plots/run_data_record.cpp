/*
 * Translates between the engine's scattered values and one flat record. The build functions
 * collect addresses in a fixed walk, and that push order is the file's format: changing it makes
 * saved files unreadable in meaning even where the length still matches. Fill and Apply then
 * follow the same lists, one reading through the pointers and the other writing. The layout owns
 * none of the values, so the engine's vectors must not be reallocated while it is in use.
 */
#include "plots/run_data_record.h"

#include <cstring>

#include "engine/engine_state.h"
#include "engine/run_context.h"
#include "expr/expr_engine_values.h"
#include "models/engine_solution_view.h"
#include "plots/run_data_file.h"

namespace {

constexpr size_t kRecordStateSlots = 4;  // a state's present value and its three older ones

// The device's value of the quantity, when its kind keeps one.
void AddDeviceValue(const EngineSolutionView& view, const BoundDevice& device, DeviceQuantity quantity,
                    std::vector<double*>& out) {
  // The view hands out read addresses of the run's values; a replay writes through them.
  if (const double* value = view.DeviceValue(device, quantity, 0, 0, false); value != nullptr) {
    // A quantity the device does not keep takes no slot, so the record's length depends on which
    // values the view offers.
    out.push_back(const_cast<double*>(value));
  }
}

}  // namespace

RunDataRecordLayout BuildRunDataLayout(EngineState& state, const EngineSolutionView& view, int32_t content) {
  RunDataRecordLayout layout;
  const bool complete = content == kRunDataComplete;
  // Entry 0 is ground and is not saved.
  for (size_t i = 1; i < state.solution.size(); ++i) layout.head.push_back(&state.solution[i]);
  const int digital_nodes = view.NodeCount(true);
  // Nodes count from 1, so digital[i] is node i + 1. Null addresses are pushed too, which keeps
  // that relation.
  for (int node = 1; node <= digital_nodes; ++node) layout.digital.push_back(view.DigitalNodeState(node));
  // Only the first slot of each group of four is saved: eight entries give slots 0 and 4, and a
  // remainder shorter than four is left out. In the complete content each current is followed by
  // its charge.
  for (size_t base = 0; base + kRecordStateSlots <= state.chargeCurrents.size(); base += kRecordStateSlots) {
    layout.tail.push_back(&state.chargeCurrents[base]);
    if (complete && base < state.charges.size()) layout.tail.push_back(&state.charges[base]);
  }
  if (complete) {
    ExprEngineValues& values = state.run.expr.values;
    layout.tail.push_back(&values.powerGenerated);
    layout.tail.push_back(&values.powerDissipated);
    layout.tail.push_back(&values.powerStored);
  }
  std::vector<BoundDevice> devices;
  view.ListAllDevices(devices);
  for (const BoundDevice& device : devices) {
    // The size before the device's currents shows afterwards whether it had any; the resistance is
    // saved only when it had none.
    const size_t before = layout.tail.size();
    AddDeviceValue(view, device, DeviceQuantity::kCurrent, layout.tail);
    // A transistor keeps the current of each of its terminals.
    for (const char* letter = EngineSolutionView::TerminalLetters(device); *letter != 0; ++letter) {
      if (const double* value = view.DeviceValue(device, DeviceQuantity::kTerminalCurrent, *letter, 0, false)) {
        layout.tail.push_back(const_cast<double*>(value));
      }
    }
    if (layout.tail.size() == before) AddDeviceValue(view, device, DeviceQuantity::kResistance, layout.tail);
    if (!complete) continue;
    for (const DeviceQuantity quantity : {DeviceQuantity::kCapacitance, DeviceQuantity::kInductance,
                                          DeviceQuantity::kPowerGenerated, DeviceQuantity::kPowerDissipated,
                                          DeviceQuantity::kPowerStored}) {
      AddDeviceValue(view, device, quantity, layout.tail);
    }
  }
  return layout;
}

RunDataRecordLayout BuildAcRunDataLayout(EngineState& state, const EngineSolutionView& view) {
  RunDataRecordLayout layout;
  // The complex solution holds unknown i's parts at 2i and 2i + 1; unknown 0 is ground.
  for (size_t i = 2; i < state.ac.solution.size(); ++i) layout.head.push_back(&state.ac.solution[i]);
  std::vector<BoundDevice> devices;
  view.ListAllDevices(devices);
  // The view's address is that of the real part, with the imaginary part in the next double. A
  // null adds neither, so pairs stay whole.
  const auto add_pair = [&layout](const double* pair) {
    if (pair == nullptr) return;
    layout.tail.push_back(const_cast<double*>(pair));
    layout.tail.push_back(const_cast<double*>(pair) + 1);
  };
  for (const BoundDevice& device : devices) {
    add_pair(view.DeviceValue(device, DeviceQuantity::kCurrent, 0, 0, true));
    for (const char* letter = EngineSolutionView::TerminalLetters(device); *letter != 0; ++letter) {
      add_pair(view.DeviceValue(device, DeviceQuantity::kTerminalCurrent, *letter, 0, true));
    }
  }
  return layout;
}

void FillRunDataRecord(const RunDataRecordLayout& layout, double x, double mode, std::span<double> record) {
  size_t at = 0;
  record[at++] = x;
  record[at++] = mode;
  for (const double* value : layout.head) record[at++] = *value;
  // The buffer is rounded up to whole doubles and zeroed, so the padding is defined. Five nodes
  // give (10 + 7) / 8 = 2 doubles, that is eight codes, the last three 0.
  std::vector<uint16_t> states(layout.DigitalDoubles() * 4, 0);
  for (size_t i = 0; i < layout.digital.size(); ++i) states[i] = layout.digital[i] != nullptr ? *layout.digital[i] : 0;
  // The codes are copied as raw bytes, not converted to numbers, so these doubles have no numeric
  // meaning. The test avoids indexing past the record when there are no digital nodes and no tail.
  if (!states.empty()) std::memcpy(&record[at], states.data(), layout.DigitalDoubles() * sizeof(double));
  at += layout.DigitalDoubles();
  for (const double* value : layout.tail) record[at++] = *value;
}

// The layout must match the one that filled the record, built from the same netlist and content,
// since nothing in the record marks its fields.
void ApplyRunDataRecord(const RunDataRecordLayout& layout, std::span<const double> record, double& x, double& mode) {
  size_t at = 0;
  x = record[at++];
  mode = record[at++];
  for (double* value : layout.head) *value = record[at++];
  // The digital states go back where the digital graphs read them; a replay runs no settle that
  // would write them.
  std::vector<uint16_t> states(layout.DigitalDoubles() * 4, 0);
  if (!states.empty()) std::memcpy(states.data(), &record[at], layout.DigitalDoubles() * sizeof(double));
  for (size_t i = 0; i < layout.digital.size(); ++i) {
    // A null address skips the write but still uses up its code, so later nodes keep their places.
    if (layout.digital[i] != nullptr) *const_cast<uint16_t*>(layout.digital[i]) = states[i];
  }
  at += layout.DigitalDoubles();
  for (double* value : layout.tail) *value = record[at++];
}
