#include "plots/numeric_output_tables.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "core/format_code.h"
#include "core/number_format.h"
#include "core/real_complex_math.h"
#include "core/text_stream.h"
#include "engine/analysis_limits.h"
#include "expr/expr_classes.h"
#include "plots/analysis_data.h"
#include "plots/digital_value_text.h"
#include "plots/plot_expression_compare.h"
#include "plots/plot_scaling.h"
#include "plots/waveform_rows.h"

namespace {

// Unit names by the number of the single unit bit of an expression's unit class.
constexpr const char* kUnitNames[16] = {"V",     "A",       "C",        "F",   "W",  "H", "Ohms", "Degrees",
                                        "Radians", "Gauss", "Oersteds", "Sec", "",   "Hz", "%",   ""};

// Plain numbers: the scale is applied by the caller, fixed decimals, the lower-case suffix set.
constexpr int kTableNumberFlags = kFormatNoSuffix | kFormatFixedDecimals | kFormatLowerSuffix;

// The unit index of a compiled expression: the number of the one bit set in the low 16 bits of
// its unit class, or -1.
int UnitIndex(int unit_class) {
  const unsigned bits = static_cast<unsigned>(unit_class) & 0xFFFFu;
  for (int i = 0; i < 16; ++i) {
    if (bits == (1u << i)) return i;
  }
  return -1;
}

// One printed column of a graph: the X or the Y axis.
struct Column {
  int graph = 0;
  int axis = 0;  // 0 X, 1 Y
  int width = 0;
  FormatCode format;
  int unit = -1;
  std::string heading;
  std::string unitText;
};

// The per-graph state of one table.
struct TableGraph {
  int graph = 0;
  int32_t start = 0;   // first index of the newest run
  int32_t last = 0;    // the graph's newest index
  int32_t search = 0;  // where the next crossing search starts
  double previousX = 0.0;
  // The stored X values never fall from `start` to `last`, so that a search for a larger x may
  // start where the last one found its interval (a digital curve's X is normally the time).
  bool xRising = false;
};

// Cell texts of a measured table kept for writing it, up to this many cells; a larger table is
// formatted again when written.
constexpr size_t kMaxKeptCells = size_t{1} << 22;

std::string WithoutBlanks(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}

// Whether the graph's expression on the axis is the first output graph's with that expression
// (each distinct expression is printed once).
bool IsFirstWithExpression(const std::vector<PlotGraph>& graphs, size_t g, int axis) {
  if ((graphs[g].flags & kGraphOutput) == 0) return false;
  const CRPNHeader& mine = axis == 0 ? graphs[g].compiledX : graphs[g].compiledY;
  for (size_t j = 0; j <= g; ++j) {
    if ((graphs[j].flags & kGraphOutput) == 0) continue;
    for (int k = 0; k < 2; ++k) {
      const bool earlier = j < g || (k != axis && axis == 1);
      if (!earlier) continue;
      if (TokenListsEqual(k == 0 ? graphs[j].compiledX : graphs[j].compiledY, mine)) return false;
    }
  }
  return true;
}

// FindCurveCrossing over any readers of the stored rows: the tables call it with their own,
// which the compiler can then inline into the search.
template <class XRow, class YRow>
int32_t CurveCrossing(double& value, double x, bool exact, const XRow& x_row, const YRow& y_row,
                      bool x_is_independent, int32_t last, int32_t start, int log_flags) {
  start = std::max<int32_t>(0, start);
  if (last <= start) {
    value = y_row(std::max<int32_t>(0, last));
    return std::max<int32_t>(0, last);
  }
  int32_t upper = -1;
  for (int32_t c = start + 1; c <= last; ++c) {
    const double a = x_row(c - 1);
    const double b = x_row(c);
    if ((a <= x && x <= b) || (b <= x && x <= a)) {
      upper = c;
      break;
    }
  }
  if (upper < 0) {
    if (!(x_is_independent && x <= x_row(last))) {
      value = y_row(last);
      return last;
    }
    upper = start + 1;
  }
  const double x1 = x_row(upper - 1);
  const double x2 = x_row(upper);
  const double y1 = y_row(upper - 1);
  const double y2 = y_row(upper);
  if (exact) {
    value = x == x2 ? y2 : y1;
  } else if ((log_flags & kCrossingLogY) != 0) {
    value = std::pow(10.0, LinearInterpolate(Log10Abs(y2), Log10Abs(y1), Log10Abs(x), Log10Abs(x2), Log10Abs(x1)));
  } else if ((log_flags & kCrossingLogX) != 0) {
    value = LinearInterpolate(y2, y1, Log10Abs(x), Log10Abs(x2), Log10Abs(x1));
  } else {
    value = LinearInterpolate(y2, y1, x, x2, x1);
  }
  return upper - 1;
}

class TableWriter {
 public:
  TableWriter(CIO& out, AnalysisData& data, const NumericTableSetup& setup, std::vector<int> graphs, bool alternate)
      : out_(out), data_(data), setup_(setup), alternate_(alternate) {
    const std::vector<PlotGraph>& all = data.Graphs();
    const std::vector<StoreGraph>& stored = data.Store().Graphs();
    for (int g : graphs) {
      const size_t i = static_cast<size_t>(g);
      if (i >= stored.size() || stored[i].newestIndex < 0) continue;
      TableGraph t;
      t.graph = g;
      t.last = stored[i].newestIndex;
      t.start = std::max<int32_t>(0, data.Store().RunFirstIndex(g, t.last));
      if (all[i].digital) {
        t.xRising = true;
        for (int32_t k = t.start + 1; k <= t.last && t.xRising; ++k) t.xRising = X(t, k) >= X(t, k - 1);
      }
      graphs_.push_back(t);
      for (int axis = 0; axis < 2; ++axis) {
        if (IsFirstWithExpression(all, i, axis)) columns_.push_back(MakeColumn(g, axis, t));
      }
    }
  }

