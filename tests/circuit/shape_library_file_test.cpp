/*
 * Tests of reading and writing shape library files, with the input bytes put together by hand so
 * that the format is checked apart from the writer. Small helpers nest: object data goes into a
 * Block, a block into a Record, and records follow a header and a count. The tests cover the
 * current version 10, the version 9 texts without a face name, and a raw version 7 file with
 * numbered shapes. They also check that a refused read leaves the ShapeFile as it was, and that a
 * file changed on disk is overwritten only after a question.
 */
#include "circuit/shape_library_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "circuit/shape.h"
#include "circuit/shape_library.h"
#include "core/error_codes.h"
#include "core/font_spec.h"
#include "core/message_routes.h"
#include "core/program_state.h"
#include "core/recording_message_sink.h"
#include "tests/support/library_file_bytes.h"
#include "tests/support/temporary_folder.h"

namespace {

using BytesShapeLibraryFile = LibraryFileBytes;

// A shape record: name, rectangle, data length and data.
std::string Record(const std::string& name, std::array<int32_t, 4> rect, const std::string& data) {
  BytesShapeLibraryFile b;
  b.Field(name, 16);
  for (int32_t v : rect) b.I32(v);
  // The length is taken from the data, so a record around a damaged block is itself well formed
  // and the error lies inside the block only.
  return b.I32(static_cast<int32_t>(data.size())).Raw(data).str();
}

// A data block from stored objects written by hand.
BytesShapeLibraryFile Block(std::initializer_list<std::pair<std::pair<int16_t, int16_t>, std::string>> objects) {
  BytesShapeLibraryFile b;
  // Layout: a 16-bit object count, then for each object a 16-bit kind, 16-bit flags, a 32-bit size
  // and the data. The size of the first object therefore starts at byte 6.
  b.U16(static_cast<uint16_t>(objects.size()));
  for (const auto& [kind_flags, data] : objects) {
    b.U16(static_cast<uint16_t>(kind_flags.first)).U16(static_cast<uint16_t>(kind_flags.second));
    b.I32(static_cast<int32_t>(data.size())).Raw(data);
  }
  return b;
}

std::string RectData(int32_t l, int32_t t, int32_t r, int32_t b) { return BytesShapeLibraryFile().I32(l).I32(t).I32(r).I32(b).str(); }

// An included shape's stored record: position, orientation, name, 4 spare bytes.
std::string IncludedData(int32_t x, int32_t y, int16_t orientation, const std::string& name) {
  // 4 + 4 + 2 + 18 + 4 = 32 bytes. The name field has 18 bytes here, while the name of a shape
  // record has 16.
  return BytesShapeLibraryFile().I32(x).I32(y).U16(static_cast<uint16_t>(orientation)).Field(name, 18).I32(0).str();
}

// A TEXT object of the current version: rectangle, font, face name, text.
std::string TextData(const std::string& face, const std::string& text) {
  // The end zero is added as std::string(1, '\0'), because a literal "\0" turned into a
  // std::string would be empty and add no byte. The face name sits between the font values and the
  // text and takes 32 bytes.
  return BytesShapeLibraryFile().I32(0).I32(0).I32(12).I32(12).U16(0).U16(0).U16(0).Field(face, 32).Raw(text).Raw(std::string(1, '\0')).str();
}

// "Box" (one rectangle) and "Pair" (a text and "Box" included at (16, 0)), version 10.
std::string SmallLibraryFileShapeLibraryFile() {
  BytesShapeLibraryFile b;
  b.Header("SHP", 10).I32(2);
  b.Raw(Record("Box", {0, 0, 16, 8}, Block({{{kShapeRectangle, 8}, RectData(0, 0, 16, 8)}}).str()));
  b.Raw(Record("Pair", {0, 0, 32, 12},
                Block({{{kShapeText, 0}, TextData("Sans", "Hi")}, {{kShapeIncluded, 0}, IncludedData(16, 0, 0, "Box")}}).str()));
  return b.str();
}

std::string ReadBytes(const std::string& path) {
  // Binary mode keeps line ends untranslated; the comparisons with the hand-made bytes need the
  // file exactly as it is on disk.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ShapeLibraryFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    // Font face indexes depend on the names entered so far, so every test starts with a fresh
    // table. Otherwise a face used by an earlier test could be the first one.
    ResetFaceNameTable();
    ResetMessageRoutes();
    ProgramMessageRoutes().sink = &sink_;
  }
  void TearDown() override {
    // The routes hold a pointer to sink_, a member of this fixture, so they are reset before it is
    // destroyed.
    ResetMessageRoutes();
    ResetProgramState();
    ResetFaceNameTable();
  }

