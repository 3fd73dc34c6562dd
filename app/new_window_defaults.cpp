/*
 * Copies colours, fonts and formats from the preferences into new windows and plots. Element is
 * the way into the default element table: it makes sure that the defaults exist, and ColorOf and
 * ColorByteOf take just the colour slot from what it returns. Most functions fill the record they
 * are given or return a value, which later edits of the preferences do not reach.
 * ApplyPreferencesToPlotDefaults instead writes the shared waveform defaults, so it has to run
 * again whenever the preferences behind them change.
 */
#include "app/new_window_defaults.h"

#include <cstddef>

#include "app/preferences_settings.h"
#include "circuit/circuit.h"
#include "circuitfiles/analysis_file_data.h"
#include "circuitfiles/circuit_window_data.h"
#include "circuitfiles/plot_window_records.h"
#include "framework/print_settings.h"
#include "plots/waveform_rows.h"

namespace {

// The 3D plots' X, Y and Z formats among the preferences' seven.
constexpr size_t kFirst3DFormat = 4;

// Gives a reference into the live preferences, so a caller that wants to keep the font must copy
// it. The index is not checked and must lie within the table.
const FontSpec& Element(int index) {
  EnsureDefaultPreferences();
  return Preferences().default_elements[static_cast<size_t>(index)];
}
int ColorOf(int index) { return Element(index).colorSlot; }
uint8_t ColorByteOf(int index) { return Element(index).colorSlot; }

WaveformStyle StyleOf(const LineTextColorSet& colors) {
  WaveformStyle style;
  style.textColor = colors.textColor;
  style.lineColor = colors.lineColor;
  style.lineWidth = colors.lineWidth;
  style.linePattern = colors.linePattern;
  style.rainbow = colors.rainbow;
  return style;
}

}  // namespace

void ApplyNewSchematicDefaults(CircuitWindowData& window, Circuit& circuit) {
  window.backgroundColor = ColorOf(kElementCircuitBackground);
  circuit.objectDefaultFont = Element(kElementCircuitObject);
  window.selectColor = ColorOf(kElementSelect);
  window.selectBoxColor = ColorOf(kElementSelectBox);
  window.componentColor = ColorByteOf(kElementComponent);
  window.wireColor = ColorByteOf(kElementWire);
  window.nodeNumberFont = Element(kElementNodeNumber);
  window.pinColor = ColorByteOf(kElementPin);
  window.nodeVoltageColor = ColorByteOf(kElementNodeVoltage);
  circuit.gridTextFont = Element(kElementGridText);
  window.textFont = Element(kElementTextArea);
  window.digitalPathColor = ColorOf(kElementDigitalPath);
  circuit.attributeTextFont = Element(kElementAttributeText);
  window.textCommentColor = ColorOf(kElementTextAreaComment);
  window.textBackgroundColor = ColorOf(kElementTextAreaBackground);
  window.titleBlockFont = Element(kElementTitleBlock);
  window.currentFont = Element(kElementCurrent);
  window.powerConditionFont = Element(kElementPower);
  // The digital states are consecutive table places: state 0 takes place 19 and state 5 takes
  // place 24. A seventh state would run into the analysis window background at 25.
  for (size_t i = 0; i < window.digitalStateColors.size(); ++i) {
    window.digitalStateColors[i] = ColorOf(kElementDigitalFirst + static_cast<int>(i));
  }
  window.analysisWindowBackground = ColorOf(kElementAnalysisWindowBackground);
  window.analysisTextFont = Element(kElementAnalysisText);
  window.analysisObjectFont = Element(kElementAnalysisObject);
  window.analysisGridColor = ColorByteOf(kElementAnalysisGrid);
  window.analysisGraphBackground = ColorByteOf(kElementAnalysisGraphBackground);

  const PrintSettings& print = ProgramPrintSettings();
  // The window's field count drives the loop, so the print settings must hold at least as many
  // fields.
  for (size_t i = 0; i < window.titleBlockFields.size(); ++i) window.titleBlockFields[i] = print.titleBlockFields[i];
  window.titleBlockOneTitle = print.oneTitle;
}

