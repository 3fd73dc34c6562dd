/*
 * Reads and writes component library files: a group tree followed by the components and their
 * pins. A path with the extension .CMP, in either case, is read as the current format, and any
 * other as an old raw file of version 13 or 14. Reading fills a scratch library and replaces the
 * caller's only after the whole body was read. Functions return 0, a raw error that the caller
 * must show, or kErrorReported, which callers do not report again. Reloading ties both directions
 * together: it reads a library, offers to convert an old one by saving it under a new name, and
 * drops it from the list on failure.
 */
#include "circuit/component_library_file.h"

#include <new>
#include <string_view>

#include "circuit/component_definition.h"
#include "circuit/component_libraries.h"
#include "circuit/converted_library_name.h"
#include "circuit/shape_library.h"
#include "core/binary_file.h"
#include "core/case_compare.h"
#include "core/char_class.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/message_buttons.h"
#include "core/show_message.h"

namespace {

constexpr std::string_view kFileTag = "CMP";
constexpr int kTooManyComponentsId = 17951;
constexpr int kOldLibraryLoadedId = 13629;
constexpr int kOkCancelQuestionStyle = 33;
constexpr int kYesNoQuestionStyle = 36;
// Raw files before this sub-version did not mark components that show their pin texts.
constexpr int kPinTextFlagSubVersion = 9;
// The fewest bytes a group (name length, id, child count) and a component take in a file.
constexpr size_t kMinGroupBytes = 6;
// Lets a count be refused before memory is taken for it: with 60 bytes left, a count of 3 would
// need 78 and is rejected.
constexpr size_t kMinComponentBytes = 26;

// The stream deals in signed 16-bit values, so the casts here and in WriteUInt16 carry the upper
// half of the range: 65535 is written as -1 and reads back as 65535.
uint16_t ReadUInt16(CIOBase& stream) { return static_cast<uint16_t>(stream.ReadInt16()); }

int WriteUInt16(CIOBase& stream, uint16_t value) {
  return stream.WriteInt16(static_cast<int16_t>(value));
}

// A definition number without a table row counts as not named by part.
bool IsNamedByPart(int definition) {
  const ComponentDefinition* row = FindComponentDefinition(definition);
  return row != nullptr && row->pinLayout == kPinLayoutNamedByPart;
}

int ReadGroupsToDepth(CIOBase& stream, ComponentGroup& group, int depth) {
  if (stream.ReadString(group.name) != 0) return stream.error();
  group.id = ReadUInt16(stream);
  const uint16_t child_count = ReadUInt16(stream);
  if (stream.error() != 0) return stream.error();
  // The depth limit bounds the recursion on a damaged file: the root is depth 0, and a group at
  // depth 12 may have no children. The size test stops a large allocation for a false count, as
  // 100 children need at least 600 bytes after this point.
  if (child_count != 0 &&
      (depth >= kMaxGroupDepth ||
       static_cast<int64_t>(child_count) * static_cast<int64_t>(kMinGroupBytes) >
           stream.RemainingBytes())) {
    stream.set_error(kErrorBadFormat);
    return stream.error();
  }
  try {
    // The array gets its final size before any child is read, so the children stay in place while
    // their own subtrees are filled and linked.
    group.children.assign(child_count, ComponentGroup());
  } catch (const std::bad_alloc&) {
    stream.set_error(kErrorOutOfMemory);
    return stream.error();
  }
  for (ComponentGroup& child : group.children) {
    child.depth = 0;
    if (ReadGroupsToDepth(stream, child, depth + 1) != 0) return stream.error();
  }
  RelinkGroupTree(group);
  return 0;
}

// A pin text: its uint16 length, then its bytes (a hidden pin's inner terminator included).
int ReadPinText(CIOBase& stream, LibraryPin& pin) {
  const uint16_t length = ReadUInt16(stream);
  if (stream.error() != 0) return stream.error();
  // Checked before the text is sized, so a damaged length cannot make the read run past the end of
  // the file.
  if (length > stream.RemainingBytes()) {
    stream.set_error(kErrorBadFormat);
    return stream.error();
  }
  try {
    pin.text.assign(length, '\0');
  } catch (const std::bad_alloc&) {
    stream.set_error(kErrorOutOfMemory);
    return stream.error();
  }
  if (length != 0) stream.Read(pin.text.data(), length);
  return stream.error();
}

// The fields of one component after its shape name or number.
int ReadComponentBody(CIOBase& stream, LibraryComponent& c, bool old_file, int sub_version,
                      bool read_auto_macro_rect) {
  // The order of reads is the file layout and has to match WriteComponent. The pin count is stored
  // ahead of the name, while the pins themselves follow it.
  c.definition = stream.ReadInt16();
  c.flags = ReadUInt16(stream);
  c.groupId = ReadUInt16(stream);
  c.firstCount = stream.ReadInt16();
  c.secondCount = stream.ReadInt16();
  stream.ReadString(c.memo);
  for (int16_t& value : c.textBox) value = stream.ReadInt16();
  const uint16_t pin_count = ReadUInt16(stream);
  stream.ReadString(c.name);
  if (stream.error() != 0) return stream.error();
  // A component of an unknown kind makes the whole file bad. Each pin takes at least 8 bytes, four
  // 16-bit coordinates, so 10 pins need 80 bytes still unread.
  if (FindComponentDefinition(c.definition) == nullptr ||
      static_cast<int64_t>(pin_count) * 8 > stream.RemainingBytes()) {
    stream.set_error(kErrorBadFormat);
    return stream.error();
  }
  try {
    c.pins.assign(pin_count, LibraryPin());
  } catch (const std::bad_alloc&) {
    stream.set_error(kErrorOutOfMemory);
    return stream.error();
  }
  // The file holds the positions of all pins first and then all text positions, hence two loops
  // rather than one.
  for (LibraryPin& pin : c.pins) {
    pin.x = stream.ReadInt16();
    pin.y = stream.ReadInt16();
  }
  for (LibraryPin& pin : c.pins) {
    pin.textX = stream.ReadInt16();
    pin.textY = stream.ReadInt16();
  }
  if (stream.error() != 0) return stream.error();
  const bool named_by_part = IsNamedByPart(c.definition);
  // Sub-version 8 gets the flag here, while from 9 on the flag read from the file stands as it is.
  if (old_file && sub_version < kPinTextFlagSubVersion && named_by_part) {
    c.flags |= kComponentShowPinText;
  }
  if (named_by_part) {
    for (LibraryPin& pin : c.pins) {
      if (ReadPinText(stream, pin) != 0) return stream.error();
    }
  }
  // These values take 32 bits each in the file but are kept as 16-bit ones; WriteComponent widens
  // them again.
  if (read_auto_macro_rect) {
    if (stream.RemainingBytes() < 16) {
      stream.set_error(kErrorBadFormat);
      return stream.error();
    }
    for (int16_t& value : c.autoMacroRect) value = static_cast<int16_t>(stream.ReadInt32());
  }
  return stream.error();
}

// Reads everything after the header or the raw version into `into`; the stream's error.
int ReadLibraryBody(CIOBase& stream, ComponentLibrary& into, bool old_file, int sub_version,
                    ComponentPaletteTitles* palette_titles) {
  if (ReadGroupsToDepth(stream, into.rootGroup, 0) != 0) return stream.error();
  int32_t count = 0;
  if (old_file) {
    const uint16_t text_count = ReadUInt16(stream);
    if (stream.error() != 0) return stream.error();
    // A text takes at least the 2 bytes of its length, so a larger count cannot be true.
    if (static_cast<int64_t>(text_count) * 2 > stream.RemainingBytes()) {
      stream.set_error(kErrorBadFormat);
      return stream.error();
    }
    std::string text;
    for (int k = 0; k < text_count; ++k) {
      if (stream.ReadString(text) != 0) return stream.error();
      const bool single_digit = text.size() == 1 && text[0] >= '0' && text[0] <= '9';
      // Texts 1 to 8 go to title slots 0 to 7; text 0 and those past 8 are read only to move on.
      // An empty text or a lone digit sets no title: "Analog" as text 3 fills slot 2, but "3"
      // leaves that slot alone.
      if (palette_titles != nullptr && k >= 1 && k <= 8 && !text.empty() && !single_digit) {
        (*palette_titles)[static_cast<size_t>(k - 1)] = text;
      }
    }
    // Old files store the count as a signed 16-bit number, so a damaged one can come out negative
    // and is refused.
    count = stream.ReadInt16();
    if (stream.error() != 0) return stream.error();
    if (count < 0 ||
        static_cast<int64_t>(count) * static_cast<int64_t>(kMinComponentBytes) >
            stream.RemainingBytes()) {
      stream.set_error(kErrorBadFormat);
      return stream.error();
    }
  } else {
    if (stream.ReadCount(count, kMinComponentBytes) != 0) return stream.error();
    if (count > kMaxLibraryComponents) {
      stream.set_error(kErrorBadFormat);
      return stream.error();
    }
  }
  for (int32_t i = 0; i < count; ++i) {
    // The new component joins the list before it is read, so a failure leaves a partly filled one
    // behind. That is why the caller passes a scratch library.
    LibraryComponent* c = into.components.NewItem(kLibraryComponentTag);
    if (c == nullptr) {
      stream.set_error(kErrorOutOfMemory);
      return stream.error();
    }
    bool auto_macro = false;
    if (old_file) {
      // The number of the shape in an old shape file; such shapes are not linked.
      ReadUInt16(stream);
    } else {
      if (stream.ReadString(c->shapeName) != 0) return stream.error();
      // The shape name alone tells that a rectangle follows the pins, so it must be known before
      // the body is read.
      auto_macro = EqualsNoCase(c->shapeName, kAutoMacroShapeName);
      c->autoMacro = auto_macro;
    }
    if (ReadComponentBody(stream, *c, old_file, sub_version, auto_macro) != 0) {
      return stream.error();
    }
  }
  return stream.error();
}

void ReportBadFile(int error, const std::string& path) {
  ShowMessage("E", error, path);
}

// Writes the fields in the order in which ReadLibraryBody and ReadComponentBody read them; a
// change here needs the same change there.
void WriteComponent(CIOBase& stream, const LibraryComponent& c) {
  // An auto macro is stored under the fixed name, whatever its shapeName holds, because the reader
  // recognises it by that name.
  stream.WriteString(c.autoMacro ? kAutoMacroShapeName : std::string_view(c.shapeName));
  stream.WriteInt16(c.definition);
  WriteUInt16(stream, c.flags);
  WriteUInt16(stream, c.groupId);
  stream.WriteInt16(c.firstCount);
  stream.WriteInt16(c.secondCount);
  stream.WriteString(c.memo);
  for (int16_t value : c.textBox) stream.WriteInt16(value);
  WriteUInt16(stream, static_cast<uint16_t>(c.pins.size()));
  stream.WriteString(c.name);
  for (const LibraryPin& pin : c.pins) {
    stream.WriteInt16(pin.x);
    stream.WriteInt16(pin.y);
  }
  for (const LibraryPin& pin : c.pins) {
    stream.WriteInt16(pin.textX);
    stream.WriteInt16(pin.textY);
  }
  if (IsNamedByPart(c.definition)) {
    for (const LibraryPin& pin : c.pins) {
      // The length field has 16 bits: a text of 65536 bytes would be stored with length 0, and
      // everything after it would be misread.
      if (pin.text.size() > 0xFFFF) {
        stream.set_error(kErrorCloseOrRawWrite);  // cannot be stored: the save is not completed
        return;
      }
      WriteUInt16(stream, static_cast<uint16_t>(pin.text.size()));
      if (!pin.text.empty()) stream.Write(pin.text.data(), pin.text.size());
    }
  }
  if (c.autoMacro) {
    for (int16_t value : c.autoMacroRect) stream.WriteInt32(value);
  }
}

}  // namespace