  // The ids of the messages shown from message `first` on.
  std::vector<int> MessageIds(size_t first = 0) const {
    std::vector<int> ids;
    for (size_t i = first; i < sink_.Messages().size(); ++i) ids.push_back(sink_.Messages()[i].message_id);
    return ids;
  }

  RecordingMessageSink sink_;
  TemporaryFolder folder_;
};

TEST_F(ShapeLibraryFileTest, ReadsEveryFieldAndLinksIncludedShapes) {
  ShapeFile file;
  ASSERT_EQ(ReadShapeFile(file, folder_.Write("small.shp", SmallLibraryFileShapeLibraryFile())), 0);
  EXPECT_TRUE(sink_.Messages().empty());
  EXPECT_EQ(file.version, 10);
  EXPECT_NE(file.fileTime, 0);
  EXPECT_TRUE(file.numberTable.empty());
  ASSERT_EQ(file.shapes.count, 2);
  const Shape& box = *file.shapes.head;
  const Shape& pair = *box.next;
  EXPECT_EQ(box.name, "Box");
  EXPECT_EQ(box.rect, (ShapeRect{0, 0, 16, 8}));
  const std::vector<StoredShapeObject> objects = StoredShapeObjects(pair.data);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0].kind, kShapeText);
  // Offsets into the object data are fixed up to the text, which runs from kTextStringOffset to
  // its end zero; 100 is only an upper limit for the reading.
  EXPECT_EQ(ShapeDataText(objects[0].data, kTextStringOffset, 100), "Hi");
  // The face index comes from the stored face name.
  EXPECT_EQ(static_cast<uint16_t>(ShapeDataInt16(objects[0].data, kTextFontOffset + 2)), FontFaceIndex("Sans"));
  ASSERT_EQ(pair.includes.size(), 1u);
  // The stored name "Box" has been turned into a pointer to the shape in this same file, not to a
  // copy.
  EXPECT_EQ(pair.includes[0], &box);
}

TEST_F(ShapeLibraryFileTest, WritesTheCurrentVersionByteForByteAndReadsItBack) {
  // Written from what was read, the file is the same as the hand-made one.
  ShapeFile file;
  ASSERT_EQ(ReadShapeFile(file, folder_.Write("small.shp", SmallLibraryFileShapeLibraryFile())), 0);
  // WriteShapeFile takes its target from fileName, so changing it sends the output to a new path
  // and leaves the source alone.
  file.fileName = folder_.Path("copy.shp");
  ASSERT_EQ(WriteShapeFile(file), 0);
  EXPECT_EQ(ReadBytes(file.fileName), SmallLibraryFileShapeLibraryFile());

  ShapeFile again;
  ASSERT_EQ(ReadShapeFile(again, file.fileName), 0);
  ASSERT_EQ(again.shapes.count, 2);
  // Walks both lists in step. The loop tests only a, so b relies on the count checked just above.
  for (const Shape *a = file.shapes.head, *b = again.shapes.head; a != nullptr; a = a->next, b = b->next) {
    EXPECT_EQ(a->name, b->name);
    EXPECT_EQ(a->rect, b->rect);
    EXPECT_EQ(a->data, b->data);
  }
  EXPECT_FALSE(std::filesystem::exists(folder_.Path("small.shp.tmp")));
}

TEST_F(ShapeLibraryFileTest, VersionNineTextGainsTheFirstFaceName) {
  // The first name entered into the fresh table. A version 9 text names no face, and the reader
  // gives it this one.
  FontFaceIndex("Courier");
  const std::string text9 = BytesShapeLibraryFile().I32(0).I32(0).I32(40).I32(12).U16(0).U16(0).U16(0).Raw("Seventy").Raw(std::string(1, '\0')).str();
  // 16 bytes of rectangle, 6 of font values, and the 7 letters with their end zero: 16 + 6 + 8 =
  // 30.
  ASSERT_EQ(text9.size(), 30u);
  const std::string block = Block({{{kShapeText, 0}, text9}}).str();
  ShapeFile file;
  ASSERT_EQ(ReadShapeFile(file, folder_.Write("old9.shp", BytesShapeLibraryFile().Header("SHP", 9).I32(1).Raw(Record("T", {0, 0, 40, 12}, block)).str())), 0);
  EXPECT_EQ(file.version, 9);
  const Shape& shape = *file.shapes.head;
  // The reader puts the 32-byte face name in front of the text, so the object grows from 30 to 62
  // bytes and its block by the same 32.
  EXPECT_EQ(shape.data.size(), block.size() + 32);
  const std::vector<StoredShapeObject> objects = StoredShapeObjects(shape.data);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0].data.size(), 62u);
  EXPECT_EQ(ShapeDataText(objects[0].data, kTextFaceNameOffset, kTextFaceNameSize), "Courier");
  // The text has moved up behind the new field and is still whole.
  EXPECT_EQ(ShapeDataText(objects[0].data, kTextStringOffset, 100), "Seventy");
}