void FillUncarriedPlotColors(CircuitWindowData& window, AnalysisWindowSettings& settings) {
  const PlotViewDefaults plot = NewPlotViewDefaults();
  // A set bit means that the circuit brings this colour itself. With only kPlotKeyGrid set, the
  // grid colour stays and the other four are replaced.
  const uint32_t carried = settings.colorKeys;
  if ((carried & kPlotKeyGrid) == 0) window.analysisGridColor = static_cast<uint8_t>(plot.gridSlot);
  if ((carried & kPlotKeyGraphBackground) == 0) window.analysisGraphBackground = static_cast<uint8_t>(plot.graphBackgroundSlot);
  if ((carried & kPlotKeyWindowBackground) == 0) window.analysisWindowBackground = plot.windowBackgroundSlot;
  if ((carried & kPlotKeySelect) == 0) settings.selectColor = plot.selectSlot;
  if ((carried & kPlotKeySelectBox) == 0) settings.selectBoxColor = plot.selectBoxSlot;
}

// Returned by value, so a window keeps its font when the element table is edited later.
FontSpec NewTextAreaFont() { return Element(kElementTextArea); }

int NewTextAreaCommentColor() { return ColorOf(kElementTextAreaComment); }

int NewTextAreaBackground() { return ColorOf(kElementTextAreaBackground); }

void ApplyPreferencesToPlotDefaults() {
  EnsureDefaultPreferences();
  const ProgramPreferences& p = Preferences();
  WaveformDefaults& plots = CurrentWaveformDefaults();
  // One index runs through four arrays, so the performance styles and both preference lists need
  // at least as many entries as `analysisStyles`.
  for (size_t i = 0; i < plots.analysisStyles.size(); ++i) {
    plots.analysisStyles[i] = StyleOf(p.waveforms_2d[i]);
    plots.performanceStyles[i] = StyleOf(p.waveforms_performance[i]);
  }
  plots.slopeMethod = p.slope_2d;
  // The analysis plots' X and Y formats (the first two of the seven).
  plots.xScaleFormat = p.scale_formats[0];
  // Places 2 to 6 of the formats, for the performance and 3D plots, are not passed on here.
  plots.yScaleFormat = p.scale_formats[1];
  plots.xValueFormat = p.value_formats[0];
  plots.yValueFormat = p.value_formats[1];
}

// Also the source of the colours FillUncarriedPlotColors puts in, so a change here shows in
// circuits whose files lack those keys as well as in new plots.
PlotViewDefaults NewPlotViewDefaults() {
  PlotViewDefaults d;
  d.gridSlot = ColorOf(kElementAnalysisGrid);
  d.graphBackgroundSlot = ColorOf(kElementAnalysisGraphBackground);
  d.windowBackgroundSlot = ColorOf(kElementAnalysisWindowBackground);
  // Plots have selection colours of their own in the table, apart from the kElementSelect and
  // kElementSelectBox a schematic takes.
  d.selectSlot = ColorOf(kElementPlotSelect);
  d.selectBoxSlot = ColorOf(kElementPlotSelectBox);
  d.primarySelectSlot = ColorOf(kElementCursorPrimary);
  d.secondarySelectSlot = ColorOf(kElementCursorSecondary);
  d.textFont = Element(kElementAnalysisText);
  d.sameYScales = Preferences().same_y_scales_2d != 0;
  return d;
}

void ApplyNewGraph3DDefaults(Graph3DWindowRecord& window) {
  window.windowBackground = ColorOf(kElementPlot3DBackground);
  window.font = Element(kElementPlot3DFont);
  window.objectFont = Element(kElementPlot3DObject);
  window.selectColor = ColorOf(kElementPlot3DSelect);
  window.selectBoxColor = ColorOf(kElementPlot3DSelectBox);
  window.gridColor = ColorOf(kElementPlot3DGrid);
  window.planeColor = {ColorOf(kElementPlot3DXPlane), ColorOf(kElementPlot3DYPlane), ColorOf(kElementPlot3DZPlane)};
  window.wireGridColor = ColorOf(kElementPlot3DWireGrid);
  // Read directly, which is sound only because the Element calls above have already made sure of
  // the defaults.
  const ProgramPreferences& p = Preferences();
  window.patchColorMode = p.patch_color;
  window.slopeMethod = p.slope_3d;
  for (size_t a = 0; a < 3; ++a) {
    // Axes 0, 1 and 2 take places 4, 5 and 6, the last three of the seven formats.
    window.axisScaleFormat[a] = p.scale_formats[kFirst3DFormat + a];
    window.axisValueFormat[a] = p.value_formats[kFirst3DFormat + a];
  }
}