int ReadComponentGroups(CIOBase& stream, ComponentGroup& group) {
  // A null parent marks the root, where a climb through the parent links stops.
  group.parent = nullptr;
  return ReadGroupsToDepth(stream, group, 0);
}

// Each group is written ahead of its subtree as name, id and child count, the order in which
// ReadGroupsToDepth takes them. Results of the inner calls are not tested, since an error they set
// stays with the shared stream and is returned at the end.
int WriteComponentGroups(CIOBase& stream, const ComponentGroup& group) {
  if (group.children.size() > 0xFFFF) {
    stream.set_error(kErrorCloseOrRawWrite);  // cannot be counted: the save is not completed
    return stream.error();
  }
  stream.WriteString(group.name);
  WriteUInt16(stream, group.id);
  WriteUInt16(stream, static_cast<uint16_t>(group.children.size()));
  for (const ComponentGroup& child : group.children) WriteComponentGroups(stream, child);
  return stream.error();
}

int ReadComponentLibrary(ComponentLibrary& library, const std::string& path,
                         ComponentPaletteTitles* palette_titles) {
  // Taken before the file is opened, so if another program writes the file during the read, the
  // stamp kept is the older one and the next save can notice the change.
  const int32_t file_time = FileTime(path);
  CIOBase stream;
  if (stream.OpenRead(path) != 0) return stream.error();
  // Every failure below returns before the caller's library is touched, so it keeps its old
  // contents.
  ComponentLibrary scratch;
  ComponentPaletteTitles titles;
  const bool old_file = !EqualsNoCase(PathExtension(path), ".CMP");
  int sub_version = 0;
  int32_t version = 0;
  if (!old_file) {
    if (stream.ReadHeader(kFileTag, version) != 0) {
      ShowMessage("EM", kErrorUnrecognisedFileHeader, "File:", path);
      return kErrorReported;
    }
    if (version != kComponentLibraryVersion) {
      ShowMessage("E", kErrorCannotReadVersion, path);
      return kErrorReported;
    }
  } else {
    version = ReadUInt16(stream);
    sub_version = ReadUInt16(stream);
    if (stream.error() != 0 || (version != 13 && version != 14)) {
      ShowMessage("E", kErrorCannotReadVersion, path);
      return kErrorReported;
    }
  }
  const int error = ReadLibraryBody(stream, scratch, old_file, sub_version, &titles);
  // Running out of memory is passed back unreported for the caller to show; any other error in the
  // body is shown here as a bad file.
  if (error == kErrorOutOfMemory) return error;
  if (error != 0) {
    ReportBadFile(kErrorBadFormat, path);
    return kErrorReported;
  }
  // Also clears the current component if it belongs to the old contents. The file name survives,
  // which matters because `path` may refer to that very string.
  library.Free();
  library.components = std::move(scratch.components);
  library.rootGroup = std::move(scratch.rootGroup);
  library.rootGroup.parent = nullptr;
  // The root record has moved out of the scratch library, so its children still point at the old
  // root until this call.
  RelinkGroupTree(library.rootGroup);
  library.version = version;
  library.fileTime = file_time;
  // Must follow the move of the components, because the index points at them.
  library.BuildNameIndex();
  LinkComponentShapes(library);
  // Titles come only from old files, so after reading a current one the caller's titles are
  // unchanged.
  if (palette_titles != nullptr && old_file) *palette_titles = titles;
  return 0;
}

