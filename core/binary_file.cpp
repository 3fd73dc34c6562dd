/*
 * Moves numbers, texts and headers between memory and C streams in a fixed byte order. A CIOBase
 * holds one error: opening clears it, while later reads and writes only set it, so a caller may
 * make a run of calls and check once at the end. Files opened in a "w" mode borrow their stream
 * from save_, and others own a plain C stream; closing and abandoning must tell the two apart. The
 * free functions at the end work on a bare stream and hold no error.
 */
#include "core/binary_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>

#include "core/error_codes.h"
#include "core/last_error.h"
#include "core/product_name.h"
#include "platform/system/file_lookup.h"

namespace {

template <size_t N>
void StoreLittleEndian(uint64_t value, std::array<unsigned char, N>& bytes) {
  // Shifting makes the result independent of the machine's own byte order: 0x1234 in two bytes
  // becomes 34 12.
  for (size_t i = 0; i < N; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

template <size_t N>
uint64_t LoadLittleEndian(const std::array<unsigned char, N>& bytes) {
  uint64_t value = 0;
  // The byte is widened before the shift, because shifts of up to 56 bits would not fit an int.
  for (size_t i = 0; i < N; ++i) value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  return value;
}

// A zero-padded text field of a header, compared as a zero-terminated text.
std::string_view FieldText(const unsigned char* field, size_t width) {
  // The search for the terminator stops at the field's width, so a name that fills its field
  // without a zero is still read correctly.
  const char* text = reinterpret_cast<const char*>(field);
  return std::string_view(text, strnlen(text, width));
}

std::unique_ptr<CIOBase> OpenBinary(const std::string& name, const char* mode) {
  auto file = std::make_unique<CIOBase>();
  // Callers learn the reason for a null result from errno, so a value left by an earlier call must
  // not survive.
  errno = 0;
  if (file->OpenMode(name, mode) != kOk) return nullptr;
  return file;
}

}  // namespace

int FileErrorCode(int error_number) {
  if (error_number == -1) return kErrorCannotAccess;
  if (error_number < 0) return kErrorFileNotFound;
  if (error_number == 0) return kOk;
  return SystemErrorCode(error_number);
}

int FileErrorCode() { return FileErrorCode(errno); }

int64_t FileLength(std::FILE* stream) {
  // Asks the system rather than seeking, so the position stays put. Bytes still in the stream's
  // write buffer are not counted.
  if (stream == nullptr) return -1;
  struct stat status;
  if (::fstat(::fileno(stream), &status) != 0) return -1;
  return static_cast<int64_t>(status.st_size);
}

CIOBase::~CIOBase() { AbandonStream(); }

void CIOBase::AbandonStream() {
  // A stream borrowed from save_ is left for save_.Abandon to deal with; closing it here as well
  // would close it twice.
  if (stream_ != nullptr && save_.stream() == nullptr) std::fclose(stream_);
  stream_ = nullptr;
  read_only_length_ = -1;
  save_.Abandon();
}

int CIOBase::OpenStream(const std::string& name, const char* mode) {
  std::string path = ResolveCaseInsensitive(name);
  // The first letter alone decides, so "wb" and "wb+" both become saves, while "rb+" changes the
  // file in place.
  if (mode[0] == 'w') {
    int error = save_.Open(path);
    if (error != 0) return error;
    stream_ = save_.stream();
    return 0;
  }
  stream_ = std::fopen(path.c_str(), mode);
  // Zero would mean success to OpenMode, so a failure without an error number is given one.
  if (stream_ == nullptr) return errno != 0 ? errno : ENOENT;
  // Readers check every count and length against the rest of the file, often several times per
  // record. A seek right after opening lets the C library keep the position itself, so that
  // ftell needs no system call; a file opened only for reading keeps its length from here on.
  const int open_errno = errno;
  std::fseek(stream_, 0, SEEK_SET);
  errno = open_errno;
  // A file opened with "+" can grow, so its length is asked for each time instead.
  if (std::strchr(mode, '+') == nullptr) read_only_length_ = FileLength(stream_);
  return 0;
}

int CIOBase::CloseStream() {
  if (save_.stream() != nullptr) {
    stream_ = nullptr;
    // With an error held the save is dropped, which is no failure of closing itself; Close then
    // returns the held error.
    if (error_ != kOk) {
      save_.Abandon();
      return kOk;
    }
    int result = save_.Commit();
    if (result == 0) return kOk;
    return result == -1 ? kErrorCloseOrRawWrite : SystemErrorCode(result);
  }
  if (stream_ == nullptr) return kOk;
  int result = std::fclose(stream_);
  stream_ = nullptr;
  read_only_length_ = -1;
  if (result == 0) return kOk;
  return result == EOF ? kErrorCloseOrRawWrite : FileErrorCode();
}

int CIOBase::OpenMode(const std::string& name, const char* mode) {
  // Opening again without Close drops an unfinished save of the previous file.
  AbandonStream();
  error_ = kOk;
  SetLastErrorText(name);
  int error = OpenStream(name, mode);
  if (error != 0) error_ = FileErrorCode(error);
  return error_;
}

int CIOBase::OpenRead(const std::string& name) { return OpenMode(name, "rb"); }
int CIOBase::OpenWrite(const std::string& name) { return OpenMode(name, "wb"); }
int CIOBase::OpenUpdate(const std::string& name) { return OpenMode(name, "wb+"); }
int CIOBase::OpenReadUpdate(const std::string& name) { return OpenMode(name, "rb+"); }

int CIOBase::Close() {
  int close_error = CloseStream();
  // A failed close replaces an error held before it.
  if (close_error != kOk) error_ = close_error;
  return error_;
}

int CIOBase::Write(const void* bytes, size_t count) {
  // Leaving early lets an empty block come with a null pointer, and keeps it from counting as a
  // failure on a closed stream.
  if (count == 0) return error_;
  if (stream_ == nullptr || std::fwrite(bytes, 1, count, stream_) != count) {
    error_ = kErrorCloseOrRawWrite;
  }
  return error_;
}

bool CIOBase::ReadFully(void* buffer, size_t count) {
  size_t got = stream_ != nullptr ? std::fread(buffer, 1, count, stream_) : 0;
  if (got == count) return true;
  // After 3 of 8 bytes, bytes 3 to 7 are cleared, so the caller never sees old buffer contents.
  std::memset(static_cast<char*>(buffer) + got, 0, count - got);
  if (stream_ == nullptr) {
    error_ = SystemErrorCode(EBADF);
  } else if (!std::ferror(stream_)) {
    error_ = kErrorBadFormat;
  } else {
    int code = FileErrorCode();
    // The stream can report an error while errno is zero; the fallback keeps that from being
    // stored as success.
    error_ = code != kOk ? code : SystemErrorCode(EIO);
  }
  return false;
}

int CIOBase::Read(void* buffer, size_t count) {
  ReadFully(buffer, count);
  // This is the held error, so it can be nonzero from an earlier call even when this read
  // succeeded.
  return error_;
}

int CIOBase::WriteInt16(int16_t value) {
  std::array<unsigned char, 2> bytes;
  StoreLittleEndian(static_cast<uint16_t>(value), bytes);
  return Write(bytes.data(), bytes.size());
}

int CIOBase::WriteInt32(int32_t value) {
  std::array<unsigned char, 4> bytes;
  StoreLittleEndian(static_cast<uint32_t>(value), bytes);
  return Write(bytes.data(), bytes.size());
}

int CIOBase::WriteFloat(float value) {
  std::array<unsigned char, 4> bytes;
  // The bit pattern is stored, not a converted number: 1.0 has the bits 0x3F800000 and goes out as
  // 00 00 80 3F.
  StoreLittleEndian(std::bit_cast<uint32_t>(value), bytes);
  return Write(bytes.data(), bytes.size());
}

int CIOBase::WriteDouble(double value) {
  std::array<unsigned char, 8> bytes;
  StoreLittleEndian(std::bit_cast<uint64_t>(value), bytes);
  return Write(bytes.data(), bytes.size());
}

int32_t CIOBase::ReadInt32() {
  std::array<unsigned char, 4> bytes{};
  if (stream_ == nullptr || std::fread(bytes.data(), 1, bytes.size(), stream_) != bytes.size()) {
    return 0;
  }
  return static_cast<int32_t>(static_cast<uint32_t>(LoadLittleEndian(bytes)));
}

int16_t CIOBase::ReadInt16() {
  std::array<unsigned char, 2> bytes;
  if (!ReadFully(bytes.data(), bytes.size())) return 0;
  // Going through the unsigned type of the same width restores the sign: the bytes FE FF give
  // 0xFFFE, which is -2.
  return static_cast<int16_t>(static_cast<uint16_t>(LoadLittleEndian(bytes)));
}

float CIOBase::ReadFloat() {
  std::array<unsigned char, 4> bytes;
  if (!ReadFully(bytes.data(), bytes.size())) return 0.0f;
  return std::bit_cast<float>(static_cast<uint32_t>(LoadLittleEndian(bytes)));
}

double CIOBase::ReadDouble() {
  std::array<unsigned char, 8> bytes;
  if (!ReadFully(bytes.data(), bytes.size())) return 0.0;
  return std::bit_cast<double>(LoadLittleEndian(bytes));
}

int CIOBase::WriteString(std::string_view text) {
  bool too_long = text.size() > kMaxCountedTextLength;
  if (too_long) text = text.substr(0, kMaxCountedTextLength);
  WriteInt16(static_cast<int16_t>(text.size()));
  Write(text.data(), text.size());
  // Set after both writes, so the shortened text is complete in the stream although the error
  // stops the save.
  if (too_long) error_ = kErrorCloseOrRawWrite;
  return error_;
}

int CIOBase::ReadString(std::string& text) {
  text.clear();
  std::array<unsigned char, 2> length_bytes;
  if (!ReadFully(length_bytes.data(), length_bytes.size())) return error_;
  int16_t length = static_cast<int16_t>(static_cast<uint16_t>(LoadLittleEndian(length_bytes)));
  // Checked before the resize, so a false length allocates nothing: a length of 500 with 20 bytes
  // left is refused.
  if (length < 0 || length > RemainingBytes()) {
    error_ = kErrorBadFormat;
    return error_;
  }
  text.resize(static_cast<size_t>(length));
  if (!ReadFully(text.data(), text.size())) text.clear();
  return error_;
}

int CIOBase::ReadCount(int32_t& count, size_t min_item_bytes) {
  // Measured before the count is read, hence the 4 taken off below. It also reveals a file too
  // short for the count, which ReadInt32 does not record.
  int64_t remaining = RemainingBytes();
  count = ReadInt32();
  // The product is formed in 64 bits so that it does not overflow as an int32 would. With 8-byte
  // items and 84 bytes remaining, a count of 10 needs 80 and passes, while 11 needs 88 and is
  // refused. An item size of 0 is taken as 1, so the count stays bounded.
  int64_t needed = static_cast<int64_t>(count) * static_cast<int64_t>(std::max<size_t>(min_item_bytes, 1));
  if (count < 0 || remaining < 4 || needed > remaining - 4) {
    count = 0;
    error_ = kErrorBadFormat;
  }
  return error_;
}

int CIOBase::WriteHeader(std::string_view tag, int32_t version) {
  std::array<unsigned char, 4> tag_field{};
  std::memcpy(tag_field.data(), tag.data(), std::min(tag.size(), tag_field.size()));
  std::array<unsigned char, 12> name_field{};
  // The product name must fit in 12 bytes, because ReadHeader compares this field with the whole
  // constant.
  std::memcpy(name_field.data(), kProductName.data(),
              std::min(kProductName.size(), name_field.size()));
  Write(tag_field.data(), tag_field.size());
  WriteInt32(version);
  Write(name_field.data(), name_field.size());
  return WriteInt32(0);
}

int CIOBase::ReadHeader(std::string_view expected_tag, int32_t& version) {
  // Zero-filled so that the version is defined for a short file too; with four bytes or fewer it
  // is 0.
  std::array<unsigned char, kLibraryHeaderSize> header{};
  size_t got = stream_ != nullptr ? std::fread(header.data(), 1, header.size(), stream_) : 0;
  std::array<unsigned char, 4> version_bytes;
  std::memcpy(version_bytes.data(), header.data() + 4, 4);
  version = static_cast<int32_t>(static_cast<uint32_t>(LoadLittleEndian(version_bytes)));
  // A device error keeps its system code, apart from a file that is merely short or of another
  // type.
  if (got < header.size() && stream_ != nullptr && std::ferror(stream_)) {
    int code = FileErrorCode();
    error_ = code != kOk ? code : SystemErrorCode(EIO);
  } else if (got < header.size() || FieldText(header.data(), 4) != expected_tag ||
             FieldText(header.data() + 8, 12) != kProductName) {
    error_ = kErrorUnrecognisedFileHeader;
  }
  return error_;
}

int64_t CIOBase::RemainingBytes() const {
  if (stream_ == nullptr) return 0;
  long position = std::ftell(stream_);
  int64_t length = read_only_length_ >= 0 ? read_only_length_ : FileLength(stream_);
  if (position < 0 || length < 0) return 0;
  // The position may lie beyond the end after a seek, and this then gives 0. Failures above also
  // give 0, so length checks refuse rather than accept.
  return std::max<int64_t>(length - position, 0);
}

std::unique_ptr<CIOBase> OpenBinaryRead(const std::string& name) { return OpenBinary(name, "rb"); }
std::unique_ptr<CIOBase> OpenBinaryWrite(const std::string& name) { return OpenBinary(name, "wb"); }
std::unique_ptr<CIOBase> OpenBinaryUpdate(const std::string& name) {
  return OpenBinary(name, "wb+");
}

int WriteRawInt32(std::FILE* stream, int32_t value) {
  std::array<unsigned char, 4> bytes;
  StoreLittleEndian(static_cast<uint32_t>(value), bytes);
  if (stream == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) {
    return kErrorCloseOrRawWrite;
  }
  return kOk;
}

int ReadRawInt32(std::FILE* stream, int32_t& value) {
  std::array<unsigned char, 4> bytes{};
  if (stream == nullptr || std::fread(bytes.data(), 1, bytes.size(), stream) != bytes.size()) {
    // The value is set on failure too, so the caller never keeps an old one.
    value = 0;
    return kErrorCloseOrRawWrite;
  }
  value = static_cast<int32_t>(static_cast<uint32_t>(LoadLittleEndian(bytes)));
  return kOk;
}

size_t WriteCountedText(std::string_view text, std::FILE* stream) {
  if (stream == nullptr) return 0;
  text = text.substr(0, std::min(text.size(), kMaxCountedTextLength));
  std::array<unsigned char, 2> length;
  StoreLittleEndian(static_cast<uint16_t>(text.size()), length);
  // One item of two bytes is written, so an empty text returns 1, while "abc" returns 3 from the
  // write below. Unlike WriteString, this cuts a long text without reporting it.
  size_t written = std::fwrite(length.data(), length.size(), 1, stream);
  if (text.empty()) return written;
  return std::fwrite(text.data(), 1, text.size(), stream);
}

int32_t FileTime(const std::string& name) {
  struct stat status;
  std::string path = ResolveCaseInsensitive(name);
  if (path.empty() || ::stat(path.c_str(), &status) != 0) return 0;
  // The time is narrowed to 32 bits, which still gives equal results for equal times.
  return static_cast<int32_t>(status.st_mtime);
}
