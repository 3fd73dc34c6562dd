/*
 * Fills a StatisticsFacts by hand and compares the complete list of lines made from it, so both
 * the wording and the order of the lines are fixed here.
 */
#include "app/statistics_lines.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "circuit/circuit.h"
#include "circuit/component_definition.h"
#include "circuit/library_component.h"
#include "core/program_state.h"

namespace {

TEST(StatisticsLinesTest, ARunAddsItsTimesNodesDataRowsKindCountsAndCounters) {
  ResetProgramState();
  // Declared before the circuit so that it outlives the items that point to it; its definition
  // number 1 makes them count under ComponentDefinitions[1].
  LibraryComponent resistor;
  resistor.definition = 1;
  Circuit circuit;
  for (int i = 0; i < 3; ++i) {
    SchematicItem* item = circuit.NewComponentObject();
    item->component = &resistor;
  }
  StatisticsFacts facts;
  facts.buildDate = "Dec 14 2026";
  // 3 * 1048576 + 524288 bytes are 3.5 times 1048576, which has to print as 3.500 MEG.
  facts.totalMemory = 3 * 1048576ULL + 524288ULL;
  facts.availableMemory = 1048576ULL;
  facts.circuit = &circuit;
  StatisticsRun run;
  run.setupTime = 0.25;
  run.runTime = 1.5;
  run.analogNodes = 4;
  run.digitalNodes = 0;
  run.analogDataPoints = 81;
  // The expected line keeps the first 25 characters of the long name.
  run.dataRows = {{"V(OUT)", 81}, {"a very long waveform name that is cut", 7}};
  run.totalIterations = 300;
  run.rejectedSolutions = 2;
  run.totalSolutions = 83;
  facts.run = run;
  const std::string resistor_name = ComponentDefinitions[1].displayName;
  const std::vector<std::string> expected = {
      "Executable date = Dec 14 2026",
      "RAM memory installed = 3.500 MEG",
      "RAM memory Available = 1.000 MEG",
      "Setup Time = 0.25",
      "Run Time = 1.5",
      "Analog Nodes = 4",
      "Digital Nodes = 0",
      "Analog Data Points = 81",
      "V(OUT) = 81 Data Pts",
      "a very long waveform name = 7 Data Pts",
      "Components = 3",
      resistor_name + " = 3",
      "Total Iterations=300",
      "Rejected Solutions=2",
      "Total Solutions=83",
  };
  EXPECT_EQ(StatisticsLines(facts), expected);
  EXPECT_EQ(ComponentKindCounts[1], 3);

  // Only this optional count is emptied while the run itself stays, so the line has to disappear
  // on account of the one field.
  facts.run->analogDataPoints.reset();
  const std::vector<std::string> without_run = StatisticsLines(facts);
  EXPECT_EQ(std::count(without_run.begin(), without_run.end(), "Analog Data Points = 81"), 0)
      << "no line for a store without a run";
  ResetProgramState();
}

}  // namespace
