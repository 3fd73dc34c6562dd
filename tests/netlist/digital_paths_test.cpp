// The path-delay view's paths and delays, built from text circuits without running them: the
// chains from each source through gates, branching, feedback, point-to-point filtering, the
// delays as sums of the primitives' delays, and the list's rows.
#include "netlist/digital_path_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <string>
#include <vector>

#include "core/format_code.h"
#include "digital/primitive_output.h"
#include "models/model_type_table.h"
#include "netlist/digital_path_rows.h"
#include "tests/netlist/text_circuit_fixture.h"

namespace {

// A path as its part names joined by blanks.
using NamedPaths = std::vector<std::string>;

// A stimulus driving three inverters, each with its own rise and fall delays.
constexpr const char* kInverterChain =
    "Chain\n"
    "US STIM(1,1) $G_DPWR $G_DGND A IO_STD\n+ 0NS 0 10NS 1\n"
    "U1 INV $G_DPWR $G_DGND A B D1 IO_STD\n"
    "U2 INV $G_DPWR $G_DGND B C D2 IO_STD\n"
    "U3 INV $G_DPWR $G_DGND C Y D3 IO_STD\n"
    ".MODEL D1 UGATE (TPLHTY=1NS TPHLTY=2NS)\n"
    ".MODEL D2 UGATE (TPLHTY=4NS TPHLTY=8NS)\n"
    ".MODEL D3 UGATE (TPLHTY=16NS TPHLTY=32NS)\n"
    ".MODEL IO_STD UIO (DRVH=96.4 DRVL=104)\n";

// A buffer feeding two gates, one of which also feeds a flip-flop.
constexpr const char* kBranching =
    "Branch\n"
    "US STIM(1,1) $G_DPWR $G_DGND A IO_STD\n+ 0NS 0 10NS 1\n"
    "UB BUF $G_DPWR $G_DGND A B D1 IO_STD\n"
    "UL INV $G_DPWR $G_DGND B L D1 IO_STD\n"
    "UR AND(2) $G_DPWR $G_DGND B A R D2 IO_STD\n"
    "UX INV $G_DPWR $G_DGND Q X D2 IO_STD\n"
    ".MODEL D1 UGATE (TPLHTY=1NS TPHLTY=2NS)\n"
    ".MODEL D2 UGATE (TPLHTY=5NS TPHLTY=7NS)\n"
    ".MODEL IO_STD UIO (DRVH=96.4 DRVL=104)\n";

class DigitalPathsTest : public TextCircuitTest {
 protected:
  void TearDown() override {
    build_.Release();
    TextCircuitTest::TearDown();
  }
  int Build(const std::string& text) {
    circuit_.textArea = text;
    return build_.Build(circuit_);
  }
  int32_t Device(const std::string& part) {
    for (int32_t d = 1; d <= build_.Engine()->tables.deviceCount; ++d) {
      if (build_.PartName(d) == part) return d;
    }
    return 0;
  }
  NamedPaths Names(const DigitalPathList& list) {
    NamedPaths names;
    for (const DigitalPath& path : list.paths) {
      std::string text;
      for (const int32_t d : path) text += (text.empty() ? "" : " ") + build_.PartName(d);
      names.push_back(text);
    }
    return names;
  }
  // The path's delays in ns, rounded to the femtosecond.
  std::pair<double, double> DelaysNs(const DigitalPath& path) {
    const DigitalPathDelay delay = build_.Delays(path);
    return {std::round(delay.rising * 1e9 * 1e6) / 1e6, std::round(delay.falling * 1e9 * 1e6) / 1e6};
  }
  DigitalPathBuild build_;
};

TEST_F(DigitalPathsTest, AnInverterChainIsOnePathTimedForItsLastOutputRising) {
  ASSERT_EQ(Build(kInverterChain), 0);
  const DigitalPathList all = BuildAllPaths(build_.Engine()->tables);
  EXPECT_FALSE(all.outOfMemory);
  ASSERT_EQ(Names(all), (NamedPaths{"US U1 U2 U3"}));
  // Y rises when A falls: U1 rises (1), U2 falls (8), U3 rises (16); Y falls: 2 + 4 + 32.
  EXPECT_EQ(DelaysNs(all.paths[0]), std::make_pair(25.0, 38.0));
  // Two inverters: the last output rises with the source.
  EXPECT_EQ(DelaysNs({Device("US"), Device("U1"), Device("U2")}), std::make_pair(2.0 + 4.0, 1.0 + 8.0));
}

TEST_F(DigitalPathsTest, BranchesShareTheirPrefixAndEndAtTheLastGate) {
  ASSERT_EQ(Build(kBranching), 0);
  const DigitalPathList all = BuildAllPaths(build_.Engine()->tables);
  NamedPaths names = Names(all);
  // A is read by UB and UR: the stimulus has a path through each; B by UL and UR.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (NamedPaths{"US UB UL", "US UB UR", "US UR"}));
  for (const DigitalPath& path : all.paths) {
    SCOPED_TRACE(Names({{path}, false})[0]);
    EXPECT_EQ(path.front(), Device("US"));
  }
}

TEST_F(DigitalPathsTest, PointToEndAndPointToPointPaths) {
  ASSERT_EQ(Build(kBranching), 0);
  const DigitalTables& tables = build_.Engine()->tables;
  struct Case {
    const char* from;
    const char* to;  // null: point to end
    NamedPaths expected;
  };
  const Case cases[] = {
      {"UB", nullptr, {"UB UL", "UB UR"}},
      {"US", "UR", {"US UB UR", "US UR"}},
      {"US", "UB", {"US UB"}},  // cut where it reaches the target, the repeats gone
      {"UB", "UX", {}},         // no chain of gates joins them
      {"UX", nullptr, {"UX"}},  // its output has no readers: a path of itself
      {"UL", "US", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + (c.to != nullptr ? c.to : "end"));
    const DigitalPathList list = c.to == nullptr ? DigitalPathsFrom(tables, Device(c.from))
                                                 : DigitalPathsBetween(tables, Device(c.from), Device(c.to));
    NamedPaths names = Names(list);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.expected);
  }
  EXPECT_TRUE(DigitalPathsBetween(tables, 0, Device("UR")).paths.empty());
}

