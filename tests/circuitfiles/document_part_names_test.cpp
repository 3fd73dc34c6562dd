/*
 * Checks that renaming the parts of a circuit also rewrites the expressions, names and titles that
 * the surrounding document keeps outside the circuit. The test places four parts, fills analysis
 * limits, waveform rows, stepping entries and three kinds of plot windows with the old names,
 * calls RenameParts once and compares every text. Two renamings overlap, since R7 becomes R1 while
 * R1 becomes R2, so texts changed in sequence instead of all at once would come out wrong.
 */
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
  // The definition number decides the letter of the new name: 2 gives R, 1 gives V, and 12 falls
  // back to Part.
  LibraryComponent resistor;
  resistor.definition = 2;
  LibraryComponent source;
  source.definition = 1;
  CircuitDocument d;
  // The y position matters because numbering follows it and not the order of creation. The part at
  // y 10 becomes R1 although the one at y 20 was placed first.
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
  // R10 begins with R1 but is a different name and must stay, so matching has to work on whole
  // names.
  row.yExpression = "V(R1)+R10";
  a.kinds[kKindTransient].rows.push_back(row);
  a.kinds[kKindAc].limits[kAcNoiseInput] = "VIN";
  a.kinds[kKindAc].limits[kAcFrequencyRange] = "R1";  // not a text that names parts
  a.kinds[kKindDc].limits[kDcVariable1Name] = "VIN";
  a.kinds[kKindDc].limits[kDcVariable2Name] = "R7";
  // The two entries differ in their kind: the component step names a part and becomes R2, while
  // the symbolic step names a symbol that merely looks like one and stays R1.
  a.kinds[kKindDc].stepping.entries[0] = {"R1", "Value", "1", "2", "1", kStepOn | kStepComponent};
  a.kinds[kKindDc].stepping.entries[1] = {"R1", "", "1", "2", "1", kStepOn | kStepSymbolic};
  // 51 characters after renaming are cut to 49; 50 are kept.
  const std::string ones(44, '1');
  PerformanceWindowRecord performance;
  performance.title = "Rise of R7";
  performance.objects = {{"[AObject]", {"Text=R7"}}};
  performance.curves.resize(2);
  performance.curves[0].expression = "V(R1)";
  performance.curves[0].boolean = "SW+1" + ones;
  performance.curves[1].boolean = "SW*" + ones;
  d.analysisFile.performanceWindows.push_back(performance);
  MonteCarloWindowRecord monte_carlo;
  monte_carlo.kind = kKindAc;
  monte_carlo.title = "R7";
  monte_carlo.spec.boolean = "R1";
  d.analysisFile.monteCarloWindows.push_back(monte_carlo);
  Graph3DWindowRecord graph3d;
  graph3d.kind = kKindAc;
  graph3d.title = "R7";
  graph3d.plotSpec.expression = "V(R1)";
  graph3d.objects = {{"[AObject]", {"Text=R7"}}};
  d.analysisFile.graph3dWindows.push_back(graph3d);

  // Only the circuit is passed, yet the document around it has to follow. The reference a still
  // refers to the same setups afterwards.
  RenameParts(d.circuit);

  // R7 must end as R1. Replacing R7 first and R1 afterwards would carry it on to R2.
  EXPECT_EQ(a.kinds[kKindTransient].rows[0].xExpression, "I(R1)");
  EXPECT_EQ(a.kinds[kKindTransient].rows[0].yExpression, "V(R2)+R10");
  EXPECT_EQ(a.kinds[kKindAc].limits[kAcNoiseInput], "V1");
  EXPECT_EQ(a.kinds[kKindAc].limits[kAcFrequencyRange], "R1");
  EXPECT_EQ(a.kinds[kKindDc].limits[kDcVariable1Name], "V1");
  EXPECT_EQ(a.kinds[kKindDc].limits[kDcVariable2Name], "R1");
  EXPECT_EQ(a.kinds[kKindDc].stepping.entries[0].name, "R2");
  EXPECT_EQ(a.kinds[kKindDc].stepping.entries[1].name, "R1");
  const PerformanceWindowRecord& performance_after = d.analysisFile.performanceWindows[0];
  EXPECT_EQ(performance_after.title, "Rise of R1");
  // Graphic objects name no parts.
  EXPECT_EQ(performance_after.objects[0].lines[0], "Text=R7");
  EXPECT_EQ(performance_after.curves[0].expression, "V(R2)");
  EXPECT_EQ(performance_after.curves[0].boolean, ("Part1+1" + ones).substr(0, 49));
  EXPECT_EQ(performance_after.curves[1].boolean, "Part1*" + ones);
  EXPECT_EQ(d.analysisFile.monteCarloWindows[0].title, "R1");
  EXPECT_EQ(d.analysisFile.monteCarloWindows[0].spec.boolean, "R2");
  const Graph3DWindowRecord& graph3d_after = d.analysisFile.graph3dWindows[0];
  EXPECT_EQ(graph3d_after.title, "R1");
  EXPECT_EQ(graph3d_after.plotSpec.expression, "V(R2)");
  EXPECT_EQ(graph3d_after.objects[0].lines[0], "Text=R7");
  EXPECT_TRUE(d.modified);
}

}  // namespace
