/*
 * Exercises the shape editor's file handling on real files in a temporary folder: listing and
 * naming shapes, moving a shape to and from the canvas, and saving, dropping or refusing changes.
 * MakeFile writes a file and has the editor read it back, so a test starts from what the disk
 * holds. DrawRectangle then stands in for the mouse, and a recording sink answers the editor's
 * questions with scripted replies. Checks look both at the editor state in memory and at the bytes
 * on disk.
 */
#include "libraries/shapes/shape_editor_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "circuit/component_libraries.h"
#include "circuit/library_component.h"
#include "circuit/shape_library.h"
#include "circuit/shape_library_file.h"
#include "core/file_names.h"
#include "core/message_buttons.h"
#include "core/message_routes.h"
#include "core/program_state.h"
#include "core/recording_message_sink.h"
#include "libraries/shapes/shape_editor_state.h"
#include "tests/support/temporary_folder.h"

namespace {

// Reads in binary mode so that comparisons are exact to the byte. A file that cannot be opened
// gives an empty string.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ShapeEditorFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    ResetMessageRoutes();
    // The routes keep a pointer to a member of this fixture, so TearDown resets them while the
    // sink still exists.
    ProgramMessageRoutes().sink = &sink_;
    SetDataDirectory(folder_.path());
  }
  void TearDown() override {
    ResetMessageRoutes();
    ResetProgramState();
  }

  // A shape file on disk with one rectangle shape per name, listed and read as the current file.
  int MakeFile(const std::string& name, std::initializer_list<const char*> shapes) {
    // A separate object is filled and written out, so the listed file is one that was really
    // parsed from disk.
    ShapeFile scratch;
    for (const char* shape_name : shapes) {
      Shape* s = scratch.shapes.NewItem(kShapeTag);
      s->name = shape_name;
      s->rect = {0, 0, 8, 8};
      // Shape data starts with a 16-bit object count, here 1, followed by the packed object.
      s->data.assign(2, 0);
      SetShapeDataInt16(s->data, 0, 1);
      uint8_t rect[16] = {};
      // Only right and bottom, at offsets 8 and 12, need setting; left and top stay 0, giving {0,
      // 0, 8, 8}.
      SetShapeDataInt32(rect, 8, 8);
      SetShapeDataInt32(rect, 12, 8);
      PackShapeObject(s->data, kShapeRectangle, 0, rect);
    }
    scratch.fileName = folder_.Path(name);
    // ASSERT_EQ cannot be used here because it returns without a value and this function returns
    // an index.
    EXPECT_EQ(WriteShapeFile(scratch), 0);
    return AddShapeFile(scratch.fileName, kCommandOpenShapeFile);
  }

  // Draws one more rectangle into the current shape, as the mouse would.
  static void DrawRectangle(ShapeRect r) {
    uint8_t data[16] = {};
    const int32_t values[4] = {r.left, r.top, r.right, r.bottom};
    for (size_t i = 0; i < 4; ++i) SetShapeDataInt32(data, 4 * i, values[i]);
    NewShapeObject(ShapeEditor().objects, data, {0, 0}, kShapeRectangle, 0, 0);
    // NewShapeObject is handed just the object list, so the flag that marks the shape as changed
    // is set separately.
    ShapeEditor().modified = true;
  }

  RecordingMessageSink sink_;
  TemporaryFolder folder_;
};

