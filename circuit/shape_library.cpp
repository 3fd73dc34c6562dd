/*
 * Keeps the list of loaded shape files and joins components to shapes by name. Components hold
 * plain pointers to shapes the files own, so removing a file clears those links before the shapes
 * are freed, and a linking pass looks the names up again, the first match in load order winning.
 * The missing-shape placeholder and the AutoMacro outline are built here and belong to no file.
 */
#include "circuit/shape_library.h"

#include <new>

#include "circuit/component_libraries.h"
#include "circuit/component_pins.h"
#include "circuit/shape_library_file.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/program_state.h"
#include "core/show_message.h"

namespace {

constexpr int kMissingShapeWarningId = 17959;
// Only the first few components with a missing shape are named; the others are counted.
constexpr int kMissingShapeWarningsShown = 4;

std::vector<std::unique_ptr<ShapeFile>>& FileList() {
  static std::vector<std::unique_ptr<ShapeFile>> files;
  return files;
}

Shape MakeMissingShape() {
  Shape shape;
  shape.tag = kShapeTag;
  shape.name = std::string(kMissingShapeName);
  shape.rect = {0, 0, 20, 20};
  uint8_t rect[kRectDataSize] = {};
  // Bytes 8 and 12 hold right and bottom; left and top stay 0 from the initializer, matching
  // shape.rect.
  SetShapeDataInt32(rect, 8, 20);
  SetShapeDataInt32(rect, 12, 20);
  // These two leading bytes must be there before PackShapeObject appends, since the stored objects
  // start after them.
  shape.data.assign(2, 0);
  SetShapeDataInt16(shape.data, 0, 1);
  PackShapeObject(shape.data, kShapeRectangle, 0, rect);
  return shape;
}

const ProgramStateJoin kShapeLibraryReset([] {
  FreeShapeFiles();
  CurrentShapeFileIndex() = -1;
});

}  // namespace

std::vector<std::unique_ptr<ShapeFile>>& ShapeFiles() { return FileList(); }

int& CurrentShapeFileIndex() {
  static int index = -1;
  return index;
}

