/*
 * Works on a plot's object list, whose order is the drawing order, and filters it by analysis
 * kind, since objects of several kinds share one list. Callers get back whether or how much
 * changed.
 */
#include "plots/plot_object.h"

#include <algorithm>

int DeletePlotObjects(std::vector<PlotObject>& objects, int analysis_kind) {
  const auto doomed = [analysis_kind](const PlotObject& o) {
    const int kind = o.AnalysisKind();
    // An analysis_kind of -1 adds nothing to the other tests, which is why it removes only the
    // stray objects.
    return kind == analysis_kind || kind < 0 || kind > 2 || o.Kind() == 0;
  };
  const auto before = objects.size();
  std::erase_if(objects, doomed);
  return static_cast<int>(before - objects.size());
}

bool HasBackgroundPlotObjects(const std::vector<PlotObject>& objects, int analysis_kind) {
  return std::any_of(objects.begin(), objects.end(),
                     [analysis_kind](const PlotObject& o) { return o.layer == 1 && o.AnalysisKind() == analysis_kind; });
}

void ClearPlotObjectMarks(std::vector<PlotObject>& objects) {
  for (PlotObject& o : objects) o.state &= static_cast<uint8_t>(~kPlotObjectMarked);
}

std::vector<PlotObject>& ClipboardGraphics() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static std::vector<PlotObject> clipboard;
  return clipboard;
}

bool SelectAllPlotObjects(std::vector<PlotObject>& objects, int analysis_kind) {
  bool changed = false;
  for (PlotObject& o : objects) {
    if (o.AnalysisKind() != analysis_kind || o.Kind() == 0 || o.Selected()) continue;
    o.state |= kPlotObjectSelected;
    changed = true;
  }
  return changed;
}

bool MoveSelectedPlotObjectToEnd(std::vector<PlotObject>& objects, int analysis_kind, bool to_front) {
  const auto selected = [analysis_kind](const PlotObject& o) { return o.Selected() && o.AnalysisKind() == analysis_kind; };
  if (std::count_if(objects.begin(), objects.end(), selected) != 1) return false;
  const auto it = std::find_if(objects.begin(), objects.end(), selected);
  if (to_front) {
    if (it + 1 == objects.end()) return false;
    // Rotating keeps the order of the others: A B C with A selected becomes B C A. The ends are
    // those of the whole list, other analysis kinds included.
    std::rotate(it, it + 1, objects.end());
  } else {
    if (it == objects.begin()) return false;
    std::rotate(objects.begin(), it, it + 1);
  }
  return true;
}
