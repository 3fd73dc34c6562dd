/*
 * Checks reading a component value file into a list of values and picking the list value nearest
 * to a target. The text is read in sections, digits are multiplied by multipliers, and removals
 * and additions adjust the result, which LoadValueFile puts into a ComponentValueFile for
 * NearestValue to search. Failures return 15055 and show a message, which the fixture's sink
 * records.
 */
#include "filter/component_value_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/message_routes.h"
#include "core/recording_message_sink.h"
#include "tests/support/temporary_folder.h"

namespace {

class ValueFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMessageRoutes();
    ProgramMessageRoutes().sink = &sink_;
  }
  // Runs while sink_ still exists, since the routes hold its address.
  void TearDown() override { ResetMessageRoutes(); }
  RecordingMessageSink sink_;
};

}  // namespace

TEST_F(ValueFileTest, ProductsInFileOrderLessRemovedThenAdds) {
  ValueFileContents contents;
  ASSERT_EQ(ReadValueFileText("Tolerance\r\n5%\r\nDigits\r\n1\r\n2\r\n5\r\nMultipliers\r\n10\r\n"
                              "100\r\n1k\r\nRemove\r\n20\r\nAdd\r\n20\r\n",
                              "e3.res", contents),
            0);
  // Each digit runs through all the multipliers before the next digit starts. 2 * 10 = 20 is
  // removed from its place, then added again at the end, because additions come after removals.
  EXPECT_EQ(contents.Values, (std::vector<double>{10, 100, 1000, 200, 2000, 50, 500, 5000, 20}));
  EXPECT_EQ(contents.Tolerance, "5%");
  ASSERT_EQ(ReadValueFileText("  digits\n 1\n2*3\n\nADD\n7\n", "x.res", contents), 0);
  // Headings match in any case, leading and empty lines may be blank, and an entry may be an
  // expression: 2*3 gives 6. With no multipliers the digits stand as they are.
  EXPECT_EQ(contents.Values, (std::vector<double>{1, 6, 7}));
  // The same contents object held 5% before, so a file without a tolerance sets 1% rather than
  // keeping the old one.
  EXPECT_EQ(contents.Tolerance, "1%");
  EXPECT_TRUE(sink_.Messages().empty());
}

// A bad line is refused with a message naming it, and no list comes out.
TEST_F(ValueFileTest, MalformedFilesAreRefusedWithTheirLine) {
  struct Case {
    const char* text;
    int line;
  };
  // 300 ones still fit a double, at about 1.1e299, while 400 ones exceed its range; both lines
  // must be refused.
  const std::string long_line(300, '1');
  const std::string huge = "Digits\n" + std::string(400, '1') + "\n";
  const Case cases[] = {
      {"Digits\n1\nabc(\n", 3},
      {"Digits\n1\n-5\n", 3},
      {"Multipliers\n0\n", 2},
      {"Add\n1e60\n", 2},
      {"Remove\n1/0\n", 2},
      {"Digits\n\n\n2+\n", 4},
      {"Digits\n1\n2\r\nAdd\n\x01\x02\n", 5},
  };
  for (const Case& c : cases) {
    // Starts an empty record, so the single message expected below belongs to this row.
    sink_ = RecordingMessageSink();
    ProgramMessageRoutes().sink = &sink_;
    ValueFileContents contents;
    // A marker value: a refused text must leave the caller's list untouched.
    contents.Values = {42};
    EXPECT_EQ(ReadValueFileText(c.text, "bad.res", contents), 15055) << c.text;
    EXPECT_EQ(contents.Values, std::vector<double>{42}) << c.text;
    ASSERT_EQ(sink_.Messages().size(), 1u) << c.text;
    EXPECT_EQ(sink_.Messages()[0].message_id, 31030);
    EXPECT_NE(sink_.Messages()[0].text.find("Line " + std::to_string(c.line) + " "),
              std::string::npos)
        << sink_.Messages()[0].text;
  }
  ValueFileContents contents;
  EXPECT_EQ(ReadValueFileText("Digits\n" + long_line + "\n", "long.res", contents), 15055);
  EXPECT_EQ(ReadValueFileText(huge, "huge.res", contents), 15055);
  // Too many products: 400 digits times 300 multipliers.
  std::string many = "Digits\n";
  // Each line is valid by itself, but 400 * 300 makes 120000 products. No single line is at fault,
  // hence message 31031 instead of the one naming a line.
  for (int k = 1; k <= 400; ++k) many += std::to_string(k) + "\n";
  many += "Multipliers\n";
  for (int k = 1; k <= 300; ++k) many += std::to_string(k) + "\n";
  EXPECT_EQ(ReadValueFileText(many, "many.res", contents), 15055);
  EXPECT_EQ(sink_.Messages().back().message_id, 31031);
}

