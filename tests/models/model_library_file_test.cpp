/*
 * Tests reading, writing, opening and sorting of model libraries against file contents built by
 * hand. Bytes assembles a file field by field, the temporary folder puts it on disk, and the test
 * compares the resulting entries, or the written file byte by byte. The fixture hooks a recording
 * sink into the program-wide message routes, so a test can tell a silent success from a reported
 * refusal. Versions 4 and 5 open with a 16-bit version word and store floats, 0x60001 has a tagged
 * header and doubles, and the current layout also stores parameter names for each type.
 */
#include "models/model_library_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/message_routes.h"
#include "core/recording_message_sink.h"
#include "engine/recording_run_status.h"
#include "engine/run_status.h"
#include "models/model_type_params.h"
#include "models/model_type_table.h"
#include "tests/support/temporary_folder.h"

namespace {

// Each call appends to the same text and returns the object itself, so a layout reads as one chain
// in byte order. No padding is put between fields.
class Bytes {
 public:
  Bytes& I16(int16_t v) { return Put(&v, 2); }
  Bytes& I32(int32_t v) { return Put(&v, 4); }
  Bytes& F64(double v) { return Put(&v, 8); }
  Bytes& F32(float v) { return Put(&v, 4); }
  Bytes& U32(uint32_t v) { return Put(&v, 4); }
  // A 16-bit length and then the characters, without a terminator, so "RS" takes four bytes.
  // Parameter names are stored this way, while model names and memos have fixed widths.
  Bytes& Text(const std::string& t) {
    I16(static_cast<int16_t>(t.size()));
    text_ += t;
    return *this;
  }
  // Fills up to a fixed width with zero bytes. The text must not be longer than the field: replace
  // would then grow the string and shift everything after it.
  Bytes& Field(const std::string& t, size_t size) {
    std::string f(size, '\0');
    f.replace(0, t.size(), t);
    text_ += f;
    return *this;
  }
  // The header takes 280 bytes: 4 for the tag, 4 for the version, 12 for a fixed text, 4 for a
  // zero word and 256 zero bytes.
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
  // The routes hold the address of sink_, which is destroyed with the fixture after this call, so
  // they must be reset first.
  void TearDown() override { ResetMessageRoutes(); }

