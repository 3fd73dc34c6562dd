// The sections and key lines of a sectioned file that its reader did not know, kept verbatim and
// in file order, so that writing the file back loses nothing a newer version of the program or
// the user put there. A reader fills it (IOKEYS::KeepLine, IOKEYS::SkipSection); the writer of
// the same file writes each kept line after the known keys of its section and the kept sections
// it did not write itself at the end of the file.
//
// Lines are grouped by section header. Two headers name the same section by the rule of the
// file's reader (by default without regard to case): a reader that refuses a header the store
// would group with a known section would see the refused section's lines move into the known
// one at the next save.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class KeptLines {
 public:
  // Whether two header lines (brackets included) name the same section.
  using HeaderMatch = bool (*)(std::string_view first, std::string_view second);

  // Headers matched without regard to case.
  KeptLines();
  explicit KeptLines(HeaderMatch match) : match_(match) {}

  struct Section {
    std::string header;  // the section's header line as read, brackets included
    std::vector<std::string> lines;
  };

  // Keeps a line under the section of this header line; the section is made when new.
  void Keep(std::string_view header, std::string_view line);
  // Makes sure the section is kept, even without lines.
  void KeepSection(std::string_view header);

  // The kept section of this header line, or null.
  const Section* Find(std::string_view header) const;

  // The file's rule for headers; the writer uses it too.
  bool SameHeader(std::string_view first, std::string_view second) const { return match_(first, second); }

  const std::vector<Section>& sections() const { return sections_; }
  bool empty() const { return sections_.empty(); }
  void Clear() { sections_.clear(); }

 private:
  Section& SectionFor(std::string_view header);

  HeaderMatch match_;
  std::vector<Section> sections_;
};
