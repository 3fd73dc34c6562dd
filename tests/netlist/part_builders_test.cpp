// The part builders: what each makes of a part, and the messages of bad value texts.
#include "netlist/part_builders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error_codes.h"
#include "models/bipolar_transistor.h"
#include "models/capacitor.h"
#include "models/dependent_source.h"
#include "models/diode.h"
#include "models/independent_source.h"
#include "models/inductor.h"
#include "models/magnetic_core.h"
#include "models/resistor.h"
#include "netlist/device_instance.h"
#include "tests/netlist/schematic_circuit_fixture.h"
#include "engine/run_context.h"
#include "netlist/netlist_build_state.h"

namespace {

using PartBuildersTest = SchematicCircuitTest;

// Views the first record of a device list as the type the caller names. Neither the cast nor the
// head pointer is checked: the row has to hold that record type, and the list must not be empty,
// which is why callers assert a successful build first.
template <class Record>
Record& FirstPartBuilders(const RunContext& run, DeviceListRow row) {
  return *static_cast<Record*>(run.deviceLists[row].items.head);
}

TEST_F(PartBuildersTest, PassivePartsTakeTheirValuesAndInitialConditions) {
  V("V1", 1, 0, "DC 1");
  // The item is kept because the instance is looked up by it further down, once lookup by name no
  // longer works. The value is an expression: 2*1K has to arrive as 2000.
  SchematicItem& r1 = R("R1", 1, 2, "2*1K");
  C("C1", 2, 0, "10U IC=2");
  L("L1", 2, 0, "1M IC=0.5");
  ASSERT_EQ(Build(), kOk) << LastMessageText();
  const ::ResistorDevice& r = FirstPartBuilders<::ResistorDevice>(run_, kResistorList);
  EXPECT_EQ(r.value, 2000.0);
  EXPECT_EQ(r.plusNode, Node(1));
  EXPECT_EQ(r.minusNode, Node(2));
  const CapacitorDevice& c = FirstPartBuilders<CapacitorDevice>(run_, kCapacitorList);
  EXPECT_DOUBLE_EQ(c.value, 10e-6);
  EXPECT_EQ(c.initialVoltage, 2.0);
  EXPECT_EQ(c.plusNode, Node(2));
  const InductorInstance& l = FirstPartBuilders<InductorInstance>(run_, kInductorList);
  EXPECT_EQ(l.baseInductance, 1e-3);
  EXPECT_EQ(l.initialCurrent, 0.5);
  EXPECT_EQ(l.hasInitialCurrent, 1);
  // V1 is placed before the inductor and yet does not use up this number: the first inductor gets
  // ordinal 1.
  EXPECT_EQ(l.branchOrdinal, 1);
  // Each part has its instance, found by its name, whose value reference is the part's value.
  const DeviceInstance* instance = FindPartByName(CircuitDefinitions(circuit_), "r1", kCircuitScope);
  ASSERT_EQ(instance, nullptr);  // the build released its name tries when it succeeded
  // This lookup starts from the schematic item rather than its name, so it still works after the
  // tries are gone.
  instance = FindPartInstance(run_, r1);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->qualifiedName, "R1");
  // Addresses are compared, not values: the reference has to point into the built record itself,
  // so that a new value written through it reaches the device.
  EXPECT_EQ(instance->valueReference, &r.nominalValue);
  EXPECT_EQ(instance->part->builtDevice, &r);
}

// The index of the instances by device finds, for every device of every list, what the walk of
// the part-name list finds; a record that no part made has none.
TEST_F(PartBuildersTest, InstanceIndexFindsWhatTheListWalkFinds) {
  V("V1", 1, 0, "DC 1");
  R("R1", 1, 2, "1K");
  R("R2", 2, 0, "2K");
  C("C1", 2, 0, "1U");
  L("L1", 2, 0, "1M");
  ASSERT_EQ(Build(), kOk) << LastMessageText();
  // The index is made after the build, when the device lists it is compared with are already
  // filled.
  const DeviceInstanceIndex index(run_);
  int found = 0;
  for (const DeviceList& list : run_.deviceLists) {
    for (const DeviceRecord* d = list.items.head; d != nullptr; d = d->next) {
      // Two null results also count as agreement here, which is right for a record without a part
      // but proves little by itself. The count below shows that real instances were found.
      EXPECT_EQ(index.Find(d), FindDeviceInstance(run_, d));
      if (index.Find(d) != nullptr) ++found;
    }
  }
  // One instance each for V1, R1, R2, C1 and L1.
  EXPECT_EQ(found, 5);
  // This resistor lives on the stack and is in no list, so the index must report a miss and not
  // hand back some other device's instance. A null device must miss in the same way.
  const ::ResistorDevice stranger;
  EXPECT_EQ(index.Find(&stranger), nullptr);
  EXPECT_EQ(index.Find(nullptr), nullptr);
}

