// The circuit window and its analysis plot window side by side while an analysis is shown:
// Window > Overlap puts one window over the whole client area and the other over the right half
// of its upper half, the front one chosen by the "Plot On Top" preference (the plot window when
// on); Window > Maximize maximises the top document window. While the analysis is probed, a
// window that would be maximised is fitted to the client area instead, and the window of the two
// that is brought up goes directly behind the front one, so that clicks on the circuit never
// hide the plot (or, with the preference off, the other way round).
#pragma once

class CMainFrame;

// Maps Overlap (17304) and Maximize (17305) and keeps the two windows in their order while
// probing.
void MapProbeWindowLayout(CMainFrame& main);

// While probing, puts the front window of the two directly above the other, without moving,
// sizing or activating either (after the "Plot On Top" preference changed).
void KeepProbeWindowOrder();
