/*
 * Answers lookups by name, node and quantity over an analog run by handing out pointers into the
 * engine's vectors and device records, so that an address is found once and its current value is
 * read through it later. A name or a list walk first yields a BoundDevice: the record, its class
 * word and its list number. Later questions switch on that list number and cast the record to the
 * type the list holds. A question without an answer gives null, -1, 0, false or an empty string,
 * not an error. Some questions also write: complex capacitor currents and MarkDeviceUse set flags
 * on the run's device lists.
 */
#include "models/engine_solution_view.h"

#include <array>

#include "core/case_compare.h"
#include "engine/device_kinds.h"
#include "engine/device_list_table.h"
#include "engine/digital_run.h"
#include "engine/run_context.h"
#include "engine/engine_state.h"
#include "models/bipolar_transistor.h"
#include "models/capacitor.h"
#include "models/controlled_switch.h"
#include "models/dependent_source.h"
#include "models/diode.h"
#include "models/gaasfet.h"
#include "models/independent_source.h"
#include "models/inductor.h"
#include "models/jfet.h"
#include "models/model_sources.h"
#include "models/mosfet.h"
#include "models/opamp.h"
#include "models/resistor.h"
#include "models/schematic_switch.h"
#include "models/user_source.h"

namespace {

// A device list whose records the view reads. A bound device is answered by its list, the key
// of the device kinds table, and its record's own fields (a source's type, voltage or current),
// never by a component code. Its devices' class word is the expression device bits of the list's
// kind row; the devices between two nodes are listed by the device class of
// a two-terminal kind, its bits without the two-terminal bit.
struct ListKind {
  DeviceListRow list;

