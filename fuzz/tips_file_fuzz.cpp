// The tips file read from any bytes, at any tip number: the number comes back within 0..N-1 of
// a readable file, a tip's text is never longer than the file, and a file the program writes
// gives back each of its tips.
#include <cstdint>
#include <string>
#include <vector>

#include "app/tips_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetForInput();
  fuzz::Input input(data, size);
  int32_t index = 0;
  for (int i = 0; i < 4; ++i) index = static_cast<int32_t>(static_cast<uint32_t>(index) << 8 | input.Byte());
  const std::string bytes(input.Rest());
  const std::filesystem::path path = fuzz::PrivateFolder() / "tip.qx6";
  fuzz::WriteFile(path, bytes);

  const int32_t asked = index;
  const std::optional<std::string> tip = LoadTips(path.string(), index);
  if (tip && tip->size() > bytes.size()) fuzz::Fail("a tip is no longer than its file");
  if (tip && (index < 0 || (asked >= 0 && index > asked))) fuzz::Fail("the tip number comes back within the file's tips");

  // The same bytes cut into tips, written and read back one by one.
  std::vector<std::string> tips;
  for (size_t start = 0; start < bytes.size() && tips.size() < 16; start += 7) tips.push_back(bytes.substr(start, 7));
  if (tips.empty()) return 0;
  if (WriteTipsFile(path.string(), tips) != 0) fuzz::Fail("a tips file can be written");
  for (int32_t n = 0; n < static_cast<int32_t>(tips.size()); ++n) {
    int32_t number = n;
    if (LoadTips(path.string(), number) != tips[static_cast<size_t>(n)] || number != n) {
      fuzz::Fail("every tip written reads back");
    }
  }
  return 0;
}
