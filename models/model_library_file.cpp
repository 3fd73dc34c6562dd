#include "models/model_library_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string_view>

#include "core/binary_file.h"
#include "core/case_compare.h"
#include "core/char_class.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/show_message.h"
#include "core/string_table.h"
#include "core/text_compare.h"
#include "core/text_format.h"
#include "engine/run_status.h"
#include "platform/system/file_lookup.h"
#include "models/model_type_params.h"
#include "models/model_type_table.h"

namespace {

constexpr std::string_view kFileTagModelLibraryFile = "LBR";
constexpr int32_t kOldDoubleVersion = 0x60001;
constexpr size_t kReservedBytes = 256;
constexpr size_t kNameField = 24;
constexpr size_t kMemoField = 42;
constexpr size_t kRecordBytes = 2 + kNameField + 2 + kMemoField;
constexpr int kConvertingStatusId = 19976;
constexpr int kSortingStatusId = 19977;
constexpr int kTypeDisplayNameBase = 101;
// Versions 4 and 5 store single-precision values; this pattern stands for a value not given.
constexpr uint32_t kOldNotGivenBits = 0x5D88D14B;
constexpr size_t kVersion4NameField = 10;
constexpr size_t kVersion4RecordBytes = 2 + kVersion4NameField + 2 + kMemoField;

// For each type block of a file: the current row of each stored position (-1: dropped).
struct TypeBlock {
  bool present = false;
  std::vector<int> rows;
};

// The row of a stored parameter name, aliases included; -1 for a name this build does not keep
// in a library (unknown, or beyond the type's library values).
int FindRow(int type, std::string_view name) {
  const int row = FindModelParamIndex(type, name);
  return row < ModelTypeOf(type).libraryCount ? row : -1;
}

std::string FieldTextModelLibraryFile(const char* bytes, size_t size, size_t limit) {
  const size_t length = strnlen(bytes, size);
  return std::string(bytes, std::min(length, limit));
}

// The fixed part of a model record: the value byte count, the name, the type word and the memo.
struct RecordHead {
  int16_t valueBytes = 0;
  int16_t type = 0;
  std::string name;
  std::string memo;
};

// Reads a record head whose name field is `name_size` bytes; the stream's error.
int ReadRecordHead(CIOBase& stream, size_t name_size, RecordHead& head) {
  head.valueBytes = stream.ReadInt16();
  std::array<char, kNameField> name_field{};
  stream.Read(name_field.data(), name_size);
  head.type = stream.ReadInt16();
  std::array<char, kMemoField> memo_field{};
  stream.Read(memo_field.data(), memo_field.size());
  head.name = FieldTextModelLibraryFile(name_field.data(), name_size, kModelEntryNameLimit);
  head.memo = FieldTextModelLibraryFile(memo_field.data(), memo_field.size(), kModelEntryMemoLimit);
  return stream.error();
}

// Reads the current version's body into `into`; the stream's error.
int ReadCurrent(CIOBase& stream, ItemList<ModelEntry>& into) {
  std::array<char, kReservedBytes> reserved{};
  if (stream.Read(reserved.data(), reserved.size()) != 0) return stream.error();
  std::array<TypeBlock, kModelTypeCount> blocks;
  int32_t block_count = 0;
  if (stream.ReadCount(block_count, 8) != 0) return stream.error();
  std::string name;
  for (int32_t b = 0; b < block_count; ++b) {
    const int32_t type = stream.ReadInt32();
    int32_t name_count = 0;
    if (stream.ReadCount(name_count, 2) != 0) return stream.error();
    TypeBlock block;
    block.present = true;
    block.rows.reserve(static_cast<size_t>(name_count));
    for (int32_t k = 0; k < name_count; ++k) {
      if (stream.ReadString(name) != 0) return stream.error();
      block.rows.push_back(IsModelType(type) ? FindRow(type, name) : -1);
    }
    if (IsModelType(type)) blocks[static_cast<size_t>(type)] = std::move(block);
  }
  int32_t model_count = 0;
  if (stream.ReadCount(model_count, kRecordBytes) != 0) return stream.error();
  RecordHead head;
  for (int32_t m = 0; m < model_count; ++m) {
    if (ReadRecordHead(stream, kNameField, head) != 0) return stream.error();
    const int16_t value_bytes = head.valueBytes;
    const int16_t type = head.type;
    if (value_bytes < 0 || value_bytes > stream.RemainingBytes()) {
      stream.set_error(kErrorBadFormat);
      return stream.error();
    }
    if (!IsModelType(type)) {  // a type this build does not have: its model is skipped
      std::vector<char> skipped(static_cast<size_t>(value_bytes));
      if (!skipped.empty()) stream.Read(skipped.data(), skipped.size());
      continue;
    }
    const TypeBlock& block = blocks[static_cast<size_t>(type)];
    if (static_cast<size_t>(value_bytes) != 8 * block.rows.size()) {
      stream.set_error(kErrorBadFormat);
      return stream.error();
    }
    ModelEntry* entry = into.NewItem(kModelEntryTag);
    if (entry == nullptr) {
      stream.set_error(kErrorOutOfMemory);
      return stream.error();
    }
    entry->type = type;
    entry->name = head.name;
    entry->memo = head.memo;
    entry->values.assign(static_cast<size_t>(ModelTypeOf(type).libraryCount), 0.0);
    for (int row : block.rows) {
      const double value = stream.ReadDouble();
      if (row >= 0 && static_cast<size_t>(row) < entry->values.size()) {
        entry->values[static_cast<size_t>(row)] = value;
      }
    }
    if (stream.error() != 0) return stream.error();
  }
  return stream.error();
}

// The old value orders: for each stored position, the current row that receives the value
// (-1: the value is dropped).
std::vector<int> RowsNamed(int type, std::initializer_list<const char*> names) {
  std::vector<int> rows;
  for (const char* name : names) rows.push_back(name == nullptr ? -1 : FindRow(type, name));
  return rows;
}

std::vector<int> FirstRows(int count) {
  std::vector<int> rows(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) rows[static_cast<size_t>(i)] = i;
  return rows;
}

// The current rows in order, leaving out the named ones (parameters added since).
std::vector<int> RowsWithout(int type, std::initializer_list<std::string_view> added) {
  std::vector<int> rows;
  const ModelTypeInfo& info = ModelTypeOf(type);
  for (int row = 0; row < info.libraryCount; ++row) {
    if (std::find(added.begin(), added.end(), std::string_view(info.params[row].name)) == added.end()) {
      rows.push_back(row);
    }
  }
  return rows;
}

bool IsMosfetFamily(int type) {
  return type == kModelNmos || type == kModelPmos || (type >= kModelBsim1N && type <= kModelBsim3P);
}

// The value order of a version-4 type code; empty for codes that are not converted.
std::vector<int> Version4Rows(int code, int type) {
  switch (code) {
    case 0: return FirstRows(20);
    case 1: return RowsNamed(type, {"IS", "RS", "N", "TT", "CJO", "VJ", "M", "EG", "XTI", "KF", "AF", "FC", "BV", "IBV", "RL"});
    case 2:
      return RowsNamed(type, {"BF", "BR", "XTB", "IS", "EG", "CJC", "CJE", "RB", "RC", "VAF", "TF", "TR", "MJC", "VJC",
                              "MJE", "VJE", "CJS", "VAR", "NF", "NR", "ISE", "ISC", "IKF", "IKR", "NE", "NC", "RE", "IRB",
                              "RBM", "VTF", "ITF", "XTF", "PTF", "XCJC", "VJS", "MJS", "XTI", "KF", "AF", "FC"});
    case 3: return FirstRows(52);
    case 4: return RowsNamed(type, {"VTO", "BETA", "LAMBDA", "RD", "RS", "CGS", "CGD", "PB", "IS", "KF", "AF", "FC"});
    case 5: return FirstRows(7);
    case 6: return RowsNamed(type, {"F", "A", "DC", "PH", "RS", "RP", "TAU", nullptr});
    case 8: return RowsNamed(type, {"AREA", "PATH", "GAP", nullptr, "MS", "ALPHA", "A", "C", "K"});
    case 9:
      return RowsNamed(type, {"LEVEL", "VTO", "BETA", "LAMBDA", "RD", "RS", "CGS", "CGD", "VBI", "IS", "KF", "AF", "FC",
                              "RG", "B", "ALPHA", "M", "CDS", "VTOTC", "BETATCE"});
    default: return {};
  }
}

// The current type of a version-4 code: codes 2, 3 and 4 with a memo beginning with P are the
// P kinds. -1 for codes that are not converted.
int Version4Type(int code, std::string_view memo) {
  constexpr std::array<int, 10> kTypes = {kModelOpamp, kModelDiode, kModelNpn, kModelNmos, kModelNjf,
                                          kModelPulseSource, kModelSineSource, -1, kModelCore, kModelGasfet};
  if (code < 0 || code >= static_cast<int>(kTypes.size())) return -1;
  const bool p_kind = !memo.empty() && (memo[0] == 'P' || memo[0] == 'p');
  if (p_kind && code == 2) return kModelPnp;
  if (p_kind && code == 3) return kModelPmos;
  if (p_kind && code == 4) return kModelPjf;
  return kTypes[static_cast<size_t>(code)];
}

// The value order of a version-5 type; empty when the type stores its values in the current
// order.
std::vector<int> Version5Rows(int type) {
  switch (type) {
    case kModelNpn:
    case kModelPnp:
    case kModelLateralPnp:
      return RowsWithout(type, {"NK", "ISS", "NS"});
    case kModelCore:
      return RowsNamed(type, {nullptr, "AREA", "PATH", "GAP", nullptr, "MS", "A", "C", "K", "ALPHA", nullptr, nullptr, nullptr});
    case kModelResistor:
      return RowsWithout(type, {"NM"});
    case kModelBsim3N:
    case kModelBsim3P:
      return RowsWithout(type, {"NJ", "XTI", "TPB", "TPBSW", "PBSWG", "TPBSWG", "TCJ", "TCJSW", "CJSWG", "TCJSWG",
                                "MJSWG", "PARAMCHK", "VERSION", "ALPHA1", "LALPHA1", "WALPHA1", "PALPHA1", "IJTH",
                                "WLC", "WWC", "WWLC", "LLC", "LWC", "LWLC", "VFBCV", "LVFBCV", "WVFBCV", "PVFBCV",
                                "NOFF", "LNOFF", "WNOFF", "PNOFF", "MOIN", "LMOIN", "WMOIN", "PMOIN", "VOFFCV",
                                "LVOFFCV", "WVOFFCV", "PVOFFCV", "ACDE", "LACDE", "WACDE", "PACDE", "TOXM", "TYPE",
                                "T", "FACTOR1", "COX", "NGATEGIVEN", "VTM", "NLEV", "GDSNOI"});
    default:
      return IsMosfetFamily(type) ? RowsWithout(type, {"NLEV", "GDSNOI"}) : std::vector<int>();
  }
}

// The value order of a version-0x60001 type; empty when the type stores its values in the
// current order.
std::vector<int> Version60001Rows(int type) {
  return IsMosfetFamily(type) ? RowsWithout(type, {"NLEV", "GDSNOI"}) : std::vector<int>();
}

// A single-precision value as the double nearest its shortest decimal form, so that 1E-14
// stored as a float becomes exactly 1e-14.
double WidenFloat(uint32_t bits) {
  if (bits == kOldNotGivenBits) return NotGivenValue;
  const float value = std::bit_cast<float>(bits);
  std::array<char, 64> text{};
  const auto [end, ec] = std::to_chars(text.data(), text.data() + text.size() - 1, value);
  if (ec != std::errc()) return value;
  *end = '\0';
  return std::strtod(text.data(), nullptr);
}

// Every character that may not stand in a model name becomes an underscore.
std::string ValidModelName(std::string name) {
  for (char& c : name) {
    if (!HasCharClass(static_cast<unsigned char>(c), kClassNameDot)) c = '_';
  }
  return name;
}

// Reads `bytes` value bytes of one record; the stream's error.
int ReadValueBytes(CIOBase& stream, int bytes, std::vector<char>& into) {
  if (bytes < 0 || bytes > stream.RemainingBytes()) {
    stream.set_error(kErrorBadFormat);
    return stream.error();
  }
  into.assign(static_cast<size_t>(bytes), '\0');
  if (!into.empty()) stream.Read(into.data(), into.size());
  return stream.error();
}

// A new entry of the type holding the type's default values.
ModelEntry* NewConvertedEntry(ItemList<ModelEntry>& into, int type, std::string name, std::string memo) {
  ModelEntry* entry = into.NewItem(kModelEntryTag);
  if (entry == nullptr) return nullptr;
  entry->type = type;
  entry->name = std::move(name);
  entry->memo = std::move(memo);
  const ModelTypeInfo& info = ModelTypeOf(type);
  try {
    entry->values.resize(static_cast<size_t>(info.libraryCount));
  } catch (const std::bad_alloc&) {
    into.Delete(entry);
    return nullptr;
  }
  for (int row = 0; row < info.libraryCount; ++row) entry->values[static_cast<size_t>(row)] = info.params[row].defaultValue;
  return entry;
}

// Stores the values of a record: position i goes to rows[i] (to row i when there is no order),
// as far as the record's bytes reach; `width` is 4 (floats) or 8 (doubles).
void StoreOldValues(ModelEntry& entry, const std::vector<char>& bytes, size_t width, const std::vector<int>& rows) {
  const size_t stored = bytes.size() / width;
  const size_t count = rows.empty() ? std::min(stored, entry.values.size()) : std::min(stored, rows.size());
  for (size_t i = 0; i < count; ++i) {
    const int row = rows.empty() ? static_cast<int>(i) : rows[i];
    if (row < 0 || static_cast<size_t>(row) >= entry.values.size()) continue;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data()) + i * width;
    uint64_t bits = 0;
    for (size_t k = 0; k < width; ++k) bits |= static_cast<uint64_t>(b[k]) << (8 * k);
    entry.values[static_cast<size_t>(row)] =
        width == 4 ? WidenFloat(static_cast<uint32_t>(bits)) : std::bit_cast<double>(bits);
  }
}

