#include "plots/plot_object.h"

#include <algorithm>

int DeletePlotObjects(std::vector<PlotObject>& objects, int analysis_kind) {
  const auto doomed = [analysis_kind](const PlotObject& o) {
    const int kind = o.AnalysisKind();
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