  // A list without a kinds row gives 0, and SearchClass then gives 0 too. Such a device can still
  // be bound by name, but ListDevices passes it over.
  uint32_t ClassWord() const {
    const DeviceKindRow* row = DeviceKindOf(list);
    return row != nullptr ? row->expression.deviceBits : 0;
  }
  // The device class that lists the devices between two nodes; 0 none.
  uint32_t SearchClass() const {
    // If the two-terminal bit were 0x8, bits 0x9 would give class 0x1, while bits 0x1 would give 0
    // because that kind is not two-terminal.
    const uint32_t bits = ClassWord();
    return (bits & kExpressionBitsTwoTerminal) != 0 ? bits & ~kExpressionBitsTwoTerminal : 0;
  }
};

// Both name binding and the device walks go through this table, so a list left out of it is
// neither found nor listed. ListDevices appends kinds in this order. A new row also needs cases in
// the switches below, above all in TwoNodes for a two-terminal kind, or its devices bind but
// answer nothing.
constexpr ListKind kListKinds[] = {
    {kResistorList},          {kCapacitorList},      {kInductorList},          {kDiodeList},
    {kBipolarTransistorList}, {kMosfetList},         {kJfetList},              {kGaAsFetList},
    {kIndependentSourceList}, {kSineSourceList},     {kPulseSourceList},       {kUserSourceList},
    {kLinearDependentSourceList}, {kOpampList},      {kSwitchList},            {kVoltageSwitchList},
    {kCurrentSwitchList},
};

// The row of the list of `lists` that holds the record; null when no list answered here holds it.
const ListKind* ListOf(const std::array<DeviceList, kDeviceListCount>& lists, const void* record) {
  // The list is found by comparing record addresses, so the cost grows with the number of devices.
  // FindPart and MarkDeviceUse pay it; the value and node getters use the list number already
  // stored in the BoundDevice. A null record matches no node and gives null.
  for (const ListKind& row : kListKinds) {
    for (const DeviceRecord* node = lists[row.list].items.head; node != nullptr; node = node->next) {
      if (node == record) return &row;
    }
  }
  return nullptr;
}

// Keeps the record's address, not a copy, so the result is usable only while the record exists.
BoundDevice Bound(const ListKind& row, const DeviceRecord& record) { return {&record, row.ClassWord(), row.list}; }

// The pointer was stored from a DeviceRecord, so it has to become a DeviceRecord again before any
// cast to a derived type. A cast straight from void to the derived type would go wrong where the
// base does not sit at the start of the object.
const DeviceRecord& Record(const BoundDevice& device) { return *static_cast<const DeviceRecord*>(device.record); }
template <class T>
const T& As(const BoundDevice& device) {
  // The cast is not checked at run time: T must be the record type that device.list holds. That is
  // why the uses below sit behind a test of the list number.
  return static_cast<const T&>(Record(device));
}

bool IsDependentSource(const BoundDevice& d) { return d.list == kLinearDependentSourceList; }

// A dependent source's type (0 G, 1 F, 2 E, 3 H); -1 for another kind.
int DependentType(const BoundDevice& d) { return IsDependentSource(d) ? As<LinearControlledSource>(d).type : -1; }

// A two-terminal device's nodes; false for another kind.
bool TwoNodes(const BoundDevice& d, int& plus, int& minus) {
  // On false both outputs keep the caller's values, so a caller that reads them anyway must set
  // them first. Opamps and transistors end in the default case, as their terminals are asked for
  // by letter in TerminalNode.
  switch (d.list) {
    case kResistorList: plus = As<ResistorDevice>(d).plusNode; minus = As<ResistorDevice>(d).minusNode; return true;
    case kCapacitorList: plus = As<CapacitorDevice>(d).plusNode; minus = As<CapacitorDevice>(d).minusNode; return true;
    case kDiodeList: plus = As<DiodeDevice>(d).anodeNode; minus = As<DiodeDevice>(d).cathodeNode; return true;
    case kInductorList:
      plus = As<InductorInstance>(d).plusNode;
      minus = As<InductorInstance>(d).minusNode;
      return true;
    case kIndependentSourceList:
      plus = As<TimeSource>(d).plusNode;
      minus = As<TimeSource>(d).minusNode;
      return true;
    case kPulseSourceList:
    case kSineSourceList:
      plus = As<ModelSourceRecord>(d).plusNode;
      minus = As<ModelSourceRecord>(d).minusNode;
      return true;
    case kUserSourceList:
      plus = As<UserSource>(d).plusNode;
      minus = As<UserSource>(d).minusNode;
      return true;
    case kSwitchList:
      plus = As<SwitchDevice>(d).plusNode;
      minus = As<SwitchDevice>(d).minusNode;
      return true;
    case kVoltageSwitchList:
    case kCurrentSwitchList:
      plus = As<ControlledSwitch>(d).plusNode;
      minus = As<ControlledSwitch>(d).minusNode;
      return true;
    // These are the output nodes of the source; its controlling nodes are not given here.
    case kLinearDependentSourceList:
      plus = As<LinearControlledSource>(d).outputPlus;
      minus = As<LinearControlledSource>(d).outputMinus;
      return true;
    default:
      return false;
  }
}

}  // namespace

// The tables hold the main circuit's names only: the scope is not looked at. Node names are
// compared without regard to case, as everywhere in a netlist ("Out" on a schematic is V(OUT)).
int EngineSolutionView::FindNodeByName(std::string_view name, int) const {
  // The exact lookup goes first because it is a tree search, and the walk over the whole table
  // runs only after a miss. An exact spelling therefore wins where names differ only in case.
  // Without one the first match in map order is taken: with OUT and Out in the table, a search for
  // out gives OUT, since capitals sort first.
  const NodeNameMap& names = NodeNames();
  const auto it = names.find(name);
  if (it != names.end()) return it->second;
  for (const auto& [node, index] : names) {
    if (EqualsNoCase(node, name)) return index;
  }
  return -1;
}

int EngineSolutionView::NodeCount(bool digital) const {
  if (!digital) return state_.nodeCount;
  // A run without a digital part has no such object and counts 0 digital nodes.
  const DigitalRun* run = state_.run.digital.get();
  return run != nullptr ? run->NodeCount() : 0;
}