int FindOrAddShapeFile(std::string_view path) {
  auto& files = FileList();
  for (size_t i = 0; i < files.size(); ++i) {
    if (EqualsNoCase(files[i]->fileName, path)) return static_cast<int>(i);
  }
  try {
    auto file = std::make_unique<ShapeFile>();
    file->fileName.assign(path);
    files.push_back(std::move(file));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return static_cast<int>(files.size()) - 1;
}

void RemoveShapeFile(int index) {
  auto& files = FileList();
  if (index < 0 || static_cast<size_t>(index) >= files.size()) return;
  ShapeFile& file = *files[static_cast<size_t>(index)];
  // Must run before erase, which frees the shapes. The links stay null until the next linking
  // pass, and files after this one move down an index.
  for (const Shape* s = file.shapes.head; s != nullptr; s = s->next) ClearShapeLinks(s);
  files.erase(files.begin() + index);
}

void FreeShapeFiles() {
  auto& files = FileList();
  while (!files.empty()) RemoveShapeFile(static_cast<int>(files.size()) - 1);
}

const Shape& MissingShape() {
  static const Shape shape = MakeMissingShape();
  return shape;
}

// Callers recognise this shape by its address, so there must be just one instance.
const Shape& AutoMacroOutline() {
  static const Shape outline = [] {
    Shape s;
    s.tag = kShapeTag;
    s.name = std::string(kAutoMacroShapeName);
    return s;
  }();
  return outline;
}

const Shape* FindShapeInFile(const ShapeFile& file, std::string_view name) {
  // Tested first, so a shape stored in the file under this name is never returned.
  if (EqualsNoCase(name, kAutoMacroShapeName)) return &AutoMacroOutline();
  for (const Shape* s = file.shapes.head; s != nullptr; s = s->next) {
    if (EqualsNoCase(s->name, name)) return s;
  }
  return nullptr;
}

// With no file listed, even the AutoMacro name gives null.
const Shape* FindShape(std::string_view name) {
  for (const auto& file : FileList()) {
    if (const Shape* s = FindShapeInFile(*file, name)) return s;
  }
  return nullptr;
}

void LinkComponentShapes(ComponentLibrary& library) {
  for (LibraryComponent* c = library.components.head; c != nullptr; c = c->next) {
    // A component already marked autoMacro stays so, whatever its shape name says.
    if (c->autoMacro) continue;
    const Shape* shape = FindShape(c->shapeName);
    if (shape == &AutoMacroOutline()) {
      SetComponentAutoMacro(*c);
    } else {
      // A failed lookup stores null, which also drops an earlier link.
      c->shape = shape;
    }
  }
}

void LinkAllComponentShapes() {
  for (auto& library : ComponentLibraries()) LinkComponentShapes(*library);
}

void ClearShapeLinks(const Shape* shape) {
  if (shape == nullptr) return;
  for (auto& library : ComponentLibraries()) {
    for (LibraryComponent* c = library->components.head; c != nullptr; c = c->next) {
      if (c->shape == shape) c->shape = nullptr;
    }
  }
}

int WarnMissingShapes() {
  // Linking first makes the count reflect the files loaded now; with seven missing, four messages
  // appear and 7 is returned.
  LinkAllComponentShapes();
  int missing = 0;
  for (auto& library : ComponentLibraries()) {
    for (const LibraryComponent* c = library->components.head; c != nullptr; c = c->next) {
      if (c->autoMacro || c->shape != nullptr) continue;
      if (missing < kMissingShapeWarningsShown) ShowMessage("E", kMissingShapeWarningId, c->name, c->shapeName);
      ++missing;
    }
  }
  return missing;
}

std::string DefaultShapeLibraryName() {
  // The shape editor saves the program's own library as a copy in the data directory; that copy
  // is the one to load when it exists.
  const std::string user_copy = DataDirectory() + std::string(kDefaultShapeLibraryFile);
  // FileExists gives 0 when the file is there.
  if (FileExists(user_copy) == 0) return user_copy;
  return ProgramFilePath(kDefaultShapeLibraryFile);
}

// ReadShapeFile fills a scratch file first, so after a failed read the listed file still has its
// earlier shapes.
int LoadShapeFile(int index) {
  auto& files = FileList();
  if (index < 0 || static_cast<size_t>(index) >= files.size()) return kErrorReported;
  ShapeFile& file = *files[static_cast<size_t>(index)];
  // The offer to convert an old file into the current format belongs to the shape editor.
  return ReadShapeFile(file, file.fileName);
}

int LoadDefaultShapes() {
  auto& files = FileList();
  if (files.empty() && FindOrAddShapeFile(DefaultShapeLibraryName()) < 0) {
    ShowMessage("E", kErrorOutOfMemory);
    return 0;
  }
  const std::string fallback = DefaultShapeLibraryName();
  bool fallback_failed = false;
  // The index advances only after a success: when the second of three files fails, its removal
  // moves the third to index 1, which is read next.
  for (size_t i = 0; i < files.size();) {
    const int error = LoadShapeFile(static_cast<int>(i));
    if (error == 0) {
      ++i;
      continue;
    }
    ShowMessage("E", error);
    // Compared before the removal, which destroys the file name.
    fallback_failed = fallback_failed || EqualsNoCase(files[i]->fileName, fallback);
    RemoveShapeFile(static_cast<int>(i));
  }
  // With every listed file gone (a user's copy of the default library deleted, say), the
  // default library stands in: the parts keep their symbols. A default that failed already is
  // not read (nor reported) twice.
  if (files.empty() && !fallback_failed) {
    const int index = FindOrAddShapeFile(fallback);
    if (const int error = index >= 0 ? LoadShapeFile(index) : 0; error != 0) {
      ShowMessage("E", error);
      RemoveShapeFile(index);
    }
  }
  // Returned even when the default library failed too and the list is empty.
  return 0;
}
