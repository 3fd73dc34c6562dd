// The sections and key lines of a sectioned file that its reader did not know, kept verbatim and
// in file order, so that writing the file back loses nothing a newer version of the program or
// the user put there. A reader fills it (IOKEYS::KeepLine, IOKEYS::SkipSection); the writer of
// the same file writes each kept line after the known keys of its section and the kept sections
// it did not write itself at the end of the file.
//
// Lines are grouped by section name (compared without regard to case), which suits files whose
// section names are unique, such as the settings file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class KeptLines {
 public:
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

  const std::vector<Section>& sections() const { return sections_; }
  bool empty() const { return sections_.empty(); }
  void Clear() { sections_.clear(); }

 private:
  Section& SectionFor(std::string_view header);

  std::vector<Section> sections_;
};
