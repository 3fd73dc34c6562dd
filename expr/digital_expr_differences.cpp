/*
 * Removes short-lived levels from digital difference graphs and logs the points that still show a
 * difference. ReportWaveformDifferences takes each graph's tolerance from its compiled expression,
 * compacts the stored points in place, and then logs from the graph's report cursor. Compaction
 * has to come first, so that dropped points are not logged.
 */
#include "expr/digital_expr_differences.h"

#include "expr/expr_compiled.h"
#include "expr/expr_logic_tables.h"
#include "expr/expr_opcodes.h"
#include "core/number_parse.h"
#include "core/text_format.h"

namespace {

int LevelOf(double state) { return static_cast<int>(ClampToUnsigned(state)) & 7; }

bool ShowsDifference(const DifferenceGraph& graph, double value) {
  return graph.digital ? LevelOf(value) == kDigitalLevelHigh : value == 1.0;
}

}  // namespace

double DifferenceTolerance(const CRPNHeader& expr) {
  for (size_t i = 1; i < expr.ops.size(); ++i) {
    if (expr.ops[i].opcode == kOpDifd) {
      const ExprOp& before = expr.ops[i - 1];
      // A tolerance that is not a plain constant counts as 0, which still marks the graph as DIFD;
      // the -1 below means there is none.
      return before.opcode == kOpConstant ? before.operand.re : 0.0;
    }
  }
  return -1.0;
}

// With tolerance 5, x = 0, 10, 12, 20 and levels 0, 1, 0, 0, the level 1 lasts 12 - 10 = 2 and
// goes, leaving x = 0, 12, 20. A short level still running at the last point stays, since only a
// later change of level measures it.
bool CompactDigitalDifferences(DifferenceGraph& graph, double tolerance) {
  std::vector<double>& x = *graph.x;
  std::vector<double>& y = *graph.y;
  const size_t count = std::min(x.size(), y.size());
  const size_t first = graph.runStart;
  if (first >= count) return false;
  bool dropped = false;
  size_t write = first + 1;     // points before it are kept
  size_t level_start = first;   // the kept point where the last kept level began
  for (size_t read = first + 1; read < count; ++read) {
    // A level that lasted less than the tolerance is dropped, unless it began the run; the level
    // before it then goes on.
    while (LevelOf(y[read]) != LevelOf(y[write - 1]) && level_start != first &&
           x[read] - x[level_start] < tolerance) {
      dropped = true;
      write = level_start;
      // The last kept point now belongs to the earlier level, so its start is found again by
      // walking back, no further than the run's first point.
      level_start = write - 1;
      while (level_start > first && LevelOf(y[level_start - 1]) == LevelOf(y[write - 1])) --level_start;
    }
    if (LevelOf(y[read]) != LevelOf(y[write - 1])) level_start = write;
    x[write] = x[read];
    y[write] = y[read];
    ++write;
  }
  x.resize(write);
  y.resize(write);
  if (graph.reportCursor > write) graph.reportCursor = write;
  return dropped;
}

bool ReportWaveformDifferences(std::span<DifferenceGraph> graphs, std::string_view circuit_name,
                               const std::function<void(const std::string& line)>& log) {
  bool redraw = false;
  for (DifferenceGraph& graph : graphs) {
    if (!graph.digital || graph.yExpression == nullptr) continue;
    const double tolerance = DifferenceTolerance(*graph.yExpression);
    if (tolerance >= 0 && CompactDigitalDifferences(graph, tolerance)) redraw = true;
  }
  if (!log) return redraw;
  int lines = 0;
  const std::string circuit(circuit_name);
  for (DifferenceGraph& graph : graphs) {
    const size_t count = std::min(graph.x->size(), graph.y->size());
    for (size_t i = graph.reportCursor; i < count && lines < kMostDifferenceLines; ++i) {
      if (!ShowsDifference(graph, (*graph.y)[i])) continue;
      log(StrSprintf("%s At %s = %g, %s generated an error.\n", circuit.c_str(), graph.xText.c_str(),
                     (*graph.x)[i], graph.yText.c_str()));
      ++lines;
    }
    // Moves to the end even when the line limit stopped the loop: of 25 differences 20 are logged
    // and the other 5 are not taken up by a later check.
    graph.reportCursor = count;
  }
  return redraw;
}
