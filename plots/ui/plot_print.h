// File Print of an analysis plot window: in a batch run the window prints alone on one page;
// otherwise it prints the page of the circuit's windows (framework/ui/tiled_print.h).
#pragma once

class CG2DDraw;

void PrintAnalysisWindow(CG2DDraw& view);
void MapPlotPrintCommands(CG2DDraw& view);
