// Build-time tool: turns the readable help texts (data/help/*.txt, whose form is described in
// data/help/README.txt) into the program's help file.
//
//   make_help_file OUTPUT SOURCE...
//
// The sources are read in the order given; each "== " line opens a chapter of the contents.
// Checked: printable ASCII only, every topic in a chapter with a positive id used once, a title
// of at most 80 characters, at least one keyword (none given twice) and some text, and "see:"
// ids that name topics. Any fault fails the build with the file and line it was found on.
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/help_file.h"
#include "core/case_compare.h"

namespace {

constexpr size_t kLongestTitle = 80;

struct SourceLine {
  std::string file;
  int line = 0;
};

struct Reader {
  HelpTopicFile help;
  std::map<int32_t, SourceLine> where;            // the line of each topic's title
  std::vector<std::pair<int32_t, SourceLine>> seeLines;  // every "see:" id, to check at the end
  bool paragraphOpen = false;  // the last text line may be continued by the next

  bool Fail(const SourceLine& at, const std::string& why) {
    std::cerr << at.file << ":" << at.line << ": " << why << "\n";
    return false;
  }
};

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

bool Printable(const std::string& text) {
  for (char c : text) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

bool ParseId(const std::string& text, int32_t& id) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  id = std::stoi(text);
  return id > 0;
}

bool ReadTopicTitle(Reader& reader, const SourceLine& at, const std::string& rest) {
  if (reader.help.chapters.empty()) return reader.Fail(at, "a topic before the first chapter");
  const size_t blank = rest.find(' ');
  int32_t id = 0;
  if (blank == std::string::npos || !ParseId(rest.substr(0, blank), id)) {
    return reader.Fail(at, "a topic begins with \"= \", its id and its title");
  }
  const std::string title = Trimmed(rest.substr(blank + 1));
  if (title.empty() || title.size() > kLongestTitle) {
    return reader.Fail(at, "a title has 1 to " + std::to_string(kLongestTitle) + " characters");
  }
  if (reader.where.contains(id)) return reader.Fail(at, "topic " + std::to_string(id) + " is defined twice");
  reader.where[id] = at;
  reader.help.topics.push_back({id, title, {}, {}, {}});
  reader.help.chapters.back().topics.push_back(id);
  reader.paragraphOpen = false;
  return true;
}

bool ReadKeywords(Reader& reader, const SourceLine& at, const std::string& rest) {
  std::stringstream list(rest);
  std::string keyword;
  while (std::getline(list, keyword, ',')) {
    keyword = Trimmed(keyword);
    if (keyword.empty()) return reader.Fail(at, "an empty keyword");
    std::vector<std::string>& keywords = reader.help.topics.back().keywords;
    for (const std::string& other : keywords) {
      if (EqualsNoCase(other, keyword)) return reader.Fail(at, "the keyword " + keyword + " is given twice");
    }
    keywords.push_back(keyword);
  }
  return true;
}

bool ReadRelated(Reader& reader, const SourceLine& at, const std::string& rest) {
  std::stringstream list(rest);
  std::string item;
  while (list >> item) {
    if (!item.empty() && item.back() == ',') item.pop_back();
    int32_t id = 0;
    if (!ParseId(item, id)) return reader.Fail(at, "\"see:\" lists topic ids");
    reader.help.topics.back().related.push_back(id);
    reader.seeLines.push_back({id, at});
  }
  return true;
}

// A text line: an empty line ends a paragraph, "- " begins a list item, any other line begins a
// paragraph or continues the open paragraph or item.
void AddTextLine(Reader& reader, const std::string& line) {
  std::string& text = reader.help.topics.back().text;
  const std::string content = Trimmed(line);
  if (content.empty()) {
    reader.paragraphOpen = false;
    return;
  }
  if (reader.paragraphOpen && !content.starts_with("- ")) {
    text += " " + content;
    return;
  }
  if (!text.empty()) text += "\n";
  text += content;
  reader.paragraphOpen = true;
}

bool ReadSource(Reader& reader, const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return reader.Fail({file, 0}, "cannot be read");
  std::string text;
  SourceLine at{file, 0};
  bool inTopic = false;
  while (std::getline(in, text)) {
    ++at.line;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (!text.empty() && text[0] == '#') continue;
    if (!Printable(text)) return reader.Fail(at, "only printable ASCII characters can be shown");
    if (text.starts_with("== ")) {
      const std::string title = Trimmed(text.substr(3));
      if (title.empty()) return reader.Fail(at, "a chapter needs a title");
      reader.help.chapters.push_back({title, {}});
      inTopic = false;
      continue;
    }
    if (text.starts_with("= ")) {
      if (!ReadTopicTitle(reader, at, text.substr(2))) return false;
      inTopic = true;
      continue;
    }
    if (!inTopic) {
      if (!Trimmed(text).empty()) return reader.Fail(at, "text outside a topic");
      continue;
    }
    if (text.starts_with("keys:")) {
      if (!ReadKeywords(reader, at, text.substr(5))) return false;
    } else if (text.starts_with("see:")) {
      if (!ReadRelated(reader, at, text.substr(4))) return false;
    } else {
      AddTextLine(reader, text);
    }
  }
  return true;
}

bool Check(Reader& reader) {
  if (reader.help.topics.empty()) return reader.Fail({"help", 0}, "no topics");
  for (const HelpTopic& topic : reader.help.topics) {
    const SourceLine& at = reader.where[topic.id];
    if (topic.keywords.empty()) return reader.Fail(at, "the topic has no \"keys:\" line");
    if (topic.text.empty()) return reader.Fail(at, "the topic has no text");
  }
  for (const auto& [id, at] : reader.seeLines) {
    if (!reader.where.contains(id)) return reader.Fail(at, "\"see:\" names topic " + std::to_string(id) + ", which does not exist");
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: make_help_file OUTPUT SOURCE...\n";
    return 2;
  }
  Reader reader;
  for (int i = 2; i < argc; ++i) {
    if (!ReadSource(reader, argv[i])) return 1;
  }
  if (!Check(reader)) return 1;
  if (WriteHelpFile(argv[1], reader.help) != 0) {
    std::cerr << argv[1] << ": cannot be written\n";
    return 1;
  }
  return 0;
}
