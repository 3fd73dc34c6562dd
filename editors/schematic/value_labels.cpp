/*
 * Turns the devices of an analysis into the value labels a schematic draws, formats their texts,
 * and writes and reads the displacements a user gave them. A build sets the old labels aside,
 * counts the analog pins on each node and maps device records to report families or other lists.
 * It then walks the circuit once, going from each component to its device and from there to
 * currents, powers and condition. The pin counts change during that walk, so circuit order decides
 * which of two parts in series shows the current. Labels read from a circuit file carry anchors
 * and displacements but no values; a build that is handed them picks the displacements up.
 */
#include "editors/schematic/value_labels.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "circuit/component_pins.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/format_code.h"
#include "core/key_value_file.h"
#include "core/key_value_parsers.h"
#include "core/number_format.h"
#include "engine/device_list_table.h"
#include "engine/engine_state.h"
#include "engine/run_context.h"
#include "models/function_source.h"
#include "models/ideal_line.h"
#include "models/independent_source.h"
#include "models/inductor.h"
#include "models/laplace_source.h"
#include "models/lossy_line.h"
#include "models/resistor.h"
#include "models/table_source.h"
#include "netlist/macro_expansion.h"
#include "plots/operating_point_report.h"

namespace {

constexpr int kGroundDefinition = 18;
constexpr int kTransformerDefinition = 10;
// The farthest a label or its offset may lie from the page's origin, in eighths.
constexpr int32_t kLargestEighths = 1 << 24;

// The pins whose currents a transistor shows, in the order the labels are added, each with the
// terminal letter of its current among the report's pin-current rows.
struct PinCurrentOrder {
  int definition;
  std::vector<std::pair<int, char>> pins;  // pin index, terminal letter
};

// Bipolar pins: collector, base, emitter (substrate); field-effect pins: drain, gate, source
// (body). The letters name the report's rows "Ib", "Ic", "Ie", "Is", "Ig", "Id".
const std::vector<PinCurrentOrder> kPinCurrentOrders = {
    {6, {{1, 'b'}, {0, 'c'}, {2, 'e'}}},
    {7, {{1, 'b'}, {0, 'c'}, {2, 'e'}}},
    {36, {{3, 's'}, {1, 'b'}, {0, 'c'}, {2, 'e'}}},
    {38, {{3, 's'}, {1, 'b'}, {0, 'c'}, {2, 'e'}}},
    {8, {{1, 'g'}, {0, 'd'}, {2, 's'}, {3, 'b'}}},
    {9, {{1, 'g'}, {0, 'd'}, {2, 's'}, {3, 'b'}}},
    {24, {{1, 'g'}, {0, 'd'}, {2, 's'}}},
    {25, {{1, 'g'}, {0, 'd'}, {2, 's'}}},
    {48, {{1, 'g'}, {0, 'd'}, {2, 's'}}},
};

// A null result is the normal answer for a part without an entry: AddPartLabels then shows a
// single current beside the part instead of one at each pin.
const PinCurrentOrder* PinCurrentsOf(int definition) {
  for (const PinCurrentOrder& order : kPinCurrentOrders) {
    if (order.definition == definition) return &order;
  }
  return nullptr;
}

// The row letter of a report row: "\nPD     " gives 'D', "\nIb     " gives 'b'.
char RowLetter(const OperatingPointRow& row) { return row.label[0] == '\n' ? row.label[2] : row.label[1]; }

// The devices of the report's families, each with its family.
std::unordered_map<const DeviceRecord*, const OperatingPointFamily*> FamiliesByDevice(const RunContext& run) {
  // Keyed by record address, the same pointer a component holds in builtDevice. It is made once
  // per build, so finding a component's family is one lookup and not a search of the device lists.
  std::unordered_map<const DeviceRecord*, const OperatingPointFamily*> families;
  const auto& lists = run.deviceLists;
  for (const OperatingPointFamily& family : OperatingPointFamilies()) {
    for (const DeviceRecord* d = lists[static_cast<size_t>(family.deviceList)].items.head; d != nullptr; d = d->next) {
      families.emplace(d, &family);
    }
  }
  return families;
}

// The lists whose devices the report has no family for, by device: independent sources, the
// controlled sources of formulas, functions and tables, and the transmission lines.
constexpr int kOtherLists[] = {kInductorCouplingList, kIndependentSourceList, kLaplaceFormulaSourceList, kFunctionSourceList, kTableSourceList,
                               kLaplaceTableSourceList, kIdealTransmissionLineList, kLossyTransmissionLineList};

// The mapped value is the list number, by which AddOtherLabels picks the record's type. A list
// added to kOtherLists shows nothing until that switch has a case for it.
std::unordered_map<const DeviceRecord*, int> OtherDevices(const RunContext& run) {
  std::unordered_map<const DeviceRecord*, int> devices;
  for (const int list : kOtherLists) {
    for (const DeviceRecord* d = run.deviceLists[static_cast<size_t>(list)].items.head; d != nullptr; d = d->next) {
      devices.emplace(d, list);
    }
  }
  return devices;
}

// Row 0 is ground and reads as 0.0, and so does a row outside the solution. Callers can therefore
// subtract node voltages without testing for ground.
double SolutionAt(const EngineState& state, int index) {
  return index > 0 && static_cast<size_t>(index) < state.solution.size() ? state.solution[static_cast<size_t>(index)]
                                                                         : 0.0;
}

// A controlled source of four forms (G, F, E, H): the current forms' output is their current, a
// voltage form's current is its output branch's (H's second branch).
template <class Source>
double ControlledSourceCurrent(const Source& source, const EngineState& state) {
  // With branch 7, form 2 reads row 7 and form 3 reads row 8, while forms 0 and 1 do not touch the
  // solution.
  const int form = source.Form();
  if (form == 0 || form == 1) return source.lastOutput;
  return SolutionAt(state, source.branch + (form == 3 ? 1 : 0));
}

// The number of analog pins on each schematic node (0 is ground).
std::vector<int> ConnectionCounts(Circuit& circuit) {
  // A part with two pins on one node counts twice there. Digital pins and pins with a negative
  // node are left out, so a node that only digital pins use stays at 0.
  std::vector<int> counts;
  for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    if (item->live != 1 || item->kind != kItemComponent || item->component == nullptr) continue;
    for (size_t pin = 0; pin < item->pinNodes.size(); ++pin) {
      const int node = item->pinNodes[pin];
      if (node < 0 || IsDigitalPin(item, static_cast<int>(pin)) == 1) continue;
      if (static_cast<size_t>(node) >= counts.size()) counts.resize(static_cast<size_t>(node) + 1, 0);
      ++counts[static_cast<size_t>(node)];
    }
  }
  return counts;
}

