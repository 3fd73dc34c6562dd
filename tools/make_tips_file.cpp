// Build-time tool: turns the readable tips (data/tips.txt, whose form is described at its top)
// into the program's tips file.
//
//   make_tips_file SOURCE OUTPUT
//
// Each tip is checked: a title of at most 60 characters, a body, printable ASCII only (the tip
// dialog shows single-byte text) and no two tips with the same title. Any fault fails the build
// with the line it was found on.
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "app/tips_file.h"

namespace {

constexpr size_t kLongestTitle = 60;

struct Tip {
  std::string title;
  std::string body;
  int line = 0;
};

bool Fail(const std::string& source, int line, const std::string& why) {
  std::cerr << source << ":" << line << ": " << why << "\n";
  return false;
}

bool Printable(const std::string& text) {
  for (char c : text) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

// A tip's body: its lines joined with blanks into paragraphs, an empty line between paragraphs.
void AddBodyLine(Tip& tip, const std::string& text, bool& paragraph_ended) {
  if (text.empty()) {
    paragraph_ended = !tip.body.empty();
    return;
  }
  if (!tip.body.empty()) tip.body += paragraph_ended ? "\n\n" : " ";
  tip.body += text;
  paragraph_ended = false;
}

bool ReadTips(const std::string& source, std::istream& in, std::vector<Tip>& tips) {
  std::string text;
  int line = 0;
  bool paragraph_ended = false;
  while (std::getline(in, text)) {
    ++line;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (!text.empty() && text[0] == '#') continue;
    if (!Printable(text)) return Fail(source, line, "only printable ASCII characters can be shown");
    if (text.rfind("= ", 0) == 0) {
      tips.push_back({text.substr(2), {}, line});
      paragraph_ended = false;
      continue;
    }
    if (tips.empty()) {
      if (!text.empty()) return Fail(source, line, "text before the first tip's title");
      continue;
    }
    const size_t first = text.find_first_not_of(' ');
    AddBodyLine(tips.back(), first == std::string::npos ? std::string() : text.substr(first), paragraph_ended);
  }
  if (tips.empty()) return Fail(source, line, "no tips");
  std::set<std::string> titles;
  for (const Tip& tip : tips) {
    if (tip.title.empty() || tip.title.size() > kLongestTitle) {
      return Fail(source, tip.line, "a title has 1 to " + std::to_string(kLongestTitle) + " characters");
    }
    if (tip.body.empty()) return Fail(source, tip.line, "the tip has no text");
    if (!titles.insert(tip.title).second) return Fail(source, tip.line, "a second tip with this title");
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_tips_file SOURCE OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << argv[1] << ": cannot be read\n";
    return 1;
  }
  std::vector<Tip> tips;
  if (!ReadTips(argv[1], in, tips)) return 1;
  std::vector<std::string> texts;
  for (const Tip& tip : tips) texts.push_back(tip.title + "\n" + tip.body);
  if (WriteTipsFile(argv[2], texts) != 0) {
    std::cerr << argv[2] << ": cannot be written\n";
    return 1;
  }
  return 0;
}