TEST_F(ShapeLibraryFileTest, OldRawFileNumbersShapesAndConvertsIncludesToNames) {
  // Version 7 with table size 5: a table of 6 entries. "Top" (number 5) includes number 2 with a
  // short 10-byte record; the shape numbered 0 is dropped.
  const std::string include10 = BytesShapeLibraryFile().I32(8).I32(16).U16(0).str();
  BytesShapeLibraryFile b;
  // A raw file has no header: 16-bit version, shape count and table size follow each other, and
  // each record has its 16-bit number in front.
  b.U16(7).U16(3).U16(5);
  // In this version the kind field of an included object holds the number of the shape, here 2.
  // Top stands before Inner, so the link can be made only after all records are read.
  b.U16(5).Raw(Record("Top", {0, 0, 32, 32}, Block({{{2, 0}, include10}}).str()));
  b.U16(2).Raw(Record("Inner", {0, 0, 8, 8}, Block({{{kShapeEllipse, 0}, RectData(0, 0, 8, 8)}}).str()));
  b.U16(0).Raw(Record("Dropped", {0, 0, 8, 8}, ""));
  ShapeFile file;
  ASSERT_EQ(ReadShapeFile(file, folder_.Write("SHAPE1.QX5", b.str())), 0);
  EXPECT_EQ(file.version, 7);
  // The table is indexed by shape number, and the size 5 is the highest index, so entries 0 to 5
  // make six.
  ASSERT_EQ(file.numberTable.size(), 6u);
  ASSERT_EQ(file.shapes.count, 2);
  const Shape* top = file.shapes.head;
  const Shape* inner = top->next;
  EXPECT_EQ(file.numberTable[5], top);
  EXPECT_EQ(file.numberTable[2], inner);
  EXPECT_EQ(FindShapeInFile(file, "dropped"), nullptr);
  const std::vector<StoredShapeObject> objects = StoredShapeObjects(top->data);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0].kind, kShapeIncluded);
  // The 10-byte record is widened to the current size, and the kind is now kShapeIncluded.
  EXPECT_EQ(objects[0].data.size(), kIncludedDataSize);
  // The y position, the second 32-bit value, is carried over unchanged.
  EXPECT_EQ(ShapeDataInt32(objects[0].data, 4), 16);
  // Number 2 has been replaced by the name of the shape it stood for, so the object no longer
  // depends on the number table.
  EXPECT_EQ(ShapeDataText(objects[0].data, kIncludedNameOffset, kIncludedNameSize), "Inner");
  ASSERT_EQ(top->includes.size(), 1u);
  EXPECT_EQ(top->includes[0], inner);
}

struct RefusedCase {
  const char* what;
  const char* file_name;
  // A std::string and not a char pointer: the bytes contain zeros, which would end a C string
  // early.
  std::string bytes;
  int message_id;
};