// The index's table grows with the list and its devices share slots' neighbourhoods: in a ladder
// of some hundred parts each device still finds its own instance.
TEST_F(PartBuildersTest, InstanceIndexFindsEveryDeviceOfALargeCircuit) {
  // With 150 sections the ladder runs over nodes 1 to 151: resistor i joins node i to i + 1, and
  // capacitor i goes from node i + 1 to ground.
  constexpr int kSections = 150;
  V("V1", 1, 0, "DC 1");
  for (int i = 1; i <= kSections; ++i) {
    R(("R" + std::to_string(i)).c_str(), i, i + 1, "1K");
    C(("C" + std::to_string(i)).c_str(), i + 1, 0, "1P");
  }
  ASSERT_EQ(Build(), kOk) << LastMessageText();
  const DeviceInstanceIndex index(run_);
  int found = 0;
  for (const DeviceList& list : run_.deviceLists) {
    for (const DeviceRecord* d = list.items.head; d != nullptr; d = d->next) {
      const DeviceInstance* instance = index.Find(d);
      EXPECT_EQ(instance, FindDeviceInstance(run_, d));
      // A null has already been compared with the list walk above; it is skipped here because the
      // next check reads through the pointer.
      if (instance == nullptr) continue;
      // Both lookups could agree on a wrong instance, so the instance's own link back to the
      // device is checked as well.
      EXPECT_EQ(instance->device, d);
      ++found;
    }
  }
  // 150 resistors, 150 capacitors and the source make 301.
  EXPECT_EQ(found, 2 * kSections + 1);
}

// A resistor's own TC= values reach its record for the temperature update; TC1 alone leaves TC2 to
// its model.
TEST_F(PartBuildersTest, ResistorTemperatureCoefficients) {
  V("V1", 1, 0, "DC 1");
  R("R1", 1, 0, "1K TC=1M,2U");
  R("R2", 1, 0, "1K TC=3M");
  ASSERT_EQ(Build(), kOk) << LastMessageText();
  const ::ResistorDevice* r1 = nullptr;
  const ::ResistorDevice* r2 = nullptr;
  // The records are told apart by their first coefficient, not by their place in the list: 1M is
  // 1e-3 and marks R1, and anything else is taken for R2. If R1's text were misread, r1 would stay
  // null and the assertion below would end the test before it is dereferenced.
  for (DeviceRecord* d = run_.deviceLists[kResistorList].items.head; d != nullptr; d = d->next) {
    const auto* r = static_cast<const ::ResistorDevice*>(d);
    (r->tc1 == 1e-3 ? r1 : r2) = r;
  }
  ASSERT_NE(r1, nullptr);
  ASSERT_NE(r2, nullptr);
  EXPECT_EQ(r1->tc1Given, 1);
  EXPECT_EQ(r1->tc2, 2e-6);
  EXPECT_EQ(r1->tc2Given, 1);
  EXPECT_EQ(r2->tc1, 3e-3);
  EXPECT_EQ(r2->tc1Given, 1);
  EXPECT_EQ(r2->tc2Given, 0);
}