  bool Empty() const { return columns_.empty(); }

  // Measures (writing = false) or writes the table. False on a write error.
  bool WriteValueTable(bool writing) {
    if (!HeaderLine(writing, 1) || !HeaderLine(writing, 2)) return false;
    const int n = setup_.points;
    double step = 0.0;
    if (!alternate_) {
      // The first analog graph tells whether the run stored enough points for a table: a digital
      // trace stores a point only where its state changes, so a few of them are a whole run.
      const std::vector<PlotGraph>& all = data_.Graphs();
      const TableGraph* reference = nullptr;
      for (const TableGraph& t : graphs_) {
        if (!all[static_cast<size_t>(t.graph)].digital) {
          reference = &t;
          break;
        }
      }
      if (graphs_.empty() || (reference != nullptr && reference->last < 2)) return true;
      if (reference == nullptr) reference = &graphs_.front();
      if (setup_.logSweep) {
        if (reference->last < reference->start + 1) return true;
        const double first = X(*reference, reference->start);
        const double second = X(*reference, reference->start + 1);
        if (first <= 0.0) return true;
        step = second / first;
      } else {
        step = (setup_.stop - setup_.start) / (n - 1);
      }
    }
    for (TableGraph& t : graphs_) {
      t.search = t.start;
      t.previousX = -HUGE_VAL;
    }
    // The measuring pass keeps the texts it made (when the table is not too large), so that the
    // writing pass only lays them out.
    const bool keep = !writing && static_cast<size_t>(n) * columns_.size() <= kMaxKeptCells;
    const bool kept = writing && !keptEnds_.empty();
    if (!writing) {
      keptTexts_.clear();
      keptEnds_.clear();
    }
    size_t cell = 0;
    std::string line_text;
    double x = setup_.start;
    for (int line = 0; line < n; ++line) {
      if (alternate_) {
        const int32_t index = graphs_.front().start + line;
        if (index > graphs_.front().last) break;
        x = data_.Store().GetValue(0, index);
      }
      line_text.assign(1, ' ');
      bool first_cell = true;
      for (const Column& column : columns_) {
        const size_t c = static_cast<size_t>(&column - columns_.data());
        std::string made;
        std::string_view text;
        if (kept) {
          const size_t begin = cell == 0 ? 0 : keptEnds_[cell - 1];
          text = std::string_view(keptTexts_.data() + begin, keptEnds_[cell] - begin);
        } else {
          made = CellText(column, line, x);
          text = made;
        }
        if (writing) {
          // As printf's "%c%*s" lays a cell out: the separator, then the text right-aligned.
          line_text += first_cell ? ' ' : setup_.delimiter;
          if (static_cast<size_t>(widths_[c]) > text.size()) line_text.append(widths_[c] - text.size(), ' ');
          line_text += text;
        } else {
          widths_[c] = std::max(widths_[c], static_cast<int>(text.size()) + 1);
          if (keep) {
            keptTexts_ += text;
            keptEnds_.push_back(keptTexts_.size());
          }
        }
        ++cell;
        first_cell = false;
      }
      if (writing) {
        line_text += '\n';
        out_.Write(line_text);
        if (out_.error() != 0) return false;
      }
      if (!alternate_) x = setup_.logSweep ? x * step : x + step;
    }
    return true;
  }

