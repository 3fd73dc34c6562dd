/*
 * Keeps three fixed tables of default elements and turns the one handed to the page into its list
 * of editable entries. Each entry is tied to its record in the program's preferences, so the page
 * needs no window to work on.
 */
#include "app/ui/default_element_page.h"

#include <cstddef>

#include "app/new_window_defaults.h"
#include "app/preferences_settings.h"

namespace {

// The fonts of the Monte Carlo and 3D windows have a Font page of their own beside this one, so
// here they show only their colour.
constexpr DefaultElementEntry kAnalysisPlotEntries[] = {
    {kElementAnalysisText, true},       {kElementAnalysisGrid, false},
    {kElementAnalysisGraphBackground, false}, {kElementAnalysisWindowBackground, false},
    {kElementPlotSelect, false},        {kElementPlotSelectBox, false},
    {kElementAnalysisObject, true},     {kElementCursorPrimary, false},
    {kElementCursorSecondary, false},
};

constexpr DefaultElementEntry kMonteCarloEntries[] = {
    {kElementMonteCarloBackground, false}, {kElementMonteCarloFont, false},
    {kElementMonteCarloObject, true},      {kElementMonteCarloSelect, false},
    {kElementMonteCarloSelectBox, false},  {kElementMonteCarloGrid, false},
    {kElementMonteCarloGraphBackground, false}, {kElementMonteCarloBarFront, false},
    {kElementMonteCarloBarTopSide, false},
};

constexpr DefaultElementEntry kPlot3DEntries[] = {
    {kElementPlot3DBackground, false}, {kElementPlot3DFont, false}, {kElementPlot3DObject, true},
    {kElementPlot3DSelect, false},     {kElementPlot3DSelectBox, false}, {kElementPlot3DGrid, false},
    {kElementPlot3DXPlane, false},     {kElementPlot3DYPlane, false},    {kElementPlot3DZPlane, false},
    {kElementPlot3DWireGrid, false},
};

}  // namespace

// Only the span is kept, not the entries, so the array behind it must outlive the page; the tables
// above exist for the whole program run.
CDefaultElementPage::CDefaultElementPage(std::span<const DefaultElementEntry> entries) : entries_(entries) {}

void CDefaultElementPage::BuildItems() {
  // The defaults have to be in place before the loop takes addresses inside them.
  EnsureDefaultPreferences();
  for (const DefaultElementEntry& entry : entries_) {
    FontSpec& target = Preferences().default_elements[static_cast<size_t>(entry.element)];
    // Each entry has a colour and a FontSpec as its target. The font flag comes from the table: a
    // grid gets two flags, the analysis text all three.
    const int kind = kElementHasColor | (entry.hasFont ? kElementHasFont : 0) | kElementFontTarget;
    // The element number indexes both the name table and default_elements, so the two must keep
    // the same order.
    AddElement(DefaultElementNames()[static_cast<size_t>(entry.element)], 0, kind, ColorFontTarget{&target, nullptr, nullptr});
  }
}

std::span<const DefaultElementEntry> AnalysisPlotDefaultElements() { return kAnalysisPlotEntries; }
std::span<const DefaultElementEntry> MonteCarloDefaultElements() { return kMonteCarloEntries; }
std::span<const DefaultElementEntry> Plot3DDefaultElements() { return kPlot3DEntries; }