// Checks how one value text is split into its DC, AC and waveform parts, and how a piecewise
// linear text with a scale factor and a repeat block is stored.
TEST_F(PartBuildersTest, StimulusTexts) {
  V("V1", 1, 0, "DC 1 AC 2 30 SIN 0 1 1K");
  I("I1", 0, 1, "PWL TIME_SCALE_FACTOR 2 REPEAT FOR 2 0 0 1M 1 ENDREPEAT 3M 0");
  R("R1", 1, 0, "1K");
  ASSERT_EQ(Build(), kOk) << LastMessageText();
  const auto& v = *static_cast<TimeSource*>(run_.deviceLists[kIndependentSourceList].items.head);
  EXPECT_TRUE(v.isVoltage);
  EXPECT_EQ(v.wave.dcValue, 1.0);
  EXPECT_EQ(v.wave.acMagnitude, 2.0);
  EXPECT_EQ(v.wave.acPhase, 30.0);
  EXPECT_EQ(v.wave.waveKind, kWaveSin);
  // The index counts from zero: SIN 0 1 1K fills params[0] to params[2], so the last one given is
  // 2 and holds 1000.
  EXPECT_EQ(v.wave.lastGivenParam, 2);
  EXPECT_EQ(v.wave.params[2], 1000.0);
  // Voltage and current sources share one list in the order they were placed, so I1 is the record
  // after V1.
  const auto& i = *static_cast<TimeSource*>(v.next);
  EXPECT_FALSE(i.isVoltage);
  EXPECT_EQ(i.wave.waveKind, kWavePwl);
  EXPECT_EQ(i.wave.pwl.timeScale, 2.0);
  // The entries are REPEAT, the point 0 0, the point 1M 1, ENDREPEAT and the point 3M 0. The
  // repeat marks take places of their own in the sequence, while the scale factor is kept beside
  // it.
  ASSERT_EQ(i.wave.pwl.pwlEntries.size(), 5u);
  EXPECT_EQ(i.wave.pwl.pwlEntries[0].kind, kPwlRepeat);
  EXPECT_EQ(i.wave.pwl.pwlEntries[0].repeatCount, 2);
  // A point's value is held as text, so it is compared with a string and not a number.
  EXPECT_EQ(i.wave.pwl.pwlEntries[2].valueText, "1");
  EXPECT_EQ(i.wave.pwl.pwlEntries[3].kind, kPwlEndRepeat);
  // The time is stored as written: with a scale factor of 2 it is still 3e-3 here, not 6e-3.
  EXPECT_EQ(i.wave.pwl.pwlEntries[4].time, 3e-3);
}

// AC without a magnitude, at the end or before another keyword, is a magnitude of 1.
TEST_F(PartBuildersTest, AcAloneIsAMagnitudeOfOne) {
  // The three sources cover AC at the end of the text, before a waveform and before DC. In the
  // last two the following keyword must not be swallowed as the magnitude.
  V("V1", 1, 0, "DC 2 AC");
  V("V2", 2, 0, "AC SIN 0 1 1K");
  V("V3", 3, 0, "AC DC 3");
  R("R1", 1, 2, "1K");
  R("R2", 2, 3, "1K");
  R("R3", 3, 0, "1K");
  ASSERT_EQ(Build(), kOk) << LastMessageText();
  // The sources are reached by following the list in placement order, which relies on all three
  // having been built.
  const auto& v1 = *static_cast<TimeSource*>(run_.deviceLists[kIndependentSourceList].items.head);
  const auto& v2 = *static_cast<TimeSource*>(v1.next);
  const auto& v3 = *static_cast<TimeSource*>(v2.next);
  EXPECT_EQ(v1.wave.dcValue, 2.0);
  EXPECT_EQ(v1.wave.acMagnitude, 1.0);
  EXPECT_EQ(v1.wave.acPhase, 0.0);
  EXPECT_EQ(v2.wave.acMagnitude, 1.0);
  EXPECT_EQ(v2.wave.waveKind, kWaveSin);
  EXPECT_EQ(v3.wave.acMagnitude, 1.0);
  EXPECT_EQ(v3.wave.dcValue, 3.0);
}

