// Fuzz harness of the shape library file reader: any bytes are read once as a current (.shp)
// file and once as an old raw file. The reader must either fill the shape file or refuse with a
// message and leave it as it was; every shape read is then unpacked into objects, turned and
// packed again, which must stay within its data.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "circuit/shape.h"
#include "circuit/shape_library.h"
#include "circuit/shape_library_file.h"
#include "fuzz/fuzz_input_file.h"
#include "fuzz/fuzz_support.h"

namespace {

void ReadOnce(const uint8_t* data, size_t size, const char* extension) {
  const std::string path = WriteFuzzInput(data, size, extension);
  ShapeFile file;
  Shape* kept = file.shapes.NewItem(kShapeTag);
  kept->name = "kept";
  if (ReadShapeFile(file, path) == 0) {
    for (Shape* shape = file.shapes.head; shape != nullptr; shape = shape->next) {
      ShapeObjectList objects;
      ShapeDataToObjects(objects, *shape, {kShapeEditorOffset, kShapeEditorOffset}, 0);
      OrientShapeObjects(objects, 5, 1, 0, 0);
      Shape packed;
      ShapeObjectsToData(packed, objects);
      bool complete = false;
      StoredShapeObjects(packed.data, &complete);
      if (!complete) std::abort();
    }
  } else if (file.shapes.count != 1 || file.shapes.head->name != "kept") {
    std::abort();
  }
  std::remove(path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetForInput();
  for (const char* extension : {".shp", ".qx5"}) ReadOnce(data, size, extension);
  return 0;
}
