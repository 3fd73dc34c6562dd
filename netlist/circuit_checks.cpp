// The checks of a built circuit's topology: analog nodes with too few connections, loops made
// only of voltage-defined branches (voltage sources and inductors), nodes that no DC path joins
// to ground, and a run of AC analysis without any AC source.
#include "netlist/circuit_checks.h"

#include <algorithm>
#include <array>
#include <new>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "circuit/circuit.h"
#include "circuit/component_definition.h"
#include "circuit/component_pins.h"
#include "core/error_codes.h"
#include "core/show_message.h"
#include "engine/device_kinds.h"
#include "engine/run_context.h"
#include "models/dependent_source.h"
#include "models/function_source.h"
#include "models/independent_source.h"
#include "models/inductor.h"
#include "models/laplace_source.h"
#include "models/model_sources.h"
#include "models/table_source.h"
#include "models/user_source.h"
#include "netlist/definitions_context.h"
#include "netlist/device_instance.h"
#include "netlist/netlist_build_state.h"

namespace {

constexpr int kSingleConnectionId = 10842;   // "%ELess than two connections at analog node %s."
constexpr int kUnconnectedOPinId = 10855;    // "%ENo connections on O Device analog node '%s'."
constexpr int kVoltageLoopId = 10853;        // "%EInductor/voltage source loop found."
constexpr int kNoDcPathId = 10856;           // one node, an error
constexpr int kNoDcPathNodesId = 10863;      // several nodes, an error
constexpr int kDcPathAddedId = 10861;        // one node, a resistor added
constexpr int kDcPathsAddedId = 10862;       // several nodes, resistors added
constexpr int kZeroAcSourcesId = 11891;
constexpr int kNamedUnreachedNodes = 9;

template <class Record>
Record& AsCircuitChecks(DeviceRecord* record) {
  return *static_cast<Record*>(record);
}

std::string NodeName(Circuit& circuit, int node) {
  const std::vector<std::string>& names = CircuitBuild(circuit).analogNodeNames;
  if (node >= 0 && node < static_cast<int>(names.size()) && !names[static_cast<size_t>(node)].empty()) {
    return names[static_cast<size_t>(node)];
  }
  return std::to_string(node);
}

bool IsAnalogPin(const SchematicItem& part, int pin) { return IsDigitalPin(&part, pin) != 1; }

bool IsBuiltPart(const SchematicItem& part) {
  const int code = part.Definition();
  return part.kind == kItemComponent && part.live == 1 && code != kDefinitionMacro && code != kDefinitionSubcircuit;
}

// The first part with an analog pin on the node; null when none.
const SchematicItem* FindPartOnNode(Circuit& circuit, int node) {
  for (const SchematicItem* part = circuit.items.head; part != nullptr; part = part->next) {
    if (!IsBuiltPart(*part)) continue;
    for (int pin = 0; pin < static_cast<int>(part->pinNodes.size()); ++pin) {
      if (part->pinNodes[static_cast<size_t>(pin)] == node && IsAnalogPin(*part, pin)) return part;
    }
  }
  return nullptr;
}

// A branch whose voltage the circuit fixes, with the part it was built for.
struct VoltageBranch {
  int a = 0;
  int b = 0;
  const SchematicItem* part = nullptr;
};

const SchematicItem* PartOf(const RunContext& run, const DeviceRecord* device) {
  const DeviceInstance* instance = FindDeviceInstance(run, device);
  return instance != nullptr ? instance->part : nullptr;
}

// The voltage-defined branches in check order: inductors (unless .SKIP_L_LOOP), sine, pulse,
// independent voltage and user sources, then the outputs of the voltage-output controlled
// sources.
std::vector<VoltageBranch> VoltageBranches(RunContext& run, bool skip_inductors) {
  std::array<DeviceList, kDeviceListCount>& lists = run.deviceLists;
  std::vector<VoltageBranch> branches;
  if (!skip_inductors) {
    for (DeviceRecord* r = lists[kInductorList].items.head; r != nullptr; r = r->next) {
      const auto& l = AsCircuitChecks<InductorInstance>(r);
      branches.push_back({l.plusNode, l.minusNode, PartOf(run, r)});
    }
  }
  for (DeviceRecord* r = lists[kSineSourceList].items.head; r != nullptr; r = r->next) {
    const auto& v = AsCircuitChecks<SineSource>(r);
    branches.push_back({v.innerPlusNode, v.minusNode, PartOf(run, r)});
  }
  for (DeviceRecord* r = lists[kPulseSourceList].items.head; r != nullptr; r = r->next) {
    const auto& v = AsCircuitChecks<PulseSource>(r);
    branches.push_back({v.plusNode, v.minusNode, PartOf(run, r)});
  }
  for (DeviceRecord* r = lists[kIndependentSourceList].items.head; r != nullptr; r = r->next) {
    const auto& v = AsCircuitChecks<TimeSource>(r);
    if (v.isVoltage) branches.push_back({v.plusNode, v.minusNode, PartOf(run, r)});
  }
  for (DeviceRecord* r = lists[kUserSourceList].items.head; r != nullptr; r = r->next) {
    const auto& v = AsCircuitChecks<UserSource>(r);
    branches.push_back({v.plusNode, v.minusNode, PartOf(run, r)});
  }
  for (DeviceRecord* r = lists[kLinearDependentSourceList].items.head; r != nullptr; r = r->next) {
    const auto& s = AsCircuitChecks<LinearControlledSource>(r);
    if (s.type == 2 || s.type == 3) branches.push_back({s.outputPlus, s.outputMinus, PartOf(run, r)});
  }
  // The voltage outputs (E and H forms) of the Laplace, frequency-table, function and table
  // sources.
  for (DeviceRecord* r = lists[kLaplaceFormulaSourceList].items.head; r != nullptr; r = r->next) {
    const auto& s = AsCircuitChecks<LaplaceSource>(r);
    if (s.Form() == 2 || s.Form() == 3) branches.push_back({s.outPlus, s.outMinus, PartOf(run, r)});
  }
  for (DeviceRecord* r = lists[kLaplaceTableSourceList].items.head; r != nullptr; r = r->next) {
    const auto& s = AsCircuitChecks<FreqTableSource>(r);
    if (s.Form() == 2 || s.Form() == 3) branches.push_back({s.outPlus, s.outMinus, PartOf(run, r)});
  }
  for (DeviceRecord* r = lists[kFunctionSourceList].items.head; r != nullptr; r = r->next) {
    const auto& s = AsCircuitChecks<FunctionSource>(r);
    if (s.VoltageOutput()) branches.push_back({s.outPlus, s.outMinus, PartOf(run, r)});
  }
  for (DeviceRecord* r = lists[kTableSourceList].items.head; r != nullptr; r = r->next) {
    const auto& s = AsCircuitChecks<TableSource>(r);
    if (s.Form() == 2 || s.Form() == 3) branches.push_back({s.outPlus, s.outMinus, PartOf(run, r)});
  }
  return branches;
}

// The nodes the DC paths join, kept as sets of nodes joined to one another (each set a tree of
// parent links): a node is reached from ground when it is in ground's set, which is what a
// walk of the paths from ground would reach.
class DcGraph : public DcPathSink {
 public:
  explicit DcGraph(int nodes) : parent_(static_cast<size_t>(nodes) + 1) {
    std::iota(parent_.begin(), parent_.end(), 0);
  }

