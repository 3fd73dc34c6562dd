// The device families of the operating-point report, in the report's order, with the rows each
// writes. Values in brackets in the row comments are computed here; the others are the values
// the device stored at the operating point.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "circuit/component_definition.h"
#include "engine/device_list_table.h"
#include "engine/engine_state.h"
#include "models/bipolar_transistor.h"
#include "models/capacitor.h"
#include "models/controlled_switch.h"
#include "models/dependent_source.h"
#include "models/diode.h"
#include "models/gaasfet.h"
#include "models/inductor.h"
#include "models/jfet.h"
#include "models/model_sources.h"
#include "models/mosfet.h"
#include "models/opamp.h"
#include "models/poly_source.h"
#include "models/resistor.h"
#include "models/sampled_source.h"
#include "models/schematic_switch.h"
#include "models/user_source.h"
#include "plots/operating_point_report.h"

namespace {

// The voltage of a node in the solution vector. Node 0 and negative numbers give 0 whatever
// solution[0] holds, and a node past the end of the vector, as when no solution is stored yet,
// also gives 0, so the row lambdas can subtract two nodes without checking either. The sign test
// comes first because a negative int cast to size_t would become a huge index.
double V(const EngineState& s, int node) {
  return node > 0 && static_cast<size_t>(node) < s.solution.size() ? s.solution[static_cast<size_t>(node)] : 0.0;
}

// Views a list's record as its concrete device type. The cast is unchecked: the type named in a
// family's lambdas must be the one that the family's device list holds, so change the list and the
// type together.
template <class Device>
const Device& AsOperatingPointFamilies(const DeviceRecord& d) {
  // Only a reference is formed, so the rows read the device's present values and nothing is
  // copied.
  return static_cast<const Device&>(d);
}

// Diodes.
const OperatingPointFamily kDiodes{
    "Diodes",
    kDiodeList,
    {{"\nID     ", [](const DeviceRecord& d, const EngineState&) { return AsOperatingPointFamilies<DiodeDevice>(d).id; }},
     {"\nVD     ",
      [](const DeviceRecord& d, const EngineState& s) {
        // Anode minus cathode, from the solution rather than from the device: 5.0 at the anode and
        // 4.3 at the cathode give 0.7, and a cathode on node 0 leaves the anode voltage itself.
        return V(s, AsOperatingPointFamilies<DiodeDevice>(d).anodeNode) - V(s, AsOperatingPointFamilies<DiodeDevice>(d).cathodeNode);
      }},
     {"\nREQ    ", [](const DeviceRecord& d, const EngineState&) { return 1.0 / AsOperatingPointFamilies<DiodeDevice>(d).gd; }},
     {"\nCAP    ", [](const DeviceRecord& d, const EngineState&) { return AsOperatingPointFamilies<DiodeDevice>(d).junctionCap; }}},
    true,
    {{"\nPD     ", [](const DeviceRecord& d, const EngineState&) { return AsOperatingPointFamilies<DiodeDevice>(d).pd; }},
     {"\nPS     ", [](const DeviceRecord& d, const EngineState&) { return AsOperatingPointFamilies<DiodeDevice>(d).ps; }}},
    {{"\nId     ", [](const DeviceRecord& d, const EngineState&) { return AsOperatingPointFamilies<DiodeDevice>(d).id; }}},
    [](const DeviceRecord& d) { return AsOperatingPointFamilies<DiodeDevice>(d).condition; },
};

// Shortens the casts in the rows below; valid only for records of kBipolarTransistorList.
const BjtDevice& Bjt(const DeviceRecord& d) { return AsOperatingPointFamilies<BjtDevice>(d); }

// The initializer is positional: title, device list, value rows, the blank line before the power
// terms, power rows, pin currents, condition. Voltages are plain node differences with no sign
// change for polarity: base 0.7, collector 5 and emitter 0 give VBE 0.7, VBC -4.3 and VCE 5.
// Resistances are reciprocals of stored conductances, so a zero conductance prints as infinite.
// BETADC is a ratio of currents (1 mA over 10 uA is 100), while BETAAC is gm over gpi (0.04 over
// 0.0004 is also 100).
const OperatingPointFamily kBipolarTransistors{
    "Bipolar Junction Transistors",
    kBipolarTransistorList,
    {{"\nIB     ", [](const DeviceRecord& d, const EngineState&) { return Bjt(d).ib; }},
     {"\nIC     ", [](const DeviceRecord& d, const EngineState&) { return Bjt(d).ic; }},
     {"\nVBE    ", [](const DeviceRecord& d, const EngineState& s) { return V(s, Bjt(d).baseNode) - V(s, Bjt(d).emitterNode); }},
     {"\nVBC    ",
      [](const DeviceRecord& d, const EngineState& s) { return V(s, Bjt(d).baseNode) - V(s, Bjt(d).collectorNode); }},
     {"\nVCE    ",
      [](const DeviceRecord& d, const EngineState& s) { return V(s, Bjt(d).collectorNode) - V(s, Bjt(d).emitterNode); }},
     {"\nBETADC ", [](const DeviceRecord& d, const EngineState&) { return Bjt(d).ic / Bjt(d).ib; }},
     {"\nGM     ", [](const DeviceRecord& d, const EngineState&) { return Bjt(d).gm; }},
     {"\nRPI    ", [](const DeviceRecord& d, const EngineState&) { return 1.0 / Bjt(d).gpi; }},
     {"\nRX     ", [](const DeviceRecord& d, const EngineState&) { return 1.0 / Bjt(d).gx; }},
     {"\nRO     ", [](const DeviceRecord& d, const EngineState&) { return 1.0 / Bjt(d).go; }},
     {"\nCPI    ", [](const DeviceRecord& d, const EngineState&) { return Bjt(d).capbe; }},
     {"\nCMU    ", [](const DeviceRecord& d, const EngineState&) { return Bjt(d).capbc; }},
     {"\nCBX    ", [](const DeviceRecord& d, const EngineState&) { return Bjt(d).capbx; }},
     {"\nCJS    ", [](const DeviceRecord& d, const EngineState&) { return Bjt(d).capcs; }},
     {"\nBETAAC ", [](const DeviceRecord& d, const EngineState&) { return Bjt(d).gm / Bjt(d).gpi; }},
     {"\nFT     ",
      [](const DeviceRecord& d, const EngineState&) {
        // Bound once because the formula reads four fields of the same transistor.
        const BjtDevice& q = Bjt(d);
        // Transition frequency, gm / (2 pi C), where C sums the base-emitter, base-collector and
        // capbx parts but leaves out capcs. With gm 0.04 and 12 pF in total it gives about 531
        // MHz. The 1e-20 floor keeps the divisor above zero for a transistor without capacitances,
        // which then shows a very large but finite frequency.
        return q.gm / (2.0 * std::numbers::pi * std::max(q.capbe + q.capbc + q.capbx, 1e-20));
      }}},
    true,
    {{"\nPD     ", [](const DeviceRecord& d, const EngineState&) { return Bjt(d).pd; }},
     {"\nPS     ", [](const DeviceRecord& d, const EngineState&) { return Bjt(d).ps; }}},
    {{"\nIb     ", [](const DeviceRecord& d, const EngineState&) { return Bjt(d).ib; }},
     {"\nIc     ", [](const DeviceRecord& d, const EngineState&) { return Bjt(d).ic; }},
     {"\nIe     ", [](const DeviceRecord& d, const EngineState&) { return Bjt(d).ie; }},
     {"\nIs     ", [](const DeviceRecord& d, const EngineState&) { return Bjt(d).isub; }}},
    [](const DeviceRecord& d) { return Bjt(d).condition; },
};

// Shortens the casts in the rows below; valid only for records of kJfetList.
const JfetDevice& Jfet(const DeviceRecord& d) { return AsOperatingPointFamilies<JfetDevice>(d); }

// Both voltages are taken against the source node: a gate at -1 and a source at 0.5 give VGS -1.5.
// The conductances are printed as stored, not inverted as in the bipolar rows. The drain current
// appears twice from the same field, first among the values and again among the pin currents, so
// the two texts always agree.
const OperatingPointFamily kJfets{
    "JFET Devices",
    kJfetList,
    {{"\nID     ", [](const DeviceRecord& d, const EngineState&) { return Jfet(d).id; }},
     {"\nVGS    ", [](const DeviceRecord& d, const EngineState& s) { return V(s, Jfet(d).gateNode) - V(s, Jfet(d).sourceNode); }},
     {"\nVDS    ", [](const DeviceRecord& d, const EngineState& s) { return V(s, Jfet(d).drainNode) - V(s, Jfet(d).sourceNode); }},
     {"\nGM     ", [](const DeviceRecord& d, const EngineState&) { return Jfet(d).gm; }},
     {"\nGDS    ", [](const DeviceRecord& d, const EngineState&) { return Jfet(d).gds; }},
     {"\nCGS    ", [](const DeviceRecord& d, const EngineState&) { return Jfet(d).capgs; }},
     {"\nCGD    ", [](const DeviceRecord& d, const EngineState&) { return Jfet(d).capgd; }}},
    true,
    {{"\nPD     ", [](const DeviceRecord& d, const EngineState&) { return Jfet(d).pd; }},
     {"\nPS     ", [](const DeviceRecord& d, const EngineState&) { return Jfet(d).ps; }}},
    {{"\nIg     ", [](const DeviceRecord& d, const EngineState&) { return Jfet(d).ig; }},
     {"\nId     ", [](const DeviceRecord& d, const EngineState&) { return Jfet(d).id; }},
     {"\nIs     ", [](const DeviceRecord& d, const EngineState&) { return Jfet(d).is; }}},
    [](const DeviceRecord& d) { return Jfet(d).condition; },
};

// Shortens the casts in the MOSFET rows. There VTH and VDSAT are multiplied by typeSign, so a von
// of 0.8 with a sign of -1 prints as -0.8, while VGS, VDS and VBS are plain node differences that
// already carry their sign. CGS, CGD and CGB subtract the matching overlap: a capgs of 5 fF with
// an overlapGs of 2 fF prints 3 fF under CGS and 2 fF under CGSOVL.
const MosfetDevice& Mos(const DeviceRecord& d) { return AsOperatingPointFamilies<MosfetDevice>(d); }

// The gate capacitances are shown without their overlap parts, which have rows of their own.
const OperatingPointFamily kMosfets{
    "MOSFET Devices",
    kMosfetList,
    {{"\nID     ", [](const DeviceRecord& d, const EngineState&) { return Mos(d).id; }},
     {"\nVGS    ", [](const DeviceRecord& d, const EngineState& s) { return V(s, Mos(d).gateNode) - V(s, Mos(d).sourceNode); }},
     {"\nVDS    ", [](const DeviceRecord& d, const EngineState& s) { return V(s, Mos(d).drainNode) - V(s, Mos(d).sourceNode); }},
     {"\nVBS    ", [](const DeviceRecord& d, const EngineState& s) { return V(s, Mos(d).bulkNode) - V(s, Mos(d).sourceNode); }},
     {"\nVTH    ", [](const DeviceRecord& d, const EngineState&) { return Mos(d).von * Mos(d).typeSign; }},
     {"\nVDSAT  ", [](const DeviceRecord& d, const EngineState&) { return Mos(d).vdsat * Mos(d).typeSign; }},
     {"\nGM     ", [](const DeviceRecord& d, const EngineState&) { return Mos(d).gm; }},
     {"\nGDS    ", [](const DeviceRecord& d, const EngineState&) { return Mos(d).gds; }},
     {"\nGMB    ", [](const DeviceRecord& d, const EngineState&) { return Mos(d).gmbs; }},
     {"\nCBD    ", [](const DeviceRecord& d, const EngineState&) { return Mos(d).capbd; }},
     {"\nCBS    ", [](const DeviceRecord& d, const EngineState&) { return Mos(d).capbs; }},
     {"\nCGSOVL ", [](const DeviceRecord& d, const EngineState&) { return Mos(d).overlapGs; }},
     {"\nCGDOVL ", [](const DeviceRecord& d, const EngineState&) { return Mos(d).overlapGd; }},
     {"\nCGBOVL ", [](const DeviceRecord& d, const EngineState&) { return Mos(d).overlapGb; }},
     {"\nCGS    ", [](const DeviceRecord& d, const EngineState&) { return Mos(d).capgs - Mos(d).overlapGs; }},
     {"\nCGD    ", [](const DeviceRecord& d, const EngineState&) { return Mos(d).capgd - Mos(d).overlapGd; }},
     {"\nCGB    ", [](const DeviceRecord& d, const EngineState&) { return Mos(d).capgb - Mos(d).overlapGb; }}},
    true,
    {{"\nPD     ", [](const DeviceRecord& d, const EngineState&) { return Mos(d).powerDissipated; }},
     {"\nPS     ", [](const DeviceRecord& d, const EngineState&) { return Mos(d).powerStored; }}},
    {{"\nIg     ", [](const DeviceRecord& d, const EngineState&) { return Mos(d).ig; }},
     {"\nId     ", [](const DeviceRecord& d, const EngineState&) { return Mos(d).id; }},
     {"\nIs     ", [](const DeviceRecord& d, const EngineState&) { return Mos(d).is; }},
     {"\nIb     ", [](const DeviceRecord& d, const EngineState&) { return Mos(d).ib; }}},
    [](const DeviceRecord& d) { return Mos(d).condition; },
};

// Shortens the casts in the rows below; valid only for records of kGaAsFetList.
const GasfetDevice& Gasfet(const DeviceRecord& d) { return AsOperatingPointFamilies<GasfetDevice>(d); }

// Laid out as the JFET family, with one more row for the drain-source capacitance. The rows use
// this device's own type even where the field names match, because the cast must agree with the
// list.
const OperatingPointFamily kGaAsFets{
    "GaAsFET Devices",
    kGaAsFetList,
    {{"\nID     ", [](const DeviceRecord& d, const EngineState&) { return Gasfet(d).id; }},
     {"\nVGS    ", [](const DeviceRecord& d, const EngineState& s) { return V(s, Gasfet(d).gateNode) - V(s, Gasfet(d).sourceNode); }},
     {"\nVDS    ", [](const DeviceRecord& d, const EngineState& s) { return V(s, Gasfet(d).drainNode) - V(s, Gasfet(d).sourceNode); }},
     {"\nGM     ", [](const DeviceRecord& d, const EngineState&) { return Gasfet(d).gm; }},
     {"\nGDS    ", [](const DeviceRecord& d, const EngineState&) { return Gasfet(d).gds; }},
     {"\nCGS    ", [](const DeviceRecord& d, const EngineState&) { return Gasfet(d).capgs; }},
     {"\nCGD    ", [](const DeviceRecord& d, const EngineState&) { return Gasfet(d).capgd; }},
     {"\nCDS    ", [](const DeviceRecord& d, const EngineState&) { return Gasfet(d).capds; }}},
    true,
    {{"\nPD     ", [](const DeviceRecord& d, const EngineState&) { return Gasfet(d).pd; }},
     {"\nPS     ", [](const DeviceRecord& d, const EngineState&) { return Gasfet(d).ps; }}},
    {{"\nIg     ", [](const DeviceRecord& d, const EngineState&) { return Gasfet(d).ig; }},
     {"\nId     ", [](const DeviceRecord& d, const EngineState&) { return Gasfet(d).id; }},
     {"\nIs     ", [](const DeviceRecord& d, const EngineState&) { return Gasfet(d).is; }}},
    [](const DeviceRecord& d) { return Gasfet(d).condition; },
};

// Sources of a model's waveform: the power they generate and their branch current.
OperatingPointFamily ModelSourceFamily(const char* title, int list) {
  // The empty value list makes the power terms the first rows under the device names, and the null
  // condition leaves out the condition block. One builder serves the sine and pulse lists since
  // both are read as ModelSourceRecord; a list of another record type needs a family of its own.
  // The title is kept as a pointer, so pass a string literal or other text that outlives the
  // family.
  return {title,
          list,
          {},
          false,
          {{"\nPG     ", [](const DeviceRecord& d, const EngineState&) { return AsOperatingPointFamilies<ModelSourceRecord>(d).power; }}},
          {{"\nISource", [](const DeviceRecord& d, const EngineState&) { return AsOperatingPointFamilies<ModelSourceRecord>(d).current; }}},
          nullptr};
}

// The same layout as the model sources, written out separately because these records are read as
// UserSource.
const OperatingPointFamily kUserSources{
    "User Source Devices",
    kUserSourceList,
    {},
    false,
    {{"\nPG     ", [](const DeviceRecord& d, const EngineState&) { return AsOperatingPointFamilies<UserSource>(d).power; }}},
    {{"\nISource", [](const DeviceRecord& d, const EngineState&) { return AsOperatingPointFamilies<UserSource>(d).current; }}},
    nullptr,
};

// Again the source layout, but here the power and current come from generatedPower and
// outputCurrent.
const OperatingPointFamily kSampledSources{
    "Sample and Hold Devices",
    kSampleAndHoldList,
    {},
    false,
    {{"\nPG     ", [](const DeviceRecord& d, const EngineState&) { return AsOperatingPointFamilies<SampledSource>(d).generatedPower; }}},
    {{"\nISource", [](const DeviceRecord& d, const EngineState&) { return AsOperatingPointFamilies<SampledSource>(d).outputCurrent; }}},
    nullptr,
};

// The power is the device's stored value, while the current is worked out from the solution when
// the row is formatted.
const OperatingPointFamily kResistors{
    "Resistor Devices",
    kResistorList,
    {},
    false,
    {{"\nPD     ", [](const DeviceRecord& d, const EngineState&) { return AsOperatingPointFamilies<ResistorDevice>(d).power; }}},
    {{"\nIr     ",
      [](const DeviceRecord& d, const EngineState& s) {
        // Kept as a reference because both nodes and the resistance are needed.
        const ResistorDevice& r = AsOperatingPointFamilies<ResistorDevice>(d);
        // Ohm's law, positive when current flows from the plus node to the minus node: 5 V and 2 V
        // across 1000 ohms give 3 mA, and swapping the two nodes gives -3 mA.
        return (V(s, r.plusNode) - V(s, r.minusNode)) / r.resistance;
      }}},
    nullptr,
};

// An inductor's current is an unknown of the solution itself, so this family reads it there
// instead of from the device.
const OperatingPointFamily kInductors{
    "Inductor Devices",
    kInductorList,
    {},
    false,
    {{"\nPS     ", [](const DeviceRecord& d, const EngineState&) { return AsOperatingPointFamilies<InductorInstance>(d).storedPower; }}},
    {{"\nIl     ",
      [](const DeviceRecord& d, const EngineState& s) {
        // The branch row depends on the node count, so it is asked for at each reading. The
        // inductor table in the node part of the report uses the same call, which keeps the two
        // printed currents equal.
        const int row = AsOperatingPointFamilies<InductorInstance>(d).BranchRow(s.nodeCount);
        // One comparison covers both ends: a negative row turns into a huge size_t and fails it
        // like a row past the end, and either prints 0.
        return static_cast<size_t>(row) < s.solution.size() ? s.solution[static_cast<size_t>(row)] : 0.0;
      }}},
    nullptr,
};

// A capacitor has its current in a separate array of the engine state, found through the device's
// state index and not through its nodes.
const OperatingPointFamily kCapacitors{
    "Capacitor Devices",
    kCapacitorList,
    {},
    false,
    {{"\nPS     ", [](const DeviceRecord& d, const EngineState&) { return AsOperatingPointFamilies<CapacitorDevice>(d).power; }}},
    {{"\nIc     ",
      [](const DeviceRecord& d, const EngineState& s) {
        // A negative index becomes a huge size_t here, which the bounds test below turns into a
        // current of 0.
        const size_t at = static_cast<size_t>(AsOperatingPointFamilies<CapacitorDevice>(d).stateIndex);
        // With six entries, index 4 reads the fifth one, while 6 or -1 gives 0; an empty array
        // gives 0 for every capacitor.
        return at < s.chargeCurrents.size() ? s.chargeCurrents[at] : 0.0;
      }}},
    nullptr,
};

// Builds the family of one switch list. `schematic` tells which record type the list holds,
// SwitchDevice when true and ControlledSwitch when false. Nothing checks it against the list, so
// the caller must pass the matching pair.
OperatingPointFamily SwitchFamily(const char* title, int list, bool schematic) {
  if (schematic) {
    // The stored state is printed through ConditionName, so 2 shows as ON, 3 as OFF, and a number
    // outside 1 to 7 leaves the cell blank.
    return {title,
            list,
            {},
            false,
            {{"\nPD     ", [](const DeviceRecord& d, const EngineState&) { return AsOperatingPointFamilies<SwitchDevice>(d).power; }}},
            {{"\nISource", [](const DeviceRecord& d, const EngineState&) { return AsOperatingPointFamilies<SwitchDevice>(d).current; }}},
            [](const DeviceRecord& d) { return AsOperatingPointFamilies<SwitchDevice>(d).state; }};
  }
  // The same rows and labels as above; they are repeated because the lambdas have to cast to a
  // different type.
  return {title,
          list,
          {},
          false,
          {{"\nPD     ", [](const DeviceRecord& d, const EngineState&) { return AsOperatingPointFamilies<ControlledSwitch>(d).power; }}},
          {{"\nISource", [](const DeviceRecord& d, const EngineState&) { return AsOperatingPointFamilies<ControlledSwitch>(d).current; }}},
          [](const DeviceRecord& d) { return AsOperatingPointFamilies<ControlledSwitch>(d).state; }};
}

// Opamps report only their condition: LIN, or SAT while a level-3 output stage limits.
const OperatingPointFamily kOpamps{
    "Opamp Devices", kOpampList, {}, false, {}, {},
    [](const DeviceRecord& d) { return AsOperatingPointFamilies<OpampDevice>(d).stateWord; },
    false,
};

// G and F sources have no output branch of their own and report their stored output; E reports
// its branch, H the second of its two.
double DependentSourceCurrent(const DeviceRecord& d, const EngineState& s) {
  // The one list mixes all four kinds of source, so the place of the current has to be chosen for
  // each device from its type.
  const LinearControlledSource& source = AsOperatingPointFamilies<LinearControlledSource>(d);
  // These two types return before any row is computed, so their branchRow is never used.
  if (source.type == 0 || source.type == 1) return source.current;
  // Type 3 takes the row after its first: a branchRow of 12 reads row 13, while type 2 reads row
  // 12 itself.
  const size_t row = static_cast<size_t>(source.branchRow + (source.type == 3 ? 1 : 0));
  // A row beyond the solution, as before any solve has filled it, prints 0.
  return row < s.solution.size() ? s.solution[row] : 0.0;
}

// The current row uses a named function where the other families use a lambda, since its source
// depends on the device's type; the power is a stored field for all types.
const OperatingPointFamily kDependentSources{
    "Dependent Source Devices",
    kLinearDependentSourceList,
    {},
    false,
    {{"\nPG     ", [](const DeviceRecord& d, const EngineState&) { return AsOperatingPointFamilies<LinearControlledSource>(d).power; }}},
    {{"\nISource", DependentSourceCurrent}},
    nullptr,
};

// Polynomial sources report their output current: the branch current of E and H, the output
// of G and F.
const OperatingPointFamily kPolySources{
    "SPICE Poly Devices",
    kPolynomialSourceList,
    {},
    false,
    {{"\nPG     ", [](const DeviceRecord& d, const EngineState&) { return AsOperatingPointFamilies<PolySource>(d).generatedPower; }}},
    {{"\nISource", [](const DeviceRecord& d, const EngineState&) { return AsOperatingPointFamilies<PolySource>(d).outputCurrent; }}},
    nullptr,
};

}  // namespace

