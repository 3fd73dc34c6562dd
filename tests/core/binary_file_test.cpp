/*
 * Writes small files through CIOBase and the raw stream helpers, then checks either the bytes on
 * disk or the values read back. Reads and writes run in sequence on one stream, so a field must be
 * read in the order and width it was written. A stream keeps an error it has met and Close returns
 * it, which lets a caller make several calls and check once at the end. Each test works in its own
 * temporary folder, so no file carries over between tests.
 */
#include "core/binary_file.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "core/error_codes.h"
#include "core/last_error.h"
#include "tests/support/temporary_folder.h"

namespace {

// Takes ints so that zero bytes and values above 127 can be listed directly; a plain string
// literal converted to std::string would stop at its first zero.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes += static_cast<char>(v);
  return bytes;
}

// The header of a CMP version 15 file.
std::string CmpHeader() {
  // The header is 24 bytes: the tag padded to 4, the version as a little-endian 32-bit number, the
  // product name padded with zeros to 12, and a 32-bit zero. Other tests cut and patch it at these
  // offsets.
  return Bytes({'C', 'M', 'P', 0, 15, 0, 0, 0, 'Q', 'u', 'a', 'n', 't', 'e', 'r', 'e', 'l', 0, 0, 0,
                0, 0, 0, 0});
}

}  // namespace

TEST(BinaryFile, HeaderBytesAreTagVersionProductNameAndZero) {
  TemporaryFolder folder;
  CIOBase file;
  ASSERT_EQ(file.OpenWrite(folder.Path("lib.cmp")), kOk);
  EXPECT_EQ(file.WriteHeader("CMP", 15), kOk);
  EXPECT_EQ(file.Close(), kOk);
  EXPECT_EQ(folder.Read("lib.cmp"), CmpHeader());
}

// A tag mismatch still consumes all 24 bytes and fills in the version, so a caller can report
// which version it met. Only the 4 bytes of "rest" remain.
TEST(BinaryFile, HeaderWithAnotherTagGives5355AndStillTheVersion) {
  TemporaryFolder folder;
  std::string path = folder.Write("lib.cmp", CmpHeader() + "rest");
  CIOBase file;
  ASSERT_EQ(file.OpenRead(path), kOk);
  int32_t version = 0;
  EXPECT_EQ(file.ReadHeader("SHP", version), kErrorUnrecognisedFileHeader);
  EXPECT_EQ(version, 15);
  EXPECT_EQ(file.RemainingBytes(), 4);  // the stream stands after the header
  file.Close();
}

TEST(BinaryFile, FieldsRoundTripLittleEndian) {
  TemporaryFolder folder;
  {
    CIOBase file;
    ASSERT_EQ(file.OpenWrite(folder.Path("data.bin")), kOk);
    file.WriteHeader("SHP", 0x6000B);
    file.WriteInt16(-2);
    file.WriteInt32(0x01020304);
    file.WriteFloat(1.5f);
    file.WriteDouble(-0.1);
    file.WriteString("R1");
    file.WriteString("");
    ASSERT_EQ(file.Close(), kOk);
  }
  std::string bytes = folder.Read("data.bin");
  // Header 24, then int16 2, int32 4, float 4, double 8, "R1" 4 (a 2-byte length and 2 characters)
  // and the empty text 2, its length alone: 48 in all.
  ASSERT_EQ(bytes.size(), 24u + 2 + 4 + 4 + 8 + 4 + 2);
  EXPECT_EQ(bytes.substr(24, 6), Bytes({0xFE, 0xFF, 0x04, 0x03, 0x02, 0x01}));
  // The texts start at 24 + 2 + 4 + 4 + 8 = 42. They carry a 16-bit length and no closing zero;
  // the last two zeros are the length of the empty text.
  EXPECT_EQ(bytes.substr(42), Bytes({2, 0, 'R', '1', 0, 0}));

  CIOBase file;
  ASSERT_EQ(file.OpenRead(folder.Path("data.bin")), kOk);
  int32_t version = 0;
  EXPECT_EQ(file.ReadHeader("SHP", version), kOk);
  EXPECT_EQ(version, 0x6000B);
  EXPECT_EQ(file.ReadInt16(), -2);
  EXPECT_EQ(file.ReadInt32(), 0x01020304);
  EXPECT_EQ(file.ReadFloat(), 1.5f);
  EXPECT_EQ(file.ReadDouble(), -0.1);
  std::string text;
  EXPECT_EQ(file.ReadString(text), kOk);
  EXPECT_EQ(text, "R1");
  EXPECT_EQ(file.ReadString(text), kOk);
  EXPECT_EQ(text, "");
  EXPECT_EQ(file.Close(), kOk);
}

