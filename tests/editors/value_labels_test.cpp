#include "editors/schematic/value_labels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "core/error_codes.h"
#include "core/key_value_file.h"
#include "tests/netlist/schematic_circuit_fixture.h"
#include "tests/support/temporary_folder.h"

namespace {

class ValueLabelsTest : public SchematicCircuitTest {
 protected:
  // The labels of a part, in build order.
  std::vector<ValueLabel> LabelsOf(const SchematicItem& part) const {
    std::vector<ValueLabel> of;
    for (const ValueLabel& label : labels_) {
      if (label.item == &part) of.push_back(label);
    }
    return of;
  }
  // The current label of a part, or null.
  const ValueLabel* CurrentLabel(const SchematicItem& part) const {
    for (const ValueLabel& label : labels_) {
      if (label.item == &part && (label.kind & kValueCurrent) != 0) return &label;
    }
    return nullptr;
  }

  std::vector<ValueLabel> labels_;
  TemporaryFolder folder_;
};

// V1 and R4 feed node 1; R1, R2 and R3 run in series from it to ground. The series chain's
// current is shown once, at R1, the first of the chain; R2 and R3 keep theirs hidden.
TEST_F(ValueLabelsTest, ACurrentSharedInSeriesIsShownAtTheFirstPartOnly) {
  SchematicItem& v1 = V("V1", 1, 0, "10");
  SchematicItem& r4 = R("R4", 1, 0, "1k");
  SchematicItem& r1 = R("R1", 1, 2, "1k");
  SchematicItem& r2 = R("R2", 2, 3, "2k");
  SchematicItem& r3 = R("R3", 3, 0, "2k");
  ASSERT_EQ(Build(), kOk) << LastMessageText();
  ASSERT_EQ(OperatingPoint(), kOk) << LastMessageText();
  BuildSchematicValueLabels(labels_, circuit_, state_);

  struct Case {
    const SchematicItem* part;
    bool hidden;
    double amps;  // magnitude
  };
  const Case cases[] = {{&v1, false, 10.0 / 1e3 + 10.0 / 5e3},
                        {&r4, false, 10.0 / 1e3},
                        {&r1, false, 10.0 / 5e3},
                        {&r2, true, 10.0 / 5e3},
                        {&r3, true, 10.0 / 5e3}};
  for (const Case& c : cases) {
    const std::string part = GetAttributeValue(c.part, kAttrPart);
    const ValueLabel* current = CurrentLabel(*c.part);
    ASSERT_NE(current, nullptr) << part;
    EXPECT_EQ((current->kind & kValueHiddenCurrent) != 0, c.hidden) << part;
    EXPECT_NEAR(std::fabs(current->value), c.amps, 1e-9) << part;
    EXPECT_EQ(ValueLabelText(*current, true, false, false).empty(), c.hidden) << part;
  }
  // A resistor dissipates, a source generates: R1 carries 2 mA through 1k.
  const std::vector<ValueLabel> r1_labels = LabelsOf(r1);
  ASSERT_EQ(r1_labels.size(), 2u);
  EXPECT_EQ(r1_labels[1].kind, kValueDissipatedPower);
  EXPECT_NEAR(r1_labels[1].value, 4e-3, 1e-9);
  const std::vector<ValueLabel> v1_labels = LabelsOf(v1);
  ASSERT_EQ(v1_labels.size(), 2u);
  EXPECT_EQ(v1_labels[1].kind, kValueGeneratedPower);
  EXPECT_NEAR(std::fabs(v1_labels[1].value), 10.0 * 12e-3, 1e-9);
}

// A label the user moved keeps its displacement when the next run builds the labels anew.
TEST_F(ValueLabelsTest, AMovedLabelKeepsItsOffsetThroughTheNextBuild) {
  R("R1", 1, 0, "1k");
  SchematicItem& v1 = V("V1", 1, 0, "5");
  ASSERT_EQ(Build(), kOk) << LastMessageText();
  ASSERT_EQ(OperatingPoint(), kOk) << LastMessageText();
  BuildSchematicValueLabels(labels_, circuit_, state_);
  ASSERT_EQ(labels_.size(), 4u);
  labels_[3].dx = 16;
  labels_[3].dy = -8;
  const uint32_t kind = labels_[3].kind;
  ASSERT_EQ(labels_[3].item, &v1);
  BuildSchematicValueLabels(labels_, circuit_, state_);
  ASSERT_EQ(labels_.size(), 4u);
  EXPECT_EQ(labels_[3].item, &v1);
  EXPECT_EQ(labels_[3].kind, kind);
  EXPECT_EQ(labels_[3].dx, 16);
  EXPECT_EQ(labels_[3].dy, -8);
  EXPECT_EQ(labels_[0].dx, 0);
  // Taken over by component and kind when the order changed: a read file's labels.
  std::vector<ValueLabel> previous = {labels_[3]};
  std::vector<ValueLabel> rebuilt;
  AddValueLabel(rebuilt, previous, kind, 1.0, 0.0, 0, 0, 0, nullptr);
  AddValueLabel(rebuilt, previous, kind, 1.0, 0.0, 0, 0, 0, &v1);
  EXPECT_EQ(rebuilt[0].dx, 0);
  EXPECT_EQ(rebuilt[1].dx, 16);
}

// A transformer shows two stored powers and two currents: the primary's (third and fourth pins)
// first. At the operating point the windings are shorts: the primary carries V1 / R1 (shown at V1,
// the first of the series of V1, R1 and the primary), the secondary nothing.
TEST_F(ValueLabelsTest, ATransformerShowsItsTwoWindings) {
  V("V1", 1, 0, "5");
  R("R1", 1, 2, "1k");
  SchematicItem& x1 = Part(10, "X1", {3, 0, 2, 0}, "1m,1m,0.99");
  R("R2", 3, 0, "1k");
  ASSERT_EQ(Build(), kOk) << LastMessageText();
  ASSERT_EQ(OperatingPoint(), kOk) << LastMessageText();
  BuildSchematicValueLabels(labels_, circuit_, state_);
  const std::vector<ValueLabel> windings = LabelsOf(x1);
  ASSERT_EQ(windings.size(), 4u);
  const uint32_t kinds[] = {kValueStoredPower, kValueCurrent | kValueHiddenCurrent, kValueStoredPower, kValueCurrent};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(windings[i].kind, kinds[i]) << i;
  EXPECT_NEAR(std::fabs(windings[1].value), 5e-3, 1e-9);
  EXPECT_NEAR(windings[3].value, 0.0, 1e-9);
  // The fixture's pins stand one above the other, 4 grid steps apart, at the part's x: the
  // stored powers at the third and the first pin, the currents beside the windings' middles.
  const int x = x1.x1 * 8;
  const int y = x1.y1 * 8;
  EXPECT_EQ(std::make_pair(windings[0].x, windings[0].y), std::make_pair(x, y + 64));
  EXPECT_EQ(std::make_pair(windings[1].x, windings[1].y), std::make_pair(x - 32, y + 8 * 10 - 5));
  EXPECT_EQ(std::make_pair(windings[2].x, windings[2].y), std::make_pair(x, y));
  EXPECT_EQ(std::make_pair(windings[3].x, windings[3].y), std::make_pair(x + 8, y + 8 * 2 - 4));
}

// A current source shows its own current; the resistor in series with it keeps the same current
// hidden. (A resistor given 0 ohms is loaded with the least resistance the options allow, so it
// has a current like any other.)
TEST_F(ValueLabelsTest, ACurrentSourceShowsItsCurrent) {
  SchematicItem& i1 = I("I1", 0, 1, "2m");
  SchematicItem& r1 = R("R1", 1, 2, "0");
  R("R2", 2, 0, "1k");
  ASSERT_EQ(Build(), kOk) << LastMessageText();
  ASSERT_EQ(OperatingPoint(), kOk) << LastMessageText();
  BuildSchematicValueLabels(labels_, circuit_, state_);
  const ValueLabel* source = CurrentLabel(i1);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->kind, kValueCurrent);
  EXPECT_NEAR(std::fabs(source->value), 2e-3, 1e-12);
  const ValueLabel* series = CurrentLabel(r1);
  ASSERT_NE(series, nullptr);
  EXPECT_EQ(series->kind, kValueCurrent | kValueHiddenCurrent);
  EXPECT_NEAR(std::fabs(series->value), 2e-3, 1e-9);
}