const double* EngineSolutionView::SolutionEntry(int index) const {
  // The -1 that BranchIndex and FindNodeByName give for nothing found comes out as null here, so
  // their result can be passed on untested.
  if (index < 0 || static_cast<size_t>(index) >= state_.solution.size()) return nullptr;
  return &state_.solution[static_cast<size_t>(index)];
}

// The digital states live with the run's digital simulation, at addresses that last the analysis.
const uint16_t* EngineSolutionView::DigitalNodeState(int node) const {
  const DigitalRun* run = state_.run.digital.get();
  return run != nullptr ? run->NodeState(node) : nullptr;
}

bool EngineSolutionView::FindPart(std::string_view name, int, BoundDevice& part) const {
  // Part names are matched in exact case, with no second pass as for node names. A name whose
  // record is null, or is in none of the lists answered here, counts as not found, and part is
  // written only on success.
  const PartNameMap& names = PartNames();
  const auto it = names.find(name);
  if (it == names.end() || it->second == nullptr) return false;
  const ListKind* row = ListOf(state_.run.deviceLists, it->second);
  if (row == nullptr) return false;
  part = Bound(*row, *it->second);
  return true;
}

void EngineSolutionView::ListDevices(uint32_t deviceClass, std::vector<DeviceBetweenNodes>& out) const {
  // Matches are appended, so entries already in the vector stay in front.
  for (const ListKind& row : kListKinds) {
    const uint32_t search_class = row.SearchClass();
    // The test for 0 keeps a caller's class of 0 from matching every kind that is not
    // two-terminal, since those have a search class of 0 as well.
    if (search_class == 0 || search_class != deviceClass) continue;
    for (const DeviceRecord* node = state_.run.deviceLists[row.list].items.head; node != nullptr; node = node->next) {
      DeviceBetweenNodes entry;
      entry.device = Bound(row, *node);
      // The result is not tested because a list reaches this point only with the two-terminal bit
      // set; a kind with that bit therefore needs a case in TwoNodes.
      TwoNodes(entry.device, entry.node[0], entry.node[1]);
      out.push_back(entry);
    }
  }
}

int EngineSolutionView::DeviceNode(const BoundDevice& device, DeviceNodeRole role) const {
  int plus = 0;
  int minus = 0;
  // Here -1 has two meanings: the device has no plain pair of nodes, or the role does not fit its
  // kind.
  if (!TwoNodes(device, plus, minus)) return -1;
  switch (role) {
    case DeviceNodeRole::kFirst: return plus;
    case DeviceNodeRole::kSecond: return minus;
    // The controlled pair of a dependent source is its output pair, the same nodes as first and
    // second. Other kinds have no controlled side and give -1.
    case DeviceNodeRole::kControlledPlus: return IsDependentSource(device) ? plus : -1;
    case DeviceNodeRole::kControlledMinus: return IsDependentSource(device) ? minus : -1;
    default: return -1;
  }
}

int EngineSolutionView::TerminalNode(const BoundDevice& device, char letter) const {
  // Letters are matched in upper case only. An unknown letter, or a kind without lettered
  // terminals, gives 0, unlike DeviceNode, which gives -1.
  switch (device.list) {
    case kOpampList: {
      const OpampDevice& opamp = As<OpampDevice>(device);
      switch (letter) {
        case 'P': return opamp.plusInput;
        case 'M': return opamp.minusInput;
        case 'O': return opamp.outputNode;
        default: return 0;  // the supply terminals are not modelled
      }
    }
    case kBipolarTransistorList: {
      const BjtDevice& q = As<BjtDevice>(device);
      switch (letter) {
        case 'B': return q.baseNode;
        case 'C': return q.collectorNode;
        case 'E': return q.emitterNode;
        case 'S': return q.substrateNode;
        default: return 0;
      }
    }
    case kMosfetList: {
      const MosfetDevice& m = As<MosfetDevice>(device);
      switch (letter) {
        case 'D': return m.drainNode;
        case 'G': return m.gateNode;
        case 'S': return m.sourceNode;
        case 'B': return m.bulkNode;
        default: return 0;
      }
    }
    case kJfetList: {
      const JfetDevice& j = As<JfetDevice>(device);
      return letter == 'D' ? j.drainNode : letter == 'G' ? j.gateNode : letter == 'S' ? j.sourceNode : 0;
    }
    case kGaAsFetList: {
      const GasfetDevice& g = As<GasfetDevice>(device);
      return letter == 'D' ? g.drainNode : letter == 'G' ? g.gateNode : letter == 'S' ? g.sourceNode : 0;
    }
    default:
      return 0;
  }
}

