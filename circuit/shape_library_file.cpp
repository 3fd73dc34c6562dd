#include "core/message_buttons.h"
#include "circuit/shape_library_file.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "circuit/shape.h"
#include "circuit/shape_library.h"
#include "core/binary_file.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/font_spec.h"
#include "core/show_message.h"

namespace {

constexpr std::string_view kFileTagShapeLibraryFile = "SHP";
constexpr int kShapeIncludesItselfId = 17958;
constexpr int kYesNoQuestionStyleShapeLibraryFile = 36;
constexpr size_t kNameBytes = 16;
// A shape takes at least its name, rectangle and data length in a file.
constexpr size_t kMinShapeBytes = kNameBytes + 16 + 4;

uint16_t ReadUInt16ShapeLibraryFile(CIOBase& stream) { return static_cast<uint16_t>(stream.ReadInt16()); }

// The bytes as read, and the number the shape had in an old raw file.
struct ReadShape {
  std::unique_ptr<Shape> shape;
  int number = 0;
};

int FailFormat(CIOBase& stream) {
  stream.set_error(kErrorBadFormat);
  return stream.error();
}

int ReadOneShape(CIOBase& stream, bool old_file, ReadShape& into) {
  into.shape = std::make_unique<Shape>();
  Shape& shape = *into.shape;
  shape.tag = kShapeTag;
  if (stream.RemainingBytes() < static_cast<int64_t>(kMinShapeBytes + (old_file ? 2 : 0))) return FailFormat(stream);
  if (old_file) into.number = stream.ReadInt16();
  char name[kNameBytes] = {};
  stream.Read(name, kNameBytes);
  shape.name.assign(name, strnlen(name, kMaxShapeNameLength));
  shape.rect.left = stream.ReadInt32();
  shape.rect.top = stream.ReadInt32();
  shape.rect.right = stream.ReadInt32();
  shape.rect.bottom = stream.ReadInt32();
  const int32_t length = stream.ReadInt32();
  if (stream.error() != 0) return stream.error();
  if (length <= 0) return 0;
  if (length > stream.RemainingBytes()) return FailFormat(stream);
  shape.data.resize(static_cast<size_t>(length));
  return stream.Read(shape.data.data(), shape.data.size());
}

// Converts one stored object of an older version, checks it against its kind, and appends it to
// the new block. Included shapes give the name of the shape they include. False for an object
// that does not fit its kind.
bool FixStoredObject(const StoredShapeObject& stored, int version, bool numbered, const std::vector<Shape*>& numbers,
                     std::vector<uint8_t>& block, std::vector<std::string>& included_names) {
  std::span<const uint8_t> data = stored.data;
  int16_t kind = stored.kind;
  std::vector<uint8_t> fixed;
  // The rectangle kinds are negative: past this check the switch keeps them as they are.
  if (IsRectangleKind(kind) && data.size() != kRectDataSize) return false;
  switch (kind) {
    case kShapeArc:
      if (data.size() != kArcDataSize) return false;
      break;
    case kShapePolyClosed:
    case kShapePolyOpen:
    case kShapeBlock: {
      const int16_t n = ShapeDataInt16(data, 0);
      const size_t item = kind == kShapeBlock ? kBlockPinSize : 8;
      if (n < 0 || data.size() < kPolyHeaderSize + item * static_cast<size_t>(n)) return false;
      break;
    }
    case kShapeText: {
      const size_t text_at = version >= 10 ? kTextStringOffset : kTextStringOffsetNoFace;
      if (data.size() <= text_at || std::find(data.begin() + static_cast<std::ptrdiff_t>(text_at), data.end(), 0) ==
                                         data.end()) {
        return false;
      }
      fixed.assign(data.begin(), data.end());
      if (version < 10) {
        // The face name goes between the font and the text: the first face the program knows.
        std::vector<uint8_t> face(kTextFaceNameSize, 0);
        const std::string& first = FaceName(0);
        std::memcpy(face.data(), first.data(), std::min(first.size(), kMaxFaceNameLength));
        fixed.insert(fixed.begin() + static_cast<std::ptrdiff_t>(kTextFaceNameOffset), face.begin(), face.end());
      }
      data = fixed;
      break;
    }
    default:
      if (kind < 0) break;  // a kind this program does not draw: kept as it is
      if (numbered) {
        // Old raw file: the kind code is the included shape's number.
        fixed.assign(kIncludedDataSize, 0);
        std::copy_n(data.begin(), std::min(data.size(), kIncludedNameOffset), fixed.begin());
        const Shape* named = static_cast<size_t>(kind) < numbers.size() ? numbers[static_cast<size_t>(kind)] : nullptr;
        if (named != nullptr) {
          std::memcpy(fixed.data() + kIncludedNameOffset, named->name.data(),
                      std::min(named->name.size(), kMaxShapeNameLength));
        }
        kind = kShapeIncluded;
      } else {
        if (kind != kShapeIncluded || data.size() < kIncludedNameOffset) return false;
        fixed.assign(data.begin(), data.end());
        fixed.resize(kIncludedDataSize, 0);
      }
      data = fixed;
      included_names.push_back(ShapeDataText(data, kIncludedNameOffset, kIncludedNameSize));
      break;
  }
  PackShapeObject(block, kind, stored.flags, data);
  return true;
}

// Shapes are drawn on a small grid; coordinates far beyond any drawing can only come from a
// damaged file, and refusing them keeps every sum of offsets, nested inclusions and turns
// within the 32-bit range the objects are stored in.
constexpr int32_t kMaxShapeCoordinate = 1000000;

bool CoordinateInRange(int32_t value) { return value >= -kMaxShapeCoordinate && value <= kMaxShapeCoordinate; }

// Whether the int32 values from `first` up to `end` (every 4 bytes, `stride` bytes apart in
// groups of `count`) lie in range; values the data does not hold are not checked.
bool CoordinatesInRange(std::span<const uint8_t> data, size_t first, size_t end, size_t stride, size_t count) {
  for (size_t at = first; at < end && at + 4 <= data.size(); at += stride) {
    for (size_t k = 0; k < count && at + 4 * k + 4 <= data.size(); ++k) {
      if (!CoordinateInRange(ShapeDataInt32(data, at + 4 * k))) return false;
    }
  }
  return true;
}

// Whether every coordinate of a stored object lies in range, read from its kind's layout.
bool StoredObjectInRange(const StoredShapeObject& object) {
  const std::span<const uint8_t> data = object.data;
  if (IsRectangleKind(object.kind) || object.kind == kShapeText) return CoordinatesInRange(data, 0, 4, 16, 4);
  if (object.kind == kShapeArc) return CoordinatesInRange(data, 0, 4, 32, 8);
  if (object.kind == kShapePolyClosed || object.kind == kShapePolyOpen) {
    return CoordinatesInRange(data, 4, 8, 16, 4) && CoordinatesInRange(data, kPolyHeaderSize, data.size(), 8, 2);
  }
  if (object.kind == kShapeBlock) {
    return CoordinatesInRange(data, 4, 8, 16, 4) &&
           CoordinatesInRange(data, kBlockHeaderSize + 4, data.size(), kBlockPinSize, 2);
  }
  if (object.kind >= 0) return CoordinatesInRange(data, 0, 4, 8, 2);
  return true;
}

bool ShapeCoordinatesInRange(const Shape& shape) {
  const ShapeRect& r = shape.rect;
  if (!CoordinateInRange(r.left) || !CoordinateInRange(r.top) || !CoordinateInRange(r.right) ||
      !CoordinateInRange(r.bottom)) {
    return false;
  }
  for (const StoredShapeObject& object : StoredShapeObjects(shape.data)) {
    if (!StoredObjectInRange(object)) return false;
  }
  return true;
}

// Brings every shape's data block to the current form and links included shapes by name within
// the file. False when a block is damaged.
bool FixShapeData(ShapeFile& file, int version) {
  for (Shape* shape = file.shapes.head; shape != nullptr; shape = shape->next) {
    if (shape->data.empty()) {
      if (!ShapeCoordinatesInRange(*shape)) return false;
      continue;
    }
    bool complete = false;
    const std::vector<StoredShapeObject> stored = StoredShapeObjects(shape->data, &complete);
    if (!complete || shape->data.size() < 2) return false;
    std::vector<uint8_t> block(shape->data.begin(), shape->data.begin() + 2);
    std::vector<std::string> included_names;
    for (const StoredShapeObject& object : stored) {
      if (!FixStoredObject(object, version, version <= 8, file.numberTable, block, included_names)) return false;
    }
    // Bytes after the last object are kept as they were.
    size_t end = 2;
    if (!stored.empty()) end = stored.back().offset + stored.back().data.size();
    block.insert(block.end(), shape->data.begin() + static_cast<std::ptrdiff_t>(end), shape->data.end());
    shape->data = std::move(block);
    shape->includes.clear();
    if (!ShapeCoordinatesInRange(*shape)) return false;
    for (const std::string& name : included_names) {
      const Shape* found = FindShapeInFile(file, name);
      shape->includes.push_back(found == &AutoMacroOutline() ? nullptr : found);
    }
  }
  return true;
}

// Sets each TEXT object's face index from its face name, adding names the program does not know
// yet to its face table; done once the file is accepted.
void AssignFaceIndexes(ShapeFile& file) {
  for (Shape* shape = file.shapes.head; shape != nullptr; shape = shape->next) {
    for (const StoredShapeObject& object : StoredShapeObjects(shape->data)) {
      if (object.kind != kShapeText) continue;
      const uint16_t face = FontFaceIndex(ShapeDataText(object.data, kTextFaceNameOffset, kTextFaceNameSize));
      SetShapeDataInt16(shape->data, object.offset + kTextFontOffset + 2, static_cast<int16_t>(face));
    }
  }
}

// The first shape that includes itself, directly or through others; null when none does.
const Shape* ShapeIncludingItself(const ShapeFile& file) {
  // 0 not visited, 1 on the present path, 2 known to end.
  std::unordered_map<const Shape*, int> marks;
  auto mark_of = [&](const Shape* s) -> int& { return marks[s]; };
  // An explicit stack keeps a long chain of inclusions from exhausting the call stack.
  for (const Shape* start = file.shapes.head; start != nullptr; start = start->next) {
    if (mark_of(start) != 0) continue;
    std::vector<std::pair<const Shape*, size_t>> path{{start, 0}};
    mark_of(start) = 1;
    while (!path.empty()) {
      auto& [shape, next] = path.back();
      if (next == shape->includes.size()) {
        mark_of(shape) = 2;
        path.pop_back();
        continue;
      }
      const Shape* child = shape->includes[next++];
      if (child == nullptr) continue;
      int& mark = mark_of(child);
      if (mark == 1) return child;
      if (mark == 0) {
        mark = 1;
        path.emplace_back(child, 0);
      }
    }
  }
  return nullptr;
}

// Reads everything after the header or the raw version into `into`; the stream's error.
int ReadShapesBody(CIOBase& stream, ShapeFile& into, bool old_file, int version) {
  int32_t count = 0;
  if (old_file) {
    count = ReadUInt16ShapeLibraryFile(stream);
    int table_size = ReadUInt16ShapeLibraryFile(stream);
    if (version == 7) ++table_size;
    if (stream.error() != 0) return stream.error();
    if (static_cast<int64_t>(count) * static_cast<int64_t>(kMinShapeBytes + 2) > stream.RemainingBytes()) {
      return FailFormat(stream);
    }
    into.numberTable.assign(static_cast<size_t>(table_size), nullptr);
  } else if (stream.ReadCount(count, kMinShapeBytes) != 0) {
    return stream.error();
  }
  for (int32_t i = 0; i < count; ++i) {
    ReadShape read;
    if (ReadOneShape(stream, old_file, read) != 0) return stream.error();
    // An old file drops shapes numbered 0 or below; numbers beyond its table are not recorded.
    if (old_file && read.number <= 0) continue;
    Shape* shape = read.shape.release();
    into.shapes.Link(shape);
    if (old_file && static_cast<size_t>(read.number) < into.numberTable.size()) {
      into.numberTable[static_cast<size_t>(read.number)] = shape;
    }
  }
  return stream.error();
}

}  // namespace