  // The library owns the entry. The round-trip test goes on using the returned pointer after a
  // second add, so adding must not move existing entries.
  ModelEntry* Add(int type, const char* name) {
    ModelEntry* e = library_.NewModelEntry(type);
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
  // The marker goes into the last row so that the end of the array is covered too. It is an
  // ordinary finite double, not a NaN, so the vector comparison below can match it.
  d->values.back() = NotGivenValue;
  Add(kModelNpn, "2N3904")->values[1] = 300;
  const std::string path = folder_.Path("lib.lbr");
  ASSERT_EQ(WriteModelLibrary(library_, path), 0);
  EXPECT_FALSE(library_.modified);

  ModelLibrary read;
  ASSERT_EQ(ReadModelLibrary(read, path, ProgramRunStatus()), 0);
  EXPECT_TRUE(sink_.Messages().empty());
  ASSERT_EQ(read.entries.count, 2);
  const ModelEntry& rd = *read.entries.head;
  EXPECT_EQ(rd.name, "1N4148");
  EXPECT_EQ(rd.memo, "Small-signal switching diode");
  EXPECT_EQ(rd.type, kModelDiode);
  EXPECT_EQ(rd.values, d->values);
  EXPECT_TRUE(IsNotGivenValue(rd.values.back()));
  // The index counts within the type: the NPN model is number 0 of its kind although it stands
  // second in the list.
  EXPECT_EQ(read.FindModelEntry(kModelNpn, 0)->values[1], 300);
  EXPECT_EQ(read.CountModelsOfKind(kModelNpn), 1);
  EXPECT_TRUE(IsModelLibraryFile(path));
}

// Spells out the current layout: header, number of type blocks, then for each block the type, the
// name count and the names, and last the model count and the records. Only the diode type has a
// model here, so just one block is expected.
TEST_F(ModelLibraryFileTest, AWholeSmallFileIsWrittenByteForByte) {
  Add(kModelDiode, "D1")->values[0] = 1e-14;
  ASSERT_EQ(WriteModelLibrary(library_, folder_.Path("d.lbr")), 0);
  const ModelTypeInfo& info = ModelTypeOf(kModelDiode);
  Bytes b;
  b.Header("LBR", kModelLibraryVersion).I32(1).I32(kModelDiode).I32(info.libraryCount);
  for (int row = 0; row < info.libraryCount; ++row) b.Text(info.params[row].name);
  // The record starts with the size of its values in bytes: 31 diode parameters of 8 bytes give
  // 248.
  b.I32(1).I16(static_cast<int16_t>(8 * info.libraryCount)).Field("D1", 24).I16(kModelDiode);
  b.Field("", 42).F64(1e-14);
  // The rows not set must be written as 0, not as the table's defaults: IS in row 1 has the
  // default 1e-14 and still appears as 0.
  for (int row = 1; row < info.libraryCount; ++row) b.F64(0);
  EXPECT_EQ(folder_.Read("d.lbr"), b.str());
}

// Values are matched to rows by stored name, ignoring case. NOSUCH matches no row, so its 7 is
// dropped, yet it must still be consumed for "rs" to get the 3 that follows. Rows the file doesn't
// name stay 0 rather than taking their defaults.
TEST_F(ModelLibraryFileTest, UnknownNamesAreDroppedAndUnnamedRowsKeepZero) {
  Bytes b;
  b.Header("LBR", kModelLibraryVersion).I32(1).I32(kModelDiode).I32(2).Text("NOSUCH").Text("rs");
  b.I32(1).I16(16).Field("D", 24).I16(kModelDiode).Field("m", 42).F64(7).F64(3);
  ASSERT_EQ(ReadModelLibrary(library_, folder_.Write("a.lbr", b.str()), ProgramRunStatus()), 0);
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
  // No type blocks, then a count of 100000 models with no bytes behind it.
  Bytes count_too_big;
  count_too_big.Header("LBR", kModelLibraryVersion).I32(0).I32(100000);
  // The record announces 8 bytes of values, but the file has no type block and so names no diode
  // parameter that they could belong to.
  Bytes wrong_bytes;
  wrong_bytes.Header("LBR", kModelLibraryVersion).I32(0).I32(1).I16(8).Field("X", 24);
  wrong_bytes.I16(kModelDiode).Field("", 42).F64(1);
  Bytes cut;
  cut.Header("LBR", kModelLibraryVersion).I32(3).I32(1);
  // The expected message separates two stages. A file whose start isn't known gives the header
  // error; one with a known version whose contents don't hold together gives the format error. The
  // version 5 case shows the second: it promises one model with 4 bytes of values and ends right
  // after that size.
  const std::vector<Bad> cases = {
      {"empty", "", kErrorUnrecognisedFileHeader},
      {"version 6", Bytes().I16(6).I16(0).str(), kErrorUnrecognisedFileHeader},
      {"other tag", Bytes().Header("CMP", kModelLibraryVersion).str(),
       kErrorUnrecognisedFileHeader},
      {"unknown version", Bytes().Header("LBR", 0x60099).str(), kErrorUnrecognisedFileHeader},
      {"old version 5 cut in a record", Bytes().I16(5).I16(1).I16(0).I16(4).str(), kErrorBadFormat},
      {"old doubles version cut", Bytes().Header("LBR", 0x60001).I32(1).str(), kErrorBadFormat},
      {"model count beyond the file", count_too_big.str(), kErrorBadFormat},
      {"value bytes unlike the names", wrong_bytes.str(), kErrorBadFormat},
      {"cut in the type blocks", cut.str(), kErrorBadFormat},
  };
  // An entry present beforehand shows that a refused read neither clears the library nor leaves a
  // partly read model in it.
  Add(kModelDiode, "KEPT");
  for (const Bad& bad : cases) {
    SCOPED_TRACE(bad.what);
    const std::string path = folder_.Write("bad.lbr", bad.bytes);
    const size_t before = sink_.Messages().size();
    // The caller gets only the general code saying that the error was reported; the particular
    // reason is in the message. The sink collects over all cases, hence the comparison with the
    // earlier count.
    EXPECT_EQ(ReadModelLibrary(library_, path, ProgramRunStatus()), kErrorReported);
    ASSERT_EQ(sink_.Messages().size(), before + 1);
    EXPECT_EQ(sink_.Messages().back().message_id, bad.message);
    ASSERT_EQ(library_.entries.count, 1);
    EXPECT_EQ(folder_.Read("bad.lbr"), bad.bytes);
  }
}


// The value of a parameter of an entry, by name.
double ValueOf(const ModelEntry& e, const char* name) {
  // The index is used unchecked, so the name must be one that the table of this type contains.
  return e.values[static_cast<size_t>(FindModelParamIndex(e.type, name))];
}

// A version-5 file: the version word, the model count, an ignored word, then the records.
Bytes Version5(int16_t count) { return std::move(Bytes().I16(5).I16(count).I16(0)); }

TEST_F(ModelLibraryFileTest, Version5ModelsTakeTheCurrentTablesWithTheirAddedParametersAtDefaults) {
  Bytes b = Version5(2);
  // An NPN of 52 floats: the current order without NK, ISS and NS.
  b.I16(52 * 4).Field("Q 1", 24).I16(kModelNpn).Field("npn memo", 42);
  // The third float is given by its bits and must come back as the not-given marker in NF. That
  // marker is recognised by one exact double pattern, which plain widening of a float can't
  // produce.
  b.F32(1e-14f).F32(250.0f).U32(0x5D88D14B);
  for (int i = 3; i < 52; ++i) b.F32(static_cast<float>(i));
  // A BSIM3 model stores 373 values; each lands in its row, the later parameters keep defaults.
  b.I16(373 * 4).Field("B3", 24).I16(kModelBsim3N).Field("", 42);
  // Each value is its own position, counted from 1, so a value in the wrong row can be recognised
  // by its number.
  for (int i = 1; i <= 373; ++i) b.F32(static_cast<float>(i));
  ASSERT_EQ(ReadModelLibrary(library_, folder_.Write("v5.lbr", b.str()), ProgramRunStatus()), 0);
  EXPECT_TRUE(sink_.Messages().empty());
  ASSERT_EQ(library_.entries.count, 2);
  const ModelEntry& q = *library_.entries.head;
  EXPECT_EQ(q.name, "Q_1");
  EXPECT_EQ(q.memo, "npn memo");
  // The match is exact, although widening 1e-14f gives a slightly different double. The reader
  // therefore has to recover the decimal value and not just convert the type.
  EXPECT_EQ(ValueOf(q, "IS"), 1e-14);
  EXPECT_EQ(ValueOf(q, "BF"), 250.0);
  EXPECT_TRUE(IsNotGivenValue(ValueOf(q, "NF")));
  EXPECT_EQ(ValueOf(q, "NK"), 0.5);
  EXPECT_EQ(ValueOf(q, "ISS"), 0.0);
  EXPECT_EQ(ValueOf(q, "NS"), 1.0);
  EXPECT_EQ(ValueOf(q, "RE"), 13.0);  // position 13 once NK, ISS and NS are left out
  const ModelEntry& b3 = *q.next;
  const ModelTypeInfo& info = ModelTypeOf(kModelBsim3N);
  EXPECT_EQ(b3.values.back(), info.params[info.libraryCount - 1].defaultValue);
  // The last stored value must arrive exactly once, neither lost nor repeated in the added rows.
  EXPECT_EQ(std::count(b3.values.begin(), b3.values.end(), 373.0), 1);
  // NJ is row 13, so the added parameters aren't all at the end and copying the first 373 rows
  // would misplace values.
  EXPECT_EQ(ValueOf(b3, "NJ"), info.params[FindModelParamIndex(kModelBsim3N, "NJ")].defaultValue);
}

TEST_F(ModelLibraryFileTest, Version4ModelsAreRenamedRetypedAndReordered) {
  // Version 4 has name fields of 10 bytes instead of 24 and its own type codes, such as 4 for NJF
  // and 6 for the sine source.
  Bytes b = std::move(Bytes().I16(4).I16(3).I16(0));
  // An NJF whose memo begins with p becomes a PJF; its 12 values come in the old order.
  b.I16(12 * 4).Field("J-1", 10).I16(4).Field("p channel", 42);
  for (float v : {-3.f, 2e-3f, 0.01f, 1.f, 2.f, 3e-12f, 1e-12f, 0.9f, 1e-15f, 0.f, 1.f, 0.5f}) b.F32(v);
  // Code 7 has no current type: the model is dropped.
  b.I16(4).Field("GONE", 10).I16(7).Field("", 42).F32(1.f);
  // A sine source: the eighth old value is dropped.
  b.I16(8 * 4).Field("SINE", 10).I16(6).Field("", 42);
  for (float v : {1e3f, 2.f, 0.5f, 90.f, 1.f, 2.f, 3.f, 99.f}) b.F32(v);
  ASSERT_EQ(ReadModelLibrary(library_, folder_.Write("v4.lbr", b.str()), ProgramRunStatus()), 0);
  // Two of the three remain. The sine source after the dropped model is read correctly only if the
  // dropped record's bytes are skipped in full.
  ASSERT_EQ(library_.entries.count, 2);
  const ModelEntry& j = *library_.entries.head;
  EXPECT_EQ(j.type, kModelPjf);
  EXPECT_EQ(j.name, "J-1");
  EXPECT_EQ(ValueOf(j, "VTO"), -3.0);
  EXPECT_EQ(ValueOf(j, "CGS"), 3e-12);
  EXPECT_EQ(ValueOf(j, "FC"), 0.5);
  const ModelEntry& sine = *j.next;
  EXPECT_EQ(sine.type, kModelSineSource);
  EXPECT_EQ(ValueOf(sine, "F"), 1e3);
  EXPECT_EQ(ValueOf(sine, "TAU"), 3.0);
  EXPECT_EQ(std::count(sine.values.begin(), sine.values.end(), 99.0), 0);
}

TEST_F(ModelLibraryFileTest, OldDoubleModelsOfTheMosfetFamilyGainTheirNewParameters) {
  Bytes b;
  // In this version the model count follows the header directly, with no type blocks, so values
  // are placed by position.
  b.Header("LBR", 0x60001).I32(1).I16(56 * 8).Field("M1", 24).I16(kModelNmos).Field("", 42);
  for (int i = 0; i < 56; ++i) b.F64(100.0 + i);
  ASSERT_EQ(ReadModelLibrary(library_, folder_.Write("old.lbr", b.str()), ProgramRunStatus()), 0);
  ASSERT_EQ(library_.entries.count, 1);
  const ModelEntry& m = *library_.entries.head;
  EXPECT_EQ(ValueOf(m, "LEVEL"), 100.0);
  EXPECT_EQ(ValueOf(m, "NLEV"), 0.0);
  EXPECT_EQ(ValueOf(m, "GDSNOI"), 0.0);
  // The last stored value, 100 + 55, ends up in the last row, so the new parameters were inserted
  // before it and not appended.
  EXPECT_EQ(m.values.back(), 155.0);
}

TEST_F(ModelLibraryFileTest, StoredParameterNamesMayBeAliases) {
  Bytes b;
  // The names also come in another order than in the table, where BF is row 1 and VAF row 3.
  b.Header("LBR", kModelLibraryVersion).I32(1).I32(kModelNpn).I32(2).Text("va").Text("BF");
  b.I32(1).I16(16).Field("Q", 24).I16(kModelNpn).Field("", 42).F64(75.0).F64(120.0);
  ASSERT_EQ(ReadModelLibrary(library_, folder_.Write("alias.lbr", b.str()), ProgramRunStatus()), 0);
  EXPECT_EQ(ValueOf(*library_.entries.head, "VAF"), 75.0);
  EXPECT_EQ(ValueOf(*library_.entries.head, "BF"), 120.0);
}

TEST_F(ModelLibraryFileTest, OpeningAnOldFileKeepsItUnderTheFirstFreeBackupNameAndRewritesIt) {
  Bytes b = Version5(1);
  b.I16(4 * ModelTypeOf(kModelDiode).libraryCount).Field("D1", 24).I16(kModelDiode).Field("", 42);
  for (int i = 0; i < ModelTypeOf(kModelDiode).libraryCount; ++i) b.F32(1.0f);
  const std::string path = folder_.Write("LIB1.LBR", b.str());
  // With the extension A taken, the backup must go to B and leave the existing file alone.
  folder_.Write("LIB1.A", "taken");
  ASSERT_EQ(OpenModelLibrary(library_, path, ProgramRunStatus()), 0);
  EXPECT_FALSE(library_.modified);
  EXPECT_EQ(folder_.Read("LIB1.A"), "taken");
  EXPECT_EQ(folder_.Read("LIB1.B"), b.str());
  ModelLibrary again;
  int32_t version = 0;
  // A fresh read of the same path shows that the file on disk now has the current version.
  ASSERT_EQ(ReadModelLibrary(again, path, ProgramRunStatus(), true, &version), 0);
  EXPECT_EQ(version, kModelLibraryVersion);
  ASSERT_EQ(again.entries.count, 1);
  EXPECT_EQ(again.entries.head->name, "D1");
}

TEST_F(ModelLibraryFileTest, WithoutAFreeBackupNameTheOldFileStaysAndTheLibraryIsMarkedModified) {
  const std::string old = Version5(0).str();
  const std::string path = folder_.Write("LIB2.LBR", old);
  // Takes all 26 backup names. Opening still succeeds without a message, but the old file isn't
  // overwritten, since no copy of it could be kept.
  for (char letter = 'A'; letter <= 'Z'; ++letter) folder_.Write(std::string("LIB2.") + letter, "taken");
  ASSERT_EQ(OpenModelLibrary(library_, path, ProgramRunStatus()), 0);
  EXPECT_TRUE(library_.modified);
  EXPECT_EQ(folder_.Read("LIB2.LBR"), old);
  EXPECT_TRUE(sink_.Messages().empty());
}

TEST_F(ModelLibraryFileTest, AFailedWriteKeepsTheModifiedMarkAndTheOldFile) {
  Add(kModelDiode, "D");
  // The folders in this path don't exist, so the file can't be created. Only a successful write
  // may clear the mark.
  const std::string path = folder_.Path("missing/dir/lib.lbr");
  EXPECT_NE(WriteModelLibrary(library_, path), 0);
  EXPECT_TRUE(library_.modified);
}

// Converting an older file and sorting show their progress in the message pane of the status
// they are given, and put its text back when they end.
TEST_F(ModelLibraryFileTest, ConversionAndSortingShowProgressOnTheStatusGiven) {
  RecordingRunStatus status;
  status.SetStatusText("Ready");
  const std::string path = folder_.Write("v5.lbr", Version5(0).str());
  ASSERT_EQ(ReadModelLibrary(library_, path, status), 0);
  // The three texts are "Ready", the conversion text and "Ready" again when it is put back.
  ASSERT_EQ(status.StatusTexts().size(), 3u);
  EXPECT_EQ(status.StatusTexts()[1], "Converting library " + path);
  EXPECT_EQ(status.StatusText(), "Ready");

  status.ClearRecord();
  status.SetStatusText("Ready");
  Add(kModelDiode, "D1");
  Add(kModelNpn, "Q1");
  SortModelLibrary(library_, status);
  const std::vector<std::string> texts = status.StatusTexts();
  // Two models of different types give "Ready", 0%, 50% and the restored "Ready".
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[1].rfind("Sorting Diode", 0), 0u) << texts[1];
  EXPECT_NE(texts[1].find(" 0%"), std::string::npos) << texts[1];
  EXPECT_NE(texts[2].find(" 50%"), std::string::npos) << texts[2];
  EXPECT_EQ(status.StatusText(), "Ready");
}

// Six entries become four: "q2" equals "Q2" when case is ignored and the one added first stays,
// and the model without a name goes. Types keep their order, diode before NPN before digital, and
// numbers within names sort by value, so Q2 comes before Q10.
TEST_F(ModelLibraryFileTest, SortingDropsDuplicatesAndKeepsDigitalModels) {
  Add(kModelNpn, "Q10");
  Add(kModelDigitalIo, "IO_STD");
  Add(kModelNpn, "Q2");
  Add(kModelNpn, "q2");
  Add(kModelDiode, "");
  Add(kModelDiode, "D1");
  SortModelLibrary(library_, ProgramRunStatus());
  std::vector<std::string> names;
  for (const ModelEntry* e = library_.entries.head; e != nullptr; e = e->next) {
    names.push_back(e->name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"D1", "Q2", "Q10", "IO_STD"}));
  EXPECT_EQ(library_.entries.count, 4);
  // Sorting relinks the list, so the tail must be updated along with the head and the count.
  EXPECT_EQ(library_.entries.tail->name, "IO_STD");
}

}  // namespace