int EngineSolutionView::BranchIndex(const BoundDevice& device, char port) const {
  // An H source's output is the unknown after its controlling branch; E's is its one branch.
  const int dependent = DependentType(device);
  // This test must come before the switch, whose case for dependent sources returns branchRow
  // whatever the port. With branchRow 7, an H source gives 8 for the output port and 7 for another
  // port, while an E source gives 7 for both. A result of -1 means that the device's current is
  // not an unknown and has to be read through DeviceValue instead.
  if (port == kOutputBranch && dependent == 3) return As<LinearControlledSource>(device).branchRow + 1;
  switch (device.list) {
    // A current source has no branch unknown.
    case kIndependentSourceList: return As<TimeSource>(device).isVoltage ? As<TimeSource>(device).branchRow : -1;
    case kPulseSourceList:
    case kSineSourceList: return As<ModelSourceRecord>(device).branchRow;
    case kUserSourceList: return As<UserSource>(device).branchRow;
    // The inductor's row is asked for with the node count, so an index obtained here holds only as
    // long as that count does.
    case kInductorList: return As<InductorInstance>(device).BranchRow(state_.nodeCount);
    // E and H have branch unknowns; G and F have none.
    case kLinearDependentSourceList: return dependent == 2 || dependent == 3 ? As<LinearControlledSource>(device).branchRow : -1;
    default: return -1;
  }
}

