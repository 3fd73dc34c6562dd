// The transfer function of text circuits against ngspice's `tf` on the same decks: the transfer
// function, the input impedance and the output impedance. For a linear circuit the finite
// differences of 1e-6 are exact to rounding, so the results agree within 1e-6 relative; with
// transistors and diodes they carry the curvature of the devices over 1e-6 and the small
// differences of the device models' operating points, within 1e-4 (1e-3 for diodes near cut-off).
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "netlist/transfer_function.h"
#include "tests/netlist/small_signal_fixture.h"

namespace {

// ngspice's three `tf` results of the deck, by the ends of their names: "transfer_function",
// "output_impedance" and "input_impedance".
std::map<std::string, double> NgspiceTransferFunction(const std::string& deck, const std::string& output,
                                                      const std::string& input) {
  std::map<std::string, double> values;
  for (const std::string& text : NgspiceControlOutput(deck, "tf " + output + " " + input + "\nprint all\n")) {
    const size_t equals = text.find(" = ");
    if (equals == std::string::npos) continue;
    const double value = std::strtod(text.c_str() + equals + 3, nullptr);
    for (const char* key : {"transfer_function", "output_impedance", "input_impedance"}) {
      if (text.find(key) != std::string::npos) values[key] = value;
    }
  }
  return values;
}

// A current-driven ladder: the input quantity is the voltage across the current source.
constexpr const char* kCurrentDrivenLadder =
    "Current-driven ladder\n"
    "I1 0 N1 DC 1M\n"
    "R1 N1 0 1K\n"
    "R2 N1 OUT 2K\n"
    "R3 OUT 0 3K\n"
    ".END\n";

class TransferFunctionTest : public SmallSignalTest {
 protected:
  TransferFunctionResult Compute(const std::string& deck, const std::string& output, const std::string& input) {
    UseDeck(deck);
    TransferFunctionResult result;
    EXPECT_EQ(ComputeTransferFunction(circuit_, output, input, result), 0) << result.transferText;
    return result;
  }
};

struct NgspiceCase {
  const char* name;
  std::string deck;
  const char* output;
  const char* input;
  double tolerance;  // relative
};

TEST_F(TransferFunctionTest, ResultsFollowNgspice) {
  REQUIRE_NGSPICE();
  const NgspiceCase cases[] = {
      {"rc filter", ExampleText("rc_filter.ckt"), "V(OUT)", "V1", 1e-6},
      {"rc filter, across R1", ExampleText("rc_filter.ckt"), "V(IN,OUT)", "V1", 1e-6},
      {"current-driven ladder", kCurrentDrivenLadder, "V(OUT)", "I1", 1e-6},
      {"bjt amplifier from its supply", ExampleText("bjt_amplifier.ckt"), "V(COLL)", "VCC", 1e-4},
      // At 1 V the bridge's diodes are near cut-off, where the models' small currents differ most.
      {"diode bridge", ExampleText("diode_bridge.ckt"), "V(OUT)", "V1", 1e-3},
  };
  for (const NgspiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::map<std::string, double> reference = NgspiceTransferFunction(c.deck, c.output, c.input);
    ASSERT_EQ(reference.size(), 3u);
    const TransferFunctionResult result = Compute(c.deck, c.output, c.input);
    ASSERT_TRUE(result.sourceFound);
    const auto near = [&](double ours, double theirs) {
      EXPECT_NEAR(ours, theirs, c.tolerance * std::max(std::fabs(theirs), 1e-12)) << "ngspice " << theirs;
    };
    near(result.transferFunction, reference.at("transfer_function"));
    near(result.inputImpedance, reference.at("input_impedance"));
    near(result.outputImpedance, reference.at("output_impedance"));
  }
}

TEST_F(TransferFunctionTest, TwoEqualResistorsHalveTheInput) {
  const TransferFunctionResult result = Compute("Divider\nV1 IN 0 DC 3\nR1 IN OUT 1K\nR2 OUT 0 1K\n.END\n", "V(OUT)", "V1");
  EXPECT_EQ(result.transferText, "0.5");
  EXPECT_EQ(result.inputImpedanceText, "2000");
  EXPECT_EQ(result.outputImpedanceText, "500");
}

// The texts of the fields where no number can be given.
TEST_F(TransferFunctionTest, FieldsSayWhyThereIsNoNumber) {
  const char* deck = "Sources\nV1 IN 0 DC 3\nI1 0 IN DC 1M\nR1 IN OUT 1K\nR2 OUT 0 1K\nVO OUT X DC 0\nR3 X 0 1\n.END\n";
  struct Case {
    const char* output;
    const char* input;
    const char* transfer;  // null: any number; empty: an error
    const char* outputImpedance;
  };
  const Case cases[] = {
      {"V(OUT)", "R1", "Bad source.", ""},        // not a source
      {"V(OUT)", "NOSUCH", "Bad source.", ""},    // no such part
      {"V(IN)", "I1", "0", "0"},                  // the output is held by V1
      {"I(I1)", "V1", "0", "N/A"},                // the current of a current source
      {"V(OUT)+1", "V1", nullptr, "N/A"},         // not a plain voltage
      {"V(NOSUCH)", "V1", "", ""},                // the expression does not compile
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output + std::string(" from ") + c.input);
    circuit_.textArea = deck;
    TransferFunctionResult result;
    ComputeTransferFunction(circuit_, c.output, c.input, result);
    if (c.transfer == nullptr) {
      EXPECT_EQ(result.error, 0);
    } else if (*c.transfer == '\0') {
      EXPECT_NE(result.error, 0);
    } else {
      EXPECT_EQ(result.transferText, c.transfer);
    }
    EXPECT_EQ(result.outputImpedanceText, c.outputImpedance);
  }
}

TEST_F(TransferFunctionTest, TextNamesTheResultsThatHaveOne) {
  TransferFunctionResult result;
  result.transferText = "0.5";
  result.inputImpedanceText = "2000";
  EXPECT_EQ(TransferFunctionText("V(OUT)", "V1", result),
            "Output Expression =V(OUT)\r\nInput Source Name =V1\r\nTransfer Function =0.5\r\nInput Impedance =2000");
}

}  // namespace
