// A directory search: the names of the files that match a wildcard pattern ("*" any run, "?" any
// one character, letters in either case), one after the other in name order.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class FindFiles {
 public:
  // No search, empty name.
  void Init();
  // Starts a search for the pattern (a folder and a wildcard name) and returns the first name,
  // without its folder; empty when nothing matches.
  const std::string& First(std::string_view pattern);
  // The next name; empty when there are no more.
  const std::string& Next();
  // The current name.
  const std::string& name() const { return name_; }

 private:
  std::vector<std::string> names_;
  size_t next_ = 0;
  std::string name_;
};
