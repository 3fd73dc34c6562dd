// Schematics whose analog and digital pins meet on a node: the build splits the node as in a
// text circuit, inserts the interface and supply subcircuits of the part's I/O model from the
// default library, and the run behaves as the text circuit of the same parts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "digital/digital_state.h"
#include "engine/digital_run.h"
#include "engine/run_context.h"
#include "netlist/macro_expansion.h"
#include "platform/system/locations.h"
#include "tests/netlist/text_circuit_fixture.h"

namespace {

constexpr int kBufferCode = 58;
constexpr int kInverterCode = 59;
const char* const kGateModels = ".MODEL DLY UGATE (TPLHTY=5NS TPHLTY=5NS)\n.MODEL IO UIO ()\n";

class SchematicInterfaceTest : public TextCircuitTest {
 protected:
  // The interface and supply subcircuits come from the program's default library; the circuit
  // is a schematic unless a test builds a text circuit first.
  void SetUp() override {
    TextCircuitTest::SetUp();
    SetProgramDataDirectory(QNTR_DATA_DIR);
    circuit_.kind = kCircuitSchematic;
    circuit_.textArea = kGateModels;
  }
  void TearDown() override {
    SetProgramDataDirectory("");
    TextCircuitTest::TearDown();
  }

  // A gate on the nodes with the timing model DLY, the I/O model IO and its supply names.
  SchematicItem& Gate(int code, const char* name, std::vector<int> nodes, const char* power = "$G_DPWR",
                      const char* ground = "$G_DGND") {
    SchematicItem& part = Part(code, name, std::move(nodes));
    SetAttribute(circuit_, part, kAttrTimingModel, "DLY");
    SetAttribute(circuit_, part, kAttrIoModel, "IO");
    SetAttribute(circuit_, part, kAttrPowerNode, power);
    SetAttribute(circuit_, part, kAttrGroundNode, ground);
    return part;
  }

  // The parts the build appended whose name begins with the prefix.
  int CountAppended(const std::string& prefix) {
    int count = 0;
    for (SchematicItem* part = circuit_.items.head; part != nullptr; part = part->next) {
      if ((part->buildFlags & kItemExpansionCopy) != 0 && GetAttributeValue(part, kAttrPart).rfind(prefix, 0) == 0) {
        ++count;
      }
    }
    return count;
  }