TEST_F(DigitalPathsTest, AFeedbackLoopEndsWhereItWouldReEnterTheChain) {
  ASSERT_EQ(Build(ExampleText("digital_inverter_ring.ckt")), 0);
  const DigitalPathList all = BuildAllPaths(build_.Engine()->tables);
  ASSERT_EQ(Names(all), (NamedPaths{"UEN U1 U2 U3 U1"}));
  // Rise 3 ns, fall 2 ns per gate, four stages alternating.
  EXPECT_EQ(DelaysNs(all.paths[0]), std::make_pair(10.0, 10.0));
}

TEST_F(DigitalPathsTest, ACircuitWithoutSourcesHasOnlyTheHeaderRow) {
  ASSERT_EQ(Build("Gates\nU1 INV $G_DPWR $G_DGND A B D1 IO_STD\n"
                  ".MODEL D1 UGATE (TPLHTY=1NS)\n.MODEL IO_STD UIO (DRVH=96.4 DRVL=104)\n"),
            0);
  const DigitalPathList all = BuildAllPaths(build_.Engine()->tables);
  EXPECT_TRUE(all.paths.empty());
  FormatCode format;
  const auto chars = [](const std::string& text) { return static_cast<int>(text.size()); };
  const std::vector<DigitalPathRow> rows = DigitalPathRows(build_, all.paths, 30, chars, format);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].text, "No.  Path                     LH-Delay  HL-Delay");
  EXPECT_EQ(rows[0].path, -1);
}