// Gives 0 for a negative or uncounted node, which the callers treat like a node whose current is
// already shown.
int CountAt(const std::vector<int>& counts, int node) {
  return node >= 0 && static_cast<size_t>(node) < counts.size() ? counts[static_cast<size_t>(node)] : 0;
}

// A node that two pins share only: the first of the two shows the current, the second not.
void ForgetSeriesNode(std::vector<int>& counts, int node) {
  // If R1 and R2 alone meet at node 5, its count is 2. R1 comes first, reads 2, shows its current
  // and sets the count to 0; R2 then reads 0 and hides its own. At a node of three pins the count
  // stays 3, because the currents there differ. Ground is left as it is.
  if (node > 0 && static_cast<size_t>(node) < counts.size() && counts[static_cast<size_t>(node)] == 2) {
    counts[static_cast<size_t>(node)] = 0;
  }
}

// The text position (eighths) of an attribute, or false when the component has none of them.
bool AttributePosition(const SchematicItem& item, std::initializer_list<int> ids, int32_t& x, int32_t& y) {
  // The ids are tried in the order given and the first attribute present wins. The grid position
  // times 8 plus the offset gives eighths: x1 = 12 with an offset of -6 gives 90. When none is
  // present, x and y keep their values.
  for (const int id : ids) {
    if (const ComponentAttribute* attribute = FindAttribute(&item, id)) {
      x = item.x1 * 8 + attribute->xOffset;
      y = item.y1 * 8 + attribute->yOffset;
      return true;
    }
  }
  return false;
}