TEST_F(ValueFileTest, NearestValuesFromAnE12File) {
  TemporaryFolder folder;
  const std::string name = folder.path() + "/e12.res";
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // load.
  std::ofstream(name) << "Tolerance\n10%\nDigits\n1.0\n1.2\n1.5\n1.8\n2.2\n2.7\n3.3\n3.9\n4.7\n"
                         "5.6\n6.8\n8.2\nMultipliers\n1\n10\n100\n1k\n10k\n";
  ComponentValueFile file(ComponentValueKind::Resistor);
  file.Exact = 0;
  file.FileName = name;
  ASSERT_EQ(LoadValueFile(file), 0);
  // 12 digits times 5 multipliers.
  EXPECT_EQ(file.ValueCount, 60);
  EXPECT_EQ(file.Tolerance, "10%");
  struct Case {
    double target;
    double nearest;
  };
  // The smaller difference wins: 2.4 is 0.2 from 2.2 and 0.3 from 2.7, while 2.5 is the other way
  // round. Targets of 0 and below come back unchanged.
  for (const Case c : {Case{1000, 1000}, Case{4600, 4700}, Case{15900, 15000}, Case{2.4, 2.2},
                       Case{2.5, 2.7}, Case{0, 0}, Case{-5, -5}}) {
    double value = -1;
    EXPECT_EQ(NearestValue(file, value, c.target), 0) << c.target;
    EXPECT_DOUBLE_EQ(value, c.nearest) << c.target;
  }
  double value = 0;
  EXPECT_EQ(NearestValue(file, value, 1e6), 15055);  // 82k is far more than 10 % away
  EXPECT_EQ(sink_.Messages().back().message_id, 13649);

  // A bad file keeps the list that was loaded.
  std::ofstream(name) << "Digits\nnot a value(\n";
  EXPECT_EQ(LoadValueFile(file), 15055);
  EXPECT_EQ(file.ValueCount, 60);
  // A missing file changes nothing and says nothing.
  const std::size_t shown = sink_.Messages().size();
  file.FileName = folder.path() + "/missing.res";
  EXPECT_EQ(LoadValueFile(file), 0);
  EXPECT_EQ(file.ValueCount, 60);
  EXPECT_EQ(sink_.Messages().size(), shown);
}

TEST_F(ValueFileTest, EqualDistancesKeepTheEarlierValue) {
  ComponentValueFile file(ComponentValueKind::Capacitor);
  file.Exact = 0;
  // The list is set directly, without a file. 1.5 lies 0.5 from both 1 and 2, so only the order in
  // the list decides.
  file.Values = {1, 2, 3};
  double value = 0;
  NearestValue(file, value, 1.5);  // a third away: the value comes with a message
  EXPECT_EQ(value, 1);
  file.Values = {2};
  // 2.2 is 0.2 away from the only value and accepted; 2.3 is 0.3 away and refused, so the limit
  // lies between them.
  EXPECT_EQ(NearestValue(file, value, 2.2), 0);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(NearestValue(file, value, 2.3), 15055);
}
