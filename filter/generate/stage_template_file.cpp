/*
 * Reads and writes the binary table of stage templates. Reading loads the whole file into memory,
 * checks the header and all sizes, and only then decodes names, ranges and items through a small
 * byte reader. Any mismatch goes through Reject, so callers see either a complete table or an
 * empty one. The writer puts out the same fields in the same order, and a change to one side needs
 * the same change to the other.
 */
#include "filter/generate/stage_template_file.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/show_message.h"
#include "platform/system/locations.h"

namespace {

constexpr int kMessageTemplateFileMissing = 13651;
constexpr char kTemplateFileName[] = "FILTER.BIN";
constexpr char kTemplateFileTag[] = "BIN";
constexpr char kProductNameField[] = "Quanterel";
// Tag 4, version 4, product name 12 and an ignored int32 of 4 bytes make 24.
constexpr size_t kHeaderBytes = 24;
constexpr size_t kCountsBytes = 8;  // template count, item count

// Little-endian cursor over bytes it does not own. The read methods do no bounds checks: the
// caller must first make sure through Has or Left that the bytes are there.
class TemplateByteReader {
 public:
  explicit TemplateByteReader(std::string_view bytes) : bytes_(bytes) {}
  // Subtracting avoids an overflow of at_ + n, but holds only while at_ has not passed the end.
  bool Has(size_t n) const { return bytes_.size() - at_ >= n; }
  int32_t Int32() {
    uint32_t v = 0;
    // The cast to unsigned char stops a byte such as 0xFF from being sign-extended over the higher
    // bytes. 2C 01 00 00 gives 300.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
    at_ += 4;
    return static_cast<int32_t>(v);
  }
  int16_t Int16() {
    // FE FF becomes 65534 and then -2, the kind of a grid text.
    const uint32_t v = static_cast<unsigned char>(bytes_[at_]) | static_cast<unsigned char>(bytes_[at_ + 1]) << 8;
    at_ += 2;
    return static_cast<int16_t>(static_cast<uint16_t>(v));
  }
  // A zero-terminated text in a field of n bytes; false when the field holds no zero.
  bool Text(size_t n, std::string& text) {
    const std::string_view field = bytes_.substr(at_, n);
    // Moves on before looking for the zero, so the position stays at a field border in either
    // case.
    at_ += n;
    const size_t end = field.find('\0');
    if (end == std::string_view::npos) return false;
    text.assign(field.substr(0, end));
    return true;
  }
  void Skip(size_t n) { at_ += n; }
  size_t Left() const { return bytes_.size() - at_; }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

void PutInt32(std::string& out, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutInt16(std::string& out, int16_t value) {
  const auto v = static_cast<uint16_t>(value);
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
// Copies at most n - 1 bytes, so the field always ends in a zero, as Text demands on reading; n
// must be at least 1. A longer text is cut without notice.
void PutField(std::string& out, std::string_view text, size_t n) {
  std::string field(n, '\0');
  std::memcpy(field.data(), text.data(), std::min(text.size(), n - 1));
  out += field;
}

int Reject(StageTemplateTable& table) {
  table = StageTemplateTable{};
  return kErrorUnrecognisedFileHeader;
}

}  // namespace

int StageTemplateTable::Find(std::string_view name) const {
  // Bounded by the count and by the list, since a table filled by hand may have them differ.
  for (int i = 0; i < TemplateCount && i < static_cast<int>(TemplateName.size()); ++i) {
    if (EqualsNoCase(TemplateName[static_cast<size_t>(i)], name)) return i;
  }
  return -1;
}

std::string StageTemplateFilePath() {
  std::string folder = ProgramDataDirectory();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + kTemplateFileName;
}

int ParseStageTemplateFile(std::string_view bytes, StageTemplateTable& table) {
  table = StageTemplateTable{};
  TemplateByteReader in(bytes);
  if (!in.Has(kHeaderBytes + kCountsBytes)) return Reject(table);
  std::string tag;
  if (!in.Text(4, tag) || tag != kTemplateFileTag) return Reject(table);
  in.Skip(4);  // version
  std::string product;
  if (!in.Text(12, product) || product != kProductNameField) return Reject(table);
  in.Skip(4);  // read and ignored
  const int32_t count = in.Int32();
  const int32_t items = in.Int32();
  if (count < 0 || count > kStageTemplateLimit || items < 0) return Reject(table);
  // A template takes 8 bytes of name and two int32, an item 40 bytes: 2 templates and 10 items
  // need 32 + 400 = 432 bytes.
  const size_t need = static_cast<size_t>(count) * (kStageTemplateNameBytes + 8) +
                      static_cast<size_t>(items) * kStageTemplateItemBytes;
  // The division test comes first because the product above could wrap where size_t has 32 bits.
  // Once both tests pass, the reads below cannot run past the end. Extra bytes after the items are
  // accepted.
  if (static_cast<size_t>(items) > bytes.size() / kStageTemplateItemBytes || in.Left() < need) {
    return Reject(table);
  }
  table.TemplateCount = count;
  table.TotalItems = items;
  for (int32_t i = 0; i < count; ++i) {
    std::string name;
    if (!in.Text(kStageTemplateNameBytes, name)) return Reject(table);
    table.TemplateName.push_back(std::move(name));
  }
  for (int32_t i = 0; i < count; ++i) table.TemplateLength.push_back(in.Int32());
  for (int32_t i = 0; i < count; ++i) table.TemplateFirstItem.push_back(in.Int32());
  for (int32_t i = 0; i < count; ++i) {
    // Taken as 64 bits so that first + length cannot overflow before it is compared.
    const int64_t first = table.TemplateFirstItem[static_cast<size_t>(i)];
    const int64_t length = table.TemplateLength[static_cast<size_t>(i)];
    if (first < 0 || length < 0 || first + length > items) return Reject(table);
  }
  table.TemplateItems.reserve(static_cast<size_t>(items));
  for (int32_t i = 0; i < items; ++i) {
    StageTemplateItem item;
    item.Kind = in.Int16();
    if (!in.Text(kStageTemplateTextBytes, item.Text)) return Reject(table);
    item.X = in.Int32();
    item.Y = in.Int32();
    item.NameOffsetX = in.Int32();
    item.NameOffsetY = in.Int32();
    item.ValueOffsetX = in.Int32();
    item.ValueOffsetY = in.Int32();
    // Bytes 32 to 39: a component's orientation, or a wire's second end.
    TemplateByteReader tail(bytes.substr(bytes.size() - in.Left(), 8));
    // Both readings of the 8 bytes are stored whatever the kind, so an orientation of 3 with zero
    // spare bytes also shows up as X2 = 3. Users must choose by Kind, as AddTemplateItem does.
    item.Orientation = tail.Int16();
    TemplateByteReader wire(bytes.substr(bytes.size() - in.Left(), 8));
    item.X2 = wire.Int32();
    item.Y2 = wire.Int32();
    in.Skip(8);
    table.TemplateItems.push_back(std::move(item));
  }
  return kOk;
}

// Writes the counts as they stand, so TemplateCount and TotalItems must match the list lengths or
// the result will not parse.
std::string StageTemplateFileBytes(const StageTemplateTable& table) {
  std::string out;
  PutField(out, kTemplateFileTag, 4);
  PutInt32(out, kStageTemplateFileVersion);
  PutField(out, kProductNameField, 12);
  PutInt32(out, 0);  // read and ignored
  PutInt32(out, table.TemplateCount);
  PutInt32(out, table.TotalItems);
  for (const std::string& name : table.TemplateName) PutField(out, name, kStageTemplateNameBytes);
  for (int32_t n : table.TemplateLength) PutInt32(out, n);
  for (int32_t n : table.TemplateFirstItem) PutInt32(out, n);
  for (const StageTemplateItem& item : table.TemplateItems) {
    PutInt16(out, item.Kind);
    PutField(out, item.Text, kStageTemplateTextBytes);
    PutInt32(out, item.X);
    PutInt32(out, item.Y);
    PutInt32(out, item.NameOffsetX);
    PutInt32(out, item.NameOffsetY);
    PutInt32(out, item.ValueOffsetX);
    PutInt32(out, item.ValueOffsetY);
    if (item.Kind == kTemplateWire) {
      PutInt32(out, item.X2);
      PutInt32(out, item.Y2);
    } else {
      PutInt16(out, item.Orientation);
      // Orientation and padding fill the same 8 bytes as a wire's second end, which keeps items at
      // 40 bytes.
      out.append(6, '\0');
    }
  }
  return out;
}

int ReadFilterTable(StageTemplateTable& table) {
  table = StageTemplateTable{};
  const std::string path = StageTemplateFilePath();
  // Binary mode prevents newline translation, which would shift the fixed offsets on some
  // platforms.
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    ShowMessage("AE", kMessageTemplateFileMissing, path.c_str());
    return kErrorReported;
  }
  std::ostringstream bytes;
  bytes << file.rdbuf();
  // The temporary string lives until the call returns, and the table keeps its own copies of the
  // texts. An empty file yields no bytes and is rejected as too short.
  return ParseStageTemplateFile(bytes.str(), table);
}