// Holds references, so it must not outlive the build that made it. counts belongs to the context:
// the label functions zero entries in it as they go, and parts handled later see the result.
struct BuildContext {
  std::vector<ValueLabel>& labels;
  const std::vector<ValueLabel>& previous;
  std::vector<int> counts;
  const EngineState& state;
};

void AddPinCurrents(BuildContext& b, SchematicItem& item, const OperatingPointFamily& family,
                    const DeviceRecord& device, const PinCurrentOrder& order) {
  for (const auto& [pin, letter] : order.pins) {
    const auto row = std::find_if(family.pinCurrents.begin(), family.pinCurrents.end(),
                                  [letter](const OperatingPointRow& r) { return RowLetter(r) == letter; });
    // A pin whose letter has no report row, or that the component lacks, is skipped before its
    // node is touched, so a neighbour on that node can still show the current.
    if (row == family.pinCurrents.end() || static_cast<size_t>(pin) >= item.pinNodes.size()) continue;
    const int node = item.pinNodes[static_cast<size_t>(pin)];
    // A grounded pin is never hidden, whatever the count of node 0. The count has to be read
    // before ForgetSeriesNode zeroes it, or the first pin of a pair would hide its own current.
    const uint32_t kind = node != 0 && CountAt(b.counts, node) == 0 ? kValueCurrent | kValueHiddenCurrent : kValueCurrent;
    ForgetSeriesNode(b.counts, node);
    const GridPoint at = PinPosition(&item, pin);
    AddValueLabel(b.labels, b.previous, kind, row->value(device, b.state), 0.0, 0, at.x * 8, at.y * 8, &item);
  }
}

void AddComponentCurrent(BuildContext& b, SchematicItem& item, double current) {
  int32_t x = 0;
  int32_t y = 0;
  // Without an anchor the function leaves before any count changes, so a neighbour in series can
  // show the current instead.
  if (!AttributePosition(item, {kAttrValue, kAttrModel, kAttrPart, kAttrZExpression, kAttrInputExpression}, x, y)) return;
  bool hidden = false;
  // All pins are read before any count is cleared. In a single loop, a part with both pins on a
  // node of count 2 would clear it at the first pin and hide itself at the second.
  for (const int node : item.pinNodes) hidden |= CountAt(b.counts, node) == 0;
  // Done even when this part's own label is hidden, which passes the mark along a chain: with R1,
  // R2 and R3 in series, R1 shows its current, R2 is hidden but clears the node it shares with R3,
  // and so R3 is hidden too.
  for (const int node : item.pinNodes) ForgetSeriesNode(b.counts, node);
  AddValueLabel(b.labels, b.previous, hidden ? kValueCurrent | kValueHiddenCurrent : kValueCurrent, current, 0.0, 0, x,
                y, &item);
}

// Powers and condition share one label, anchored at the part attribute. A kind of 0 means the
// device has none of them; then, as without that attribute, no label is added.
void AddComponentLabel(BuildContext& b, SchematicItem& item, uint32_t kind, double power, double stored, int condition) {
  int32_t x = 0;
  int32_t y = 0;
  if (kind == 0 || !AttributePosition(item, {kAttrPart}, x, y)) return;
  AddValueLabel(b.labels, b.previous, kind, power, stored, condition, x, y, &item);
}

