// A run-data record filled from the engine's values and put back: the solution, the digital node
// states packed four to a double, and the tail values come back where they were read.
#include "plots/run_data_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(RunDataRecord, AReplayPutsTheDigitalStatesBackWhereTheGraphsReadThem) {
  std::vector<double> solution = {1.5, -2.0};
  // Five states: one more than a double holds, so the record carries two doubles of them.
  std::vector<uint16_t> states = {504, 507, 508, 3, 505};
  double tail = 7.0;
  RunDataRecordLayout layout;
  for (double& v : solution) layout.head.push_back(&v);
  for (const uint16_t& s : states) layout.digital.push_back(&s);
  layout.digital.push_back(nullptr);  // a node without a state address
  layout.tail.push_back(&tail);
  ASSERT_EQ(layout.DigitalDoubles(), 2u);

  std::vector<double> record(layout.RecordDoubles());
  FillRunDataRecord(layout, 1e-6, 1.0, record);
  const std::vector<uint16_t> saved = states;
  // The run goes on: every value changes before the point is replayed.
  solution = {0.0, 0.0};
  for (uint16_t& s : states) s = 0;
  tail = 0.0;

  double x = 0.0, mode = 0.0;
  ApplyRunDataRecord(layout, record, x, mode);
  EXPECT_EQ(x, 1e-6);
  EXPECT_EQ(mode, 1.0);
  EXPECT_EQ(solution, (std::vector<double>{1.5, -2.0}));
  EXPECT_EQ(states, saved);
  EXPECT_EQ(tail, 7.0);
}

}  // namespace
