/*
 * Fills the empty expressions, formats and ranges of active waveform rows, handing out the
 * circuit's nodes in number order. One search each for analog and digital nodes lasts for the
 * whole pass over the rows, so each row resumes where the previous one stopped. A search goes
 * through user-named nodes first and then those known only by a number.
 */
#include "plots/default_plot_expressions.h"

namespace {

bool BeginsWithDigit(const std::string& name) { return !name.empty() && name[0] >= '0' && name[0] <= '9'; }

// Only entries of scope 1 with no flags can supply a default.
bool NamesNode(const PlotNodeEntry& entry, int node, int kind) {
  return entry.node == node && entry.kind == kind && entry.scope == 1 && entry.flags == 0;
}

// Walks the counter from its node on until a node of the mode has a name; empty when the
// nodes run out.
std::string ScanNodes(DefaultNodeSearch& search, int divisor, int kind, const PlotNodeNames& names) {
  for (;;) {
    // With divisor 2, counters 0 and 1 both give node 1, and 2 and 3 give node 2. A hit leaves the
    // counter alone, so the caller must advance it to move on.
    const int node = search.counter / divisor + 1;
    if (node > names.nodeCount) return {};
    std::string name = DefaultPlotNodeName(names, node, kind, !search.numbered);
    if (!name.empty()) return name;
    ++search.counter;
  }
}

bool SetIfEmpty(std::string& text, std::string_view value) {
  if (!text.empty()) return false;
  text = std::string(value);
  return true;
}

}  // namespace

std::string DefaultPlotNodeName(const PlotNodeNames& names, int node, int kind, bool named) {
  std::string numbered;
  // Walks backwards so that the entry added last wins among names of the same sort.
  for (size_t i = names.entries.size(); i-- > 0;) {
    const PlotNodeEntry& entry = names.entries[i];
    if (!NamesNode(entry, node, kind)) continue;
    if (!BeginsWithDigit(entry.name)) {
      if (named) return entry.name;
      return {};  // a user name hides the node's number
    }
    // The walk goes on after a numeric name, since an earlier entry may still hold a user name
    // that hides it.
    if (numbered.empty()) numbered = entry.name;
  }
  return named ? std::string() : numbered;
}

std::string NextDefaultPlotNode(DefaultNodeSearch& search, int divisor, int kind, const PlotNodeNames& names) {
  // Guards the division in ScanNodes against zero.
  if (divisor < 1) divisor = 1;
  std::string name = ScanNodes(search, divisor, kind, names);
  if (!name.empty() || search.numbered) return name;
  // The switch to numbers is permanent for this search: the counter restarts once, and later calls
  // continue in the second pass.
  search.numbered = true;
  search.counter = 0;
  return ScanNodes(search, divisor, kind, names);
}

std::string_view DefaultXExpression(int kind) {
  switch (kind) {
    case kKindAc:
      return "F";
    case kKindDc:
      return "DCINPUT1";
    default:
      return "T";
  }
}

bool SetDefaultPlotExpressions(AnalysisKindSetup& setup, int kind, const PlotNodeNames& names, bool ranges_only,
                               bool force_auto) {
  bool changed = false;
  if (!ranges_only) changed = FillDefaultLimitsFields(kind, setup.limits);
  DefaultNodeSearch analog;
  DefaultNodeSearch digital;
  // AC gives each node two rows, magnitude then phase: four empty active rows become db and ph of
  // the first node, then db and ph of the second.
  const int analog_divisor = kind == kKindAc ? 2 : 1;
  for (size_t index = 0; index < setup.rows.size(); ++index) {
    WaveformRow& row = setup.rows[index];
    if (!IsActiveWaveformRow(row)) continue;
    if (!ranges_only && row.yExpression.empty()) {
      if (const std::string node = NextDefaultPlotNode(analog, analog_divisor, kPlotNodeAnalog, names); !node.empty()) {
        if (kind == kKindAc) {
          row.yExpression = (index % 2 == 0 ? "db(v(" : "ph(v(") + node + "))";
        } else {
          row.yExpression = "v(" + node + ")";
        }
        ++analog.counter;
        changed = true;
      } else if (const std::string digital_node = NextDefaultPlotNode(digital, 1, kPlotNodeDigital, names);
                 !digital_node.empty()) {
        // AC has no digital waveforms: the row stays without a Y expression.
        if (kind != kKindAc) {
          row.yExpression = "d(" + digital_node + ")";
          changed = true;
        }
        ++digital.counter;
      } else {
        // No node left: the rows still waiting for a waveform are taken out of the graphs.
        for (size_t rest = index; rest < setup.rows.size(); ++rest) {
          WaveformRow& later = setup.rows[rest];
          // Rows that have their own Y expression keep their plot group.
          if (later.yExpression.empty() && later.plotGroup != 0) {
            later.plotGroup = 0;
            changed = true;
          }
        }
        break;
      }
    }
    if (!ranges_only) {
      // The call stands left of || so that it runs even when changed is already true; the other
      // way round, short-circuiting would skip the fill.
      changed = SetIfEmpty(row.xExpression, DefaultXExpression(kind)) || changed;
      changed = DefaultWaveformFormats(row) || changed;
    }
    for (std::string* range : {&row.xRange, &row.yRange}) {
      if (range->empty() || force_auto) {
        // Forcing "Auto" over a range that already reads "Auto" does not count as a change.
        if (*range != "Auto") changed = true;
        *range = "Auto";
      }
    }
  }
  return changed;
}
