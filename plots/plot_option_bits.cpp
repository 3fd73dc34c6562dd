#include "plots/plot_option_bits.h"

namespace {

struct PlotOptionCommand {
  int commandId;
  uint32_t bit;
};

constexpr PlotOptionCommand kPlotOptionCommands[] = {
    {18400, 0x1},      // &Data Points
    {18401, 0x2},      // &Ruler
    {18402, 0x4},      // &Tokens
    {18403, 0x8},      // &Horizontal Axis Grids
    {18404, 0x10},     // &Vertical Axis Grids
    {18405, 0x20},     // &Minor Log Grids
    {18406, 0x10000},  // &Baseline
};

}  // namespace

uint32_t OptionBitOfCommand(int command_id) {
  for (const PlotOptionCommand& command : kPlotOptionCommands) {
    if (command.commandId == command_id) return command.bit;
  }
  return 0;
}