// Bad texts: each ends the build with its message, naming the part.
TEST_F(PartBuildersTest, BadValueTextsFailWithTheirMessages) {
  struct Case {
    int code;
    const char* value;
    int message;
  };
  const Case cases[] = {
      {2, "", 11900},
      {2, "1K TC", 11901},
      {2, "1K XYZ", 10847},
      {4, "1U IC", 11901},
      {30, "DC 1 2", 10839},
      {30, "DC", 11901},
      {30, "PULSE 1", 10622},
      {30, "SIN 0 1 1K PULSE 0 1", 11903},
      {30, "1 BOGUS", 11903},
      {30, "PWL 0 0 1", 10621},
      {30, "PWL REPEAT FOREVER 0 0 1 1", 10627},
      {30, "PWL ENDREPEAT", 10626},
      {30, "PWL REPEAT 3", 10625},
      {30, "PWL REPEAT FOR", 10624},
      {30, "PWL REPEAT FOR 2 ENDREPEAT", 10632},
      {30, "PWL 0 0 1 1 TIME_SCALE_FACTOR", 10629},
      {30, "PWL TIME_SCALE_FACTOR -0 0 0", 10633},
      {30, "PWL VALUE_SCALE_FACTOR", 10630},
      {10, "1M,2M,1.5", 10836},
      {10, "1M,2M", 15040},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value));
    // Each case starts from an empty schematic, so a bad part from the case before cannot add its
    // own message.
    ClearSchematic();
    // Of the codes in the table only 10 gets four pins, as two pairs across nodes 1 and 0; codes
    // 2, 4 and 30 get two.
    SchematicItem& part = Part(c.code, "X1", c.code >= 10 && c.code != 30 ? std::vector<int>{1, 0, 1, 0}
                                                                             : std::vector<int>{1, 0},
                               c.value);
    EXPECT_EQ(Build(), kErrorReported);
    // Comparing with a list of one id also demands that nothing else is reported: a bad text must
    // not set off follow-up messages.
    EXPECT_EQ(NewMessageIds(), (std::vector<int>{c.message}));
    EXPECT_NE(LastMessageText().find("X1"), std::string::npos) << LastMessageText();
    // The build may leave the failing part unset, but if it names one it has to be this one.
    EXPECT_EQ(build_.errorPart == nullptr || build_.errorPart == &part, true);
  }
}

TEST_F(PartBuildersTest, PwlWarningsLetTheBuildGoOn) {
  // FILE and its name are reported and passed over, and reading goes on with the points after
  // them: 0 0 and 1 1 are the two entries expected below. The message does not change the build's
  // result.
  V("V1", 1, 0, "PWL FILE X.TXT 0 0 1 1");
  R("R1", 1, 0, "1K");
  EXPECT_EQ(Build(), kOk);
  EXPECT_EQ(NewMessageIds(), (std::vector<int>{10628}));
  ASSERT_EQ(FirstPartBuilders<TimeSource>(run_, kIndependentSourceList).wave.pwl.pwlEntries.size(), 2u);
}

TEST_F(PartBuildersTest, AnUnnamedPartCannotBeBuilt) {
  V("V1", 1, 0, "1");
  // The null name is the point of the test; V1 has a name, so the single message comes from the
  // resistor.
  R(nullptr, 1, 0, "1K");
  EXPECT_EQ(Build(), kErrorReported);
  EXPECT_EQ(NewMessageIds(), (std::vector<int>{10841}));
}

TEST_F(PartBuildersTest, DiodesAndTransistors) {
  V("V1", 1, 0, "1");
  // The text holds a bare number for the area, the OFF flag and an initial voltage, each checked
  // on the record below.
  D("D1", 1, 2, "DX", "2 OFF IC=0.3");
  D("D2", 2, 2, "DX");  // shorted on itself: nothing is built and nothing reported
  R("R1", 2, 0, "1K");
  Q("Q1", 1, 2, 0, "QX");
  circuit_.textArea = ".MODEL DX D(RS=4)\n.MODEL QX NPN(RB=10 RC=0)";
  ASSERT_EQ(Build(), kOk) << LastMessageText();
  EXPECT_TRUE(sink_.Messages().empty());
  // D1 alone is counted, which confirms that D2 left no record.
  ASSERT_EQ(run_.deviceLists[kDiodeList].items.count, 1);
  const DiodeDevice& d = FirstPartBuilders<DiodeDevice>(run_, kDiodeList);
  EXPECT_EQ(d.area, 2.0);
  EXPECT_EQ(d.off, 1);
  EXPECT_EQ(d.icGiven, 1);
  EXPECT_EQ(d.initialVoltage, 0.3);
  EXPECT_EQ(d.anodeNode, Node(1));
  EXPECT_GT(d.internalAnodeNode, Node(2));  // RS / area = 2 ohm: an internal node
  const BjtDevice& q = FirstPartBuilders<BjtDevice>(run_, kBipolarTransistorList);
  EXPECT_EQ(q.collectorNode, Node(1));
  EXPECT_EQ(q.baseNode, Node(2));
  EXPECT_EQ(q.emitterNode, 0);
  EXPECT_NE(q.basePrime, q.baseNode);       // RB
  EXPECT_EQ(q.collectorPrime, q.collectorNode);  // RC = 0
  EXPECT_EQ(q.typeSign, 1.0);
  EXPECT_EQ(q.modelType, kModelNpn);
  // D2 takes no state either; had it been built, the index by the same count would be 8.
  EXPECT_EQ(q.stateIndex, 4 * 1);  // after the diode's one state
  // An internal node is named after its part with a suffix for the terminal, and the names are
  // indexed by node number.
  EXPECT_EQ(CircuitBuild(circuit_).analogNodeNames[static_cast<size_t>(q.basePrime)], "Q1_BASE");

  ClearSchematic();
  V("V1", 1, 0, "1");
  // The id expected here differs from the one for an unknown model below, so the build has to get
  // as far as the area and reject it for being negative.
  D("D1", 1, 0, "DX", "-1");
  EXPECT_EQ(Build(), kErrorReported);
  EXPECT_EQ(NewMessageIds(), (std::vector<int>{10840}));
  ClearSchematic();
  V("V1", 1, 0, "1");
  D("D1", 1, 0, "NOSUCH");
  EXPECT_EQ(Build(), kErrorReported);
  EXPECT_EQ(NewMessageIds(), (std::vector<int>{10834}));
}