 private:
  Column MakeColumn(int g, int axis, const TableGraph& t) {
    const PlotGraph& graph = data_.Graphs()[static_cast<size_t>(g)];
    Column column;
    column.graph = g;
    column.axis = axis;
    const AnalysisKindSetup& setup = data_.Setups().kinds[static_cast<size_t>(data_.AnalysisKind())];
    if (graph.sourceRow >= 0 && static_cast<size_t>(graph.sourceRow) < setup.rows.size()) {
      WaveformRow row = setup.rows[static_cast<size_t>(graph.sourceRow)];
      DefaultWaveformFormats(row);
      column.format = axis == 0 ? row.xValueFormat : row.yValueFormat;
    }
    // The axis spans the data of the run (or the fixed range the row gives).
    double minimum = axis == 0 ? graph.xMin : graph.yMin;
    double maximum = axis == 0 ? graph.xMax : graph.yMax;
    if (axis == 0 ? graph.xAuto : graph.yAuto) {
      minimum = HUGE_VAL;
      maximum = -HUGE_VAL;
      for (int32_t i = t.start; i <= t.last; ++i) {
        const double v = axis == 0 ? X(t, i) : Y(t, i);
        minimum = std::min(minimum, v);
        maximum = std::max(maximum, v);
      }
    }
    FormatSuffixParts(column.format, ChooseAxisFormatReference(minimum, maximum));
    column.unit = UnitIndex((axis == 0 ? graph.compiledX : graph.compiledY).unitClass);
    column.heading = WithoutBlanks(axis == 0 ? graph.xText : graph.yText);
    std::string scale_letter = column.format.suffix == 0 ? std::string() : std::string(1, column.format.suffix);
    if (scale_letter == "M") scale_letter = "MEG";
    const std::string unit = column.unit >= 0 ? kUnitNames[column.unit] : "";
    column.unitText = scale_letter.empty() && unit.empty() ? std::string() : "(" + scale_letter + unit + ")";
    widths_.push_back(0);
    return column;
  }

  double X(const TableGraph& t, int32_t index) { return data_.StoredX(t.graph, index); }
  double Y(const TableGraph& t, int32_t index) { return data_.StoredY(t.graph, index); }

  TableGraph& GraphState(int g) {
    return *std::find_if(graphs_.begin(), graphs_.end(), [g](const TableGraph& t) { return t.graph == g; });
  }

  bool HeaderLine(bool writing, int line) {
    if (writing) out_.Printf(" ");
    bool first_cell = true;
    for (size_t c = 0; c < columns_.size(); ++c) {
      const std::string& text = line == 1 ? columns_[c].heading : columns_[c].unitText;
      if (writing) {
        out_.Printf("%c%*s", first_cell ? ' ' : setup_.delimiter, widths_[c], text.c_str());
      } else {
        widths_[c] = std::max(widths_[c], static_cast<int>(text.size()));
      }
      first_cell = false;
    }
    if (!writing) return true;
    out_.Printf("\n");
    return out_.error() == 0;
  }

