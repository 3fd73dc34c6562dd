/*
 * Checks the limits of the pin area's zoom, then takes one component's pin list through appending,
 * sorting, pairing, hit testing and deleting. The placement view is program-wide state, so the
 * fixture resets it around each test.
 */
#include "libraries/components/pin_placement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "circuit/component_definition.h"
#include "circuit/library_component.h"
#include "core/program_state.h"

namespace {

class PinPlacementTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
  void TearDown() override { ResetProgramState(); }

  static std::string Kinds(const LibraryComponent& c) {
    std::string kinds;
    for (const LibraryPin& pin : c.pins) kinds += pin.KindLetter();
    return kinds;
  }
};

TEST_F(PinPlacementTest, ZoomStopsAtAnEighthAndAtTwo) {
  const std::vector<double> zoom_in{0.25, 0.125, 0.125};
  for (double expected : zoom_in) {
    PlacementZoomIn();
    EXPECT_EQ(Placement().PinAreaScale, expected);
  }
  // The first loop leaves the scale at 0.125, and the zoom-out values below count from the view's
  // initial scale.
  ResetPlacementView();
  const std::vector<double> zoom_out{1.0, 2.0, 2.0};
  for (double expected : zoom_out) {
    PlacementZoomOut();
    EXPECT_EQ(Placement().PinAreaScale, expected);
  }
}

TEST_F(PinPlacementTest, APinDelayPathPairsItsInputAndOutputAfterSorting) {
  LibraryComponent c;
  c.definition = kDefinitionPinDelay;
  // A path at grid (5, 3): its output one grid unit below, then its input.
  AppendPin(c, 'o', "Y1", "", 5, 4);
  AppendPin(c, 'i', "A1", "", 5, 3);
  AppendPin(c, 'e', "EN", "", 1, 1);
  AppendPin(c, 'o', "Y2", "", 6, 4);
  AppendPin(c, 'i', "A2", "", 6, 3);
  SortLogicPins(c);
  EXPECT_EQ(Kinds(c), "iieoo");
  c.firstCount = 2;
  // The argument is a pin index, not a path number. The sorted order is A1, A2, EN, Y1, Y2, so
  // index 1 gives inputs and outputs 1 and 4, and index 3, an output, finds its input at 0.
  const auto [input, output] = FindPathPins(c, 1);
  EXPECT_EQ(std::string(c.pins[static_cast<size_t>(input)].Name()), "A2");
  EXPECT_EQ(std::string(c.pins[static_cast<size_t>(output)].Name()), "Y2");
  EXPECT_EQ(FindPathPins(c, 3), (std::pair<int, int>{0, 3}));
  EXPECT_EQ(HitPin(c, 40, 24), 0);  // A1's square around (40, 24) in model units
  EXPECT_EQ(HitPin(c, 11, 8), 2);   // EN at grid (1, 1)
  EXPECT_EQ(HitPin(c, 12, 8), -1);  // its right edge is not in it
  DeletePin(c, 0);
  EXPECT_EQ(Kinds(c), "ieoo");
}

}  // namespace
