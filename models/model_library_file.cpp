#include "models/model_library_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string_view>

#include "core/binary_file.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/show_message.h"
#include "core/text_compare.h"
#include "models/model_type_params.h"
#include "models/model_type_table.h"

namespace {

constexpr std::string_view kFileTag = "LBR";
constexpr int32_t kOldDoubleVersion = 0x60001;
constexpr size_t kReservedBytes = 256;
constexpr size_t kNameField = 24;
constexpr size_t kMemoField = 42;
constexpr size_t kRecordBytes = 2 + kNameField + 2 + kMemoField;
constexpr int kOldFormatId = 19976;

// For each type block of a file: the current row of each stored position (-1: dropped).
struct TypeBlock {
  bool present = false;
  std::vector<int> rows;
};

int FindRow(int type, std::string_view name) {
  const ModelTypeInfo& info = ModelTypeOf(type);
  const std::string upper = UpperCased(name);
  for (int row = 0; row < info.libraryCount; ++row) {
    if (upper == info.params[row].name) return row;
  }
  return -1;
}

std::string FieldText(const char* bytes, size_t size, size_t limit) {
  const size_t length = strnlen(bytes, size);
  return std::string(bytes, std::min(length, limit));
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
  for (int32_t m = 0; m < model_count; ++m) {
    const int16_t value_bytes = stream.ReadInt16();
    std::array<char, kNameField> name_field{};
    stream.Read(name_field.data(), name_field.size());
    const int16_t type = stream.ReadInt16();
    std::array<char, kMemoField> memo_field{};
    stream.Read(memo_field.data(), memo_field.size());
    if (stream.error() != 0) return stream.error();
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
    entry->name = FieldText(name_field.data(), name_field.size(), kModelEntryNameLimit);
    entry->memo = FieldText(memo_field.data(), memo_field.size(), kModelEntryMemoLimit);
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

void WriteFixedText(CIOBase& stream, const std::string& text, size_t field, size_t limit) {
  std::vector<char> bytes(field, '\0');
  std::memcpy(bytes.data(), text.data(), std::min(text.size(), limit));
  stream.Write(bytes.data(), bytes.size());
}

}  // namespace

ModelEntry* ModelLibrary::NewEntry(int type) {
  ModelEntry* entry = IsModelType(type) ? entries.NewItem(kModelEntryTag) : nullptr;
  if (entry != nullptr) {
    try {
      entry->values.assign(static_cast<size_t>(ModelTypeOf(type).libraryCount), 0.0);
    } catch (const std::bad_alloc&) {
      entries.Delete(entry);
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

ModelEntry* ModelLibrary::FindEntry(int type, int n) const {
  for (ModelEntry* e = entries.head; e != nullptr; e = e->next) {
    if (e->type == type && n-- == 0) return e;
  }
  return nullptr;
}

int ModelLibrary::CountOfType(int type) const {
  int count = 0;
  for (const ModelEntry* e = entries.head; e != nullptr; e = e->next) count += e->type == type;
  return count;
}

int ReadModelLibrary(ModelLibrary& library, const std::string& path, bool report) {
  CIOBase stream;
  if (const int error = stream.OpenRead(path); error != 0) {
    if (!report) return error;
    ShowMessage("E", error);
    return kErrorReported;
  }
  int32_t version = 0;
  if (stream.ReadHeader(kFileTag, version) != 0) {
    stream.set_error(0);
    std::fseek(stream.stream(), 0, SEEK_SET);
    const int16_t old_version = stream.ReadInt16();
    if (stream.error() == 0 && (old_version == 4 || old_version == 5)) {
      version = old_version;
    } else {
      version = 0;
    }
  }
  if (version == 4 || version == 5 || version == kOldDoubleVersion) {
    ShowMessage("E", kOldFormatId, path);
    return kErrorReported;
  }
  if (version != kModelLibraryVersion) {
    ShowMessage("EM", kErrorUnrecognisedFileHeader, "File:", path);
    return kErrorReported;
  }
  ItemList<ModelEntry> read;
  const int error = ReadCurrent(stream, read);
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
  return 0;
}

int WriteModelLibrary(ModelLibrary& library, const std::string& path) {
  CIOBase stream;
  if (const int error = stream.OpenWrite(path); error != 0) return error;
  stream.WriteHeader(kFileTag, kModelLibraryVersion);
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
  if (stream.ReadHeader(kFileTag, version) == 0) {
    return version == kModelLibraryVersion || version == kOldDoubleVersion;
  }
  stream.set_error(0);
  std::fseek(stream.stream(), 0, SEEK_SET);
  const int16_t old_version = stream.ReadInt16();
  return stream.error() == 0 && (old_version == 4 || old_version == 5);
}

void SortModelLibrary(ModelLibrary& library) {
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
