// The state search of the A/D interfaces: the ranges of a DOUTPUT model, the hysteresis of
// overlapping ranges, and the state taken for a voltage no range holds.
#include "models/analog_digital_interfaces.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// 0 from 0 to 0.8 V, X from 0.8 to 2 V, 1 from 2 to 5 V.
const std::vector<AtoDStateRange> kThreeStates = {{'0', 0.0, 0.8}, {'X', 0.8, 2.0}, {'1', 2.0, 5.0}};
// 0 below 1.6 V and 1 above 1.2 V: between the two the present state holds.
const std::vector<AtoDStateRange> kHysteresis = {{'0', -100.0, 1.6}, {'1', 1.2, 100.0}};

struct SearchCase {
  const std::vector<AtoDStateRange>* states;
  char outside;
  int present;
  double volts;
  char found;
  bool inside;
};

TEST(AtoDStateSearchTest, TheRangeHoldingTheVoltageElseTheOutsideStateElseTheNearestMiddle) {
  const SearchCase cases[] = {
      {&kThreeStates, 0, 0, 0.3, '0', true},
      {&kThreeStates, 0, 0, 1.5, 'X', true},
      {&kThreeStates, 0, 1, 2.0, '1', true},    // a range holds its low end, not its high end
      {&kThreeStates, 0, 0, 6.0, '1', false},   // the nearest middle: 3.5 V
      {&kThreeStates, 0, 2, -1.0, '0', false},  // the nearest middle: 0.4 V
      {&kThreeStates, 'X', 0, 6.0, 'X', false}, // SXNAME given
      {&kHysteresis, 0, 0, 1.4, '0', true},     // rising: still 0 below 1.6 V
      {&kHysteresis, 0, 0, 1.6, '1', true},
      {&kHysteresis, 0, 1, 1.4, '1', true},     // falling: still 1 above 1.2 V
      {&kHysteresis, 0, 1, 1.19, '0', true},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.volts << " V from state " << c.present);
    bool inside = !c.inside;
    const int index = FindAtoDState(*c.states, c.outside, c.present, c.volts, inside);
    ASSERT_GE(index, 0);
    EXPECT_EQ((*c.states)[static_cast<size_t>(index)].letter, c.found);
    EXPECT_EQ(inside, c.inside);
  }
  bool inside = true;
  EXPECT_EQ(FindAtoDState({}, 0, 0, 1.0, inside), -1);
}

}  // namespace