int ReadShapeFile(ShapeFile& file, const std::string& path) {
  const int32_t file_time = FileTime(path);
  CIOBase stream;
  if (stream.OpenRead(path) != 0) return stream.error();
  const bool old_file = !EqualsNoCase(PathExtension(path), ".SHP");
  int32_t version = 0;
  if (!old_file) {
    if (stream.ReadHeader(kFileTagShapeLibraryFile, version) != 0) {
      ShowMessage("EM", kErrorUnrecognisedFileHeader, "File:", path);
      return kErrorReported;
    }
    if (version != 9 && version != 10) {
      ShowMessage("E", kErrorCannotReadVersion, path);
      return kErrorReported;
    }
  } else {
    version = ReadUInt16ShapeLibraryFile(stream);
    if (stream.error() != 0 || (version != 7 && version != 8)) {
      ShowMessage("E", kErrorCannotReadVersion, path);
      return kErrorReported;
    }
  }
  ShapeFile scratch;
  int error = 0;
  try {
    error = ReadShapesBody(stream, scratch, old_file, version);
    if (error == 0 && !FixShapeData(scratch, version)) error = kErrorBadFormat;
  } catch (const std::bad_alloc&) {
    error = kErrorOutOfMemory;
  }
  if (error == kErrorOutOfMemory) return error;
  if (error != 0) {
    ShowMessage("E", kErrorBadFormat, path);
    return kErrorReported;
  }
  if (const Shape* shape = ShapeIncludingItself(scratch)) {
    ShowMessage("E", kShapeIncludesItselfId, shape->name, path);
    return kErrorReported;
  }
  if (version >= 10) AssignFaceIndexes(scratch);
  file.shapes = std::move(scratch.shapes);
  file.numberTable = std::move(scratch.numberTable);
  file.version = version;
  file.fileTime = file_time;
  // The components linked to the shapes this file held before take their shapes again.
  LinkAllComponentShapes();
  return 0;
}