// The area written as AREA=, as SPICE decks also give it, is the same area as the number alone.
TEST_F(PartBuildersTest, AreaGivenAsAKeyword) {
  V("V1", 1, 0, "1");
  D("D1", 1, 2, "DX", "AREA=3 OFF");
  R("R1", 2, 0, "1K");
  // The part is placed by its code because it needs a value text next to its model. IC=0.6,5 gives
  // the base-emitter voltage first and the collector-emitter voltage second.
  Part(6, "Q1", {1, 2, 0}, "AREA=2.5 IC=0.6,5", "QX");
  circuit_.textArea = ".MODEL DX D\n.MODEL QX NPN";
  ASSERT_EQ(Build(), kOk) << LastMessageText();
  const DiodeDevice& d = FirstPartBuilders<DiodeDevice>(run_, kDiodeList);
  EXPECT_EQ(d.area, 3.0);
  EXPECT_EQ(d.off, 1);
  const BjtDevice& q = FirstPartBuilders<BjtDevice>(run_, kBipolarTransistorList);
  EXPECT_EQ(q.area, 2.5);
  EXPECT_EQ(q.icVbe, 0.6);
  EXPECT_EQ(q.icVce, 5.0);
  ClearSchematic();
  V("V1", 1, 0, "1");
  // Zero is refused with the same message as the negative area above, so an area has to be greater
  // than zero.
  Part(6, "Q1", {1, 1, 0}, "AREA=0", "QX");
  circuit_.textArea = ".MODEL QX NPN";
  EXPECT_EQ(Build(), kErrorReported);
  EXPECT_EQ(NewMessageIds(), (std::vector<int>{10840}));
}

// A K part with a CORE model makes its inductors windings of one core, each inductor's value its
// turns; a single winding is coupled to the core alone. The core's B-H loop is the models' test.
TEST_F(PartBuildersTest, CoupledInductorsWithACoreModelBecomeWindings) {
  circuit_.textArea = ".MODEL KC CORE(AREA=1 PATH=10 MS=4E5 A=100 C=0.1 K=50 ALPHA=1E-4)";
  I("I1", 0, 1, "SIN 0 0.1 1K");
  // With a core this number is a count of turns, not henries: 100 here and 50 for L2.
  L("L1", 1, 0, "100");
  R("R1", 1, 0, "1MEG");
  L("L2", 2, 0, "50");
  R("R2", 2, 0, "1MEG");
  SchematicItem& k = K("K1", "L1 L2", "1");
  // The model attribute is what turns the K part from a plain coupling into a core.
  SetAttribute(circuit_, k, kAttrModel, "KC");
  ASSERT_EQ(Build(), kOk) << LastMessageText();
  ASSERT_EQ(run_.deviceLists[kMutualInductanceList].items.count, 1);
  const auto* core = static_cast<const MagneticCore*>(run_.deviceLists[kMutualInductanceList].items.head);
  ASSERT_NE(core->model, nullptr);
  int windings = 0;
  for (DeviceRecord* d = run_.deviceLists[kInductorList].items.head; d != nullptr; d = d->next) {
    const auto* l = static_cast<const InductorInstance*>(d);
    // Both windings have to point to the same core record, since the core is what couples them.
    EXPECT_EQ(l->core, core);
    EXPECT_EQ(l->turns, l->baseInductance);
    ++windings;
  }
  EXPECT_EQ(windings, 2);
  // Only completion of the run is checked here, not its waveforms.
  EXPECT_EQ(Transient("2m", "5u"), kOk) << LastMessageText();

  // The model text is not set again: it outlasts the clearing of the schematic, and this build
  // still finds KC.
  ClearSchematic();
  I("I1", 0, 1, "SIN 0 0.1 1K");
  L("L1", 1, 0, "100");
  R("R1", 1, 0, "1MEG");
  SchematicItem& alone = K("K1", "L1", "1");
  SetAttribute(circuit_, alone, kAttrModel, "KC");
  ASSERT_EQ(Build(), kOk) << LastMessageText();
  EXPECT_EQ(run_.deviceLists[kMutualInductanceList].items.count, 1);
  EXPECT_EQ(run_.deviceLists[kInductorCouplingList].items.count, 1);
}