void AddPartLabels(BuildContext& b, SchematicItem& item, const OperatingPointFamily& family, const DeviceRecord& device) {
  const int definition = item.Definition();
  if (const PinCurrentOrder* order = PinCurrentsOf(definition)) {
    AddPinCurrents(b, item, family, device, *order);
  } else if (!family.pinCurrents.empty()) {
    // A resistor of no resistance carries no current worth showing.
    const bool shorted = family.deviceList == kResistorList && static_cast<const ResistorDevice&>(device).resistance == 0.0;
    // The family's first pin-current row stands for the whole part. Skipping a shorted resistor
    // also leaves the counts alone, so a part in series with it is not hidden on its account.
    if (!shorted) AddComponentCurrent(b, item, family.pinCurrents.front().value(device, b.state));
  }
  uint32_t kind = 0;
  double power = 0.0;
  double stored = 0.0;
  // The bits gather in one kind: a family with D and S rows and a condition gives 4 + 1 + 16 = 21.
  // Generated and dissipated power share one variable, so the last such row sets it, while stored
  // power has its own.
  for (const OperatingPointRow& row : family.powerTerms) {
    switch (RowLetter(row)) {
      case 'G':
        kind |= kValueGeneratedPower;
        power = row.value(device, b.state);
        break;
      case 'D':
        kind |= kValueDissipatedPower;
        power = row.value(device, b.state);
        break;
      case 'S':
        kind |= kValueStoredPower;
        stored = row.value(device, b.state);
        break;
      default:
        break;
    }
  }
  int condition = 0;
  // A family without a condition function leaves the bit clear, and ValueLabelText then prints no
  // condition name.
  if (family.condition != nullptr) {
    kind |= kValueCondition;
    condition = family.condition(device);
  }
  AddComponentLabel(b, item, kind, power, stored, condition);
}

// The current label is added first and the power label second. The order has to stay the same from
// build to build, because AddValueLabel matches labels by index before anything else.
void AddSourceLabels(BuildContext& b, SchematicItem& item, double current, double generated) {
  AddComponentCurrent(b, item, current);
  AddComponentLabel(b, item, kValueGeneratedPower, generated, 0.0, 0);
}

// A line's port currents at its first and third pins, and the power its ports give the circuit.
template <class Line>
void AddLineLabels(BuildContext& b, SchematicItem& item, const Line& line) {
  const double i1 = SolutionAt(b.state, line.branch1);
  const double i2 = SolutionAt(b.state, line.branch2);
  // Each port is handled as a transistor pin is: it has its own label at the pin, hidden when an
  // earlier neighbour has cleared the node.
  for (const auto& [pin, current] : {std::pair{0, i1}, std::pair{2, i2}}) {
    if (static_cast<size_t>(pin) >= item.pinNodes.size()) continue;
    const int node = item.pinNodes[static_cast<size_t>(pin)];
    const uint32_t kind = node != 0 && CountAt(b.counts, node) == 0 ? kValueCurrent | kValueHiddenCurrent : kValueCurrent;
    ForgetSeriesNode(b.counts, node);
    const GridPoint at = PinPosition(&item, pin);
    AddValueLabel(b.labels, b.previous, kind, current, 0.0, 0, at.x * 8, at.y * 8, &item);
  }
  // The minus signs turn power taken in at a port into power given out. With 5 V and 0.1 A at the
  // first port and 4.9 V and -0.1 A at the second, the sum is -0.5 + 0.49 = -0.01, so the line
  // takes 10 mW from the circuit.
  const double generated = -(SolutionAt(b.state, line.pos1) - SolutionAt(b.state, line.neg1)) * i1 -
                           (SolutionAt(b.state, line.pos2) - SolutionAt(b.state, line.neg2)) * i2;
  AddComponentLabel(b, item, kValueGeneratedPower, generated, 0.0, 0);
}