  void Join(int a, int b) override {
    if (a == b || !Valid(a) || !Valid(b)) return;
    const int root_a = Root(a);
    const int root_b = Root(b);
    if (root_a != root_b) parent_[static_cast<size_t>(root_a)] = root_b;
  }

  // Which nodes ground reaches.
  std::vector<bool> ReachedFromGround() {
    std::vector<bool> reached(parent_.size(), false);
    const int ground = Root(0);
    for (size_t node = 0; node < parent_.size(); ++node) reached[node] = Root(static_cast<int>(node)) == ground;
    return reached;
  }

 private:
  bool Valid(int node) const { return node >= 0 && node < static_cast<int>(parent_.size()); }

  // The root of the node's set; the links passed on the way are shortened to their grandparents.
  int Root(int node) {
    while (parent_[static_cast<size_t>(node)] != node) {
      const int grandparent = parent_[static_cast<size_t>(parent_[static_cast<size_t>(node)])];
      parent_[static_cast<size_t>(node)] = grandparent;
      node = grandparent;
    }
    return node;
  }

  std::vector<int> parent_;
};

// Every device whose kind has DC paths joins its nodes.
void JoinDevices(const std::array<DeviceList, kDeviceListCount>& lists, DcGraph& graph) {
  for (int row = 0; row < kDeviceListCount; ++row) {
    const DeviceKindRow* kind = DeviceKindOf(row);
    if (kind == nullptr || kind->dcPaths == nullptr) continue;
    for (const DeviceRecord* r = lists[row].items.head; r != nullptr; r = r->next) kind->dcPaths(*r, graph);
  }
}

}  // namespace