TEST_F(ShapeEditorFilesTest, UnusedShapesAreListedInParentheses) {
  MakeFile("parts.shp", {"Resistor", "Body", "Loose"});
  ShapeFile& file = *CurrentEditorFile();
  Shape* resistor = FindEditableShape(file, "resistor");
  Shape* body = FindEditableShape(file, "Body");
  resistor->includes.push_back(body);  // Resistor includes Body
  const int library = FindOrAddLibraryFile(folder_.Path("parts.cmp"));
  LibraryComponent* c = ComponentLibraries()[static_cast<size_t>(library)]->components.NewItem(kLibraryComponentTag);
  c->name = "R";
  c->shape = resistor;
  // Marks have to be computed after the links are made. Resistor is used by component R, Body
  // through Resistor's includes, and Loose by nothing.
  MarkUsedShapes(file);
  EXPECT_EQ(ShapeListText(*resistor), "Resistor");
  EXPECT_EQ(ShapeListText(*body), "Body");
  EXPECT_EQ(ShapeListText(*FindEditableShape(file, "Loose")), "(Loose)");
  EXPECT_TRUE(ShapeIncludedInFile(file, body));
  // Being used by a component is not inclusion: no shape in the file includes Resistor.
  EXPECT_FALSE(ShapeIncludedInFile(file, resistor));
}

TEST_F(ShapeEditorFilesTest, NamesClashWithoutRegardToCaseAndAutoMacroIsNeverFree) {
  MakeFile("parts.shp", {"Resistor"});
  const ShapeFile& file = *CurrentEditorFile();
  EXPECT_FALSE(ShapeNameFree(file, "RESISTOR"));
  // Passing the shape itself leaves it out of the clash check, so a rename that changes only the
  // case is allowed.
  EXPECT_TRUE(ShapeNameFree(file, "RESISTOR", file.shapes.head));  // its own name in another case
  EXPECT_FALSE(ShapeNameFree(file, "automacro"));
  EXPECT_TRUE(ShapeNameFree(file, "NEW"));
}

TEST_F(ShapeEditorFilesTest, AChangedShapeIsStoredBackOutsideTheCanvasMargin) {
  MakeFile("parts.shp", {"Box"});
  Shape* box = CurrentEditorFile()->shapes.head;
  MakeShapeCurrent(box, true);
  ASSERT_EQ(ShapeEditor().objects.count, 1);
  // The canvas margin is 32, so the stored {0, 0, 8, 8} appears at {32, 32, 40, 40}.
  EXPECT_EQ(ShapeEditor().objects.head->rect, (ShapeRect{32, 32, 40, 40}));
  DrawRectangle({48, 32, 72, 56});
  // Leaving the shape stores the drawing back. Less the margin, the new rectangle is {16, 0, 40,
  // 24}, and together with the old {0, 0, 8, 8} the bounds become {0, 0, 40, 24}.
  MakeShapeCurrent(nullptr, false);
  EXPECT_TRUE(ShapeEditor().fileChanged);
  EXPECT_EQ(box->rect, (ShapeRect{0, 0, 40, 24}));
  // Revert puts the copy taken when the shape was chosen back.
  MakeShapeCurrent(box, true);
  DrawRectangle({100, 100, 120, 120});
  RevertCurrentShape();
  EXPECT_FALSE(ShapeEditor().modified);
  // The shape was chosen again after the first drawing was stored, so Revert keeps two objects and
  // drops only the third.
  EXPECT_EQ(ShapeEditor().objects.count, 2);
}

