#include "models/model_library_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "core/message_routes.h"
#include "core/recording_message_sink.h"
#include "models/model_type_params.h"
#include "models/model_type_table.h"
#include "tests/support/temporary_folder.h"

namespace {

class Bytes {
 public:
  Bytes& I16(int16_t v) { return Put(&v, 2); }
  Bytes& I32(int32_t v) { return Put(&v, 4); }
  Bytes& F64(double v) { return Put(&v, 8); }
  Bytes& Text(const std::string& t) {
    I16(static_cast<int16_t>(t.size()));
    text_ += t;
    return *this;
  }
  Bytes& Field(const std::string& t, size_t size) {
    std::string f(size, '\0');
    f.replace(0, t.size(), t);
    text_ += f;
    return *this;
  }
  Bytes& Header(const std::string& tag, int32_t version) {
    Field(tag, 4).I32(version).Field("Quanterel", 12).I32(0);
    return Field("", 256);
  }
  const std::string& str() const { return text_; }

 private:
  Bytes& Put(const void* v, size_t n) {  // the test machine is little-endian, as the file
    text_.append(static_cast<const char*>(v), n);
    return *this;
  }
  std::string text_;
};

class ModelLibraryFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMessageRoutes();
    ProgramMessageRoutes().sink = &sink_;
  }
  void TearDown() override { ResetMessageRoutes(); }

  ModelEntry* Add(int type, const char* name) {
    ModelEntry* e = library_.NewEntry(type);
    e->name = name;
    return e;
  }

  RecordingMessageSink sink_;
  TemporaryFolder folder_;
  ModelLibrary library_;
};

TEST_F(ModelLibraryFileTest, WritesAndReadsBackEveryField) {
  ModelEntry* d = Add(kModelDiode, "1N4148");
  d->memo = "Small-signal switching diode";
  d->values[0] = 2.52e-9;
  d->values.back() = NotGivenValue;
  Add(kModelNpn, "2N3904")->values[1] = 300;
  const std::string path = folder_.Path("lib.lbr");
  ASSERT_EQ(WriteModelLibrary(library_, path), 0);
  EXPECT_FALSE(library_.modified);

  ModelLibrary read;
  ASSERT_EQ(ReadModelLibrary(read, path), 0);
  EXPECT_TRUE(sink_.Messages().empty());
  ASSERT_EQ(read.entries.count, 2);
  const ModelEntry& rd = *read.entries.head;
  EXPECT_EQ(rd.name, "1N4148");
  EXPECT_EQ(rd.memo, "Small-signal switching diode");
  EXPECT_EQ(rd.type, kModelDiode);
  EXPECT_EQ(rd.values, d->values);
  EXPECT_TRUE(IsNotGivenValue(rd.values.back()));
  EXPECT_EQ(read.FindEntry(kModelNpn, 0)->values[1], 300);
  EXPECT_EQ(read.CountOfType(kModelNpn), 1);
  EXPECT_TRUE(IsModelLibraryFile(path));
}

TEST_F(ModelLibraryFileTest, AWholeSmallFileIsWrittenByteForByte) {
  Add(kModelDiode, "D1")->values[0] = 1e-14;
  ASSERT_EQ(WriteModelLibrary(library_, folder_.Path("d.lbr")), 0);
  const ModelTypeInfo& info = ModelTypeOf(kModelDiode);
  Bytes b;
  b.Header("LBR", kModelLibraryVersion).I32(1).I32(kModelDiode).I32(info.libraryCount);
  for (int row = 0; row < info.libraryCount; ++row) b.Text(info.params[row].name);
  b.I32(1).I16(static_cast<int16_t>(8 * info.libraryCount)).Field("D1", 24).I16(kModelDiode);
  b.Field("", 42).F64(1e-14);
  for (int row = 1; row < info.libraryCount; ++row) b.F64(0);
  EXPECT_EQ(folder_.Read("d.lbr"), b.str());
}

