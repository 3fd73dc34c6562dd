/*
 * Takes the whole listing in First and walks it in Next; both return one shared string, so copy a
 * name before asking for the next.
 */
#include "core/find_files.h"

#include "platform/system/directory_search.h"

void FindFiles::Init() {
  names_.clear();
  next_ = 0;
  name_.clear();
}

const std::string& FindFiles::First(std::string_view pattern) {
  Init();
  names_ = ListMatchingFiles(pattern);
  return Next();
}

const std::string& FindFiles::Next() {
  if (next_ < names_.size()) {
    name_ = names_[next_++];
  } else {
    // The search has ended: let go of the listing.
    names_.clear();
    next_ = 0;
    name_.clear();
  }
  return name_;
}