// Versions 4 and 5, after the version word: the model count, an ignored word and the records.
int ReadSinglePrecision(CIOBase& stream, ItemList<ModelEntry>& into, int version) {
  const int16_t count = stream.ReadInt16();
  stream.ReadInt16();
  if (stream.error() != 0) return stream.error();
  const size_t record_bytes = version == 4 ? kVersion4RecordBytes : kRecordBytes;
  if (count < 0 || static_cast<int64_t>(count) * static_cast<int64_t>(record_bytes) > stream.RemainingBytes()) {
    stream.set_error(kErrorBadFormat);
    return stream.error();
  }
  std::vector<char> bytes;
  RecordHead head;
  for (int m = 0; m < count; ++m) {
    if (ReadRecordHead(stream, version == 4 ? kVersion4NameField : kNameField, head) != 0 ||
        ReadValueBytes(stream, head.valueBytes, bytes) != 0) {
      return stream.error();
    }
    const int code = head.type;
    const int type = version == 4 ? Version4Type(code, head.memo) : (IsModelType(code) ? code : -1);
    if (type < 0) continue;  // a kind this version cannot hold: the model is dropped
    ModelEntry* entry = NewConvertedEntry(into, type, ValidModelName(head.name), head.memo);
    if (entry == nullptr) {
      stream.set_error(kErrorOutOfMemory);
      return stream.error();
    }
    const std::vector<int> rows = version == 4 ? Version4Rows(code, type) : Version5Rows(type);
    // A type stored in the current order converts only when its record holds every value.
    if (!rows.empty() || bytes.size() == 4 * entry->values.size()) StoreOldValues(*entry, bytes, 4, rows);
  }
  return stream.error();
}