TEST_F(PartBuildersTest, CouplingErrors) {
  struct Case {
    const char* inductors;
    const char* coupling;
    const char* model;
    int message;
  };
  // A single inductor is an error here, though the core test accepts one, because this case has no
  // model. The other cases are an empty coupling, an inductor that does not exist, one paired with
  // itself, an empty inductor list and an unknown model.
  const Case cases[] = {
      {"L1 L2", "", nullptr, 10806},      {"L1", "0.9", nullptr, 10808},
      {"L1 L9", "0.9", nullptr, 10802},   {"L1 L1", "0.9", nullptr, 10803},
      {"", "0.9", nullptr, 10811},        {"L1 L2", "0.9", "NOSUCH", 10834},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.inductors) + "/" + c.coupling);
    ClearSchematic();
    V("V1", 1, 0, "1");
    L("L1", 1, 0, "1M");
    L("L2", 2, 0, "1M");
    R("R2", 2, 0, "1K");
    SchematicItem& k = K("K1", c.inductors, c.coupling);
    // A null model leaves the attribute unset, so the part is built as a plain coupling.
    if (c.model != nullptr) SetAttribute(circuit_, k, kAttrModel, c.model);
    EXPECT_EQ(Build(), kErrorReported);
    EXPECT_EQ(NewMessageIds(), (std::vector<int>{c.message}));
  }
  // A pair coupled twice.
  ClearSchematic();
  V("V1", 1, 0, "1");
  R("R1", 1, 2, "1");
  L("L1", 2, 0, "1M");
  L("L2", 3, 0, "1M");
  R("R2", 3, 0, "1K");
  K("K1", "L1 L2", "0.5");
  // The names are reversed on purpose: a pair counts as the same in either order. The message
  // quotes them in the order of this second part.
  K("K2", "L2 L1", "0.5");
  EXPECT_EQ(Build(), kErrorReported);
  EXPECT_EQ(NewMessageIds(), (std::vector<int>{10810}));
  EXPECT_NE(LastMessageText().find("'L2' 'L1' already coupled"), std::string::npos) << LastMessageText();
}

TEST_F(PartBuildersTest, ControlledSources) {
  V("V1", 1, 0, "1");
  R("R1", 1, 0, "1K");
  Part(28, "E1", {2, 0, 1, 0}, "3");   // E: 3 x V(1)
  R("R2", 2, 0, "1K");
  // The first output pin is ground and the second is node 3, so a positive control voltage pushes
  // current into the load: 1 V gives 1 mA, and 1 mA through 2K gives the +2 V checked at the end.
  // Swapping the two pins would turn the sign.
  Part(26, "G1", {0, 3, 1, 0}, "1M");  // G: 1 mA per volt into node 3
  R("R3", 3, 0, "2K");
  ASSERT_EQ(Build(), kOk) << LastMessageText();
  // E1 is placed before G1, so it is expected at the head of the list of linear sources.
  const LinearControlledSource& e = FirstPartBuilders<LinearControlledSource>(run_, kLinearDependentSourceList);
  EXPECT_EQ(e.type, 2);
  EXPECT_EQ(e.gain, 3.0);
  EXPECT_EQ(e.outputPlus, Node(2));
  EXPECT_EQ(e.controlPlus, Node(1));
  ASSERT_EQ(OperatingPoint(), kOk);
  EXPECT_NEAR(V(2), 3.0, 1e-6);
  EXPECT_NEAR(V(3), 2.0, 1e-6);
}

}  // namespace