namespace {

// Whether two terminal letters are the pair (a, b) in either order.
bool IsPair(char first, char second, char a, char b) {
  // Lets a caller write a pair either way round: B, E and E, B both match the pair (B, E).
  return (first == a && second == b) || (first == b && second == a);
}

// The charge state (0 the first of the device's states) of a transistor's terminal pair; -1 when
// the kind keeps none for the pair.
int PairState(int list, char first, char second) {
  // These numbers serve twice in SemiconductorValue: they pick the state counted from the device's
  // stateIndex, and they index the capacitance arrays. A change of order here must be made in both
  // places. Swapped letters give the same number and no change of sign, so G, S and S, G read the
  // same charge.
  switch (list) {
    case kBipolarTransistorList:  // qbe, qbc, qcs
      if (IsPair(first, second, 'B', 'E')) return 0;
      if (IsPair(first, second, 'B', 'C')) return 1;
      if (IsPair(first, second, 'C', 'S')) return 2;
      return -1;
    case kMosfetList:  // qgs, qgd, qgb, qbd, qbs
      if (IsPair(first, second, 'G', 'S')) return 0;
      if (IsPair(first, second, 'G', 'D')) return 1;
      if (IsPair(first, second, 'G', 'B')) return 2;
      if (IsPair(first, second, 'B', 'D')) return 3;
      if (IsPair(first, second, 'B', 'S')) return 4;
      return -1;
    case kJfetList:
    case kGaAsFetList:  // qgs, qgd
      if (IsPair(first, second, 'G', 'S')) return 0;
      if (IsPair(first, second, 'G', 'D')) return 1;
      return -1;
    default:
      return -1;
  }
}

// A transistor's current into the terminal of the letter, the first of its (re, im) pair: the
// load keeps the real current there, the AC currents pass keep the complex one.
const double* TerminalValueAddress(const BoundDevice& device, char letter) {
  // Only the address of the real part is returned. A reader of the complex value takes the next
  // double as the imaginary part, so the records must keep the two side by side.
  switch (device.list) {
    case kBipolarTransistorList: {
      const BjtDevice& q = As<BjtDevice>(device);
      switch (letter) {
        case 'B': return &q.ib;
        case 'C': return &q.ic;
        case 'E': return &q.ie;
        case 'S': return &q.isub;
        default: return nullptr;
      }
    }
    case kMosfetList: {
      const MosfetDevice& m = As<MosfetDevice>(device);
      switch (letter) {
        case 'D': return &m.id;
        case 'G': return &m.ig;
        case 'S': return &m.is;
        case 'B': return &m.ib;
        default: return nullptr;
      }
    }
    case kJfetList: {
      const JfetDevice& j = As<JfetDevice>(device);
      return letter == 'D' ? &j.id : letter == 'G' ? &j.ig : letter == 'S' ? &j.is : nullptr;
    }
    case kGaAsFetList: {
      const GasfetDevice& g = As<GasfetDevice>(device);
      return letter == 'D' ? &g.id : letter == 'G' ? &g.ig : letter == 'S' ? &g.is : nullptr;
    }
    default:
      return nullptr;
  }
}

// The (re, im) pair an AC analysis keeps of a device quantity: the complex currents of the kinds
// whose current is not a variable of the system. Null for every other quantity.
const double* ComplexDeviceValue(std::array<DeviceList, kDeviceListCount>& lists, const BoundDevice& device,
                                 DeviceQuantity quantity, char first) {
  // Terminal currents are answered before the switch because TerminalValueAddress does its own
  // choice by list and gives null for kinds other than the transistors.
  if (quantity == DeviceQuantity::kTerminalCurrent) return TerminalValueAddress(device, first);
  if (quantity != DeviceQuantity::kCurrent) return nullptr;
  switch (device.list) {
    case kCapacitorList:
      // The capacitors' complex currents are worked out from now on.
      lists[kCapacitorList].acCurrentsRead = true;
      return As<CapacitorDevice>(device).acCurrent;
    // The diode's id serves both modes: SemiconductorValue returns the same address for the real
    // current. The capacitor differs, with acCurrent here and an entry of the engine's
    // chargeCurrents for the real value.
    case kDiodeList: return &As<DiodeDevice>(device).id;
    case kIndependentSourceList: return As<TimeSource>(device).acCurrent;
    case kLinearDependentSourceList: return As<LinearControlledSource>(device).acCurrent;
    default: return nullptr;
  }
}

}  // namespace

const char* EngineSolutionView::TerminalLetters(const BoundDevice& device) {
  // Each letter returned has a case in TerminalValueAddress for the same list, so a loop over the
  // string gets an address for every letter. Keep the two in step when a terminal is added.
  switch (device.list) {
    case kBipolarTransistorList: return "BCES";
    case kMosfetList: return "DGSB";
    case kJfetList:
    case kGaAsFetList: return "DGS";
    default: return "";
  }
}

const double* EngineSolutionView::StateEntry(int base, int state) const {
  // Successive states of a device lie four slots apart: base 12 and state 2 give slot 20. Negative
  // arguments wrap to a meaningless slot, but the sign tests below reject them before it is used.
  // This is also where the -1 from PairState turns into null.
  const auto slot = static_cast<size_t>(base) + 4 * static_cast<size_t>(state);
  return base >= 0 && state >= 0 && slot < state_.charges.size() ? &state_.charges[slot] : nullptr;
}