// A transformer's two windings: the primary joins the third and fourth pins, the secondary the
// first and second. Each winding shows its stored power at its first pin and its current beside
// it, placed from the library pins' offsets in the part's own frame and turned with the part.
void AddTransformerLabels(BuildContext& b, SchematicItem& item, const MutualInductance& coupling) {
  const std::vector<LibraryPin>& pins = item.PinTable();
  // The code below indexes four pins and reads both inductors without further tests, so a part
  // short of any of them gets no labels.
  if (pins.size() < 4 || item.pinNodes.size() < 4 || coupling.inductor1 == nullptr || coupling.inductor2 == nullptr) {
    return;
  }
  const int o = item.orientation;
  const bool odd = o % 2 != 0;
  // Halves the distance from the first argument and rounds towards it: mid(0, 5) is 2 and mid(5,
  // 0) is 3.
  const auto mid = [](int32_t a, int32_t c) { return a + (c - a) / 2; };
  const int32_t x0 = pins[0].x, y0 = pins[0].y, x1 = pins[1].x, y1 = pins[1].y;
  const int32_t x2 = pins[2].x, y2 = pins[2].y, x3 = pins[3].x, y3 = pins[3].y;
  int32_t sx = 8 * mid(x0, x1);
  int32_t sy = 8 * mid(y0, y1) - 4;
  // A winding whose pins stand one above the other in the library frame has its label moved aside.
  // With pins (2, 0) and (2, 4) the start is (16, 12); an even orientation gives (24, 12),
  // orientation 1 gives (28, 32) and orientation 3 gives (28, 4).
  if (x0 == x1) {
    if (!odd) {
      sx += 8;
    } else {
      sx += 12;
      sy = o == 1 || o == 5 ? 8 * y1 : 8 * y0 + 4;
    }
  }
  int32_t px = 8 * mid(x2, x3);
  int32_t py = 8 * mid(y2, y3) - 5;
  if (x2 == x3) {
    if (!odd) {
      // The primary's label moves to smaller x, away from the secondary's shift, and twice as far
      // in orientation 0 as in the other even ones.
      px -= o == 0 ? 32 : 16;
    } else {
      px -= 8;
      py = o == 1 || o == 5 ? 8 * y3 : 8 * y2 + 4;
    }
  }
  // These positions are relative to the part's origin. The turn has to come before x1 and y1 are
  // added below, or the part's place on the page would be turned as well.
  const GridPoint secondary_at = RotatePoint(o, sx, sy);
  const GridPoint primary_at = RotatePoint(o, px, py);
  struct Winding {
    const InductorInstance* inductor;
    int firstPin;
    GridPoint label;
  };
  const Winding windings[] = {{coupling.inductor1, 2, primary_at}, {coupling.inductor2, 0, secondary_at}};
  // Both windings make labels of the same component and kind, so from one build to the next only
  // their place in the list tells them apart. Changing this order would exchange their
  // displacements.
  for (const Winding& w : windings) {
    const GridPoint pin = PinPosition(&item, w.firstPin);
    AddValueLabel(b.labels, b.previous, kValueStoredPower, 0.0, w.inductor->storedPower, 0, pin.x * 8, pin.y * 8, &item);
    const int a = item.pinNodes[static_cast<size_t>(w.firstPin)];
    const int c = item.pinNodes[static_cast<size_t>(w.firstPin + 1)];
    // Both nodes are read before either is cleared, for the same reason as in AddComponentCurrent.
    const bool hidden = CountAt(b.counts, a) == 0 || CountAt(b.counts, c) == 0;
    ForgetSeriesNode(b.counts, a);
    ForgetSeriesNode(b.counts, c);
    const double current = SolutionAt(b.state, w.inductor->BranchRow(b.state.nodeCount));
    AddValueLabel(b.labels, b.previous, hidden ? kValueCurrent | kValueHiddenCurrent : kValueCurrent, current, 0.0, 0,
                  w.label.x + item.x1 * 8, w.label.y + item.y1 * 8, &item);
  }
}

// The list number alone tells the type of the record, so each cast has to match the list the
// record came from.
void AddOtherLabels(BuildContext& b, SchematicItem& item, const DeviceRecord& device, int list) {
  const EngineState& s = b.state;
  switch (list) {
    case kInductorCouplingList:
      // A coupling that belongs to a component of another definition gets no label.
      if (item.Definition() == kTransformerDefinition) {
        AddTransformerLabels(b, item, static_cast<const MutualInductance&>(device));
      }
      break;
    case kIndependentSourceList: {
      const auto& source = static_cast<const TimeSource&>(device);
      // A voltage source's current is an unknown of the solution, read from its branch row; a
      // current source holds the value itself.
      AddSourceLabels(b, item, source.isVoltage ? SolutionAt(s, source.branchRow) : source.current, source.power);
      break;
    }
    case kLaplaceFormulaSourceList:
    case kLaplaceTableSourceList: {
      const auto& source = static_cast<const ConvolutionSource&>(device);
      AddSourceLabels(b, item, ControlledSourceCurrent(source, s), source.generatedPower);
      break;
    }
    case kTableSourceList: {
      const auto& source = static_cast<const TableSource&>(device);
      AddSourceLabels(b, item, ControlledSourceCurrent(source, s), source.generatedPower);
      break;
    }
    case kFunctionSourceList: {
      const auto& source = static_cast<const FunctionSource&>(device);
      AddSourceLabels(b, item, source.VoltageOutput() ? SolutionAt(s, source.branch) : source.outputCurrent,
                      source.generatedPower);
      break;
    }
    case kIdealTransmissionLineList:
      AddLineLabels(b, item, static_cast<const IdealLine&>(device));
      break;
    case kLossyTransmissionLineList:
      AddLineLabels(b, item, static_cast<const LossyLine&>(device));
      break;
    default:
      break;
  }
}

}  // namespace

