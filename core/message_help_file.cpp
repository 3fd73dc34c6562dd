#include "core/message_help_file.h"

#include <cstdint>
#include <fstream>

namespace {

// The file name of the message help file in the program's data folder.
std::filesystem::path& ProgramHelpFile() {
  static std::filesystem::path path;
  return path;
}

bool ReadInt32(std::istream& in, std::int64_t& value) {
  unsigned char bytes[4];
  if (!in.read(reinterpret_cast<char*>(bytes), sizeof bytes)) return false;
  const std::uint32_t word = static_cast<std::uint32_t>(bytes[0]) |
                             static_cast<std::uint32_t>(bytes[1]) << 8 |
                             static_cast<std::uint32_t>(bytes[2]) << 16 |
                             static_cast<std::uint32_t>(bytes[3]) << 24;
  value = static_cast<std::int32_t>(word);
  return true;
}

// Where the text of message `id` lies in the file: its position and length.
struct HelpRecord {
  std::int64_t position = 0;
  std::int64_t length = 0;
};

// Finds the text record of the first index entry for `id`, checking the index and the record
// against the file's size.
std::optional<HelpRecord> FindHelpRecord(std::ifstream& in, int id) {
  in.seekg(0, std::ios::end);
  const std::int64_t file_size = static_cast<std::int64_t>(in.tellg());
  in.seekg(0);
  std::int64_t count = 0;
  if (file_size < 0 || !ReadInt32(in, count) || count < 0 || 4 + 8 * count > file_size) {
    return std::nullopt;
  }
  for (std::int64_t entry = 0; entry < count; ++entry) {
    std::int64_t offset = 0;
    std::int64_t entry_id = 0;
    if (!ReadInt32(in, offset) || !ReadInt32(in, entry_id)) return std::nullopt;
    if (entry_id != id) continue;
    std::int64_t length = 0;
    if (offset < 0 || offset + 4 > file_size || !in.seekg(offset) || !ReadInt32(in, length) ||
        length < 0 || offset + 4 + length > file_size) {
      return std::nullopt;
    }
    return HelpRecord{offset + 4, length};
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> LoadMessageHelpText(const std::filesystem::path& help_file, int id) {
  std::ifstream in(help_file, std::ios::binary);
  if (!in) return std::nullopt;
  const std::optional<HelpRecord> record = FindHelpRecord(in, id);
  if (!record) return std::nullopt;
  std::string text(static_cast<std::size_t>(record->length), '\0');
  in.seekg(record->position);
  if (!in.read(text.data(), record->length)) return std::nullopt;
  return text;
}

bool HasMessageHelpText(const std::filesystem::path& help_file, int id) {
  std::ifstream in(help_file, std::ios::binary);
  return in && FindHelpRecord(in, id).has_value();
}

void SetMessageHelpFile(const std::filesystem::path& help_file) { ProgramHelpFile() = help_file; }

const std::filesystem::path& MessageHelpFile() { return ProgramHelpFile(); }