TEST(BinaryFile, MalformedFilesGiveTheirCodeWithoutReadingPastTheFile) {
  enum class After { kNothing, kString, kCount };
  struct Case {
    const char* what;
    std::string bytes;
    After then_read;
    int expected;
  };
  const std::string header = CmpHeader();
  // Each bad length or count is measured against what is left in the file. The long text claims
  // 0x7F00 = 32512 bytes with 3 present, and the oversized count claims 65536 items of at least 1
  // byte with 4 present. The wrong product differs only in its ninth letter, so the whole name has
  // to be compared.
  const Case cases[] = {
      {"empty file", "", After::kNothing, kErrorUnrecognisedFileHeader},
      {"truncated header", header.substr(0, 10), After::kNothing, kErrorUnrecognisedFileHeader},
      {"wrong tag", "SHP" + header.substr(3), After::kNothing, kErrorUnrecognisedFileHeader},
      {"wrong product", header.substr(0, 8) + "Quantere1" + header.substr(17), After::kNothing,
       kErrorUnrecognisedFileHeader},
      {"garbage", std::string(40, '\x7f'), After::kNothing, kErrorUnrecognisedFileHeader},
      {"negative text length", header + Bytes({0xFF, 0xFF}) + "abc", After::kString,
       kErrorBadFormat},
      {"text longer than the file", header + Bytes({0x00, 0x7F}) + "abc", After::kString,
       kErrorBadFormat},
      {"truncated text length", header + Bytes({5}), After::kString, kErrorBadFormat},
      {"negative count", header + Bytes({0xFF, 0xFF, 0xFF, 0xFF}), After::kCount, kErrorBadFormat},
      {"oversized count", header + Bytes({0x00, 0x00, 0x01, 0x00}) + "1234", After::kCount,
       kErrorBadFormat},
      {"truncated count", header + Bytes({1, 0}), After::kCount, kErrorBadFormat},
  };
  for (const Case& c : cases) {
    TemporaryFolder folder;
    CIOBase file;
    ASSERT_EQ(file.OpenRead(folder.Write("lib.cmp", c.bytes)), kOk) << c.what;
    int32_t version = 0;
    int result = file.ReadHeader("CMP", version);
    // Start values that no failed read should leave behind: the checks below expect the text
    // emptied and the count set to 0, so a caller that misses the error loops over nothing.
    std::string text = "unchanged";
    int32_t count = -1;
    if (c.then_read == After::kString) result = file.ReadString(text);
    if (c.then_read == After::kCount) result = file.ReadCount(count, 1);
    EXPECT_EQ(result, c.expected) << c.what;
    if (c.then_read == After::kString) {
      EXPECT_EQ(text, "") << c.what;
    }
    if (c.then_read == After::kCount) {
      EXPECT_EQ(count, 0) << c.what;
    }
    // Close gives the error of the earlier read again, not just the outcome of closing.
    EXPECT_EQ(file.Close(), c.expected) << c.what;
  }
}

TEST(BinaryFile, CountsTheFileCanHoldAreAccepted) {
  TemporaryFolder folder;
  std::string path = folder.Write("lib.cmp", CmpHeader() + Bytes({2, 0, 0, 0}) + "abcd");
  CIOBase file;
  ASSERT_EQ(file.OpenRead(path), kOk);
  int32_t version = 0;
  file.ReadHeader("CMP", version);
  int32_t count = -1;
  // The exact limit: 2 items of at least 2 bytes need 4 bytes, and 4 remain.
  EXPECT_EQ(file.ReadCount(count, 2), kOk);
  EXPECT_EQ(count, 2);
}

