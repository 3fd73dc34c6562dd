#include "circuit/shape_library.h"

#include <gtest/gtest.h>

#include <string>

#include "circuit/component_definition.h"
#include "circuit/component_libraries.h"
#include "circuit/shape_library_file.h"
#include "core/file_names.h"
#include "core/message_routes.h"
#include "core/program_state.h"
#include "core/recording_message_sink.h"
#include "platform/system/locations.h"
#include "tests/support/temporary_folder.h"

namespace {

class ShapeLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    ResetMessageRoutes();
    ProgramMessageRoutes().sink = &sink_;
  }
  void TearDown() override {
    ResetMessageRoutes();
    ResetProgramState();
  }

  // A listed shape file holding shapes of the given names, each one rectangle, read from disk.
  int LoadShapes(const std::string& file_name, std::initializer_list<const char*> names) {
    ShapeFile scratch;
    for (const char* name : names) {
      Shape* s = scratch.shapes.NewItem(kShapeTag);
      s->name = name;
      s->rect = {0, 0, 8, 8};
      // The data begins with a 16-bit object count: two zero bytes are made first, the count is
      // set to 1, and PackShapeObject then adds the one object behind it.
      s->data.assign(2, 0);
      SetShapeDataInt16(s->data, 0, 1);
      uint8_t rect[16] = {};
      PackShapeObject(s->data, kShapeRectangle, 0, rect);
    }
    scratch.fileName = folder_.Path(file_name);
    // EXPECT and not ASSERT, because a GoogleTest ASSERT returns without a value and cannot be
    // used in a function that returns int.
    EXPECT_EQ(WriteShapeFile(scratch), 0);
    // The file is already on disk here, which LoadShapeFile needs. The index returned is the place
    // in the list at this moment and shifts when an earlier file is removed.
    const int index = FindOrAddShapeFile(scratch.fileName);
    EXPECT_EQ(LoadShapeFile(index), 0);
    return index;
  }

  LibraryComponent& AddComponent(const std::string& name, const std::string& shape_name) {
    // Every call uses the same path, so all components of a test end up in one library.
    const int index = FindOrAddLibraryFile(folder_.Path("parts.cmp"));
    LibraryComponent* c = ComponentLibraries()[static_cast<size_t>(index)]->components.NewItem(kLibraryComponentTag);
    c->name = name;
    c->shapeName = shape_name;
    return *c;
  }

  RecordingMessageSink sink_;
  TemporaryFolder folder_;
};

TEST_F(ShapeLibraryTest, FindShapeSearchesFilesInOrderWithoutRegardToCase) {
  EXPECT_EQ(FindShape("automacro"), nullptr);  // no file loaded yet
  LoadShapes("first.shp", {"Resistor"});
  LoadShapes("second.shp", {"RESISTOR", "Diode"});
  // AutoMacro is a built-in outline that no file here contains, yet it is found only once a shape
  // file has been loaded.
  EXPECT_EQ(FindShape("automacro"), &AutoMacroOutline());
  const Shape* resistor = FindShape("resistor");
  ASSERT_NE(resistor, nullptr);
  // Both files have this shape; the spelling shows that the one from the first file was returned.
  EXPECT_EQ(resistor->name, "Resistor");
  EXPECT_EQ(FindShape("Diode")->name, "Diode");
  EXPECT_EQ(FindShape("Capacitor"), nullptr);
  // The same path in other letters gives index 0 again, not a new entry.
  EXPECT_EQ(FindOrAddShapeFile(folder_.Path("FIRST.SHP")), 0);
}