TEST_F(ShapeEditorFilesTest, TheSaveQuestionWritesKeepsOrDropsTheChanges) {
  const int index = MakeFile("parts.shp", {"Box"});
  const std::string path = CurrentEditorFile()->fileName;
  const std::string original = ReadBytes(path);
  MakeShapeCurrent(CurrentEditorFile()->shapes.head, true);

  DrawRectangle({48, 32, 72, 56});
  sink_.ScriptReplies({kButtonCancel});
  // A return of 0 means do not go on; 1 means the caller may proceed, whether the changes were
  // saved or dropped.
  EXPECT_EQ(ConfirmSaveShapeChanges(index, true), 0);  // closing cancelled: all kept
  EXPECT_TRUE(ShapeEditor().modified);
  EXPECT_EQ(ReadBytes(path), original);

  sink_.ScriptReplies({kButtonNo});
  EXPECT_EQ(ConfirmSaveShapeChanges(index, false), 1);  // dropped: read again from disk
  EXPECT_FALSE(ShapeEditor().modified);
  EXPECT_FALSE(ShapeEditor().fileChanged);
  // Reading the file again replaces its shapes, yet the editor must still have a current shape,
  // now with the single object from disk.
  ASSERT_NE(ShapeEditor().currentShape, nullptr);
  EXPECT_EQ(ShapeEditor().objects.count, 1);
  EXPECT_EQ(ReadBytes(path), original);

  DrawRectangle({48, 32, 72, 56});
  sink_.ScriptReplies({kButtonYes});
  EXPECT_EQ(ConfirmSaveShapeChanges(index, true), 1);
  EXPECT_NE(sink_.Messages().back().text.find("Save Shape Editor changes"), std::string::npos);
  // Reading into a fresh object checks what was written, not what the editor still holds in
  // memory.
  ShapeFile reread;
  ASSERT_EQ(ReadShapeFile(reread, path), 0);
  EXPECT_EQ(reread.shapes.head->rect, (ShapeRect{0, 0, 40, 24}));
  EXPECT_EQ(ConfirmSaveShapeChanges(index, true), 1);  // nothing changed: no question
  // One question each for Cancel, No and Yes; the fourth call adds none.
  EXPECT_EQ(sink_.Messages().size(), 3u);
}

TEST_F(ShapeEditorFilesTest, AFailedWriteKeepsTheChangesAndTheEditorOpen) {
  const int index = MakeFile("parts.shp", {"Box"});
  MakeShapeCurrent(CurrentEditorFile()->shapes.head, true);
  DrawRectangle({48, 32, 72, 56});
  // The folder does not exist, so the write fails after the user has agreed to save.
  CurrentEditorFile()->fileName = folder_.Path("missing/folder/parts.shp");
  // A default reply also covers the failure message, whose number of appearances is not fixed
  // here.
  sink_.SetDefaultReply(kButtonYes);
  EXPECT_EQ(ConfirmSaveShapeChanges(index, true), 0);
  EXPECT_TRUE(ShapeEditor().fileChanged);
  EXPECT_GE(sink_.Messages().size(), 2u);  // the question and the failure
}

TEST_F(ShapeEditorFilesTest, ADamagedFileIsNotAddedAndStaysAsItWas) {
  const int index = MakeFile("parts.shp", {"Box"});
  const std::string damaged = folder_.Path("damaged.shp");
  std::string bytes = ReadBytes(CurrentEditorFile()->fileName);
  // Cutting off the last five bytes leaves a file that starts correctly but ends too early.
  bytes.resize(bytes.size() - 5);
  {
    // The stream lives in its own block so that it is closed, and its bytes are written out,
    // before the file is read.
    std::ofstream out(damaged, std::ios::binary);
    out << bytes;
  }
  EXPECT_EQ(AddShapeFile(damaged, kCommandOpenShapeFile), -1);
  EXPECT_EQ(ShapeFiles().size(), 1u);
  EXPECT_EQ(CurrentShapeFileIndex(), index);
  EXPECT_EQ(ReadBytes(damaged), bytes);
  ASSERT_FALSE(sink_.Messages().empty());
}

TEST_F(ShapeEditorFilesTest, ANewFileNeverReplacesAListedOne) {
  MakeFile("parts.shp", {"Box"});
  const std::string listed = CurrentEditorFile()->fileName;
  // The requested name is already listed at index 0, so the new empty file takes the first
  // numbered name. Asking again gives shape2.shp, since shape1.shp is now listed as well.
  const int index = AddShapeFile(listed, kCommandNewShapeFile);
  ASSERT_EQ(index, 1);
  EXPECT_EQ(ShapeFiles()[1]->fileName, DataDirectory() + "shape1.shp");
  EXPECT_EQ(ShapeFiles()[1]->shapes.count, 0);
  EXPECT_EQ(AddShapeFile(listed, kCommandNewShapeFile), 2);
  EXPECT_EQ(ShapeFiles()[2]->fileName, DataDirectory() + "shape2.shp");
}

}  // namespace
