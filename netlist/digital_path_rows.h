// The rows of the path-delay view's list: a header row, then each path's part names with its
// two delays, wrapped onto indented continuation rows when the names pass the path column.
// Widths are measured by the caller's text measure (pixels of the list's font, or characters).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "digital/digital_paths.h"

struct FormatCode;
class DigitalPathBuild;

struct DigitalPathRow {
  std::string text;
  int32_t path = -1;  // the path's index; -1 for the header row
};

using TextWidthMeasure = std::function<int(const std::string&)>;

// The text of the two delays: each value by the format, padded with leading blanks to 8
// characters, the rising delay first, two blanks between.
std::string DigitalPathDelayText(const DigitalPathDelay& delay, const FormatCode& format);

// The rows of the paths. `delay_column` is where the delay columns start (the path column ends);
// the number column is as wide as "0000 ".
std::vector<DigitalPathRow> DigitalPathRows(const DigitalPathBuild& build, const std::vector<DigitalPath>& paths,
                                            int delay_column, const TextWidthMeasure& text_width,
                                            const FormatCode& format);
