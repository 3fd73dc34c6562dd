/*
 * Holds the program-wide tip settings, moves them to and from a settings stream, and reads or
 * writes the binary tips file. LoadTips does not read the whole file: it checks the count, brings
 * the caller's index into range, seeks to one directory entry and from there to one record.
 * WriteTipsFile works out every offset from the tip lengths first, so the file is written front to
 * back without seeking.
 */
#include "app/tips_file.h"

#include <cstdio>
#include <new>

#include "core/binary_file.h"
#include "core/case_compare.h"
#include "core/decimal_text.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/key_value_file.h"
#include "core/last_error.h"
#include "core/program_state.h"

namespace {

// Each directory entry: the record's offset and the tip's length.
constexpr int64_t kDirectoryEntryBytes = 8;

const ProgramStateJoin kTipsFileReset(ApplyDefaultTipSettings);

}  // namespace

TipSettings& Tips() {
  // Built at the first call, so it can be used even while other files' static objects are still
  // being set up.
  static TipSettings settings;
  return settings;
}

void ApplyDefaultTipSettings() { Tips() = TipSettings(); }

int TipSection(IOKEYS& stream) {
  TipSettings& tips = Tips();
  if (stream.mode() != kStreamRead) {
    stream.WriteKeyYesNo("Show", tips.show);
    stream.WriteKeyInt("Index", tips.index);
    return stream.error();
  }
  std::string line, key, value;
  while (stream.NextKeyLine(line)) {
    SplitKeyValue(line, key, value);
    if (key == "SHOW") {
      tips.show = EqualsNoCase(value, "Yes") ? 1 : 0;
    } else if (key == "INDEX") {
      tips.index = DecimalInt32(value);
    } else {
      stream.KeepLine();
    }
  }
  return stream.error();
}

std::string TipsFilePath() { return ProgramFilePath(kTipsFileName); }

std::optional<std::string> LoadTips(const std::string& path, int32_t& index) {
  CIOBase file;
  if (int error = file.OpenRead(path); error != kOk) {
    // The message names the failure; the path follows on the body's line.
    ClearLastError();
    return FormatErrorMessage(error).text + "\n" + path;
  }
  int32_t count = 0;
  if (file.ReadCount(count, kDirectoryEntryBytes) != kOk || count <= 0) return std::nullopt;
  // A negative number read from the settings counts back from the end, so every number shows a
  // tip.
  index %= count;
  // The remainder keeps the sign of the index, so one addition is enough: with 10 tips, 23 becomes
  // 3, and -3 stays -3 and becomes 7.
  if (index < 0) index += count;
  // Entry `index` lies at a fixed place: 4 bytes of count, then 8 bytes per entry.
  if (std::fseek(file.stream(), 4 + kDirectoryEntryBytes * index, SEEK_SET) != 0) return std::nullopt;
  const int32_t offset = file.ReadInt32();
  (void)file.ReadInt32();  // the tip's length, which the record repeats
  // An offset below 4 would point into the count itself, so it is taken as damage.
  if (file.error() != kOk || offset < 4 || std::fseek(file.stream(), offset, SEEK_SET) != 0) return std::nullopt;
  int32_t length = 0;
  if (file.ReadCount(length, 1) != kOk) return std::nullopt;
  // A length too large to allocate ends as no text instead of an exception reaching the caller.
  try {
    std::string text(static_cast<size_t>(length), '\0');
    if (length > 0 && file.Read(text.data(), text.size()) != kOk) return std::nullopt;
    return text;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

std::string_view TipTitle(std::string_view tip) { return tip.substr(0, tip.find('\n')); }

std::string_view TipBody(std::string_view tip) {
  const size_t line_feed = tip.find('\n');
  // The body keeps its leading line feed, so title and body together give back the whole tip. Both
  // are views into the caller's text and must not outlive it.
  return line_feed == std::string_view::npos ? std::string_view() : tip.substr(line_feed);
}

int WriteTipsFile(const std::string& path, const std::vector<std::string>& tips) {
  CIOBase file;
  if (const int error = file.OpenWrite(path); error != kOk) return error;
  const auto count = static_cast<int32_t>(tips.size());
  file.WriteInt32(count);
  // Two tips of 5 and 3 bytes give a first record at 4 + 8 * 2 = 20 and a second at 20 + 4 + 5 =
  // 29.
  int64_t offset = 4 + kDirectoryEntryBytes * count;
  for (const std::string& tip : tips) {
    file.WriteInt32(static_cast<int32_t>(offset));
    file.WriteInt32(static_cast<int32_t>(tip.size()));
    offset += 4 + static_cast<int64_t>(tip.size());
  }
  for (const std::string& tip : tips) {
    file.WriteInt32(static_cast<int32_t>(tip.size()));
    file.Write(tip.data(), tip.size());
  }
  return file.Close();
}
