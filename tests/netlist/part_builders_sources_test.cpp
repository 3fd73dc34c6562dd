// Pulse, sine and user-file source parts: what their builders make, and transients of circuits
// they drive against closed forms and ngspice.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "circuit/attribute_names.h"
#include "core/error_codes.h"
#include "models/model_sources.h"
#include "models/resistor.h"
#include "models/user_source.h"
#include "tests/netlist/schematic_circuit_fixture.h"
#include "tests/support/ngspice_reference.h"
#include "tests/support/temporary_folder.h"

namespace {

using PartBuildersSourcesTest = SchematicCircuitTest;

constexpr int kPulseSourceCodePartBuildersSources = 13;
constexpr int kUserSourceCode = 16;
constexpr int kSineSourceCodePartBuildersSources = 17;

template <class Record>
Record& First(const RunContext& run, DeviceListRow row) {
  return *static_cast<Record*>(run.deviceLists[row].items.head);
}

TEST_F(PartBuildersSourcesTest, PulseSourceIntoAnRcMatchesNgspice) {
  // Low 0, high 1: rising 0.1m to 0.11m, falling 0.6m to 0.62m, every 1m.
  Part(kPulseSourceCodePartBuildersSources, "V1", {1, 0}, nullptr, "PX");
  R("R1", 1, 2, "1K");
  C("C1", 2, 0, "100N");
  circuit_.textArea = ".MODEL PX PUL(VZERO=0 VONE=1 P1=0.1M P2=0.11M P3=0.6M P4=0.62M P5=1M)";
  ASSERT_EQ(Build(), kOk) << LastMessageText();
  ASSERT_EQ(run_.deviceLists[kPulseSourceList].items.count, 1);
  const PulseSource& v1 = First<PulseSource>(run_, kPulseSourceList);
  EXPECT_EQ(v1.plusNode, Node(1));
  EXPECT_EQ(v1.minusNode, 0);
  run_.options.RELTOL = 1e-5;
  ASSERT_EQ(Transient("3m", "5u"), kOk);
  const auto out = Waveform(2);
  const auto in = Waveform(1);
  // The same pulse train: delay P1, rise P2-P1, width P3-P2, fall P4-P3, period P5.
  NGSPICE_ROWS(reference,
               "pulse\nV1 1 0 PULSE(0 1 0.1m 10u 20u 490u 1m)\nR1 1 2 1K\nC1 2 0 100N\n"
               ".options reltol=1e-5 interp\n.tran 10u 3m 0 5u\n.print tran v(2)\n.end\n");
  for (const auto& [t, v] : reference) EXPECT_NEAR(At(out, t), v, 5e-3) << "t=" << t;
  // Each edge is a corner the run lands on: the input is exactly high at the end of every rise.
  for (const double rise_end : {0.11e-3, 1.11e-3, 2.11e-3}) EXPECT_NEAR(At(in, rise_end), 1.0, 1e-6) << rise_end;
}

TEST_F(PartBuildersSourcesTest, SineSourceSeriesResistanceMakesAnInternalNode) {
  Part(kSineSourceCodePartBuildersSources, "VS", {1, 0}, nullptr, "SX");
  R("RL", 1, 0, "1K");
  // F A DC PH RS: 1 kHz, 2 V, 0.5 V offset, a quarter turn, 250 ohm inside.
  circuit_.textArea = ".MODEL SX SIN(F=1K A=2 DC=0.5 PH=1.5707963267948966 RS=250)";
  ASSERT_EQ(Build(), kOk) << LastMessageText();
  const SineSource& vs = First<SineSource>(run_, kSineSourceList);
  EXPECT_EQ(vs.plusNode, Node(1));
  ASSERT_NE(vs.innerPlusNode, vs.plusNode);
  EXPECT_EQ(CircuitBuild(circuit_).analogNodeNames[static_cast<size_t>(vs.innerPlusNode)], "VS_PLUS");
  // RS joins the pin to the inner node, beside the load.
  ASSERT_EQ(run_.deviceLists[kResistorList].items.count, 2);
  // The source's resistor is built with the source, before the load.
  const ::ResistorDevice& rs = First<::ResistorDevice>(run_, kResistorList);
  EXPECT_EQ(rs.value, 250.0);
  EXPECT_EQ(rs.plusNode, vs.plusNode);
  EXPECT_EQ(rs.minusNode, vs.innerPlusNode);
  run_.options.RELTOL = 1e-6;
  ASSERT_EQ(Transient("2m", "5u"), kOk);
  for (const auto& [t, v] : Waveform(1)) {
    const double source = 0.5 + 2 * std::sin(2 * std::numbers::pi * 1e3 * t + std::numbers::pi / 2);
    EXPECT_NEAR(v, source * 1000 / 1250, 1e-6) << "t=" << t;
  }
}

TEST_F(PartBuildersSourcesTest, SineSourceWithoutSeriesResistanceDrivesItsPin) {
  Part(kSineSourceCodePartBuildersSources, "VS", {1, 0}, nullptr, "SX");
  R("RL", 1, 0, "1K");
  circuit_.textArea = ".MODEL SX SIN(F=1K A=1 RS=0)";
  ASSERT_EQ(Build(), kOk) << LastMessageText();
  EXPECT_EQ(First<SineSource>(run_, kSineSourceList).innerPlusNode, Node(1));
  EXPECT_EQ(run_.deviceLists[kResistorList].items.count, 1);
  EXPECT_EQ(CircuitBuild(circuit_).analogNodeCount, 1);
}

TEST_F(PartBuildersSourcesTest, ModelSourcesNeedTheirModels) {
  Part(kPulseSourceCodePartBuildersSources, "V1", {1, 0}, nullptr, "NONE");
  R("R1", 1, 0, "1K");
  EXPECT_EQ(Build(), kErrorReported);
  EXPECT_EQ(run_.deviceLists[kPulseSourceList].items.count, 0);
  EXPECT_FALSE(NewMessageIds().empty());
}

TEST_F(PartBuildersSourcesTest, ModelSourcesAreVoltageBranchesToTheChecks) {
  // A pulse source across a voltage source is a loop of voltage branches.
  Part(kPulseSourceCodePartBuildersSources, "V1", {1, 0}, nullptr, "PX");
  V("V2", 1, 0, "DC 1");
  R("R1", 1, 0, "1K");
  circuit_.textArea = ".MODEL PX PUL";
  EXPECT_EQ(Build(), kErrorReported);
  EXPECT_EQ(NewMessageIds(), (std::vector<int>{10853}));
  // A sine source's inner node reaches ground through the source.
  ClearSchematic();
  Part(kSineSourceCodePartBuildersSources, "VS", {1, 0}, nullptr, "SX");
  C("C1", 1, 0, "1U");
  circuit_.textArea = ".MODEL SX SIN(RS=10)";
  EXPECT_EQ(Build(), kOk) << LastMessageText();
}

class UserSourcePartTest : public SchematicCircuitTest {
 protected:
  // A user source on node 1 reading the file, loaded by 1k.
  SchematicItem& UserSourcePart(const std::string& file, const char* label) {
    SchematicItem& part = Part(kUserSourceCode, "VU", {1, 0});
    SetAttribute(circuit_, part, kAttrFile, file.c_str());
    SetAttribute(circuit_, part, kAttrExpression, label);
    R("RL", 1, 0, "1K");
    return part;
  }
  std::string WriteWaveform(const std::string& label, const std::string& lines, int count) {
    return folder_.Write("wave.usr",
                         "[Main]\nFileType=USR\nVersion=2.00\nProgram=Quanterel\n\n[Menu]\nWaveformMenu=" + label +
                             "\n\n[Waveform]\nLabel=" + label + "\nMainX=T\nLabelX=T\nLabelY=" + label +
                             "\nFormat=Simple\nData Point Count=" + std::to_string(count) + "\n" + lines);
  }
  TemporaryFolder folder_;
};

TEST_F(UserSourcePartTest, UserSourceFollowsItsFile) {
  // A ramp to 2 V at 1m, down to -1 V at 2m, then held.
  const std::string file = WriteWaveform("ramp", "0,0,0\n1E-3,1E-3,2\n2E-3,2E-3,-1\n", 3);
  UserSourcePart(file, "ramp");
  ASSERT_EQ(Build(), kOk) << LastMessageText();
  const UserSource& vu = First<UserSource>(run_, kUserSourceList);
  EXPECT_EQ(vu.plusNode, Node(1));
  EXPECT_EQ(vu.label, "RAMP");
  ASSERT_EQ(Transient("3m", "50u"), kOk) << LastMessageText();
  const auto out = Waveform(1);
  ASSERT_GT(out.size(), 10u);
  for (const auto& [t, v] : out) {
    const double expected = t <= 1e-3 ? 2 * t / 1e-3 : t <= 2e-3 ? 2 - 3 * (t - 1e-3) / 1e-3 : -1.0;
    EXPECT_NEAR(v, expected, 1e-9) << "t=" << t;
  }
  // Its rows are corners of the run.
  EXPECT_NEAR(At(out, 1e-3), 2.0, 1e-6);
}

TEST_F(UserSourcePartTest, WithoutALabelTheSourceReadsTheDefaultWaveform) {
  UserSourcePart(WriteWaveform("Label vs T", "0,0,1\n1,1,1\n2,2,1\n", 3), "");
  ASSERT_EQ(Build(), kOk) << LastMessageText();
  ASSERT_EQ(Transient("1m", "0.1m"), kOk) << LastMessageText();
  EXPECT_NEAR(Waveform(1).back().second, 1.0, 1e-9);
}

TEST_F(UserSourcePartTest, ABadFileStopsTheRunWithAMessageNamingIt) {
  struct Case {
    const char* name;
    std::string file;
    const char* label;
    int message;
  };
  const Case cases[] = {
      {"missing file", folder_.Path("none"), "ramp", 16000 + ENOENT},
      {"missing waveform", WriteWaveform("ramp", "0,0,0\n1,1,2\n2,2,3\n", 3), "other", 13547},
      {"not a user file", folder_.Write("text.usr", "hello\n"), "ramp", 5355},
      {"cut short", WriteWaveform("ramp", "0,0,0\n1,1,2\n", 100), "ramp", 15007},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearSchematic();
    UserSourcePart(c.file, c.label);
    ASSERT_EQ(Build(), kOk) << LastMessageText();
    EXPECT_EQ(Transient("1m", "0.1m"), kErrorReported);
    const std::vector<int> ids = NewMessageIds();
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.front(), c.message);
    // The message names the part and the file.
    bool names_part = false;
    bool names_file = LastMessageText().find("/") != std::string::npos;
    for (const MessageContextLine& line : sink_.Messages().back().context_lines) {
      names_part = names_part || (line.label == "Part:" && line.text == "VU");
      names_file = names_file || (line.label == "File:" && line.text.find("/") != std::string::npos);
    }
    EXPECT_TRUE(names_part) << LastMessageText();
    EXPECT_TRUE(names_file) << LastMessageText();
    EXPECT_EQ(LastMessageText().find("%s"), std::string::npos) << LastMessageText();
  }
}

}  // namespace
