// The lines of a SPICE netlist being written: collected in memory in numbered groups (0 header
// and trailer, 1 the top level, 2 and up one subcircuit each), element lines sorted by name
// within their group, then written in one pass with long lines broken into continuation lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CIO;

struct NetlistLine {
  std::string text;    // may hold several physical lines separated by newlines
  int group = 0;
  int element = 0;     // nonzero: an element line (1 a part line, else its first letter)
  bool sortable = true;
};

class NetlistLines {
 public:
  // A formatted line of the group; `element` is the upper-cased first letter when it is a letter.
  NetlistLine& AddNetlistLine(int group, std::string text);
  // A literal text in group 0, no element line.
  NetlistLine& AddNetlistText(std::string text);
  // An empty sortable line that the part writers fill (element 1).
  NetlistLine& NewNetlistLine(int group);

  std::vector<NetlistLine>& Lines() { return lines_; }
  const std::vector<NetlistLine>& Lines() const { return lines_; }
  void Clear() { lines_.clear(); }

  // Element lines ordered by natural name order within each group, each keeping one of the
  // places element lines of its group held; other lines stay in place.
  void SortNetlistLines(int highestGroup);

 private:
  std::vector<NetlistLine> lines_;
};

// The text as it goes to the file: in SPICE 2G upper-cased; a physical line that reaches
// `width` is cut at its last blank, else at its last delimiter, else at the width, and every
// later piece begins a continuation line ("+ ", or "* " for a comment).
std::string WriteWrappedLine(std::string_view text, int width, bool upperCase);

// Writes every line (unbroken: group 0 and copied subcircuit groups, `unbrokenFrom` and up
// except macro scopes, see the writer) through the stream. Returns the stream's result.
int WriteNetlistLines(CIO& out, const NetlistLines& lines, const std::vector<bool>& unbrokenGroups, int width,
                      bool upperCase);
