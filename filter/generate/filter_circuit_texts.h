// What a generated filter circuit carries besides its parts and wires: the title text that
// describes the design's requirements (passband, stopband, attenuations), a title under every
// stage, the design's polynomial texts, the model statements its parts refer to, and the AC
// analysis settings and plot rows that show its response. The plot frequency range also serves
// the designer's own response plot.
#pragma once

#include <string>
#include <utility>

class CFilter;
class Circuit;
struct AnalysisSetups;

// Pixels of a text of one or more lines ("\r\n" between them) in the circuit's grid-text font:
// width and height. An eighth of a grid unit is a pixel.
std::pair<int, int> TextExtentInPixels(const Circuit& circuit, const std::string& text);
// The same in whole grid units (rounded up).
std::pair<int, int> TextExtentInGrid(const Circuit& circuit, const std::string& text);

// The title text: type, response and circuit; the requirements the design meets; the impedance
// scale factor (and the opamp model of an active filter).
std::string FilterDescriptionText(const CFilter& filter);
// Adds the title at x 20 under y0 when the filter saves its title; returns the text (or null).
struct GridTextItem* AddFilterTitle(const CFilter& filter, Circuit& target, int y0);

// Stage kinds of the stage titles.
constexpr int kStageTitlePlain = 0;
constexpr int kStageTitleGainAdjust = 1;
constexpr int kStageTitleOdd = 2;
// The title of stage k centred between left and right under bottom (an active filter that saves
// its polynomial texts only). The y of the title, 0 when none.
int FilterStageTitles(const CFilter& filter, Circuit& target, int gainPlaced, int k, int left, int right,
                      int bottom, int kind, int stageCount);

// One polynomial text at x under y: the height step (0 for a text of at most 3 characters).
int AddFilterTextBlock(Circuit& target, std::string text, int x, int y);
// The ideal response and, with definitions, the three .define texts, one under the other from
// (x, y).
void AddFilterTextBlocks(const CFilter& filter, Circuit& target, int x, int y, bool definitions = true);

// Comments out ("*" before it) every grid text of the circuit that defines a name the design's
// definitions define: an earlier design's polynomial text, which the new one replaces.
void CommentOutGridTextDefinitions(const CFilter& filter, Circuit& circuit);
// The design's definitions (U, the low-pass prototype and the type's transform) as one-line
// statements at the end of the circuit's text, where the netlist build reads them for the plot
// rows of the ideal response; an earlier definition of the same name in the text is commented
// out first.
void WriteFilterDefinitions(const CFilter& filter, Circuit& circuit);

// Comments out (a "*" for the ".") the first ".MODEL name TYPE" statement of the text, else the
// first such statement that a grid text of the circuit holds. 1 when one was commented out.
int CommentOutModelStatement(Circuit& circuit, std::string& text, const std::string& name, const char* typeName);
// The model statements of the generated parts: the step source into the main circuit, the
// opamp (active) and the RM1, CM1 (and IM1, passive) tolerance models into the target.
void WriteFilterModels(const CFilter& filter, Circuit& mainCircuit, Circuit& target);

// The AC range, points, options and plot rows of the response.
void FilterPlotExpressions(const CFilter& filter, AnalysisSetups& setups);
// The frequency range (fmax, fmin) the response is plotted over.
std::pair<double, double> FilterPlotFrequencyRange(const CFilter& filter);
// x rounded to one significant digit, up or down.
double RoundToOneDigit(double x, bool up);