int WriteComponentLibrary(ComponentLibrary& library) {
  const std::string& path = library.fileName;
  if (library.components.count > kMaxLibraryComponents) {
    ShowMessage("E", kTooManyComponentsId, path);
    return kErrorReported;
  }
  // A stamp of 0 means there is nothing to compare, so no question is asked. Any answer but yes
  // leaves the file alone and returns 0; the old stamp stays, so the next save asks again.
  if (library.fileTime != 0 && FileExists(path) == 0 && FileTime(path) != library.fileTime) {
    if (ShowMessage("ASE", kYesNoQuestionStyle, kQuestionFileChanged, path) != kButtonYes) {
      return 0;
    }
  }
  CIOBase stream;
  if (stream.OpenWrite(path) != 0) return stream.error();
  stream.WriteHeader(kFileTag, kComponentLibraryVersion);
  WriteComponentGroups(stream, library.rootGroup);
  stream.WriteInt32(library.components.count);
  for (const LibraryComponent* c = library.components.head; c != nullptr; c = c->next) {
    WriteComponent(stream, *c);
  }
  // The write calls above are not checked one by one; the result of closing the stream decides
  // whether the save counts as done.
  const int error = stream.Close();
  if (error != 0) return error;
  // Takes over the new stamp, so that the program's own save is not mistaken for an outside change
  // next time.
  library.fileTime = FileTime(path);
  return 0;
}

