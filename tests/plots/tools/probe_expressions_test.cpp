#include "plots/tools/probe_expressions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ProbeExpressionTest, AxisTextsFromTheMenuChoices) {
  struct Case {
    ProbeAxisText axis;
    std::string text;
  };
  auto axis = [](char letter, const char* part, char first, char second, const char* node,
                 const char* function = nullptr, bool dc_sweep = false) {
    ProbeAxisText a;
    a.letter = letter;
    a.partName = part;
    a.pinLetters[0] = first;
    a.pinLetters[1] = second;
    a.nodeName = node;
    a.acFunction = function;
    a.dcSweepAxis = dc_sweep;
    return a;
  };
  const Case cases[] = {
      {axis('I', "R1", ' ', ' ', ""), "I(R1)"},
      {axis('V', "Q1", 'B', 'E', ""), "VBE(Q1)"},
      {axis('Q', "Q1", 'C', 'B', ""), "QCB(Q1)"},
      {axis('I', "Q1", 'C', 'B', ""), "iC(Q1)"},
      {axis('P', "Q1", 'C', 'B', ""), "P(Q1)"},
      {axis('V', "", ' ', ' ', "OUT"), "V(OUT)"},
      {axis('V', "", ' ', ' ', "OUT", "DB"), "DB(V(OUT))"},
      {axis('1', "", ' ', ' ', "", "DB"), "DB(inoise)"},
      {axis('2', "", ' ', ' ', ""), "onoise"},
      {axis('F', "", ' ', ' ', "", "MAG"), "F"},
      {axis('T', "R1", ' ', ' ', ""), "T"},
      {axis('V', "V1", 'P', 'M', "", nullptr, true), "V(V1)"},  // the swept source of a DC X axis
  };
  for (const Case& c : cases) EXPECT_EQ(BuildProbeExpression(c.axis), c.text) << c.text;
}

TEST(ProbeExpressionTest, VariableLettersByPlaceInTheMenu) {
  EXPECT_EQ(ProbeVariableLetter(0, 16008, 16008), 'V');
  EXPECT_EQ(ProbeVariableLetter(0, 16018, 16008), 'T');
  EXPECT_EQ(ProbeVariableLetter(1, 16032, 16030), '1');
  EXPECT_EQ(ProbeVariableLetter(2, 16054, 16052), 'P');
  EXPECT_EQ(ProbeVariableLetter(2, 16055, 16052), '\0');
  EXPECT_EQ(ProbeVariableLetter(3, 16008, 16008), '\0');
}

TEST(ProbeExpressionTest, NearestPinPairOfATransistor) {
  // Collector, base and emitter of a transistor drawn with its base on the left.
  const std::vector<ProbePoint> pins = {{0, 0}, {0, 4}, {4, 4}};
  struct Case {
    ProbePoint click;
    int first, second;
  };
  const Case cases[] = {
      {{0.2, 1.5}, 0, 1},    // beside the first two, nearer the first
      {{0.2, 3.0}, 1, 0},    // nearer the second
      {{1.5, 4.3}, 1, 2},    // below the horizontal pair
      {{20.0, 20.0}, -1, -1},  // outside the pins' box widened by 4
  };
  for (const Case& c : cases) {
    const PinPair pair = FindNearestPinPair(c.click, pins);
    EXPECT_EQ(pair.first, c.first) << c.click.x << "," << c.click.y;
    EXPECT_EQ(pair.second, c.second) << c.click.x << "," << c.click.y;
  }
  EXPECT_EQ(FindNearestPinPair({0, 0}, {{1, 1}}).first, -1);
}

}  // namespace

namespace {

TEST(ProbeExpressionTest, PowerChoicesFollowThePartsDeviceClasses) {
  struct Case {
    bool onPart;
    uint32_t classes;
    std::vector<std::string> choices;
  };
  const Case cases[] = {
      {false, 0, {"PST", "PDT", "PGT"}},            // a wire or empty space: the totals
      {true, 0x28000, {"PG(P1)"}},                   // a battery generates
      {true, 0x8100, {"PG(P1)"}},                    // a pulse source
      {true, 0x8001, {"PD(P1)"}},                    // a resistor dissipates
      {true, 0x8002, {"PS(P1)"}},                    // a capacitor stores
      {true, 0x8008, {"PS(P1)", "PD(P1)"}},          // a diode both
      {true, 0x10, {"PS(P1)", "PD(P1)"}},            // a bipolar transistor both
      {true, 0x200, {}},                             // an opamp has no power of its own
      {true, 0, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProbePowerChoices(c.onPart, c.classes, "P1"), c.choices) << std::hex << c.classes;
  }
}

}  // namespace
