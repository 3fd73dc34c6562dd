// The plot options that the Format menu of an analysis window switches: each command stands for
// one bit of the plot view's option word.
#pragma once

#include <cstdint>

// The option bit of a Format menu command, or 0 for any other command.
uint32_t OptionBitOfCommand(int command_id);