void AddValueLabel(std::vector<ValueLabel>& labels, const std::vector<ValueLabel>& previous, uint32_t kind,
                   double value, double stored_power, int condition, int32_t x, int32_t y, SchematicItem* item) {
  ValueLabel label;
  label.kind = kind;
  label.value = value;
  label.storedPower = stored_power;
  label.condition = condition;
  label.x = x;
  label.y = y;
  label.item = item;
  const size_t index = labels.size();
  // The same circuit gives the same labels in the same order: the entry at this index is the one
  // to take over; otherwise the last one of the component and kind.
  if (index < previous.size() && previous[index].item == item && previous[index].kind == kind) {
    // This match also takes over the last drawn rectangle, which the search below leaves at zeros.
    label.dx = previous[index].dx;
    label.dy = previous[index].dy;
    label.textRect = previous[index].textRect;
    label.signState = previous[index].signState;
  } else {
    // Reached when labels have shifted between builds. If a part with two labels is removed ahead
    // of R5, R5's label moves from index 8 to 6, where the old entry is another's, and the scan
    // from the back finds the right one. The whole kind must match: 8, a shown current, does not
    // match 40, a hidden one. Old items are compared by address and not read.
    for (auto p = previous.rbegin(); p != previous.rend(); ++p) {
      if (p->item == item && p->kind == kind) {
        label.dx = p->dx;
        label.dy = p->dy;
        label.signState = p->signState;
        break;
      }
    }
  }
  labels.push_back(label);
}

void BuildSchematicValueLabels(std::vector<ValueLabel>& labels, Circuit& circuit, const EngineState& state) {
  std::vector<ValueLabel> previous;
  // The swap empties labels while the old entries stay readable, since AddValueLabel searches
  // previous as it appends to labels.
  previous.swap(labels);
  try {
    // The counts must cover the whole circuit before the first label is made: a part can recognise
    // a series node only if the pins of later parts are already counted.
    BuildContext b{labels, previous, ConnectionCounts(circuit), state};
    const auto families = FamiliesByDevice(state.run);
    const auto others = OtherDevices(state.run);
    for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
      if (item->live != 1 || item->kind != kItemComponent || item->component == nullptr) continue;
      if (item->Definition() == kGroundDefinition || item->builtDevice == nullptr) continue;
      // The parts a macro's expansion lent the circuit for the run are not the user's.
      if ((item->buildFlags & kItemExpansionCopy) != 0) continue;
      const DeviceRecord* device = item->builtDevice;
      // A device found in neither map is not read at all, and its component gets no labels.
      if (const auto found = families.find(device); found != families.end()) {
        AddPartLabels(b, *item, *found->second, *device);
      } else if (const auto other = others.find(device); other != others.end()) {
        AddOtherLabels(b, *item, *device, other->second);
      }
    }
  } catch (const std::bad_alloc&) {
    // A partly built list is dropped, and the old displacements go with previous.
    labels.clear();
  }
}