// The families in the order they are printed. The report formats all of them first to find a
// common column width and then writes them, pairing texts and families by position, so the order
// must stay the same between those two passes. The span views a static array and stays valid until
// the program ends.
std::span<const OperatingPointFamily> OperatingPointFamilies() {
  // Filled on the first call by copying the constants above, so that call must come after this
  // file's namespace-scope objects are constructed. The array size has to follow the entries: too
  // many do not compile, but too few leave empty families at the end, with a null title and no
  // rows.
  static const std::array<OperatingPointFamily, 18> families = {{
      kDiodes,
      kBipolarTransistors,
      kJfets,
      kMosfets,
      kGaAsFets,
      kResistors,
      kInductors,
      kCapacitors,
      kOpamps,
      kSampledSources,
      SwitchFamily("Switch Devices", kSwitchList, true),
      SwitchFamily("W Devices", kCurrentSwitchList, false),
      SwitchFamily("S Devices", kVoltageSwitchList, false),
      ModelSourceFamily("Sine Source Devices", kSineSourceList),
      ModelSourceFamily("Pulse Source Devices", kPulseSourceList),
      kUserSources,
      kDependentSources,
      kPolySources,
  }};
  // Converts to a span without copying, so each caller sees the same objects.
  return families;
}

// Whether devices of this family can have a model, which decides if the report considers a Model
// line. The line also needs at least one device in the printed group that names a model, so a true
// result alone does not print it.
bool FamilyHasModel(const OperatingPointFamily& family) {
  // Several definitions may share one device list, and a single match is enough: with model types
  // -1 and 3 on the same list the answer is true. The search runs again for each group of devices
  // written.
  return std::any_of(ComponentDefinitions.begin(), ComponentDefinitions.end(), [&](const ComponentDefinition& definition) {
    // A negative modelType marks a part without a model; 0 is a valid type, hence the comparison
    // with >= and not >.
    return definition.deviceList == family.deviceList && definition.modelType >= 0;
  });
}
