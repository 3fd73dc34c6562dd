// Normalize At Cursor: a graph's stored Y values divided by its Y at the active cursor (so the
// curve passes through 1 there), or, for a graph of decibels, that value subtracted (the curve
// passes through 0). Doing it again undoes it.
#pragma once

#include <string>

#include "plots/analysis_data.h"

// How a graph is normalised: the value its stored Y values were divided by or (mode 1) had
// subtracted; 0 while it is not.
struct GraphNormalization {
  double value = 0.0;
  int mode = 0;
};

// Whether a Y expression takes decibels (uses the DB function).
bool ExpressionUsesDecibels(const std::string& text);

// Normalises graph `graph` at the Y of its cursor `cursor`, or undoes its normalisation. False
// when nothing changed (a digital graph, a cursor value of 0).
bool NormalizeGraphAtCursor(AnalysisData& data, int graph, int cursor, GraphNormalization& normalization);
