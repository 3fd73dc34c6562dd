// The help file read from any bytes: a damaged file reads as no topics with an error, never a
// crash or a huge allocation; what reads is written again and reads back the same.
#include <cstdint>
#include <string>

#include "app/help_file.h"
#include "fuzz/fuzz_support.h"

namespace {

bool SameHelp(const HelpTopicFile& a, const HelpTopicFile& b) {
  if (a.chapters.size() != b.chapters.size() || a.topics.size() != b.topics.size()) return false;
  for (size_t i = 0; i < a.chapters.size(); ++i) {
    if (a.chapters[i].title != b.chapters[i].title || a.chapters[i].topics != b.chapters[i].topics) return false;
  }
  for (size_t i = 0; i < a.topics.size(); ++i) {
    const HelpTopic& x = a.topics[i];
    const HelpTopic& y = b.topics[i];
    if (x.id != y.id || x.title != y.title || x.keywords != y.keywords || x.text != y.text || x.related != y.related) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetForInput();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::filesystem::path path = fuzz::PrivateFolder() / "qx6.hlp";
  fuzz::WriteFile(path, bytes);
  HelpTopicFile help;
  if (ReadHelpFile(path.string(), help) != 0) {
    if (!help.topics.empty() || !help.chapters.empty()) fuzz::Fail("a damaged help file reads as no topics");
    return 0;
  }
  for (const HelpTopic& topic : help.topics) {
    if (topic.text.size() > bytes.size() || topic.title.size() > bytes.size()) fuzz::Fail("a text is no longer than its file");
  }
  (void)help.Index();
  const std::filesystem::path again = fuzz::PrivateFolder() / "again.hlp";
  if (WriteHelpFile(again.string(), help) != 0) fuzz::Fail("a help file that reads can be written");
  HelpTopicFile reread;
  if (ReadHelpFile(again.string(), reread) != 0 || !SameHelp(help, reread)) fuzz::Fail("a written help file reads back the same");
  return 0;
}
