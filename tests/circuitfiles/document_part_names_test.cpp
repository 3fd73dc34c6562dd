#include <gtest/gtest.h>

#include <string>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/library_component.h"
#include "circuit/part_renaming.h"
#include "circuitfiles/circuit_document.h"

namespace {

// Renaming the parts of a circuit held by a document reaches the analyses' texts and the plot
// windows kept with it.
TEST(DocumentPartNamesTest, RenamingReachesLimitsRowsSteppingAndPlots) {
  LibraryComponent resistor;
  resistor.definition = 2;
  LibraryComponent source;
  source.definition = 1;
  CircuitDocument d;
  auto place = [&](LibraryComponent& component, int y, const char* part) {
    SchematicItem* item = d.circuit.NewComponentObject();
    item->kind = kItemComponent;
    item->component = &component;
    item->y1 = y;
    SetAttribute(d.circuit, *item, kAttrPart, part);
  };
  place(resistor, 20, "R1");   // becomes R2
  place(resistor, 10, "R7");   // becomes R1
  place(source, 30, "VIN");    // becomes V1
  LibraryComponent switch_kind;
  switch_kind.definition = 12;  // no SPICE letter
  place(switch_kind, 40, "SW");  // becomes Part1

  AnalysisSetups& a = d.analyses;
  WaveformRow row;
  InitWaveformRow(row);
  row.xExpression = "I(R7)";
  row.yExpression = "V(R1)+R10";
  a.kinds[kKindTransient].rows.push_back(row);
  a.kinds[kKindAc].limits[kAcNoiseInput] = "VIN";
  a.kinds[kKindAc].limits[kAcFrequencyRange] = "R1";  // not a text that names parts
  a.kinds[kKindDc].limits[kDcVariable1Name] = "VIN";
  a.kinds[kKindDc].limits[kDcVariable2Name] = "R7";
  a.kinds[kKindDc].stepping.entries[0] = {"R1", "Value", "1", "2", "1", kStepOn | kStepComponent};
  a.kinds[kKindDc].stepping.entries[1] = {"R1", "", "1", "2", "1", kStepOn | kStepSymbolic};
  // 51 characters after renaming are cut to 49; 50 are kept.
  const std::string ones(44, '1');
  d.analysisFile.performanceWindows.push_back(
      {kKindTransient,
       {{"[Performance]", {"Analysis=Transient", "Title=Rise of R7"}},
        {"[AObject]", {"Text=R7"}},
        {"[Performance WaveForm]", {"Expression=V(R1)", "Boolean=SW+1" + ones, "Title=R1"}},
        {"[Performance WaveForm]", {"Boolean=SW*" + ones}}}});
  d.analysisFile.monteCarloWindows.push_back({kKindAc, {{"[Monte Carlo]", {"Title=R7", "Boolean=R1"}}}});

  RenameParts(d.circuit);

  EXPECT_EQ(a.kinds[kKindTransient].rows[0].xExpression, "I(R1)");
  EXPECT_EQ(a.kinds[kKindTransient].rows[0].yExpression, "V(R2)+R10");
  EXPECT_EQ(a.kinds[kKindAc].limits[kAcNoiseInput], "V1");
  EXPECT_EQ(a.kinds[kKindAc].limits[kAcFrequencyRange], "R1");
  EXPECT_EQ(a.kinds[kKindDc].limits[kDcVariable1Name], "V1");
  EXPECT_EQ(a.kinds[kKindDc].limits[kDcVariable2Name], "R1");
  EXPECT_EQ(a.kinds[kKindDc].stepping.entries[0].name, "R2");
  EXPECT_EQ(a.kinds[kKindDc].stepping.entries[1].name, "R1");
  const auto& performance = d.analysisFile.performanceWindows[0].sections;
  EXPECT_EQ(performance[0].lines[1], "Title=Rise of R1");
  EXPECT_EQ(performance[1].lines[0], "Text=R7");
  EXPECT_EQ(performance[2].lines[0], "Expression=V(R2)");
  EXPECT_EQ(performance[2].lines[1], "Boolean=" + ("Part1+1" + ones).substr(0, 49));
  // A Title in a plot specification section is no window title.
  EXPECT_EQ(performance[2].lines[2], "Title=R1");
  EXPECT_EQ(performance[3].lines[0], "Boolean=Part1*" + ones);
  const auto& monte_carlo = d.analysisFile.monteCarloWindows[0].sections[0].lines;
  EXPECT_EQ(monte_carlo[0], "Title=R1");
  EXPECT_EQ(monte_carlo[1], "Boolean=R2");
  EXPECT_TRUE(d.modified);
}

}  // namespace
