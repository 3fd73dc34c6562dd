/*
 * Reads, writes and searches the help topics, and keeps the program's own help file loaded for all
 * callers. ReadContents and WriteHelpFile walk the same layout in the same order, so a change to
 * one needs the same change in the other and a new version number. The program's copy lives in one
 * shared state: ProgramHelp fills it on first use, and ReloadProgramHelp empties it so that the
 * next call reads again.
 */
#include "app/help_file.h"

#include <algorithm>
#include <new>
#include <optional>

#include "core/binary_file.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/program_state.h"

namespace {

constexpr char kHelpFileTag[] = "HLP";
constexpr int32_t kHelpFileVersion = 1;

// The smallest number of bytes a counted text, an id and a topic take in the file: counts read
// from the file are checked against them, so a damaged count never asks for more than is left.
constexpr size_t kTextBytes = 2;
constexpr size_t kIdBytes = 4;
// The id, an empty title, the keyword count, an empty text and the related count: 16 bytes for a
// topic with nothing in it.
constexpr size_t kTopicBytes = 4 + 2 + 4 + 2 + 4;

// An empty optional means not read yet; a failed read leaves an empty file in it together with the
// error.
struct ProgramHelpState {
  std::optional<HelpTopicFile> help;
  int error = kOk;
};

ProgramHelpState& ProgramHelpStateOf() {
  static ProgramHelpState state;
  return state;
}

const ProgramStateJoin kProgramHelpReset([] { ProgramHelpStateOf() = ProgramHelpState(); });

void ReadIds(CIOBase& file, std::vector<int32_t>& ids) {
  int32_t count = 0;
  file.ReadCount(count, kIdBytes);
  // The file's error is tested on each round, so a read that fails ends the list instead of
  // filling it up to the count.
  for (int32_t i = 0; i < count && file.error() == kOk; ++i) ids.push_back(file.ReadInt32());
}

void WriteIds(CIOBase& file, const std::vector<int32_t>& ids) {
  file.WriteInt32(static_cast<int32_t>(ids.size()));
  for (int32_t id : ids) file.WriteInt32(id);
}

// Fills `help` as it goes and may leave it half filled on an error; ReadHelpFile clears it then.
// Any read error here comes out as kErrorBadFormat.
int ReadContents(CIOBase& file, HelpTopicFile& help) {
  int32_t version = 0;
  if (file.ReadHeader(kHelpFileTag, version) != kOk) return kErrorBadFormat;
  if (version != kHelpFileVersion) return kErrorBadFormat;
  int32_t chapters = 0;
  file.ReadCount(chapters, kTextBytes + kIdBytes);
  for (int32_t i = 0; i < chapters && file.error() == kOk; ++i) {
    HelpChapter& chapter = help.chapters.emplace_back();
    file.ReadString(chapter.title);
    ReadIds(file, chapter.topics);
  }
  int32_t topics = 0;
  file.ReadCount(topics, kTopicBytes);
  for (int32_t i = 0; i < topics && file.error() == kOk; ++i) {
    HelpTopic& topic = help.topics.emplace_back();
    topic.id = file.ReadInt32();
    file.ReadString(topic.title);
    int32_t keywords = 0;
    file.ReadCount(keywords, kTextBytes);
    for (int32_t k = 0; k < keywords && file.error() == kOk; ++k) file.ReadString(topic.keywords.emplace_back());
    file.ReadString(topic.text);
    ReadIds(file, topic.related);
  }
  return file.error() == kOk ? kOk : kErrorBadFormat;
}

}  // namespace

// The first match in file order wins if two topics share an id. The pointer leads into `topics`
// and holds only while that vector is unchanged.
const HelpTopic* HelpTopicFile::FindTopic(int32_t id) const {
  for (const HelpTopic& topic : topics) {
    if (topic.id == id) return &topic;
  }
  return nullptr;
}

std::vector<const HelpTopic*> HelpTopicFile::FindKeyword(std::string_view key) const {
  std::vector<const HelpTopic*> found;
  for (const HelpTopic& topic : topics) {
    for (const std::string& keyword : topic.keywords) {
      if (EqualsNoCase(keyword, key)) {
        found.push_back(&topic);
        // One matching keyword is enough; going on could list the same topic twice.
        break;
      }
    }
  }
  return found;
}

std::vector<HelpIndexEntry> HelpTopicFile::Index() const {
  std::vector<HelpIndexEntry> index;
  for (const HelpTopic& topic : topics) {
    for (const std::string& keyword : topic.keywords) index.push_back({keyword, topic.id});
  }
  // Keywords are compared in upper case, so "amp" of topic 7 and "AMP" of topic 3 count as equal
  // and topic 3 comes first.
  std::stable_sort(index.begin(), index.end(), [](const HelpIndexEntry& a, const HelpIndexEntry& b) {
    const std::string upper_a = UpperCased(a.keyword);
    const std::string upper_b = UpperCased(b.keyword);
    if (upper_a != upper_b) return upper_a < upper_b;
    return a.topic < b.topic;
  });
  return index;
}

int ReadHelpFile(const std::string& path, HelpTopicFile& help) {
  help = HelpTopicFile();
  CIOBase file;
  if (const int error = file.OpenRead(path); error != kOk) return error;
  int error = kOk;
  try {
    error = ReadContents(file, help);
  } catch (const std::bad_alloc&) {
    error = kErrorOutOfMemory;
  }
  file.Close();
  if (error != kOk) help = HelpTopicFile();
  return error;
}

int WriteHelpFile(const std::string& path, const HelpTopicFile& help) {
  CIOBase file;
  if (const int error = file.OpenWrite(path); error != kOk) return error;
  file.WriteHeader(kHelpFileTag, kHelpFileVersion);
  file.WriteInt32(static_cast<int32_t>(help.chapters.size()));
  for (const HelpChapter& chapter : help.chapters) {
    file.WriteString(chapter.title);
    WriteIds(file, chapter.topics);
  }
  file.WriteInt32(static_cast<int32_t>(help.topics.size()));
  for (const HelpTopic& topic : help.topics) {
    file.WriteInt32(topic.id);
    file.WriteString(topic.title);
    file.WriteInt32(static_cast<int32_t>(topic.keywords.size()));
    for (const std::string& keyword : topic.keywords) file.WriteString(keyword);
    file.WriteString(topic.text);
    WriteIds(file, topic.related);
  }
  // The writes above are not checked one by one; the result of the save is what Close returns.
  return file.Close();
}

const HelpTopicFile& ProgramHelp() {
  ProgramHelpState& state = ProgramHelpStateOf();
  if (!state.help) {
    // The optional is filled before the read, so a missing or damaged file is not tried again on
    // every call, only after a reload.
    state.help.emplace();
    state.error = ReadHelpFile(ProgramFilePath(kHelpFileName), *state.help);
  }
  return *state.help;
}

int ProgramHelpError() {
  // Makes sure the read has taken place; before it the stored error is still kOk.
  ProgramHelp();
  return ProgramHelpStateOf().error;
}

// Destroys the loaded topics, so references from ProgramHelp and topic pointers taken from it must
// not be used afterwards.
void ReloadProgramHelp() { ProgramHelpStateOf() = ProgramHelpState(); }