int WriteShapeFile(ShapeFile& file) {
  const std::string& path = file.fileName;
  if (file.fileTime != 0 && FileExists(path) == 0 && FileTime(path) != file.fileTime) {
    if (ShowMessage("ASE", kYesNoQuestionStyleShapeLibraryFile, kQuestionFileChanged, path) != kButtonYes) return 0;
  }
  CIOBase stream;
  if (stream.OpenWrite(path) != 0) {
    ShowMessage("E", stream.error());
    return kErrorReported;
  }
  stream.WriteHeader(kFileTagShapeLibraryFile, kShapeLibraryVersion);
  stream.WriteInt32(file.shapes.count);
  for (const Shape* s = file.shapes.head; s != nullptr && stream.error() == 0; s = s->next) {
    char name[kNameBytes] = {};
    std::memcpy(name, s->name.data(), std::min(s->name.size(), kMaxShapeNameLength));
    stream.Write(name, kNameBytes);
    stream.WriteInt32(s->rect.left);
    stream.WriteInt32(s->rect.top);
    stream.WriteInt32(s->rect.right);
    stream.WriteInt32(s->rect.bottom);
    stream.WriteInt32(static_cast<int32_t>(s->data.size()));
    if (!s->data.empty()) stream.Write(s->data.data(), s->data.size());
  }
  const int error = stream.Close();
  if (error != 0) return error;
  file.fileTime = FileTime(path);
  return 0;
}