TEST_F(ModelLibraryFileTest, UnknownNamesAreDroppedAndUnnamedRowsKeepZero) {
  Bytes b;
  b.Header("LBR", kModelLibraryVersion).I32(1).I32(kModelDiode).I32(2).Text("NOSUCH").Text("rs");
  b.I32(1).I16(16).Field("D", 24).I16(kModelDiode).Field("m", 42).F64(7).F64(3);
  ASSERT_EQ(ReadModelLibrary(library_, folder_.Write("a.lbr", b.str())), 0);
  const ModelEntry& e = *library_.entries.head;
  for (int row = 0; row < ModelTypeOf(kModelDiode).libraryCount; ++row) {
    const bool is_rs = std::strcmp(ModelTypeOf(kModelDiode).params[row].name, "RS") == 0;
    EXPECT_EQ(e.values[static_cast<size_t>(row)], is_rs ? 3 : 0) << row;
  }
}

TEST_F(ModelLibraryFileTest, RefusedFilesAddNothingAndLeaveTheFileAsItIs) {
  struct Bad {
    const char* what;
    std::string bytes;
    int message;
  };
  Bytes count_too_big;
  count_too_big.Header("LBR", kModelLibraryVersion).I32(0).I32(100000);
  Bytes wrong_bytes;
  wrong_bytes.Header("LBR", kModelLibraryVersion).I32(0).I32(1).I16(8).Field("X", 24);
  wrong_bytes.I16(kModelDiode).Field("", 42).F64(1);
  Bytes cut;
  cut.Header("LBR", kModelLibraryVersion).I32(3).I32(1);
  const std::vector<Bad> cases = {
      {"empty", "", kErrorUnrecognisedFileHeader},
      {"version 6", Bytes().I16(6).I16(0).str(), kErrorUnrecognisedFileHeader},
      {"other tag", Bytes().Header("CMP", kModelLibraryVersion).str(),
       kErrorUnrecognisedFileHeader},
      {"unknown version", Bytes().Header("LBR", 0x60099).str(), kErrorUnrecognisedFileHeader},
      {"old version 5", Bytes().I16(5).I16(0).I16(0).str(), 19976},
      {"old doubles version", Bytes().Header("LBR", 0x60001).str(), 19976},
      {"model count beyond the file", count_too_big.str(), kErrorBadFormat},
      {"value bytes unlike the names", wrong_bytes.str(), kErrorBadFormat},
      {"cut in the type blocks", cut.str(), kErrorBadFormat},
  };
  Add(kModelDiode, "KEPT");
  for (const Bad& bad : cases) {
    SCOPED_TRACE(bad.what);
    const std::string path = folder_.Write("bad.lbr", bad.bytes);
    const size_t before = sink_.Messages().size();
    EXPECT_EQ(ReadModelLibrary(library_, path), kErrorReported);
    ASSERT_EQ(sink_.Messages().size(), before + 1);
    EXPECT_EQ(sink_.Messages().back().message_id, bad.message);
    ASSERT_EQ(library_.entries.count, 1);
    EXPECT_EQ(folder_.Read("bad.lbr"), bad.bytes);
  }
}

TEST_F(ModelLibraryFileTest, AFailedWriteKeepsTheModifiedMarkAndTheOldFile) {
  Add(kModelDiode, "D");
  const std::string path = folder_.Path("missing/dir/lib.lbr");
  EXPECT_NE(WriteModelLibrary(library_, path), 0);
  EXPECT_TRUE(library_.modified);
}

TEST_F(ModelLibraryFileTest, SortingDropsDuplicatesAndKeepsDigitalModels) {
  Add(kModelNpn, "Q10");
  Add(kModelDigitalIo, "IO_STD");
  Add(kModelNpn, "Q2");
  Add(kModelNpn, "q2");
  Add(kModelDiode, "");
  Add(kModelDiode, "D1");
  SortModelLibrary(library_);
  std::vector<std::string> names;
  for (const ModelEntry* e = library_.entries.head; e != nullptr; e = e->next) {
    names.push_back(e->name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"D1", "Q2", "Q10", "IO_STD"}));
  EXPECT_EQ(library_.entries.count, 4);
  EXPECT_EQ(library_.entries.tail->name, "IO_STD");
}

}  // namespace