std::string ValueLabelText(const ValueLabel& label, bool current, bool power, bool condition) {
  const FormatCode format;
  auto number = [&format](double v) {
    // Blanks around the formatted digits are trimmed below, so that a prefix such as "pg=" joins
    // its number directly.
    std::string text = FormatNumber(v, format.digits, format.letter, 0);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    while (!text.empty() && text.front() == ' ') text.erase(text.begin());
    return text;
  };
  if ((label.kind & kValueCurrent) != 0) {
    // A current label is finished in this branch; the power and condition displays have no effect
    // on it.
    if ((label.kind & kValueHiddenCurrent) != 0 || !current) return {};
    return number(std::fabs(label.value));
  }
  std::string text;
  auto line = [&text](const std::string& part) {
    if (!text.empty()) text += "\r\n";
    text += part;
  };
  if (power) {
    // A power of exactly zero gets no line. Kind 21 with value 0.002, storedPower 0 and condition
    // 1 gives a "pd=" line and then the condition's name.
    if ((label.kind & kValueGeneratedPower) != 0 && label.value != 0.0) line("pg=" + number(label.value));
    if ((label.kind & kValueDissipatedPower) != 0 && label.value != 0.0) line("pd=" + number(label.value));
    if ((label.kind & kValueStoredPower) != 0 && label.storedPower != 0.0) line("ps=" + number(label.storedPower));
  }
  if (condition && (label.kind & kValueCondition) != 0) {
    const std::string name = ConditionName(label.condition);
    if (!name.empty()) line(name);
  }
  return text;
}

int ConditionOffsetsSection(IOKEYS& file, std::vector<ValueLabel>& labels, Circuit& circuit) {
  if (file.mode() != kStreamRead) {
    file.WriteSectionHeader("Condition Offsets");
    // Labels hold plain pointers and may outlast their components. The set is asked before
    // GetAttributeValue reads the item, so a pointer that is no longer in the circuit is dropped
    // unread.
    std::unordered_set<const SchematicItem*> live;
    for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
      if (item->live == 1) live.insert(item);
    }
    for (const ValueLabel& label : labels) {
      if ((label.dx == 0 && label.dy == 0) || live.count(label.item) == 0) continue;
      const std::string part = GetAttributeValue(label.item, kAttrPart);
      // A label of kind 8 on R1, anchored at (120, 64) and moved by (16, -8), becomes
      // "R1,8,120,64,16,-8". The reading half takes the fields in this order, so both have to
      // change together.
      file.WriteKeyText("Offset", part + "," + std::to_string(label.kind) + "," + std::to_string(label.x) + "," +
                                      std::to_string(label.y) + "," + std::to_string(label.dx) + "," +
                                      std::to_string(label.dy));
    }
    return file.error();
  }
  try {
    std::string line;
    std::string key;
    std::string value;
    while (file.NextKeyLine(line)) {
      SplitKeyValue(line, key, value);
      if (key != "OFFSET") continue;
      std::string_view fields = value;
      // Without a comma the whole value is taken as the part and the numbers are read from an
      // empty view.
      const size_t comma = fields.find(',');
      const std::string_view part = fields.substr(0, comma);
      fields = comma == std::string_view::npos ? std::string_view() : fields.substr(comma + 1);
      SchematicItem* owner = nullptr;
      // The first live component of that name wins, and an empty name matches none.
      for (SchematicItem* item = circuit.items.head; item != nullptr && owner == nullptr; item = item->next) {
        if (item->live == 1 && item->kind == kItemComponent && !part.empty() &&
            EqualsNoCase(GetAttributeValue(item, kAttrPart), part)) {
          owner = item;
        }
      }
      if (owner == nullptr) continue;
      // Value, power and condition keep their defaults. The entry serves as a previous label,
      // which a later build finds by component and kind.
      ValueLabel label;
      label.item = owner;
      // Positions beyond any schematic are brought in, so that position plus offset stays a number.
      auto coordinate = [&fields] { return std::clamp(NextCommaInt(fields), -kLargestEighths, kLargestEighths); };
      label.kind = static_cast<uint32_t>(NextCommaInt(fields));
      // The bound is 16777216, so an anchor plus its displacement reaches 33554432 at most, well
      // within int32_t. The four calls consume the fields from left to right and cannot be
      // reordered.
      label.x = coordinate();
      label.y = coordinate();
      label.dx = coordinate();
      label.dy = coordinate();
      labels.push_back(label);
    }
  } catch (const std::bad_alloc&) {
    // Labels read before the failure stay in the list.
    return kErrorOutOfMemory;
  }
  return file.error();
}