const double* EngineSolutionView::SemiconductorValue(const BoundDevice& device, DeviceQuantity quantity, char first,
                                                     char second) const {
  using Q = DeviceQuantity;
  if (quantity == Q::kTerminalCurrent) return TerminalValueAddress(device, first);
  // The pair is worked out before the kind is known. A diode gets -1, which does no harm as its
  // case does not look at the pair.
  const int pair = PairState(device.list, first, second);
  switch (device.list) {
    case kDiodeList: {
      const DiodeDevice& d = As<DiodeDevice>(device);
      if (quantity == Q::kCurrent) return &d.id;
      // A diode has a single junction, so its charge is state 0 and the letters are ignored.
      if (quantity == Q::kCharge) return StateEntry(d.stateIndex, 0);
      if (quantity == Q::kCapacitance) return &d.junctionCap;
      if (quantity == Q::kPowerDissipated) return &d.pd;
      if (quantity == Q::kPowerStored) return &d.ps;
      return nullptr;
    }
    case kBipolarTransistorList: {
      const BjtDevice& q = As<BjtDevice>(device);
      if (quantity == Q::kCharge) return StateEntry(q.stateIndex, pair);
      if (quantity == Q::kCapacitance) {
        // The order must be that of PairState: letters B, C give 1 and so capbc. The array is
        // local, but the pointers in it lead into the record, so the one returned outlives this
        // call. The test for -1 guards the index.
        const double* caps[] = {&q.capbe, &q.capbc, &q.capcs};
        return pair >= 0 ? caps[pair] : nullptr;
      }
      if (quantity == Q::kPowerDissipated) return &q.pd;
      if (quantity == Q::kPowerStored) return &q.ps;
      return nullptr;
    }
    case kMosfetList: {
      const MosfetDevice& m = As<MosfetDevice>(device);
      if (quantity == Q::kCharge) return StateEntry(m.stateIndex, pair);
      if (quantity == Q::kCapacitance) {
        // Again in PairState's order: letters B, D give 3 and so capbd.
        const double* caps[] = {&m.capgs, &m.capgd, &m.capgb, &m.capbd, &m.capbs};
        return pair >= 0 ? caps[pair] : nullptr;
      }
      if (quantity == Q::kPowerDissipated) return &m.powerDissipated;
      if (quantity == Q::kPowerStored) return &m.powerStored;
      return nullptr;
    }
    case kJfetList: {
      const JfetDevice& j = As<JfetDevice>(device);
      if (quantity == Q::kCharge) return StateEntry(j.stateIndex, pair);
      // Pair -1 fails both comparisons and gives null, so an unknown pair needs no test of its
      // own.
      if (quantity == Q::kCapacitance) return pair == 0 ? &j.capgs : pair == 1 ? &j.capgd : nullptr;
      if (quantity == Q::kPowerDissipated) return &j.pd;
      if (quantity == Q::kPowerStored) return &j.ps;
      return nullptr;
    }
    case kGaAsFetList: {
      const GasfetDevice& g = As<GasfetDevice>(device);
      if (quantity == Q::kCharge) return StateEntry(g.stateIndex, pair);
      if (quantity == Q::kCapacitance) return pair == 0 ? &g.capgs : pair == 1 ? &g.capgd : nullptr;
      if (quantity == Q::kPowerDissipated) return &g.pd;
      if (quantity == Q::kPowerStored) return &g.ps;
      return nullptr;
    }
    default:
      return nullptr;
  }
}