// Version 0x60001, after its header: the reserved bytes, the model count and the records.
int ReadOldDoubles(CIOBase& stream, ItemList<ModelEntry>& into) {
  std::array<char, kReservedBytes> reserved{};
  if (stream.Read(reserved.data(), reserved.size()) != 0) return stream.error();
  int32_t count = 0;
  if (stream.ReadCount(count, kRecordBytes) != 0) return stream.error();
  std::vector<char> bytes;
  RecordHead head;
  for (int32_t m = 0; m < count; ++m) {
    if (ReadRecordHead(stream, kNameField, head) != 0 || ReadValueBytes(stream, head.valueBytes, bytes) != 0) {
      return stream.error();
    }
    const int type = head.type;
    if (!IsModelType(type)) continue;
    ModelEntry* entry = NewConvertedEntry(into, type, head.name, head.memo);
    if (entry == nullptr) {
      stream.set_error(kErrorOutOfMemory);
      return stream.error();
    }
    const std::vector<int> rows = Version60001Rows(type);
    if (!rows.empty() || bytes.size() == 8 * entry->values.size()) StoreOldValues(*entry, bytes, 8, rows);
  }
  return stream.error();
}

// Keeps the text of the status's message pane and puts it back when the object goes, so that a
// text shown meanwhile stays only as long as the object.
class StatusTextScope {
 public:
  explicit StatusTextScope(RunStatus& status) : status_(status), saved_(status.StatusText()) {}
  ~StatusTextScope() { status_.SetStatusText(saved_); }
  StatusTextScope(const StatusTextScope&) = delete;
  StatusTextScope& operator=(const StatusTextScope&) = delete;

