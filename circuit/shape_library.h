// The shape libraries the program has loaded, in load order, and the lookup of a shape by name
// across them. Components name their shapes; each component's shape link is found again by its
// name whenever a shape library is read or removed, so a link never outlives its shape.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "circuit/shape.h"
#include "core/item_list.h"

struct ComponentLibrary;

// The file of the program's own shapes, in the program's data folder.
constexpr std::string_view kDefaultShapeLibraryFile = "Standard.shp";
// The name that stands for the AutoMacro outline in any shape library.
constexpr std::string_view kAutoMacroShapeName = "AutoMacro";
// The name of the shape drawn for a component whose shape is missing.
constexpr std::string_view kMissingShapeName = "Shape not Found";

struct ShapeFile {
  ItemList<Shape> shapes;
  std::string currentShapeName;  // the shape last shown in the shape editor for this file
  std::string fileName;          // full path; empty when the file failed to load
  std::string savedFileName;     // the path to go back to when editor changes are dropped
  // Old raw files only: the shapes by the numbers the file gave them (entry 0 stays null).
  std::vector<Shape*> numberTable;
  int32_t fileTime = 0;  // time stamp when last read or written; 0 = not known
  int32_t version = 0;   // version read: 7 or 8 (old raw file), 9 or 10

  ShapeFile() = default;
  ShapeFile(const ShapeFile&) = delete;
  ShapeFile& operator=(const ShapeFile&) = delete;
};

// The loaded shape files in load order. Each keeps its place in memory while it is listed.
std::vector<std::unique_ptr<ShapeFile>>& ShapeFiles();
// The shape editor's current file (-1: none).
int& CurrentShapeFileIndex();

// The index of the file whose path equals the text without regard to case; otherwise a new
// empty file with that path is added at the end. -1 when memory runs out.
int FindOrAddShapeFile(std::string_view path);
// Unlinks every component from the file's shapes, frees them and removes the file from the list;
// an index outside the list does nothing.
void RemoveShapeFile(int index);
// Frees every file and empties the list.
void FreeShapeFiles();

// The placeholder drawn for a missing shape: one rectangle (0, 0, 20, 20).
const Shape& MissingShape();
// Stands for the AutoMacro outline; it has no drawing of its own.
const Shape& AutoMacroOutline();

// The first shape of the file whose name equals the text without regard to case; the AutoMacro
// outline for its name; null for none.
const Shape* FindShapeInFile(const ShapeFile& file, std::string_view name);
// FindShapeInFile on each loaded file in order; the first hit or null.
const Shape* FindShape(std::string_view name);

// Links each component of the library to the shape its shape name names (null when no loaded
// file has it); the AutoMacro name makes the component use the AutoMacro outline.
void LinkComponentShapes(ComponentLibrary& library);
// The same for every loaded component library.
void LinkAllComponentShapes();
// Clears every component's link to this shape; its shape name stays.
void ClearShapeLinks(const Shape* shape);
// Links every component again, and warns for the first four whose shape is missing. Returns the
// number of components whose shape is missing.
int WarnMissingShapes();

// The path of the default shape library file in the program's data folder.
std::string DefaultShapeLibraryName();
// Reads listed file `index` from its own path; 0 or the read's error.
int LoadShapeFile(int index);
// Lists the default shape library when no file is listed, then reads every listed file in
// order; a file that fails is shown and dropped, the others stay in their order. Returns 0.
int LoadDefaultShapes();