int CheckNodeConnections(NetlistBuildState& build, Circuit& circuit, bool single_connection_check) {
  const int n = CircuitBuild(circuit).analogNodeCount;
  std::vector<int> count;
  std::vector<const SchematicItem*> last;
  try {
    count.assign(static_cast<size_t>(n) + 1, 0);
    last.assign(static_cast<size_t>(n) + 1, nullptr);
  } catch (const std::bad_alloc&) {
    AbortNetlistOnMemoryError(build);
    return kErrorReported;
  }
  for (const SchematicItem* part = circuit.items.head; part != nullptr; part = part->next) {
    if (!IsBuiltPart(*part)) continue;
    const bool is_o_part = part->Definition() == kDefinitionDigitalOutput;
    for (int pin = 0; pin < static_cast<int>(part->pinNodes.size()); ++pin) {
      const int node = part->pinNodes[static_cast<size_t>(pin)];
      if (!IsAnalogPin(*part, pin) || node < 0 || node > n) continue;
      last[static_cast<size_t>(node)] = part;
      if (single_connection_check || !is_o_part) ++count[static_cast<size_t>(node)];
    }
  }
  if (BuildFailed(build)) return kOk;
  for (int node = 1; node <= n; ++node) {
    const SchematicItem* part = last[static_cast<size_t>(node)];
    if (single_connection_check && count[static_cast<size_t>(node)] == 1) {
      return ReportPartError(build.definitions, *part, kSingleConnectionId, NodeName(circuit, node));
    }
    if (!single_connection_check && count[static_cast<size_t>(node)] == 0 && part != nullptr &&
        part->Definition() == kDefinitionDigitalOutput) {
      return ReportPartError(build.definitions, *part, kUnconnectedOPinId, NodeName(circuit, node));
    }
  }
  return kOk;
}

int CheckVoltageLoops(NetlistBuildState& build, RunContext& run, Circuit& circuit, int analog_nodes) {
  std::vector<VoltageBranch> branches;
  std::vector<int> parent;
  try {
    branches = VoltageBranches(run, CircuitDefinitions(circuit).skipInductorLoopStatementGiven);
    parent.resize(static_cast<size_t>(analog_nodes) + 1);
  } catch (const std::bad_alloc&) {
    AbortNetlistOnMemoryError(build);
    return kErrorReported;
  }
  std::iota(parent.begin(), parent.end(), 0);
  const auto root = [&parent](int node) {
    while (parent[static_cast<size_t>(node)] != node) {
      parent[static_cast<size_t>(node)] = parent[static_cast<size_t>(parent[static_cast<size_t>(node)])];
      node = parent[static_cast<size_t>(node)];
    }
    return node;
  };
  // The voltage branches form a forest as long as none joins two nodes they already join: the
  // first that does closes a loop (a branch on one node is a loop of its own).
  for (const VoltageBranch& branch : branches) {
    if (branch.a < 0 || branch.b < 0 || branch.a > analog_nodes || branch.b > analog_nodes) continue;
    const int ra = root(branch.a);
    const int rb = root(branch.b);
    if (ra != rb) {
      parent[static_cast<size_t>(ra)] = rb;
      continue;
    }
    if (branch.part != nullptr) return ReportPartError(build.definitions, *branch.part, kVoltageLoopId);
    ShowMessage("dE", circuit.window, kVoltageLoopId);
    return kErrorReported;
  }
  return kOk;
}

int CheckDcPathToGround(NetlistBuildState& build, RunContext& run, Circuit& circuit, int analog_nodes) {
  std::vector<bool> reached;
  try {
    DcGraph graph(analog_nodes);
    JoinDevices(run.deviceLists, graph);
    reached = graph.ReachedFromGround();
  } catch (const std::bad_alloc&) {
    AbortNetlistOnMemoryError(build);
    return kErrorOutOfMemory;
  }
  int unreached = 0;
  std::string names;
  const SchematicItem* named_part = nullptr;
  for (int node = 1; node <= analog_nodes; ++node) {
    if (reached[static_cast<size_t>(node)]) continue;
    ++unreached;
    if (unreached <= kNamedUnreachedNodes) {
      if (!names.empty()) names += ", ";
      names += NodeName(circuit, node);
      if (named_part == nullptr) named_part = FindPartOnNode(circuit, node);
    }
    if (AddDcPathToGround && AddResistorDevice(build, build.reciprocalGmin, node, 0) == nullptr) {
      return kErrorReported;
    }
  }
  if (unreached == 0) return kOk;
  const int id = AddDcPathToGround ? (unreached == 1 ? kDcPathAddedId : kDcPathsAddedId)
                                   : (unreached == 1 ? kNoDcPathId : kNoDcPathNodesId);
  if (named_part != nullptr) {
    ShowMessage("dNE", circuit.window, PartSubject(*named_part), id, names);
  } else {
    ShowMessage("dE", circuit.window, id, names);
  }
  if (AddDcPathToGround) return kOk;
  SetBuildError(build);
  return kErrorReported;
}

// Magnetic cores are refused by the K part builder, so no built circuit has a core winding.
int CheckCoreTurns(Circuit&) { return kOk; }

void WarnZeroAcSources(RunContext& run, Circuit& circuit) {
  const std::array<DeviceList, kDeviceListCount>& lists = run.deviceLists;
  // A circuit with a pulse, sine or user source is never warned.
  for (const DeviceListRow row : {kSineSourceList, kPulseSourceList, kUserSourceList}) {
    if (lists[row].items.head != nullptr) return;
  }
  for (DeviceRecord* r = lists[kIndependentSourceList].items.head; r != nullptr; r = r->next) {
    if (AsCircuitChecks<TimeSource>(r).wave.acMagnitude != 0.0) return;
  }
  ShowMessage("dE", circuit.window, kZeroAcSourcesId);
}
