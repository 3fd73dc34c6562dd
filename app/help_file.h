// The program's help file "qx6.hlp" in the program's data folder: the help topics that the Help
// menu, the Help buttons of dialogs, the Help mode of circuit windows and the keyword help of
// circuit text open. Each topic has a context id (the number a window asks for), a title, the
// keywords it is found by and its text; the chapters list the topics in the order the contents
// show them. The build makes the file from the readable texts in data/help/.
//
// The file, little-endian, after the 24-byte library file header (tag "HLP", version 1):
//   chapter count C (int32), then C chapters: title (counted text), topic count N (int32), N ids
//   topic count T (int32), then T topics: id (int32), title (counted text), keyword count K
//   (int32), K keywords (counted texts), text (counted text), related count R (int32), R ids
// A topic's text is plain, one paragraph a line; lines beginning with "- " are the items of a
// list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr char kHelpFileName[] = "qx6.hlp";

// The context ids the Help menu asks for: its Contents and its Product Support topic.
constexpr int32_t kHelpContents = 1;
constexpr int32_t kHelpProductSupport = 3;

struct HelpTopic {
  int32_t id = 0;
  std::string title;
  std::vector<std::string> keywords;
  std::string text;
  std::vector<int32_t> related;  // the topics shown under "See also"
};

struct HelpChapter {
  std::string title;
  std::vector<int32_t> topics;
};

// One keyword of the index with the topic it leads to.
struct HelpIndexEntry {
  std::string keyword;
  int32_t topic = 0;
};

struct HelpTopicFile {
  std::vector<HelpChapter> chapters;
  std::vector<HelpTopic> topics;

  // The topic of a context id; null when the file has none.
  const HelpTopic* FindTopic(int32_t id) const;
  // The topics whose keywords equal the key (case ignored), in file order.
  std::vector<const HelpTopic*> FindKeyword(std::string_view key) const;
  // Every keyword with its topic, sorted without regard to case (then by topic id).
  std::vector<HelpIndexEntry> Index() const;
};

// Reads a help file: 0, or the file's error code (15009 for a damaged file). A failed read
// leaves `help` empty.
int ReadHelpFile(const std::string& path, HelpTopicFile& help);
// Writes a help file; 0 or the error code of the failed save.
int WriteHelpFile(const std::string& path, const HelpTopicFile& help);

// The program's help file, read on first use from the program's data folder (again after
// ReloadProgramHelp). Empty when the file is missing or damaged; the read's error code is kept.
const HelpTopicFile& ProgramHelp();
int ProgramHelpError();
void ReloadProgramHelp();
