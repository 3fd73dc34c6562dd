// File Print and Print Preview of the performance and Monte Carlo windows: each window is one
// tile of its circuit's page of windows (framework/ui/tiled_print.h), printed alone or with the
// other windows that take part, as Print Preview arranges them.
#pragma once

class CANDraw;

void MapSpecialPlotPrintCommands(CANDraw& view);