const double* EngineSolutionView::DeviceValue(const BoundDevice& device, DeviceQuantity quantity, char first,
                                              char second, bool complex) const {
  using Q = DeviceQuantity;
  // A complex request is settled entirely by ComplexDeviceValue. It has fewer answers than the
  // switch below, and a null from it is final: there is no fall back to the real value.
  if (complex) return ComplexDeviceValue(state_.run.deviceLists, device, quantity, first);
  switch (device.list) {
    case kResistorList: {
      const ResistorDevice& r = As<ResistorDevice>(device);
      if (quantity == Q::kResistance) return &r.resistance;
      if (quantity == Q::kCurrent) return &r.current;
      if (quantity == Q::kPowerDissipated) return &r.power;
      return nullptr;
    }
    case kCapacitorList: {
      const CapacitorDevice& c = As<CapacitorDevice>(device);
      // A negative stateIndex becomes a huge slot and fails the size tests, so a capacitor without
      // a place in the state vectors gives null for current and charge. Its capacitance and power
      // are still answered, as they live in the record.
      const auto slot = static_cast<size_t>(c.stateIndex);
      // Charge and current share one slot number in two parallel vectors.
      if (quantity == Q::kCurrent && slot < state_.chargeCurrents.size()) return &state_.chargeCurrents[slot];
      if (quantity == Q::kCharge && slot < state_.charges.size()) return &state_.charges[slot];
      if (quantity == Q::kCapacitance) return &c.capacitance;
      if (quantity == Q::kPowerStored) return &c.power;
      return nullptr;
    }
    case kInductorList: {
      const InductorInstance& l = As<InductorInstance>(device);
      const auto slot = static_cast<size_t>(l.stateIndex);
      // Flux is kept in the same vector as the capacitor charges. There is no answer for kCurrent
      // because an inductor's current is an unknown of the system, reached through BranchIndex and
      // SolutionEntry.
      if (quantity == Q::kFlux && slot < state_.charges.size()) return &state_.charges[slot];
      if (quantity == Q::kInductance) return &l.inductance;
      if (quantity == Q::kPowerStored) return &l.storedPower;
      return nullptr;
    }
    case kIndependentSourceList: {
      const TimeSource& s = As<TimeSource>(device);
      // The record's current is given for voltage and current sources alike. A current source
      // depends on it, since BranchIndex has only -1 for that kind.
      if (quantity == Q::kCurrent) return &s.current;
      if (quantity == Q::kPowerGenerated) return &s.power;
      return nullptr;
    }
    case kSwitchList: {
      const SwitchDevice& s = As<SwitchDevice>(device);
      if (quantity == Q::kResistance) return &s.resistance;
      if (quantity == Q::kCurrent) return &s.current;
      if (quantity == Q::kPowerDissipated) return &s.power;
      return nullptr;
    }
    case kVoltageSwitchList:
    case kCurrentSwitchList: {
      const ControlledSwitch& s = As<ControlledSwitch>(device);
      if (quantity == Q::kResistance) return &s.resistance;
      if (quantity == Q::kCurrent) return &s.current;
      if (quantity == Q::kPowerDissipated) return &s.power;
      return nullptr;
    }
    case kDiodeList:
    case kBipolarTransistorList:
    case kMosfetList:
    case kJfetList:
    case kGaAsFetList:
      return SemiconductorValue(device, quantity, first, second);
    case kLinearDependentSourceList: {
      const LinearControlledSource& s = As<LinearControlledSource>(device);
      if (quantity == Q::kCurrent) return &s.current;
      if (quantity == Q::kPowerGenerated) return &s.power;
      return nullptr;
    }
    // Pulse, sine and user sources end here, as do opamps. The current of those sources is found
    // through BranchIndex.
    default:
      return nullptr;
  }
}

void EngineSolutionView::ListAllDevices(std::vector<BoundDevice>& out) const {
  // The outer loop runs over list numbers, so the order follows them and not the rows of
  // kListKinds. Lists without a row add nothing, and the vector is appended to without being
  // cleared.
  for (int list = 0; list < kDeviceListCount; ++list) {
    for (const ListKind& row : kListKinds) {
      if (row.list != list) continue;
      for (const DeviceRecord* node = state_.run.deviceLists[row.list].items.head; node != nullptr; node = node->next) {
        out.push_back(Bound(row, *node));
      }
    }
  }
}

// No kind answered here offers a core, so inductors give null as well.
const void* EngineSolutionView::MagneticCore(const BoundDevice&) const { return nullptr; }

void EngineSolutionView::MarkDeviceUse(const BoundDevice& device, bool power) const {
  // The list is searched for by record instead of being taken from device.list, so a record that
  // is in none of the lists marks nothing.
  const ListKind* row = ListOf(state_.run.deviceLists, device.record);
  if (row == nullptr) return;
  // The mark belongs to the list: one device in use marks its whole kind. Setting the bit with an
  // or leaves the flag's other bits alone, and repeated calls change nothing more.
  DeviceList& list = state_.run.deviceLists[row->list];
  (power ? list.flagB : list.flagA) |= 2;
}