TEST_F(ShapeLibraryFileTest, RefusedFilesShowTheirMessageAndLeaveTheFileAsItWas) {
  const std::string box_block = Block({{{kShapeRectangle, 0}, RectData(0, 0, 8, 8)}}).str();
  const std::string self = Block({{{kShapeIncluded, 0}, IncludedData(0, 0, 0, "A")}}).str();
  const std::string to_b = Block({{{kShapeIncluded, 0}, IncludedData(0, 0, 0, "B")}}).str();
  // Lower case on purpose: the shape is called A, so the circle of A and B is found only if names
  // are matched without regard to case.
  const std::string to_a = Block({{{kShapeIncluded, 0}, IncludedData(0, 0, 0, "a")}}).str();
  std::string overrun = box_block;
  // Byte 6 is the first of the object's 32-bit size, after the count, kind and flags. The object
  // holds only 16 bytes, so 100 reaches past the end.
  overrun[6] = 100;  // the object's size runs past its block
  // The value still fits an int32_t, whose lowest is -2147483648, so the file can be read and it
  // is the check of the range that must refuse it. The same goes for the included position below.
  const std::string far_rect = Block({{{kShapeRectangle, 0}, RectData(-2147483000, 0, 8, 8)}}).str();
  const std::string far_include = Block({{{kShapeIncluded, 0}, IncludedData(2147483000, 0, 0, "B")}}).str();
  // The .shp cases have a header and the .qx5 ones are raw. With a header, 8 and 11 are refused
  // around the accepted 9 and 10, and raw files are refused at 9. An empty raw file has no version
  // to read and gets the same message. Shapes that include themselves, directly or through
  // another, are refused because following them would never end.
  const std::vector<RefusedCase> cases = {
      {"another file's header", "x.shp", BytesShapeLibraryFile().Header("CMP", 10).I32(0).str(), kErrorUnrecognisedFileHeader},
      {"version 8 with a header", "x.shp", BytesShapeLibraryFile().Header("SHP", 8).I32(0).str(), 14051},
      {"version 11", "x.shp", BytesShapeLibraryFile().Header("SHP", 11).I32(0).str(), 14051},
      {"raw version 9", "x.qx5", BytesShapeLibraryFile().U16(9).U16(0).U16(0).str(), 14051},
      {"empty raw file", "x.qx5", "", 14051},
      {"cut short", "x.shp", BytesShapeLibraryFile().Header("SHP", 10).I32(1).Field("A", 16).I32(0).str(), kErrorBadFormat},
      {"count beyond the file", "x.shp", BytesShapeLibraryFile().Header("SHP", 10).I32(1000).str(), kErrorBadFormat},
      {"object past its block", "x.shp", BytesShapeLibraryFile().Header("SHP", 10).I32(1).Raw(Record("A", {}, overrun)).str(),
       kErrorBadFormat},
      {"rectangle far beyond any drawing", "x.shp",
       BytesShapeLibraryFile().Header("SHP", 10).I32(1).Raw(Record("A", {}, far_rect)).str(), kErrorBadFormat},
      {"shape rectangle far beyond any drawing", "x.shp",
       BytesShapeLibraryFile().Header("SHP", 10).I32(1).Raw(Record("A", {0, 0, 2000000000, 8}, box_block)).str(), kErrorBadFormat},
      {"included shape placed far away", "x.shp",
       BytesShapeLibraryFile().Header("SHP", 10).I32(2).Raw(Record("B", {0, 0, 8, 8}, box_block)).Raw(Record("A", {}, far_include)).str(),
       kErrorBadFormat},
      {"shape includes itself", "x.shp", BytesShapeLibraryFile().Header("SHP", 10).I32(1).Raw(Record("A", {}, self)).str(), 17958},
      {"shapes include each other", "x.shp",
       BytesShapeLibraryFile().Header("SHP", 10).I32(2).Raw(Record("A", {}, to_b)).Raw(Record("B", {}, to_a)).str(), 17958},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.what);
    ShapeFile file;
    // Each case starts from a good file already loaded into the same object, so that any change
    // left by the refused read would show.
    ASSERT_EQ(ReadShapeFile(file, folder_.Write("kept.shp", SmallLibraryFileShapeLibraryFile())), 0);
    const int32_t kept_time = file.fileTime;
    const size_t before = sink_.Messages().size();
    EXPECT_EQ(ReadShapeFile(file, folder_.Write(c.file_name, c.bytes)), kErrorReported);
    // Only the messages of this case are compared, and there has to be exactly one.
    EXPECT_EQ(MessageIds(before), std::vector<int>{c.message_id});
    ASSERT_EQ(file.shapes.count, 2);
    EXPECT_EQ(file.shapes.head->name, "Box");
    EXPECT_EQ(file.version, 10);
    // The time has to stay that of the file loaded first, since a later write compares it with the
    // time on disk.
    EXPECT_EQ(file.fileTime, kept_time);
  }
}

TEST_F(ShapeLibraryFileTest, MissingFileGivesItsErrorWithoutMessage) {
  ShapeFile file;
  const int error = ReadShapeFile(file, folder_.Path("none.shp"));
  EXPECT_NE(error, 0);
  // kErrorReported means that the user has already seen a message. Another error code tells the
  // caller that nothing has been shown yet.
  EXPECT_NE(error, kErrorReported);
  EXPECT_TRUE(sink_.Messages().empty());
}

TEST_F(ShapeLibraryFileTest, FileChangedOnDiskIsOverwrittenOnlyAfterYes) {
  ShapeFile file;
  const std::string path = folder_.Write("lib.shp", SmallLibraryFileShapeLibraryFile());
  ASSERT_EQ(ReadShapeFile(file, path), 0);
  file.fileName = path;
  file.fileTime -= 100;  // as if another program wrote the file since
  // Replies are queued before the write, because the question comes up inside WriteShapeFile.
  sink_.ScriptReplies({7});  // No
  file.shapes.head->name = "Changed";
  // Answering No also returns 0, so the return value alone does not tell that the file was saved;
  // the bytes on disk are checked for that.
  EXPECT_EQ(WriteShapeFile(file), 0);
  EXPECT_EQ(MessageIds(), std::vector<int>{13508});
  EXPECT_EQ(ReadBytes(path), SmallLibraryFileShapeLibraryFile());
  sink_.ScriptReplies({6});  // Yes
  // The renamed shape is still in memory after the No, so this second write puts it on disk.
  EXPECT_EQ(WriteShapeFile(file), 0);
  EXPECT_NE(ReadBytes(path), SmallLibraryFileShapeLibraryFile());
}

}  // namespace