int ReloadComponentLibrary(int index, ConvertedLibraryName* chooser) {
  auto& libraries = ComponentLibraries();
  if (index < 0 || static_cast<size_t>(index) >= libraries.size()) return kErrorReported;
  ComponentLibrary& library = *libraries[static_cast<size_t>(index)];
  int result = ReadComponentLibrary(library, library.fileName);
  if (result == 0 && (library.version == 13 || library.version == 14)) {
    // Failure is assumed until the converted library is saved, so a cancelled question or an empty
    // name from the chooser drops the library without a further message.
    result = kErrorReported;
    if (ShowMessage("ASE", kOkCancelQuestionStyle, kOldLibraryLoadedId, library.fileName) == kButtonOk) {
      const std::string proposed = DataDirectory() + PathFileTitle(library.fileName) + ".CMP";
      const std::string name = chooser != nullptr ? chooser->Choose(proposed) : proposed;
      if (!name.empty()) {
        // The stamp belongs to the old file; 0 keeps WriteComponentLibrary from comparing it with
        // a file already present under the new name.
        library.fileTime = 0;
        library.rootGroup.name = name;
        library.fileName = name;
        library.savedFileName = name;
        library.version = kComponentLibraryVersion;
        result = WriteComponentLibrary(library);
      }
    }
  }
  if (result == 0) return 0;
  // Destroys the object behind `library`, so only `result` may be used from here on. The later
  // libraries move down one place, which the loop in LoadComponentLibraries counts on.
  RemoveComponentLibrary(index);
  if (result != kErrorReported) ShowMessage("E", result);
  return kErrorReported;
}