 private:
  RunStatus& status_;
  std::string saved_;
};

void WriteFixedText(CIOBase& stream, const std::string& text, size_t field, size_t limit) {
  std::vector<char> bytes(field, '\0');
  std::memcpy(bytes.data(), text.data(), std::min(text.size(), limit));
  stream.Write(bytes.data(), bytes.size());
}

}  // namespace

ModelEntry* ModelLibrary::NewModelEntry(int type) {
  ModelEntry* entry = IsModelType(type) ? entries.NewItem(kModelEntryTag) : nullptr;
  if (entry != nullptr) {
    try {
      entry->values.assign(static_cast<size_t>(ModelTypeOf(type).libraryCount), 0.0);
    } catch (const std::bad_alloc&) {
      DeleteModelEntry(entry);
      entry = nullptr;
    }
  }
  if (entry == nullptr) {
    ShowMessage("E", kErrorOutOfMemory);
    return nullptr;
  }
  entry->type = type;
  modified = true;
  return entry;
}

ModelEntry* ModelLibrary::FindModelEntry(int type, int n) const {
  for (ModelEntry* e = entries.head; e != nullptr; e = e->next) {
    if (e->type == type && n-- == 0) return e;
  }
  return nullptr;
}

void ModelLibrary::DeleteModelEntry(ModelEntry* entry) { entries.Delete(entry); }

