// The lines of a text, without their line breaks (LF or CR LF); a text that ends with a line
// break has no empty last line.
#pragma once

#include <string>
#include <vector>

inline void AppendTextLines(std::vector<std::string>& lines, const std::string& text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
}

inline std::vector<std::string> SplitTextLines(const std::string& text) {
  std::vector<std::string> lines;
  AppendTextLines(lines, text);
  return lines;
}
