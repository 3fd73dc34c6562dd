// The check after each transient, AC and DC run of the graphs that plot a difference function:
// DIFD graphs lose the differences shorter than their tolerance, and while a batch run logs,
// each point that shows a difference is written to the log.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct CRPNHeader;

// A graph marked as plotting a difference, as the plot view keeps it.
struct DifferenceGraph {
  bool digital = false;                     // a digital graph: its values are state codes
  const CRPNHeader* yExpression = nullptr;  // the compiled Y expression
  std::string xText;                        // the X and Y expression texts
  std::string yText;
  std::vector<double>* x = nullptr;         // the stored points
  std::vector<double>* y = nullptr;
  size_t runStart = 0;                      // the current run's first point
  size_t reportCursor = 0;                  // the first point not yet looked at for the log
};

// The most lines one check writes to the log, over all graphs.
constexpr int kMostDifferenceLines = 20;

// The tolerance of a DIFD graph (the value of the op just before its DIFD op), or a negative
// value when the expression holds no DIFD.
double DifferenceTolerance(const CRPNHeader& expr);

// Drops from a DIFD graph's current run each level that lasted less than the tolerance (a level
// that began the run stays), so the level before it goes on. Returns true when a point was
// dropped (the plots then need a redraw).
bool CompactDigitalDifferences(DifferenceGraph& graph, double tolerance);

// Compacts every digital DIFD graph; then, when `log` is given, writes for each point from a
// graph's report cursor that shows a difference (the level 1 for digital graphs, the value 1 for
// analog ones) the line "<circuit> At <X text> = <x>, <Y text> generated an error." (at most 20
// lines), and moves the cursors to the end. Returns true when the plots need a redraw.
bool ReportWaveformDifferences(std::span<DifferenceGraph> graphs, std::string_view circuit_name,
                               const std::function<void(const std::string& line)>& log);