  std::string CellText(const Column& column, int line, double x) {
    const PlotGraph& graph = data_.Graphs()[static_cast<size_t>(column.graph)];
    if (line < graph.leadingPoints) return "N/A";
    TableGraph& t = GraphState(column.graph);
    double value = 0.0;
    if (alternate_) {
      const int32_t index = t.start + line;
      value = column.axis == 0 ? X(t, index) : Y(t, index);
    } else if (graph.digital) {
      if (column.axis == 0) {
        value = x;
      } else {
        // Table lines rise in x: over rising X values the first interval that holds x lies at
        // or after the one before the last interval found, so the search goes on from there.
        if (!t.xRising || x < t.previousX) t.search = t.start;
        if (t.xRising && x < X(t, t.start)) {
          // Before the trace's first stored point (a run without operating point stores none at
          // its start): the first state it holds, never the run's last.
          value = Y(t, t.start);
        } else {
          const int32_t found = CurveCrossing(value, x, true, [&](int32_t i) { return X(t, i); },
                                              [&](int32_t i) { return Y(t, i); }, false, t.last, t.search, 0);
          if (found < t.last) t.search = std::max(found - 1, t.start);
        }
        t.previousX = x;
      }
    } else {
      // The column's row where the analysis's own variable crosses x.
      const auto independent = [&](int32_t i) { return data_.Store().GetValue(0, i); };
      const auto row = [&](int32_t i) { return column.axis == 0 ? X(t, i) : Y(t, i); };
      if (x < t.previousX) t.search = t.start;
      const int32_t found = CurveCrossing(value, x, false, independent, row, true, t.last, t.search,
                                          setup_.logSweep ? kCrossingLogX : 0);
      t.search = std::max(found - 1, t.start);
      t.previousX = x;
    }
    if (graph.digital && column.axis == 1) {
      return FormatDigitalValue(graph.compiledY, std::trunc(value), MaxRadixWidth(graph.compiledY));
    }
    return FormatNumber(value * column.format.scale, column.format.digits, column.format.letter, kTableNumberFlags);
  }

  CIO& out_;
  AnalysisData& data_;
  const NumericTableSetup& setup_;
  bool alternate_;
  std::vector<TableGraph> graphs_;
  std::vector<Column> columns_;
  std::vector<int> widths_;
  std::string keptTexts_;       // the measured cells' texts one after another
  std::vector<size_t> keptEnds_;  // where each cell's text ends in keptTexts_
};

}  // namespace

double LinearInterpolate(double y2, double y1, double x, double x2, double x1) {
  if (x2 == x1) return (y1 + y2) * 0.5;
  return y1 + (y2 - y1) / (x2 - x1) * (x - x1);
}

int32_t FindCurveCrossing(double& value, double x, bool exact, const StoredRowReader& x_row,
                          const StoredRowReader& y_row, bool x_is_independent, int32_t last,
                          int32_t start, int log_flags) {
  return CurveCrossing(value, x, exact, x_row, y_row, x_is_independent, last, start, log_flags);
}

bool WriteNumericOutputTables(CIO& out, AnalysisData& data, const NumericTableSetup& setup) {
  if (setup.points < 2) return true;
  const std::vector<PlotGraph>& graphs = data.Graphs();
  const std::vector<StoreGraph>& stored = data.Store().Graphs();
  if (graphs.empty() || stored.empty() || stored.front().newestIndex <= 0) return true;
  std::vector<int> standard;
  std::vector<int> alternate;
  const int kind = data.AnalysisKind();
  for (size_t g = 0; g < graphs.size(); ++g) {
    const PlotGraph& graph = graphs[g];
    if ((graph.flags & kGraphOutput) == 0) continue;
    const bool dsp = (graph.compiledY.featureFlags & kExprFlagDsp) != 0;
    const bool spectrum_x = (kind == kKindTransient && graph.axisMarkX == 'F') || (kind == kKindAc && graph.axisMarkX == 'T');
    (dsp && spectrum_x ? alternate : standard).push_back(static_cast<int>(g));
  }
  TableWriter standard_table(out, data, setup, standard, false);
  TableWriter alternate_table(out, data, setup, alternate, true);
  if (!standard_table.Empty() && !standard_table.WriteValueTable(false)) return false;
  if (!alternate_table.Empty() && !alternate_table.WriteValueTable(false)) return false;
  if (!standard_table.Empty() && !standard_table.WriteValueTable(true)) return false;
  if (!alternate_table.Empty() && !alternate_table.WriteValueTable(true)) return false;
  return true;
}
