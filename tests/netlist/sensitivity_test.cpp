// The sensitivity analysis of text circuits against ngspice on the same decks. The program's
// sensitivity is the slope of the output between the variable's value and that value raised by
// 0.1 %; ngspice solves the same two operating points (op, alter, op). For a linear circuit the
// slopes agree within 1e-6 relative; a bipolar transistor's operating point itself agrees with
// ngspice's to some 3e-5, and so do its slopes, within 1e-4. The slope differs from the
// derivative that ngspice's `sens` gives only by the curvature over 0.1 %, which a test bounds.
#include <gtest/gtest.h>

#include <cmath>

#include "netlist/sensitivity.h"
#include "tests/netlist/small_signal_fixture.h"

namespace {

// The values ngspice prints for the vector, in order, after running the control lines.
std::vector<double> NgspicePrinted(const std::string& deck, const std::string& control, const std::string& vector) {
  std::vector<double> values;
  for (const std::string& text : NgspiceControlOutput(deck, control)) {
    if (text.rfind(vector + " = ", 0) == 0) values.push_back(std::strtod(text.c_str() + vector.size() + 3, nullptr));
  }
  return values;
}

class SensitivityTest : public SmallSignalTest {
 protected:
  std::vector<SensitivityRow> Compute(const std::string& deck, const std::vector<std::string>& outputs,
                                      const std::vector<SensitivityVariable>& variables) {
    UseDeck(deck);
    std::vector<SensitivityRow> rows;
    EXPECT_EQ(ComputeSensitivities(circuit_, outputs, variables, rows), 0);
    return rows;
  }
};

constexpr int kSensComponent = 0x08 | 0x10 | 0x01;
constexpr int kSensModel = 0x04 | 0x10 | 0x01;

struct SecantCase {
  const char* deckFile;
  const char* output;    // the program's output expression
  const char* vector;    // ngspice's name of it
  SensitivityVariable variable;
  const char* alter;     // the ngspice command that raises the variable by 0.1 %
  double x0;
  double tolerance;      // relative
};

TEST_F(SensitivityTest, SlopesFollowNgspiceOperatingPoints) {
  REQUIRE_NGSPICE();
  const SecantCase cases[] = {
      {"rc_filter.ckt", "V(OUT)", "v(out)", {"R1", "Value", kSensComponent}, "alter r1 = 1001", 1000.0, 1e-6},
      {"rc_filter.ckt", "V(OUT)", "v(out)", {"R2", "Value", kSensComponent}, "alter r2 = 10010", 10000.0, 1e-6},
      {"bjt_amplifier.ckt", "V(COLL)", "v(coll)", {"VCC", "dc.value", kSensComponent}, "alter vcc = 12.012", 12.0, 1e-4},
      {"bjt_amplifier.ckt", "V(COLL)", "v(coll)", {"RC", "Value", kSensComponent}, "alter rc = 4704.7", 4700.0, 1e-4},
      {"bjt_amplifier.ckt", "V(COLL)", "v(coll)", {"NPN QN", "BF", kSensModel}, "altermod qn bf = 100.1", 100.0, 1e-4},
      {"bjt_amplifier.ckt", "V(COLL)", "v(coll)", {"Q1", "IS", kSensComponent}, "altermod qn is = 1.001e-14", 1e-14, 1e-4},
  };
  for (const SecantCase& c : cases) {
    SCOPED_TRACE(std::string(c.deckFile) + " " + c.variable.name + "." + c.variable.param);
    const std::string deck = ExampleText(c.deckFile);
    const std::vector<double> y = NgspicePrinted(deck, std::string("op\nprint ") + c.vector + "\n" + c.alter +
                                                           "\nop\nprint " + c.vector + "\n", c.vector);
    ASSERT_EQ(y.size(), 2u);
    const double dx = c.x0 - c.x0 * kSensitivityFactor;
    const double slope = (y[0] - y[1]) / dx;
    const std::vector<SensitivityRow> rows = Compute(deck, {c.output}, {c.variable});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NEAR(rows[0].value, c.x0, 1e-12 * c.x0);
    EXPECT_NEAR(rows[0].sensitivity[0], slope, c.tolerance * std::fabs(slope)) << rows[0].sensitivityText[0];
    EXPECT_NEAR(rows[0].relative[0], c.x0 / y[0] * slope, c.tolerance * std::fabs(c.x0 / y[0] * slope));
  }
}

// Against the derivative of ngspice's `sens`: the slope over 0.1 % of a linear divider's
// resistor differs from the derivative by half the relative step, 5e-4.
TEST_F(SensitivityTest, SlopesAreNearNgspiceDerivatives) {
  REQUIRE_NGSPICE();
  const std::string deck = ExampleText("rc_filter.ckt");
  for (const char* name : {"R1", "R2"}) {
    SCOPED_TRACE(name);
    std::string vector = name;
    for (char& ch : vector) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const std::vector<double> derivative = NgspicePrinted(deck, "sens v(out)\nprint all\n", vector);
    ASSERT_EQ(derivative.size(), 1u);
    const std::vector<SensitivityRow> rows = Compute(deck, {"V(OUT)"}, {{name, "Value", kSensComponent}});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NEAR(rows[0].sensitivity[0], derivative[0], 1e-3 * std::fabs(derivative[0]));
  }
}

TEST_F(SensitivityTest, ColumnsSayWhyThereIsNoNumber) {
  const char* deck = "Divider\nV1 IN 0 DC 3\nR1 IN OUT 1K\nR2 OUT 0 1K\nR3 X 0 0\nR4 X 0 1K\n.END\n";
  const std::vector<SensitivityRow> rows =
      Compute(deck, {"V(OUT)", "", "V(X)"},
              {{"R1", "Value", kSensComponent}, {"R3", "Value", kSensComponent}, {"NOSUCH", "Value", kSensComponent}});
  ASSERT_EQ(rows.size(), 3u);
  // V(OUT) = 3 R2 / (R1 + R2): near -0.75 mV per ohm, and -0.5 %/% .
  EXPECT_NEAR(rows[0].sensitivity[0], -0.00075, 1e-6);
  EXPECT_NEAR(rows[0].relative[0], -0.5, 1e-3);
  // V(X) does not depend on R1: 0, and "inf" for the relative column of an output of 0.
  EXPECT_EQ(rows[0].sensitivityText[1], "0");
  EXPECT_EQ(rows[0].relativeText[1], "inf");
  EXPECT_EQ(rows[1].sensitivityText[0], "N/A");  // a value of 0
  EXPECT_EQ(rows[2].sensitivityText[0], "error");  // no such part
  EXPECT_EQ(rows[0].variable, "R1.Value");
}

TEST_F(SensitivityTest, MissingVariablesOrOutputsAreRefused) {
  circuit_.textArea = "Divider\nV1 IN 0 DC 3\nR1 IN 0 1K\n.END\n";
  std::vector<SensitivityRow> rows;
  EXPECT_EQ(ComputeSensitivities(circuit_, {"V(IN)"}, {}, rows), 15055);
  EXPECT_EQ(ComputeSensitivities(circuit_, {" ", ""}, {{"R1", "Value", kSensComponent}}, rows), 15055);
  EXPECT_TRUE(rows.empty());
}

// The user stops a calculation between two variables: the variables done keep their rows, the
// rest are not computed, and the result says the calculation was stopped.
TEST_F(SensitivityTest, EscBetweenVariablesStopsWithTheRowsDone) {
  UseDeck("Divider\nV1 IN 0 DC 3\nR1 IN OUT 1K\nR2 OUT 0 1K\nR3 OUT 0 2K\n.END\n");
  const std::vector<SensitivityVariable> variables = {
      {"R1", "Value", kSensComponent}, {"R2", "Value", kSensComponent}, {"R3", "Value", kSensComponent}};
  std::vector<size_t> asked;
  std::vector<SensitivityRow> rows;
  const int result = ComputeSensitivities(circuit_, {"V(OUT)"}, variables, rows, [&](size_t v) {
    asked.push_back(v);
    return v < 2;
  });
  EXPECT_EQ(result, 15056);
  EXPECT_EQ(asked, (std::vector<size_t>{0, 1, 2}));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].variable, "R2.Value");
  EXPECT_NE(rows[1].sensitivityText[0], "error");
  EXPECT_EQ(SensitivityStoppedLine(rows.size(), variables.size()),
            "*** Stopped after 2 of 3 input variables: the report is incomplete.\n");
}

