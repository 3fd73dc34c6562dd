// What a window the user makes anew (File New) starts with: the colours and fonts of the
// default element table, and for a schematic the program's default title block. Windows opened
// from a file take what the file says instead; windows already open keep their own.
#pragma once

#include "core/font_spec.h"

class Circuit;
struct AnalysisWindowSettings;
struct CircuitWindowData;
struct Graph3DWindowRecord;

// Places in the default element table that the circuit and plot windows start from.
enum DefaultElementIndex : int {
  kElementCircuitBackground = 1,
  kElementCircuitObject = 2,
  kElementSelect = 3,
  kElementSelectBox = 4,
  kElementComponent = 5,
  kElementWire = 6,
  kElementNodeNumber = 7,
  kElementPin = 8,
  kElementNodeVoltage = 9,
  kElementGridText = 10,
  kElementTextArea = 11,
  kElementDigitalPath = 12,
  kElementAttributeText = 13,
  kElementTextAreaComment = 14,
  kElementTextAreaBackground = 15,
  kElementTitleBlock = 16,
  kElementCurrent = 17,
  kElementPower = 18,
  kElementDigitalFirst = 19,  // "Digital 0", R, F, 1, X, Z
  kElementAnalysisWindowBackground = 25,
  kElementAnalysisText = 26,
  kElementAnalysisObject = 27,
  kElementPlotSelect = 28,
  kElementPlotSelectBox = 29,
  kElementAnalysisGrid = 30,
  kElementAnalysisGraphBackground = 31,
  kElementCursorPrimary = 32,
  kElementCursorSecondary = 33,
  kElementMonteCarloBackground = 34,
  kElementMonteCarloFont = 35,
  kElementMonteCarloObject = 36,
  kElementMonteCarloSelect = 37,
  kElementMonteCarloSelectBox = 38,
  kElementMonteCarloGrid = 39,
  kElementMonteCarloGraphBackground = 40,
  kElementMonteCarloBarFront = 41,
  kElementMonteCarloBarTopSide = 42,
  kElementPlot3DBackground = 43,
  kElementPlot3DFont = 44,
  kElementPlot3DObject = 45,
  kElementPlot3DSelect = 46,
  kElementPlot3DSelectBox = 47,
  kElementPlot3DGrid = 48,
  kElementPlot3DXPlane = 49,
  kElementPlot3DYPlane = 50,
  kElementPlot3DZPlane = 51,
  kElementPlot3DWireGrid = 52,
};

// The schematic's colours and fonts, its circuit's text fonts and the analysis colours it keeps,
// from the default element table; the title block from the program's default title block.
void ApplyNewSchematicDefaults(CircuitWindowData& window, Circuit& circuit);

// The analysis plot colours a circuit does not carry (no key in its file, not set on the plot's
// Colors page) become those of new plots, so that a save writes the colours its plot shows; the
// record of carried colours stays as it is.
void FillUncarriedPlotColors(CircuitWindowData& window, AnalysisWindowSettings& settings);

// A text circuit window's text font (with its colour), its comment colour and its background
// colour slot. A text file carries no colours, so every text window starts from these.
FontSpec NewTextAreaFont();
int NewTextAreaCommentColor();
int NewTextAreaBackground();

// The analysis and performance plots' waveform styles, number formats and slope method, which
// new plots and new waveform rows take, from the preferences (after the settings file was read
// and after the defaults were edited).
void ApplyPreferencesToPlotDefaults();

// A new analysis plot view's colours: its grid, graph and window backgrounds, selection colours,
// the two run-selection colours and its text font.
struct PlotViewDefaults {
  int gridSlot = 0;
  int graphBackgroundSlot = 0;
  int windowBackgroundSlot = 0;
  int selectSlot = 0;
  int selectBoxSlot = 0;
  int primarySelectSlot = 0;
  int secondarySelectSlot = 0;
  FontSpec textFont;
  bool sameYScales = true;
};
PlotViewDefaults NewPlotViewDefaults();

// A new 3D window's fonts and colours from the default element table, and its patch colour mode,
// slope method and X, Y and Z number formats from the preferences.
void ApplyNewGraph3DDefaults(Graph3DWindowRecord& window);
