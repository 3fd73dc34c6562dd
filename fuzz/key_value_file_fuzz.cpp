// The sectioned key=value reader on any file, and its promise to keep what it does not know:
// every section and line read and kept is written back, and the written file reads back as the
// same kept sections and lines. The key line readers and the header check run on the same text.
#include <cstdint>
#include <string>
#include <vector>

#include "core/kept_lines.h"
#include "core/key_value_file.h"
#include "fuzz/fuzz_support.h"

namespace {

// Reads the whole file as the settings reader does, keeping every section it meets.
void ReadKeeping(const std::filesystem::path& path, KeptLines& kept) {
  IOKEYS stream;
  if (stream.OpenReadPlain(path.string()) != 0) fuzz::Fail("a written file opens");
  stream.SetKeptLines(&kept);
  std::string line;
  while (stream.NextKeyLine(line) != 0) {
  }
  std::string current = stream.section_name();
  while (!current.empty()) {
    if (stream.SkipSection() != 0) break;
    current = stream.section_name();
  }
  stream.SetKeptLines(nullptr);
  stream.Close();
}

bool SameSections(const KeptLines& first, const KeptLines& second) {
  if (first.sections().size() != second.sections().size()) return false;
  for (size_t i = 0; i < first.sections().size(); ++i) {
    if (first.sections()[i].header != second.sections()[i].header) return false;
    if (first.sections()[i].lines != second.sections()[i].lines) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetForInput();
  fuzz::Input input(data, size);
  const uint8_t mode = input.Byte();
  const std::filesystem::path path = fuzz::PrivateFolder() / "keys.dat";
  const std::filesystem::path copy = fuzz::PrivateFolder() / "keys_written.dat";
  fuzz::WriteFile(path, input.Rest());

  if (mode & 1) {
    // The other readers: key=value lines, heap lines and the header check.
    IOKEYS stream;
    if (stream.OpenReadPlain(path.string()) != 0) fuzz::Fail("a written file opens");
    int32_t version = 0;
    (void)stream.CheckFileHeader("QNTR.DAT", version);
    std::string key, value;
    for (int i = 0; i < 10000 && stream.NextLine() != 0; ++i) stream.SplitLine(key, value);
    std::string line;
    int error = 0;
    for (int i = 0; i < 10000 && stream.NextKeyLineErr(line, error) != 0; ++i) {
    }
    stream.Close();
    return 0;
  }

  KeptLines kept;
  ReadKeeping(path, kept);
  {
    IOKEYS writer;
    if (writer.OpenWrite(copy.string()) != 0) fuzz::Fail("the copy can be written");
    writer.SetKeptLines(&kept);
    const int closed = writer.Close();
    if (closed != 0) fuzz::Fail("the kept lines are written");
  }
  KeptLines again;
  ReadKeeping(copy, again);
  if (!SameSections(kept, again)) fuzz::Fail("kept sections and lines read back as they were");
  return 0;
}
