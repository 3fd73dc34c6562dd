// The text stream's readers on any file: comma-record fields of every type, whole lines,
// multi-line texts, mark lines and counts, as the older circuit and settings layouts read them.
#include <cstdint>
#include <string>

#include "core/text_stream.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetForInput();
  fuzz::Input input(data, size);
  const uint8_t mode = input.Byte();
  const std::string plan(input.Text('\n'));  // which reader takes each next record
  const std::filesystem::path path = fuzz::PrivateFolder() / "stream.txt";
  fuzz::WriteFile(path, input.Rest());

  CIO stream;
  if (stream.OpenReadMode(path.string(), (mode & 1) ? "rb" : "r") != 0) fuzz::Fail("a written file opens");
  std::string text;
  double real = 0;
  int32_t int32 = 0, second = 0;
  uint32_t uint32 = 0;
  int16_t int16 = 0;
  uint16_t uint16 = 0;
  uint8_t uint8 = 0;
  IntRect rect;
  // Each plan letter reads one record; the plan repeats until the file has ended.
  for (int round = 0; round < 64 && !plan.empty(); ++round) {
    int result = 0;
    for (const char letter : plan) {
      const auto step = static_cast<uint8_t>(letter);
      const int flags = (step & 0x20) ? kFieldEndsLine : 0;
      switch (step % 16) {
        case 0: result = stream.FieldDouble(real, flags); break;
        case 1: result = stream.FieldInt32(int32, flags); break;
        case 2: result = stream.FieldUInt32(uint32, flags); break;
        case 3: result = stream.FieldLong(int32, flags); break;
        case 4: result = stream.FieldInt16(int16, flags); break;
        case 5: result = stream.FieldUInt16(uint16, flags); break;
        case 6: result = stream.FieldUInt8(uint8, flags); break;
        case 7: result = stream.FieldIntPair(int32, second, flags); break;
        case 8: result = stream.FieldRect(rect); break;
        case 9: result = stream.FieldText(text, flags); break;
        case 10: result = stream.FieldHeapLine(text, flags); break;
        case 11: result = stream.FieldHeapText(text); break;
        case 12: result = stream.FieldSkipN(step >> 4); break;
        case 13: result = stream.GetLine(text); break;
        case 14: result = stream.SectionMark("DATA"); break;
        default: result = stream.CheckCount(int32, 1 + (step >> 4)); break;
      }
      if (result != 0 && (mode & 2)) break;
    }
    if (result != 0 || stream.RemainingBytes() <= 0) break;
  }
  stream.Close();
  return 0;
}
