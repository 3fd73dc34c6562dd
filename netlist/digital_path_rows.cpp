/*
 * Lays out each path by adding part names to a running line and starting a new row when the next
 * name would pass the delay column. A path's delays are formatted once, from the build's figures,
 * and go on its first row whether or not it wraps. Continuation rows carry the same path index as
 * the first, so each row leads back to its path.
 */
#include "netlist/digital_path_rows.h"

#include <cstdio>

#include "core/format_code.h"
#include "netlist/digital_path_build.h"

namespace {

constexpr const char* kDelayHeading = "LH-Delay  HL-Delay";

// Pads the line with blanks until it is at least `width` wide.
void PadPathRow(std::string& line, int width, const TextWidthMeasure& text_width) {
  while (text_width(line) < width) line += ' ';
}

std::string PaddedDelay(double seconds, const FormatCode& format) {
  std::string text = FormatWithCode(format, seconds, false);
  const size_t first = text.find_first_not_of(' ');
  const size_t last = text.find_last_not_of(' ');
  text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  // Right-aligns the trimmed value. A text already 8 or more characters long is kept whole, so a
  // wide value shifts what follows it.
  if (text.size() < 8) text.insert(0, 8 - text.size(), ' ');
  return text;
}

}  // namespace

std::string DigitalPathDelayText(const DigitalPathDelay& delay, const FormatCode& format) {
  return PaddedDelay(delay.rising, format) + "  " + PaddedDelay(delay.falling, format);
}

std::vector<DigitalPathRow> DigitalPathRows(const DigitalPathBuild& build, const std::vector<DigitalPath>& paths,
                                            int delay_column, const TextWidthMeasure& text_width,
                                            const FormatCode& format) {
  const int number_width = text_width("0000 ");
  std::vector<DigitalPathRow> rows;
  std::string header = "No.";
  PadPathRow(header, number_width, text_width);
  header += "Path";
  PadPathRow(header, delay_column, text_width);
  rows.push_back({header + kDelayHeading, -1});
  for (size_t f = 0; f < paths.size(); ++f) {
    const DigitalPath& path = paths[f];
    // Paths are numbered from 0, and the first empty one ends the list even if others follow it.
    if (path.empty()) break;
    const auto index = static_cast<int32_t>(f);
    char number[16];
    std::snprintf(number, sizeof number, "%4.4d", index);
    std::string line = number;
    PadPathRow(line, number_width, text_width);
    const std::string delays = DigitalPathDelayText(build.Delays(path), format);
    bool wrapped = false;
    bool line_has_name = false;
    for (const int32_t device : path) {
      if (device == 0) break;
      const std::string name = build.PartName(device) + " ";
      // The first name is placed even when it is wider than the column, so the number never stands
      // on a row alone.
      if (line_has_name && text_width(line + name) > delay_column) {
        if (!wrapped) {
          PadPathRow(line, delay_column, text_width);
          line += delays;
          wrapped = true;
        }
        rows.push_back({line, index});
        line.clear();
        PadPathRow(line, number_width, text_width);
      }
      line += name;
      line_has_name = true;
    }
    if (!wrapped) {
      PadPathRow(line, delay_column, text_width);
      line += delays;
    }
    rows.push_back({line, index});
  }
  return rows;
}