  // When a waveform first crosses a level (linear between points); -1 when never.
  static double Crossing(const std::vector<std::pair<double, double>>& w, double level, bool rising) {
    for (size_t i = 1; i < w.size(); ++i) {
      const bool crosses = rising ? (w[i - 1].second < level && w[i].second >= level)
                                  : (w[i - 1].second > level && w[i].second <= level);
      if (crosses) {
        return w[i - 1].first + (level - w[i - 1].second) / (w[i].second - w[i - 1].second) * (w[i].first - w[i - 1].first);
      }
    }
    return -1.0;
  }
};

// A resistor and two gate inputs on node 1: one A/D interface for both, and the digital
// outputs driving the resistors of nodes 2 and 3: one D/A interface each. One supply for all.
TEST_F(SchematicInterfaceTest, AMixedNodeIsSplitBehindOneInterfaceAndTheUsersPartsKeepTheirAttributes) {
  // (The resistors come first: a described node is read through its first pin.)
  V("V1", 1, 0, "DC 3");
  R("R1", 1, 0, "1K");
  R("R2", 2, 0, "1K");
  R("R3", 3, 0, "1K");
  NodeLabel(1, "IN");
  const SchematicItem& buffer = Gate(kBufferCode, "U1", {1, 2});
  const SchematicItem& inverter = Gate(kInverterCode, "U2", {1, 3});
  ASSERT_EQ(Build(), 0) << LastMessageText();
  EXPECT_EQ(CountAppended("X$ATOD"), 1);
  EXPECT_EQ(CountAppended("X$DTOA"), 2);
  EXPECT_EQ(CountAppended("X$DIGPOWER"), 1);
  // Both inputs moved to the one new digital node, named after the analog node's label.
  EXPECT_EQ(buffer.pinNodes[0], inverter.pinNodes[0]);
  const std::vector<std::string>& names = CircuitBuild(circuit_).digitalNodeNames;
  ASSERT_LT(static_cast<size_t>(buffer.pinNodes[0]), names.size());
  EXPECT_EQ(names[static_cast<size_t>(buffer.pinNodes[0])], "IN$ATOD");
  EXPECT_EQ(FindAttribute(&buffer, " ISDTOA "), nullptr);
  // 3 V reads 1: the buffer drives 1 (50 ohm to 5 V into 1 kohm), the inverter 0.
  ASSERT_EQ(OperatingPoint(), 0) << LastMessageText();
  EXPECT_NEAR(V(2), 5.0 * 1000.0 / 1050.0, 1e-3);
  EXPECT_NEAR(V(3), 0.0, 1e-3);
}

// A power attribute that names a node label ties the interface to that node: the buffer's
// D/A interface drives its output to the 3 V of VDD.
TEST_F(SchematicInterfaceTest, APowerAttributeNamingALabelTiesTheInterfaceToThatNode) {
  V("V1", 1, 0, "DC 5");
  R("R1", 1, 0, "1K");
  V("VDD", 4, 0, "DC 3");
  NodeLabel(4, "VDD");
  R("R2", 2, 0, "1MEG");
  Gate(kBufferCode, "U1", {1, 2}, "VDD");
  ASSERT_EQ(Build(), 0) << LastMessageText();
  ASSERT_EQ(OperatingPoint(), 0) << LastMessageText();
  EXPECT_NEAR(V(2), 3.0, 1e-3);
}

TEST_F(SchematicInterfaceTest, ADigitalGlobalNameOnAnAnalogOnlyNodeIsRefused) {
  V("V1", 1, 0, "DC 1");
  R("R1", 1, 0, "1K");
  NodeLabel(1, "$D_HI");
  Gate(kBufferCode, "U1", {5, 6});
  EXPECT_NE(Build(), 0);
  EXPECT_EQ(NewMessageIds(), (std::vector<int>{10912}));
}

// The same RC, inverter and load as a text circuit and as a schematic: the inverter's output
// falls 5 ns after V(IN) rises through the default interface's 1.6 V threshold (its 50 ohm to the
// supply lets go within the first picoseconds of the 1 ns ramp), and the two runs agree.
TEST_F(SchematicInterfaceTest, ASchematicRunsAsItsTextTwin) {
  circuit_.kind = kCircuitText;
  ASSERT_EQ(BuildText(std::string("RC into an inverter\nV1 1 0 PULSE(0 5 1N 0.1N 0.1N 100N 200N)\nR1 1 IN 1K\n"
                                  "C1 IN 0 10P\nU1 INV $G_DPWR $G_DGND IN OUT DLY IO\nRL OUT 0 1K\n") +
                      kGateModels),
            0)
      << LastMessageText();
  ASSERT_EQ(RunTransient("40N", "0.2N"), 0) << LastMessageText();
  const std::vector<std::pair<double, double>> text_in = NodeWaveform("IN");
  const std::vector<std::pair<double, double>> text_out = NodeWaveform("OUT");
  driver_->EndAnalysis(true);
  driver_.reset();

  ClearSchematic();
  circuit_.kind = kCircuitSchematic;
  circuit_.textArea = kGateModels;
  V("V1", 1, 0, "PULSE(0 5 1N 0.1N 0.1N 100N 200N)");
  R("R1", 1, 2, "1K");
  C("C1", 2, 0, "10P");
  R("RL", 3, 0, "1K");
  Gate(kInverterCode, "U1", {2, 3});
  ASSERT_EQ(Build(), 0) << LastMessageText();
  ASSERT_EQ(Transient("40N", "0.2N"), 0) << LastMessageText();
  const std::vector<std::pair<double, double>> in = Waveform(2);
  const std::vector<std::pair<double, double>> out = Waveform(3);

  // V(IN) = 5 (1 - exp(-(t - 1.05 ns) / 10 ns)) passes 1.6 V at about 4.9 ns.
  const double threshold = Crossing(in, 1.6, true);
  EXPECT_NEAR(threshold, 1.05e-9 - 10e-9 * std::log(1.0 - 1.6 / 5.0), 0.1e-9);
  const double edge = Crossing(out, 2.5, false);
  EXPECT_NEAR(edge - threshold, 5e-9, 0.2e-9);
  EXPECT_NEAR(Crossing(text_in, 1.6, true), threshold, 1e-9);
  EXPECT_NEAR(Crossing(text_out, 2.5, false), edge, 1e-9);
  for (const double t : {2e-9, 20e-9, 39e-9}) {
    SCOPED_TRACE(t);
    EXPECT_NEAR(At(out, t), At(text_out, t), 1e-6);
    EXPECT_NEAR(At(in, t), At(text_in, t), 1e-6);
  }
}

// ROM and RAM parts (drawn in schematics only) are built and run, but their timing models give
// them no evaluation: the output (the last pin) is unknown from the start and stays so while the
// address pins, read from a pulse through an A/D interface, change; so is the inverter behind
// it. The other data pins are read like inputs, nothing drives them, and they stay unknown too.
TEST_F(SchematicInterfaceTest, ARomOrRamPartHoldsItsOutputUnknown) {
  constexpr int kRomCode = 113;
  constexpr int kRamCode = 114;
  for (const int code : {kRomCode, kRamCode}) {
    SCOPED_TRACE(code);
    ClearSchematic();
    circuit_.textArea = std::string(kGateModels) + ".MODEL ROMT UROM ()\n.MODEL RAMT URAM ()\n";
    V("V1", 1, 0, "PULSE(0 5 10N 1N 1N 20N 50N)");
    R("R1", 1, 0, "1K");
    R("RL", 5, 0, "1K");
    // Enable, two address pins, two data pins.
    SchematicItem& memory = Gate(code, "U1", {2, 1, 1, 3, 4});
    SetAttribute(circuit_, memory, kAttrTimingModel, code == kRomCode ? "ROMT" : "RAMT");
    Gate(kInverterCode, "U2", {4, 5});
    ASSERT_EQ(Build(), 0) << LastMessageText();
    auto level = [this](int described) {
      const DigitalRun* digital = run_.digital.get();
      const uint16_t* state = digital != nullptr ? digital->NodeState(Node(described)) : nullptr;
      return state != nullptr ? (*state & 7) : -1;
    };
    ASSERT_EQ(OperatingPoint(), 0) << LastMessageText();
    EXPECT_EQ(level(4), kLevelX);
    ASSERT_EQ(Transient("100N", "1N"), 0) << LastMessageText();
    EXPECT_EQ(level(3), kLevelX);
    EXPECT_EQ(level(4), kLevelX);
    EXPECT_EQ(NewMessageIds(), std::vector<int>{});
  }
}

// A schematic's .IC D(label)= gives the digital node of that label its state: the buffer whose
// input nothing else drives drives its load to the state's level.
TEST_F(SchematicInterfaceTest, ADigitalInitialStateNamesASchematicsLabel) {
  struct Case {
    const char* state;
    double volts;
  } cases[] = {{"1", 5.0 * 1000.0 / 1050.0}, {"0", 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    ClearSchematic();
    circuit_.textArea = std::string(kGateModels) + ".IC D(A)=" + c.state + "\n";
    R("RL", 2, 0, "1K");
    Gate(kBufferCode, "U1", {1, 2});
    NodeLabel(1, "A");
    ASSERT_EQ(Build(), 0) << LastMessageText();
    ASSERT_EQ(OperatingPoint(), 0) << LastMessageText();
    EXPECT_NEAR(V(2), c.volts, 1e-3);
  }
}

}  // namespace