TEST_F(DigitalPathsTest, RowsWrapNamesPastThePathColumnWithTheDelaysOnTheFirstRow) {
  ASSERT_EQ(Build(kInverterChain), 0);
  const DigitalPathList all = BuildAllPaths(build_.Engine()->tables);
  FormatCode format;
  const auto chars = [](const std::string& text) { return static_cast<int>(text.size()); };
  struct Case {
    int delayColumn;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {20, {"0000 US U1 U2 U3     25.000n   38.000n"}},
      {14, {"0000 US U1 U2  25.000n   38.000n", "     U3 "}},
      {8, {"0000 US  25.000n   38.000n", "     U1 ", "     U2 ", "     U3 "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delayColumn);
    const std::vector<DigitalPathRow> rows = DigitalPathRows(build_, all.paths, c.delayColumn, chars, format);
    ASSERT_EQ(rows.size(), c.rows.size() + 1);
    for (size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(rows[i + 1].text, c.rows[i]);
      EXPECT_EQ(rows[i + 1].path, 0);
    }
  }
}

// The delay of one primitive for its output going to `level`, from its timing parameters in
// seconds (typical column): a gate's TPLH or TPHL, a flip-flop's clock-to-output delays.
double PrimitiveDelay(const DigitalDevice& device, int level) {
  size_t index = 0;
  if (device.modelType == kModelGateTiming || device.modelType == kModelTristateGateTiming) {
    index = level == 3 ? 1 : 4;
  } else if (device.modelType == kModelEdgeFlipFlopTiming || device.modelType == kModelGatedFlipFlopTiming) {
    index = level == 3 ? 10 : 13;
  } else {
    return 0.0;
  }
  // A parameter the model leaves out (negative) times nothing.
  return index < device.timing.size() && device.timing[index] > 0.0 ? device.timing[index] : 0.0;
}

TEST_F(DigitalPathsTest, TheExamplesPathsRunThroughGatesWithDelaysSummingTheirPrimitives) {
  struct Case {
    const char* file;
    NamedPaths some;  // paths that must be among the example's
  };
  const Case cases[] = {
      {"digital_counter.ckt", {"UCLK", "UFF UX1", "UFF UA1 UX2", "UFF UA2 UX3"}},
      {"digital_inverter_ring.ckt", {"UEN U1 U2 U3 U1"}},
      {"digital_latch.ckt", {"UG", "UD", "ULATCH"}},
      {"digital_logic_expression.ckt", {}},
      {"digital_setup_hold.ckt", {"UCLK", "UD", "UFF"}},
      {"digital_shift_register.ckt", {"UCLK", "UDIN"}},
      {"digital_tristate_bus.ckt", {"UEN U1", "UEN U2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(Build(ExampleText(c.file)), 0);
    const DigitalEngine& engine = *build_.Engine();
    const DigitalPathList all = BuildAllPaths(engine.tables);
    const NamedPaths names = Names(all);
    for (const std::string& expected : c.some) {
      EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    }
    for (const DigitalPath& path : all.paths) {
      SCOPED_TRACE(Names({{path}, false})[0]);
      ASSERT_FALSE(path.empty());
      EXPECT_TRUE(IsPathSourceDevice(engine.tables.devices[static_cast<size_t>(path[0])]));
      double sum[2] = {0.0, 0.0};
      int level[2] = {0, 3};
      for (size_t i = 0; i < path.size(); ++i) {
        const DigitalDevice& device = engine.tables.devices[static_cast<size_t>(path[i])];
        if (i > 0) {
          EXPECT_TRUE(IsPathGateDevice(device));
        }
        for (int run = 0; run < 2; ++run) {
          if (IsInvertingKind(device.code)) level[run] = 3 - level[run];
          sum[run] += PrimitiveDelay(device, level[run]);
        }
      }
      const int rising = level[0] == 3 ? 0 : 1;
      const DigitalPathDelay delay = build_.Delays(path);
      EXPECT_NEAR(delay.rising, sum[rising], 1e-15);
      EXPECT_NEAR(delay.falling, sum[1 - rising], 1e-15);
    }
    build_.Release();
  }
}

}  // namespace
