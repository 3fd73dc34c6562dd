// The program's own binary files (component, shape and model libraries, state-variable and
// run-data files, the filter stage templates, the tips): a stream with one held error code and
// operations for raw blocks, little-endian integers and reals, counted texts and the common
// 24-byte library file header. CIOBase is also the base of the text stream CIO.
//
// Every value is written and read field by field, little-endian, with its own width. Lengths
// and counts read from a file are checked against what is left of the file, so a damaged file
// gives 15009 (bad format) and never a huge allocation or a read past a buffer.
//
// Files opened for writing from scratch ("w" modes) are saved through a private temporary file
// beside the target, which replaces the target only when Close finds no held error; until then
// the old file stays as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/atomic_file.h"

// The program's code for a C library error number: -1 gives 15023 (cannot access), other
// negative numbers 15022 (file not found), 0 gives 0, a positive number 16000 plus the number.
int FileErrorCode(int error_number);
// The same for the C library's present error number.
int FileErrorCode();

// The size of an open file in bytes, or -1.
int64_t FileLength(std::FILE* stream);

// The library file header: tag (4 bytes, a text of up to 3 characters, zero-padded), format
// version (int32), product name (12 bytes, zero-padded), reserved (int32, written 0).
constexpr size_t kLibraryHeaderSize = 24;

// Counted texts store their length as int16, so they hold at most this many bytes.
constexpr size_t kMaxCountedTextLength = 32767;

class CIOBase {
 public:
  CIOBase() = default;
  CIOBase(const CIOBase&) = delete;
  CIOBase& operator=(const CIOBase&) = delete;
  // A stream that was not closed is closed here; an unfinished save is abandoned, so the file it
  // would have replaced keeps its old contents.
  virtual ~CIOBase();

  // Opens the file with a C mode text. Clears the error, stores the name as the pending error
  // text, finds the file without regard to case when no file has exactly that name, and on
  // failure stores the file error code. Returns the error.
  int OpenMode(const std::string& name, const char* mode);
  int OpenRead(const std::string& name);        // "rb"
  int OpenWrite(const std::string& name);       // "wb", saved when closed
  int OpenUpdate(const std::string& name);      // "wb+", saved when closed
  int OpenReadUpdate(const std::string& name);  // "rb+", changed in place
  // Marks the files this stream saves as output each run writes anew (numeric output, run data,
  // the batch log): they replace their targets whole but are not forced to the disk first.
  void SetRunOutput() { save_.set_synced(false); }

  // Closes the stream. A file being saved replaces its target only when no error is held;
  // otherwise it is dropped and the target keeps its old contents. Returns the close error when
  // closing failed (16012 for a failed flush or close; it is also stored), else the held error.
  virtual int Close();

  // Blocks. A failed write stores 16012; a read that fails stores the file error code, and a read
  // that meets the end of the file first stores 15009 (the file is cut short) and zero-fills the
  // rest of the buffer. Both return the held error.
  int Write(const void* bytes, size_t count);
  int Read(void* buffer, size_t count);

  // Little-endian integers and reals. The writers store 16012 on failure and return the held
  // error. ReadInt32 records no failure (a short file gives 0 and shows up through the next
  // recorded read or the caller's checks of the value); the other readers record theirs as Read
  // does and then give 0.
  int WriteInt16(int16_t value);
  int WriteInt32(int32_t value);
  int WriteFloat(float value);
  int WriteDouble(double value);
  int32_t ReadInt32();
  int16_t ReadInt16();
  float ReadFloat();
  double ReadDouble();

  // A counted text: its length as int16, then its bytes without a terminator; an empty text is
  // the length 0 alone. A text longer than 32,767 bytes cannot be stored: its first 32,767 bytes
  // are written, so the file stays readable, and 16012 is stored so the save is not completed.
  int WriteString(std::string_view text);
  // Reads a counted text. A negative length or one longer than the rest of the file stores 15009
  // and gives an empty text. Returns the held error.
  int ReadString(std::string& text);

  // Reads an int32 count of items that take at least `min_item_bytes` bytes each in the file. A
  // negative count or one the rest of the file cannot hold stores 15009 and gives 0.
  int ReadCount(int32_t& count, size_t min_item_bytes);

  // Writes the library file header with the tag and version; returns the held error.
  int WriteHeader(std::string_view tag, int32_t version);
  // Reads the 24 header bytes and gives the version in every case. A tag other than the expected
  // one, another product name or a file shorter than the header stores 5355. Returns the held
  // error; after a full header the stream stands at the first record.
  int ReadHeader(std::string_view expected_tag, int32_t& version);

  // The bytes between the present position and the end of the file (0 when closed).
  int64_t RemainingBytes() const;

  std::FILE* stream() const { return stream_; }
  int error() const { return error_; }
  void set_error(int code) { error_ = code; }

 protected:
  // Opens the file into the stream; 0 or the C library's error number. Write modes go through
  // the temporary file of a save.
  int OpenStream(const std::string& name, const char* mode);
  // Closes the stream, completing or dropping a save; 0, or the code of a failed close.
  int CloseStream();
  // Closes the stream without completing a save.
  void AbandonStream();

  std::FILE* stream_ = nullptr;
  int error_ = 0;

 private:
  // Reads the whole block or records why not (see Read) and zero-fills what is missing.
  bool ReadFully(void* buffer, size_t count);

  AtomicFile save_;
  // The length of a file opened only for reading, taken when it was opened; -1 otherwise.
  int64_t read_only_length_ = -1;
};

// Binary files opened without a CIOBase of the caller's own: each stores the name as the pending
// error text and returns an open stream ("rb", "wb" and "wb+"), or null with the error in the
// C library's error number. Writes are saved when the stream is closed with Close.
std::unique_ptr<CIOBase> OpenBinaryRead(const std::string& name);
std::unique_ptr<CIOBase> OpenBinaryWrite(const std::string& name);
std::unique_ptr<CIOBase> OpenBinaryUpdate(const std::string& name);

// Raw 32-bit values on a C stream, little-endian: 0 or 16012.
int WriteRawInt32(std::FILE* stream, int32_t value);
int ReadRawInt32(std::FILE* stream, int32_t& value);

// Writes a counted text (at most 32,767 bytes of it) to a C stream; the result is the C
// library's count of the last write (items for the length alone, bytes for a text).
size_t WriteCountedText(std::string_view text, std::FILE* stream);

// The modification time of a file in seconds (found without regard to case), or 0 when the file
// cannot be examined. Only compared for equality, to tell whether a file changed since an index
// of it was made.
int32_t FileTime(const std::string& name);