TEST(ValueLabelTextTest, TheDisplaysChooseWhatALabelShows) {
  ValueLabel current;
  current.kind = kValueCurrent;
  current.value = -2e-3;
  ValueLabel positive = current;
  positive.value = 2e-3;
  // A current is shown as its magnitude.
  EXPECT_FALSE(ValueLabelText(current, true, false, false).empty());
  EXPECT_EQ(ValueLabelText(current, true, false, false), ValueLabelText(positive, true, false, false));
  EXPECT_EQ(ValueLabelText(current, false, true, true), "");

  ValueLabel bjt;
  bjt.kind = kValueDissipatedPower | kValueStoredPower | kValueCondition;
  bjt.value = 1.5e-3;
  bjt.storedPower = 0.0;
  bjt.condition = 1;
  struct Case {
    bool power, condition;
    std::vector<std::string> prefixes;  // the lines' beginnings, in order
  };
  const Case cases[] = {{true, true, {"pd=", "SAT"}}, {true, false, {"pd="}}, {false, true, {"SAT"}}, {false, false, {}}};
  for (const Case& c : cases) {
    const std::string text = ValueLabelText(bjt, true, c.power, c.condition);
    std::vector<std::string> lines;
    for (size_t from = 0; !text.empty();) {
      const size_t end = text.find("\r\n", from);
      lines.push_back(text.substr(from, end - from));
      if (end == std::string::npos) break;
      from = end + 2;
    }
    ASSERT_EQ(lines.size(), c.prefixes.size()) << text;
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind(c.prefixes[i], 0), 0u) << text;
  }
  // A stored power is shown once it is not zero; an unknown condition shows nothing.
  bjt.storedPower = 1e-6;
  bjt.condition = 9;
  EXPECT_NE(ValueLabelText(bjt, false, true, true).find("\r\nps="), std::string::npos);
  EXPECT_EQ(ValueLabelText(bjt, false, false, true), "");
}

