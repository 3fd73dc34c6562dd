// The switch builders: the Switch part's VALUE text, the S and W switches' models, and the
// binding of current-controlled switches to their inductor or source.
#include <gtest/gtest.h>

#include <string>

#include "core/error_codes.h"
#include "models/controlled_switch.h"
#include "models/independent_source.h"
#include "models/schematic_switch.h"
#include "tests/netlist/schematic_circuit_fixture.h"

namespace {

class SwitchBuildersTest : public SchematicCircuitTest {
 protected:
  // A Switch between nodes 1 and 0, its inputs across nodes 2 and 3, with a source and loads so
  // that every node is connected.
  int BuildSwitch(const char* value) {
    ClearSchematic();
    V("V1", 2, 0, "DC 1");
    R("R1", 2, 3, "1K");
    R("R2", 3, 0, "1K");
    R("R3", 1, 0, "1K");
    V("V2", 4, 0, "DC 1");
    R("R4", 4, 1, "1K");
    Part(12, "S1", {1, 0, 2, 3}, value);
    return Build();
  }
  const SwitchDevice& Switch() const {
    return *static_cast<const SwitchDevice*>(run_.deviceLists[kSwitchList].items.head);
  }
};

TEST_F(SwitchBuildersTest, SwitchValueTexts) {
  ASSERT_EQ(BuildSwitch("V,1,2,10,1MEG"), kOk) << FirstMessage();
  EXPECT_EQ(Switch().controlKind, kSwitchByVoltage);
  EXPECT_EQ(Switch().firstLimit, 1.0);
  EXPECT_EQ(Switch().secondLimit, 2.0);
  EXPECT_DOUBLE_EQ(Switch().onConductance, 0.1);
  EXPECT_DOUBLE_EQ(Switch().offConductance, 1e-6);
  // Plus input is the second control node.
  EXPECT_EQ(Switch().control2, Node(2));
  EXPECT_EQ(Switch().control1, Node(3));

  // One limit only: the second is 1e30; RON and ROFF default to 1 mOhm and 1 GOhm.
  ASSERT_EQ(BuildSwitch("T,1M"), kOk) << FirstMessage();
  EXPECT_EQ(Switch().controlKind, kSwitchByTime);
  EXPECT_EQ(Switch().secondLimit, 1e30);
  EXPECT_DOUBLE_EQ(Switch().onConductance, 1000.0);
  EXPECT_DOUBLE_EQ(Switch().offConductance, 1e-9);

  for (const char* bad : {"", "X,1,2", "V,1,1"}) {
    EXPECT_NE(BuildSwitch(bad), kOk) << bad;
    EXPECT_NE(LastMessageText().find("Illegal switch VALUE attribute"), std::string::npos) << bad;
  }
}

TEST_F(SwitchBuildersTest, CurrentSwitchNeedsAnInductorAcrossItsInputs) {
  EXPECT_NE(BuildSwitch("I,1M,2M"), kOk);
  EXPECT_NE(LastMessageText().find("Can't find an inductor"), std::string::npos) << LastMessageText();

  ClearSchematic();
  V("V1", 2, 0, "DC 1");
  L("L1", 2, 3, "1U");
  R("R2", 3, 0, "1K");
  R("R3", 1, 0, "1K");
  V("V2", 4, 0, "DC 1");
  R("R4", 4, 1, "1K");
  Part(12, "S1", {1, 0, 2, 3}, "I,1M,2M");
  ASSERT_EQ(Build(), kOk) << FirstMessage();
  // The switch reads the inductor's current: the row after the node voltages.
  EXPECT_EQ(Switch().controlBranch, CircuitBuild(circuit_).analogNodeCount + 1);
}

TEST_F(SwitchBuildersTest, CurrentControlledSwitchReadsItsSourceBranch) {
  V("VSENSE", 1, 0, "DC 1");
  R("R1", 1, 0, "1K");
  V("V2", 2, 0, "DC 1");
  R("R2", 2, 3, "1K");
  SchematicItem& w = Part(116, "W1", {3, 0}, nullptr, "SW1");
  SetAttribute(circuit_, w, kAttrRef, "VSENSE");
  circuit_.textArea = ".MODEL SW1 ISWITCH (RON=2 ROFF=1MEG ION=1M IOFF=0)";
  ASSERT_EQ(Build(), kOk) << FirstMessage();
  const auto& sw = *static_cast<const ControlledSwitch*>(run_.deviceLists[kCurrentSwitchList].items.head);
  const auto& source = *static_cast<const TimeSource*>(run_.deviceLists[kIndependentSourceList].items.head);
  EXPECT_EQ(sw.controlBranch, source.branchRow);
  EXPECT_EQ(sw.ron, 2.0);
  EXPECT_EQ(sw.on, 1e-3);

  ClearSchematic();
  V("V2", 2, 0, "DC 1");
  R("R2", 2, 3, "1K");
  SchematicItem& lost = Part(116, "W1", {3, 0}, nullptr, "SW1");
  SetAttribute(circuit_, lost, kAttrRef, "VNONE");
  EXPECT_NE(Build(), kOk);
  EXPECT_NE(LastMessageText().find("Can't find the source 'VNONE'"), std::string::npos) << LastMessageText();
}

TEST_F(SwitchBuildersTest, VoltageControlledSwitchTakesItsModel) {
  V("V1", 1, 0, "DC 1");
  R("R1", 1, 2, "1K");
  Part(115, "S1", {2, 0, 1, 0}, nullptr, "SV");
  circuit_.textArea = ".MODEL SV VSWITCH (RON=5 ROFF=1G VON=2 VOFF=1)";
  ASSERT_EQ(Build(), kOk) << FirstMessage();
  const auto& sw = *static_cast<const ControlledSwitch*>(run_.deviceLists[kVoltageSwitchList].items.head);
  EXPECT_EQ(sw.ron, 5.0);
  EXPECT_EQ(sw.roff, 1e9);
  EXPECT_EQ(sw.on, 2.0);
  EXPECT_EQ(sw.off, 1.0);
  EXPECT_EQ(sw.controlPlus, Node(1));
  ASSERT_EQ(OperatingPoint(), kOk);
  // Below VOFF the switch is off: ROFF against 1K.
  EXPECT_NEAR(V(2), 1.0 * 1e9 / (1e9 + 1e3), 1e-8);
}

}  // namespace