int ModelLibrary::CountModelsOfKind(int type) const {
  int count = 0;
  for (const ModelEntry* e = entries.head; e != nullptr; e = e->next) count += e->type == type;
  return count;
}

int ReadModelLibrary(ModelLibrary& library, const std::string& path, RunStatus& status, bool report,
                     int32_t* version_read) {
  CIOBase stream;
  if (const int error = stream.OpenRead(path); error != 0) {
    if (!report) return error;
    ShowMessage("E", error);
    return kErrorReported;
  }
  int32_t version = 0;
  if (stream.ReadHeader(kFileTagModelLibraryFile, version) != 0) {
    stream.set_error(0);
    std::fseek(stream.stream(), 0, SEEK_SET);
    const int16_t old_version = stream.ReadInt16();
    version = stream.error() == 0 && (old_version == 4 || old_version == 5) ? old_version : 0;
  }
  if (version != 4 && version != 5 && version != kOldDoubleVersion && version != kModelLibraryVersion) {
    ShowMessage("EM", kErrorUnrecognisedFileHeader, "File:", path);
    return kErrorReported;
  }
  ItemList<ModelEntry> read;
  int error = 0;
  if (version == 4 || version == 5) {
    const StatusTextScope shown(status);
    status.SetStatusText(StrSprintf(StringText(kConvertingStatusId).c_str(), path.c_str()));
    error = ReadSinglePrecision(stream, read, version);
  } else if (version == kOldDoubleVersion) {
    error = ReadOldDoubles(stream, read);
  } else {
    error = ReadCurrent(stream, read);
  }
  if (error != 0) {
    if (error == kErrorOutOfMemory) {
      ShowMessage("E", kErrorOutOfMemory);
    } else {
      ShowMessage("E", kErrorBadFormat, path);
    }
    return kErrorReported;
  }
  while (ModelEntry* e = read.head) {
    read.Unlink(e);
    library.entries.Link(e);
  }
  if (version_read != nullptr) *version_read = version;
  return 0;
}