TEST_F(SensitivityTest, DefaultVariablesListPartsAndModels) {
  circuit_.textArea = ExampleText("bjt_amplifier.ckt");
  const std::vector<SensitivityVariable> variables = DefaultSensitivityVariables(circuit_, false);
  const auto has = [&](const char* name, const char* param) {
    return std::any_of(variables.begin(), variables.end(), [&](const SensitivityVariable& v) {
      return EqualsNoCase(v.name, name) && EqualsNoCase(v.param, param);
    });
  };
  EXPECT_TRUE(has("R1", "Value"));
  EXPECT_TRUE(has("VCC", "dc.value"));
  EXPECT_TRUE(has("VIN", "sin.va"));
  EXPECT_TRUE(has("Q1", "BF"));
  EXPECT_TRUE(has("NPN QN", "IS"));
  EXPECT_FALSE(has("CIN", "Value"));  // capacitors are not offered
  EXPECT_FALSE(has("Q1", "T_ABS"));   // nor the temperature parameters
}

TEST_F(SensitivityTest, ReportLinesUpTheColumns) {
  SensitivityRow row;
  row.variable = "R1.Value";
  row.value = 1000;
  row.sensitivityText = {"-0.00075"};
  row.relativeText = {"-0.5"};
  const std::string report = SensitivityReport({"V(OUT)"}, {row});
  const std::string expected = std::string(8 + 18, ' ') + std::string(15, ' ') + "V(OUT)" + std::string(15, ' ') + "\n" +
                               "Name     " + std::string(12, ' ') + "Value" + std::string(7, ' ') + "Sensitivity" +
                               " Sensitivity (%/%)\n" + "R1.Value " + std::string(13, ' ') + "1000" +
                               std::string(10, ' ') + "-0.00075" + std::string(14, ' ') + "-0.5\n";
  EXPECT_EQ(report, expected);
}

}  // namespace