// The rest of the file follows every read and seek, whether the stream was opened for reading
// only (its length kept from the opening) or for update (where writes can lengthen it).
TEST(BinaryFile, RemainingBytesFollowReadsSeeksAndWrites) {
  TemporaryFolder folder;
  const std::string path = folder.Write("data.bin", "abcdefgh");
  CIOBase reader;
  ASSERT_EQ(reader.OpenRead(path), kOk);
  EXPECT_EQ(reader.RemainingBytes(), 8);
  reader.ReadInt16();
  EXPECT_EQ(reader.RemainingBytes(), 6);
  std::fseek(reader.stream(), 7, SEEK_SET);
  EXPECT_EQ(reader.RemainingBytes(), 1);
  // Asks for 4 bytes with 1 left; the position ends at the end of the file, so the remainder is 0
  // and not negative.
  reader.ReadInt32();  // meets the end
  EXPECT_EQ(reader.RemainingBytes(), 0);
  reader.Close();
  EXPECT_EQ(reader.RemainingBytes(), 0);

  CIOBase updater;
  ASSERT_EQ(updater.OpenReadUpdate(path), kOk);
  updater.ReadInt32();
  EXPECT_EQ(updater.RemainingBytes(), 4);
  // C requires a seek between reading and writing on an update stream. The 8 bytes written at the
  // end make the file 16 long, so from position 4 there are 12 left.
  std::fseek(updater.stream(), 0, SEEK_END);
  updater.WriteDouble(1.0);
  std::fseek(updater.stream(), 4, SEEK_SET);
  EXPECT_EQ(updater.RemainingBytes(), 12);
  updater.Close();
}

TEST(BinaryFile, AFailedOrTooLongWriteLeavesTheOldFile) {
  TemporaryFolder folder;
  std::string path = folder.Write("lib.cmp", "old contents");
  CIOBase file;
  ASSERT_EQ(file.OpenWrite(path), kOk);
  file.WriteHeader("CMP", 15);
  // One character over the limit is refused with an error, not cut to fit.
  EXPECT_EQ(file.WriteString(std::string(kMaxCountedTextLength + 1, 'x')), kErrorCloseOrRawWrite);
  file.WriteInt32(1);  // writing goes on; the error stays
  EXPECT_EQ(file.Close(), kErrorCloseOrRawWrite);
  // The failed Close leaves the earlier contents under the name, and the folder listing shows that
  // no partly written file stays beside it.
  EXPECT_EQ(folder.Read("lib.cmp"), "old contents");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"lib.cmp"});
}

TEST(BinaryFile, OpenStoresTheNameAndMapsTheSystemError) {
  TemporaryFolder folder;
  CIOBase file;
  std::string missing = folder.Path("missing.cmp");
  EXPECT_EQ(file.OpenRead(missing), SystemErrorCode(ENOENT));
  EXPECT_EQ(LastErrorText(), missing);
  EXPECT_EQ(file.stream(), nullptr);
  EXPECT_EQ(OpenBinaryRead(missing), nullptr);

  // Negative codes map to errors of their own and 0 is success, while the system error 13 becomes
  // 16000 + 13.
  EXPECT_EQ(FileErrorCode(-1), kErrorCannotAccess);
  EXPECT_EQ(FileErrorCode(-5), kErrorFileNotFound);
  EXPECT_EQ(FileErrorCode(0), kOk);
  EXPECT_EQ(FileErrorCode(13), 16013);
}

TEST(BinaryFile, RawStreamHelpersAndFileTime) {
  TemporaryFolder folder;
  std::string path = folder.Path("Raw.bin");
  {
    std::unique_ptr<CIOBase> file = OpenBinaryWrite(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(WriteRawInt32(file->stream(), -7), kOk);
    // The empty text returns 1, not 0, so the result cannot be taken as the text's length;
    // ReadString below still gets an empty text back.
    EXPECT_EQ(WriteCountedText("", file->stream()), 1u);
    EXPECT_EQ(WriteCountedText("abc", file->stream()), 3u);
    EXPECT_EQ(file->Close(), kOk);
  }
  // Opened under a different case than it was written, as is the FileTime lookup below, so finding
  // a file must not depend on the case of its name.
  std::unique_ptr<CIOBase> file = OpenBinaryRead(folder.Path("RAW.BIN"));
  ASSERT_NE(file, nullptr);
  int32_t value = 0;
  EXPECT_EQ(ReadRawInt32(file->stream(), value), kOk);
  EXPECT_EQ(value, -7);
  std::string text;
  file->ReadString(text);
  EXPECT_EQ(text, "");
  file->ReadString(text);
  EXPECT_EQ(text, "abc");
  // The file is used up here, and a raw read that comes up short gives the same code as a failed
  // raw write.
  EXPECT_EQ(ReadRawInt32(file->stream(), value), kErrorCloseOrRawWrite);
  EXPECT_NE(FileTime(folder.Path("raw.bin")), 0);
  EXPECT_EQ(FileTime(folder.Path("none.bin")), 0);
}