int OpenModelLibrary(ModelLibrary& library, const std::string& path, RunStatus& status, bool report) {
  int32_t version = 0;
  const int result = ReadModelLibrary(library, path, status, report, &version);
  if (result != 0 || version == kModelLibraryVersion) return result;
  // Converted in memory: the library differs from its file until it is written again.
  library.modified = true;
  if (!CanReplaceFile(path)) return 0;
  // The old file is kept under the first free backup name; without one it is not rewritten.
  bool backed_up = false;
  for (char letter = 'A'; letter <= 'Z' && !backed_up; ++letter) {
    std::string backup = path;
    ReplaceExtension(backup, std::string_view(&letter, 1));
    backed_up = CopyFileToNewName(path, backup);
  }
  if (!backed_up) return 0;
  if (const int error = WriteModelLibrary(library, path); error != 0 && report) ShowMessage("E", error);
  return 0;
}

int WriteModelLibrary(ModelLibrary& library, const std::string& path) {
  CIOBase stream;
  if (const int error = stream.OpenWrite(path); error != 0) return error;
  stream.WriteHeader(kFileTagModelLibraryFile, kModelLibraryVersion);
  const std::array<char, kReservedBytes> reserved{};
  stream.Write(reserved.data(), reserved.size());
  std::array<bool, kModelTypeCount> used{};
  for (const ModelEntry* e = library.entries.head; e != nullptr; e = e->next) {
    if (IsModelType(e->type)) used[static_cast<size_t>(e->type)] = true;
  }
  stream.WriteInt32(static_cast<int32_t>(std::count(used.begin(), used.end(), true)));
  for (int type = 0; type < kModelTypeCount; ++type) {
    if (!used[static_cast<size_t>(type)]) continue;
    const ModelTypeInfo& info = ModelTypeOf(type);
    stream.WriteInt32(type);
    stream.WriteInt32(info.libraryCount);
    for (int row = 0; row < info.libraryCount; ++row) stream.WriteString(info.params[row].name);
  }
  int32_t written = 0;
  for (const ModelEntry* e = library.entries.head; e != nullptr; e = e->next) {
    written += IsModelType(e->type) ? 1 : 0;
  }
  stream.WriteInt32(written);
  for (const ModelEntry* e = library.entries.head; e != nullptr && stream.error() == 0;
       e = e->next) {
    if (!IsModelType(e->type)) continue;
    const int32_t count = ModelTypeOf(e->type).libraryCount;
    stream.WriteInt16(static_cast<int16_t>(8 * count));
    WriteFixedText(stream, e->name, kNameField, kModelEntryNameLimit);
    stream.WriteInt16(static_cast<int16_t>(e->type));
    WriteFixedText(stream, e->memo, kMemoField, kModelEntryMemoLimit);
    for (int32_t row = 0; row < count; ++row) {
      const size_t i = static_cast<size_t>(row);
      stream.WriteDouble(i < e->values.size() ? e->values[i] : 0.0);
    }
  }
  const int error = stream.Close();
  if (error == 0) library.modified = false;
  return error;
}

