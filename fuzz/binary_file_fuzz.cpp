// The binary file stream on any file: the library header, counts, counted texts, integers and
// reals in the order a plan gives, as the library and run-data readers read them. Lengths and
// counts read never allocate more than the rest of the file could hold, and a text written as a
// counted text reads back the same.
#include <cstdint>
#include <string>
#include <vector>

#include "core/binary_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetForInput();
  fuzz::Input input(data, size);
  const std::string plan(input.Text('\n'));
  const std::string bytes(input.Rest());
  const std::filesystem::path path = fuzz::PrivateFolder() / "library.bin";
  fuzz::WriteFile(path, bytes);

  CIOBase file;
  if (file.OpenRead(path.string()) != 0) fuzz::Fail("a written file opens");
  std::string text;
  int32_t count = 0;
  int32_t version = 0;
  std::vector<char> block;
  for (const char letter : plan) {
    const auto step = static_cast<uint8_t>(letter);
    switch (step % 8) {
      case 0: (void)file.ReadHeader("CMP", version); break;
      case 1: (void)file.ReadInt32(); break;
      case 2: (void)file.ReadInt16(); break;
      case 3: (void)file.ReadFloat(); break;
      case 4: (void)file.ReadDouble(); break;
      case 5:
        (void)file.ReadString(text);
        if (text.size() > kMaxCountedTextLength) fuzz::Fail("a counted text is at most 32767 bytes");
        break;
      case 6:
        (void)file.ReadCount(count, 1 + (step >> 4));
        if (count < 0 || static_cast<int64_t>(count) > static_cast<int64_t>(bytes.size())) {
          fuzz::Fail("a count fits the file");
        }
        break;
      default:
        block.assign(step >> 3, 0);
        (void)file.Read(block.data(), block.size());
        break;
    }
    if (file.RemainingBytes() < 0) fuzz::Fail("the position stays within the file");
  }
  file.Close();

  // The rest of the input as a counted text: written, then read back the same.
  const std::filesystem::path written = fuzz::PrivateFolder() / "written.bin";
  const std::string_view sample = std::string_view(bytes).substr(0, kMaxCountedTextLength);
  {
    CIOBase out;
    if (out.OpenWrite(written.string()) != 0) fuzz::Fail("a file can be written");
    out.WriteHeader("CMP", 0x60000);
    out.WriteString(sample);
    out.WriteInt32(static_cast<int32_t>(sample.size()));
    if (out.Close() != 0) fuzz::Fail("a counted text of at most 32767 bytes is saved");
  }
  CIOBase in;
  if (in.OpenRead(written.string()) != 0) fuzz::Fail("the saved file opens");
  if (in.ReadHeader("CMP", version) != 0 || version != 0x60000) fuzz::Fail("the header reads back");
  if (in.ReadString(text) != 0 || text != sample) fuzz::Fail("the counted text reads back");
  if (in.ReadInt32() != static_cast<int32_t>(sample.size())) fuzz::Fail("the int reads back");
  in.Close();
  return 0;
}
