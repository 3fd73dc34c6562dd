// Text circuits of the examples folder read, built and run headless, and compared with ngspice
// running the same files: operating-point node voltages within 1e-6 relative, transient points
// within 1 % of the signal's range.
#include "netlist/spice_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "engine/simulation_options.h"
#include "tests/netlist/text_circuit_fixture.h"
#include "tests/support/ngspice_reference.h"

namespace {

struct ExampleCase {
  const char* file;
  std::vector<std::string> nodes;  // compared at the operating point
  const char* output;              // the node the file's .PRINT names
  const char* timeRange;           // the file's .TRAN stop time and maximum step
  const char* maxStep;
  int parts;
  // The operating point's relative tolerance: 1e-6 where the circuit is linear. The junction
  // circuits' thermal voltage uses the program's Boltzmann constant and electron charge
  // (1.3806226e-23, 1.6021918e-19), which differ from ngspice's by 3e-5 relative; that moves the
  // diode bridge by 5e-4 relative at its 2 uA and the transistor by 2e-5.
  double opTolerance;
};

const std::vector<ExampleCase> kExamples = {
    {"rc_filter.ckt", {"IN", "OUT"}, "OUT", "5m", "20u", 4, 1e-6},
    {"diode_bridge.ckt", {"A", "B", "OUT"}, "OUT", "2m", "2u", 7, 1e-3},
    {"bjt_amplifier.ckt", {"BASE", "COLL", "EMIT"}, "COLL", "2m", "5u", 8, 3e-5},
    {"rlc_coupled.ckt", {"1", "2", "3", "4"}, "4", "4m", "5u", 7, 1e-6},
};

using SpiceReaderTest = TextCircuitTest;

TEST_F(SpiceReaderTest, ExamplesMatchNgspiceAtTheOperatingPointAndThroughTheirTransients) {
  REQUIRE_NGSPICE();
  for (const ExampleCase& example : kExamples) {
    SCOPED_TRACE(example.file);
    const std::string text = ExampleText(example.file);
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(BuildText(text), kOk) << LastMessageText();
    EXPECT_EQ(static_cast<int>(TextParts().size()), example.parts);

    // Both simulators converge tightly for the operating point.
    TextRun().options.RELTOL = 1e-9;
    TextRun().options.VNTOL = 1e-12;
    TextRun().options.ABSTOL = 1e-18;
    ASSERT_EQ(RunOperatingPoint(), kOk) << LastMessageText();
    std::string elements = text.substr(text.find('\n') + 1);
    elements = elements.substr(0, elements.find(".TRAN"));
    std::vector<std::string> names;
    for (const std::string& node : example.nodes) {
      std::string lower = node;
      std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
      names.push_back("v(" + lower + ")");
    }
    const auto op = NgspiceOperatingPoint(elements, names, 27.0);
    ASSERT_TRUE(op.has_value());
    for (size_t i = 0; i < names.size(); ++i) {
      const double reference = op->at(names[i]);
      EXPECT_NEAR(NodeVoltage(example.nodes[i]), reference, example.opTolerance * std::fabs(reference) + 1e-12) << names[i];
    }

    // The transient: ngspice's printed points against ours, within 1 % of the signal's range.
    TextRun().options.RELTOL = 1e-4;
    TextRun().options.VNTOL = 1e-6;
    TextRun().options.ABSTOL = 1e-12;
    ASSERT_EQ(RunTransient(example.timeRange, example.maxStep), kOk) << LastMessageText();
    const auto ours = NodeWaveform(example.output);
    ASSERT_GT(ours.size(), 10u);
    const auto reference = NgspicePrintedRows(text);
    ASSERT_GT(reference.size(), 10u);
    double low = reference[0].second;
    double high = low;
    for (const auto& [t, v] : reference) {
      low = std::min(low, v);
      high = std::max(high, v);
    }
    const double tolerance = 0.01 * (high - low);
    ASSERT_GT(tolerance, 0.0);
    for (const auto& [t, v] : reference) EXPECT_NEAR(At(ours, t), v, tolerance) << "t=" << t;
  }
}

}  // namespace