bool IsModelLibraryFile(const std::string& path) {
  CIOBase stream;
  if (stream.OpenRead(path) != 0) return false;
  int32_t version = 0;
  if (stream.ReadHeader(kFileTagModelLibraryFile, version) == 0) {
    return version == kModelLibraryVersion || version == kOldDoubleVersion;
  }
  stream.set_error(0);
  std::fseek(stream.stream(), 0, SEEK_SET);
  const int16_t old_version = stream.ReadInt16();
  return stream.error() == 0 && (old_version == 4 || old_version == 5);
}

void SortModelLibrary(ModelLibrary& library, RunStatus& status) {
  ItemList<ModelEntry>& list = library.entries;
  for (ModelEntry* e = list.head; e != nullptr;) {
    e = e->name.empty() ? list.Delete(e) : e->next;
  }
  auto analog = [](const ModelEntry* e) {
    return IsModelType(e->type) && ModelTypeOf(e->type).domain == kModelDomainAnalog;
  };
  for (ModelEntry* e = list.head; e != nullptr; e = e->next) {
    if (!analog(e)) continue;
    for (ModelEntry* later = e->next; later != nullptr;) {
      later = (later->type == e->type && EqualsNoCase(later->name, e->name)) ? list.Delete(later)
                                                                             : later->next;
    }
  }
  std::vector<ModelEntry*> order;
  try {
    order.reserve(static_cast<size_t>(list.count));
  } catch (const std::bad_alloc&) {
    ShowMessage("E", kErrorOutOfMemory);
    return;
  }
  for (ModelEntry* e = list.head; e != nullptr; e = e->next) order.push_back(e);
  const StatusTextScope shown(status);
  int sorted = 0;
  for (int type = 0; type < kModelTypeCount; ++type) {
    if (ModelTypeOf(type).domain != kModelDomainAnalog || ModelTypeOf(type).libraryCount == 0) continue;
    const int count = library.CountModelsOfKind(type);
    if (count == 0) continue;
    status.SetStatusText(StrSprintf(StringText(kSortingStatusId).c_str(),
                                    StringText(kTypeDisplayNameBase + type).c_str(), sorted * 100 / list.count));
    sorted += count;
  }
  // Analog models by type and natural name order; the others after them, as they stood.
  std::stable_sort(order.begin(), order.end(), [&](const ModelEntry* a, const ModelEntry* b) {
    const bool aa = analog(a);
    const bool ba = analog(b);
    if (aa != ba) return aa;
    if (!aa) return false;
    if (a->type != b->type) return a->type < b->type;
    return CompareNatural(a->name.c_str(), b->name.c_str()) < 0;
  });
  for (size_t i = 0; i < order.size(); ++i) {
    order[i]->next = i + 1 < order.size() ? order[i + 1] : nullptr;
  }
  list.head = order.empty() ? nullptr : order.front();
  list.tail = order.empty() ? nullptr : order.back();
  library.modified = true;
}