TEST_F(ShapeLibraryTest, ComponentLinksFollowReadsAndRemovals) {
  // The components exist before any shape file does, so the links checked below must have been
  // made by loading it.
  LibraryComponent& r = AddComponent("R1", "Resistor");
  LibraryComponent& amp = AddComponent("AMP", "AutoMacro");
  const int index = LoadShapes("lib.shp", {"Resistor"});
  EXPECT_EQ(r.shape, FindShape("Resistor"));
  EXPECT_TRUE(amp.autoMacro);
  // The name AutoMacro sets a flag on the component instead of linking it to a shape.
  EXPECT_EQ(amp.shape, nullptr);

  // Reading the file again replaces its shapes: the link moves to the new one.
  ASSERT_EQ(LoadShapeFile(index), 0);
  EXPECT_EQ(r.shape, ShapeFiles()[0]->shapes.head);

  RemoveShapeFile(index);
  EXPECT_EQ(r.shape, nullptr);
  // Only the pointer is cleared. The name remains, so the component still says which shape it
  // needs.
  EXPECT_EQ(r.shapeName, "Resistor");
}

TEST_F(ShapeLibraryTest, MissingShapesAreNamedForTheFirstFourOnly) {
  LoadShapes("lib.shp", {"Resistor"});
  AddComponent("R1", "Resistor");
  for (int i = 0; i < 5; ++i) AddComponent("X" + std::to_string(i), "Gone");
  // The result counts all five components without a shape, though only four messages are shown; R1
  // has its shape and is not counted.
  EXPECT_EQ(WarnMissingShapes(), 5);
  ASSERT_EQ(sink_.Messages().size(), 4u);
  EXPECT_EQ(sink_.Messages()[0].message_id, 17959);
  EXPECT_NE(sink_.Messages()[0].text.find("X0"), std::string::npos);
}

TEST_F(ShapeLibraryTest, PlaceholderComponentIsDrawnWithTheMissingShape) {
  const Shape& missing = MissingShape();
  EXPECT_EQ(missing.name, "Shape not Found");
  EXPECT_EQ(missing.rect, (ShapeRect{0, 0, 20, 20}));
  const std::vector<StoredShapeObject> objects = StoredShapeObjects(missing.data);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0].kind, kShapeRectangle);
  // A rectangle is stored as left, top, right, bottom in 4 bytes each, so offset 8 is the right
  // edge.
  EXPECT_EQ(ShapeDataInt32(objects[0].data, 8), 20);
  EXPECT_EQ(NotFoundComponent().shape, &missing);
}

TEST_F(ShapeLibraryTest, FailingFileIsDroppedAndTheOthersStay) {
  LoadShapes("a.shp", {"A"});
  // Listed but never written, so loading it fails. It stands between two good files to show that
  // the loading goes on after a failure.
  FindOrAddShapeFile(folder_.Path("gone.shp"));
  LoadShapes("c.shp", {"C"});
  EXPECT_EQ(LoadDefaultShapes(), 0);
  ASSERT_EQ(ShapeFiles().size(), 2u);
  // c.shp moves from index 2 to 1 when the failing entry is dropped.
  EXPECT_EQ(ShapeFiles()[1]->fileName, folder_.Path("c.shp"));
  EXPECT_EQ(sink_.Messages().size(), 1u);
}

TEST_F(ShapeLibraryTest, DefaultLibraryLoadsWithAShapeForEveryPlacedKind) {
  SetProgramDataDirectory(QNTR_DATA_DIR);
  FreeProgramDirectory();
  EXPECT_EQ(LoadDefaultShapes(), 0);
  // The directory is put back before the first ASSERT, which would leave the test at once and pass
  // the setting on to later tests.
  SetProgramDataDirectory("");
  FreeProgramDirectory();
  EXPECT_TRUE(sink_.Messages().empty());
  ASSERT_EQ(ShapeFiles().size(), 1u);
  EXPECT_EQ(ShapeFiles()[0]->version, 10);
  for (int code = 0; code < kComponentDefinitionCount; ++code) {
    const std::string_view name = ComponentDisplayName(code);
    // Codes without a display name and the null definition have no shape to look for.
    if (code == kDefinitionNull || name.empty()) continue;
    const Shape* shape = FindShape(name);
    ASSERT_NE(shape, nullptr) << name;
    // FindShape ignores case, so the exact spelling is compared here as well.
    EXPECT_EQ(shape->name, name);
    EXPECT_FALSE(shape->data.empty()) << name;
  }
}

}  // namespace