// The file keeps moved labels by part name: read back, each finds its component again (case
// ignored); a label of a part no longer in the circuit, and one never moved, are not written; a
// line whose part the circuit lacks is dropped.
TEST_F(ValueLabelsTest, ConditionOffsetsKeepMovedLabelsByPartName) {
  SchematicItem& r1 = R("R1", 1, 0, "1k");
  SchematicItem& r2 = R("R2", 1, 0, "1k");
  SchematicItem gone;
  std::vector<ValueLabel> labels(3);
  labels[0] = ValueLabel{kValueCurrent, 0.0, 0.0, 8, 16, 16, 0, 1, 0, &r1, {}};
  labels[1] = ValueLabel{kValueDissipatedPower, 0.0, 0.0, 24, 32, 0, 0, 1, 0, &r2, {}};
  labels[2] = ValueLabel{kValueCurrent, 0.0, 0.0, 0, 0, 5, 5, 1, 0, &gone, {}};
  const std::string path = folder_.Path("offsets.cir");
  {
    IOKEYS file;
    ASSERT_EQ(file.OpenWrite(path), 0);
    EXPECT_EQ(ConditionOffsetsSection(file, labels, circuit_), 0);
    file.WriteKeyText("Offset", "r2,4,24,32,-3,7");
    file.WriteKeyText("Offset", "R9,8,1,2,3,4");
    file.WriteKeyText("Other", "R1,8,1,2,3,4");
    ASSERT_EQ(file.Close(), 0);
  }
  std::vector<ValueLabel> read;
  {
    IOKEYS file;
    ASSERT_EQ(file.OpenRead(path), 0);
    std::string header;
    file.NextKeyLine(header);
    EXPECT_EQ(file.section_name(), "[Condition Offsets]");
    EXPECT_EQ(ConditionOffsetsSection(file, read, circuit_), 0);
    file.Close();
  }
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].item, &r1);
  EXPECT_EQ(read[0].kind, kValueCurrent);
  EXPECT_EQ(read[0].x, 8);
  EXPECT_EQ(read[0].y, 16);
  EXPECT_EQ(read[0].dx, 16);
  EXPECT_EQ(read[0].dy, 0);
  EXPECT_EQ(read[1].item, &r2);
  EXPECT_EQ(read[1].kind, kValueDissipatedPower);
  EXPECT_EQ(read[1].dx, -3);
  EXPECT_EQ(read[1].dy, 7);
}

}  // namespace
