// The analysis plot window's graphic objects as its circuit file carries them: one AObject
// section per object after the Analysis section. The document keeps the sections as read
// (AnalysisWindowSettings::objects); the plot window turns them into plot objects when it opens
// and back when its objects change, so a circuit saved while the window is open carries them.
#pragma once

#include <cstdint>
#include <vector>

#include "circuitfiles/analysis_file_data.h"
#include "plots/plot_object.h"

struct CircuitDocument;

// One AObject section's keys read into a plot object. `default_border` is the colour of the
// window's object font (an object's line colour unless it says otherwise). False when the
// section names no kind the plot can draw; the object is then left out.
bool PlotObjectFromSection(const VerbatimSection& section, uint8_t default_border, PlotObject& object);
// The AObject section of a plot object (the keys the reader above takes back).
VerbatimSection PlotObjectSection(const PlotObject& object, uint8_t default_border);

// The plot objects of a circuit's analysis window, and back into its document.
std::vector<PlotObject> DocumentPlotObjects(const CircuitDocument& document);
void StoreDocumentPlotObjects(CircuitDocument& document, const std::vector<PlotObject>& objects);
