// The lines of the Statistics dialog: the program's build date, the machine's memory, the
// VU6RUZI variable, and facts about the current circuit and its last run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class Circuit;

// What the analysis window of the current circuit knows of its last run.
struct StatisticsRun {
  double setupTime = 0.0;
  double runTime = 0.0;
  int analogNodes = 0;
  int digitalNodes = 0;
  // Points of the first analog data row in the last run; none when no run was made.
  std::optional<int> analogDataPoints;
  // Every data row of the waveform store by name, with its number of points.
  std::vector<std::pair<std::string, int>> dataRows;
  int totalIterations = 0;
  int rejectedSolutions = 0;
  int totalSolutions = 0;
};

struct StatisticsFacts {
  std::string buildDate;
  uint64_t totalMemory = 0;      // bytes
  uint64_t availableMemory = 0;  // bytes
  std::optional<std::string> dataVariable;  // VU6RUZI, when set
  // The circuit whose components are counted: the current circuit, else the topmost schematic;
  // null for none.
  const Circuit* circuit = nullptr;
  // Set when a current circuit with its analysis window exists.
  std::optional<StatisticsRun> run;
};

// The program's own facts: build date, memory and the environment variable.
StatisticsFacts ProgramStatisticsFacts();

// The lines in the order they are shown. With a run, the run-time count of every component kind
// (ComponentKindCounts) is counted again over the circuit.
std::vector<std::string> StatisticsLines(const StatisticsFacts& facts);

// The number of parts of a circuit: component items with a definition that is not NULL and that
// do more than join wires.
int CountCircuitComponents(const Circuit& circuit);
