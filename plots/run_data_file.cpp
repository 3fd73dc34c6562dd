/*
 * Names, dates, writes and reads back the saved points of a run. Create puts the object in the
 * writing state and Open in the reading state, each closing whatever was open before. Append acts
 * only while writing and ReadNext only while reading; in the other state they return kOk and do
 * nothing. Close ends either state, and its error counts only for a save.
 */
#include "plots/run_data_file.h"

#include <bit>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/error_codes.h"
#include "core/last_error.h"
#include "core/show_message.h"
#include "engine/analysis_limits.h"

// Records are the machine's doubles, written and read as they stand.
static_assert(sizeof(double) == 8 && std::endian::native == std::endian::little);

namespace {

constexpr char kKindLettersRunDataFile[] = {'T', 'A', 'D'};

// The tag serves both as the file's extension and as the header's tag, so Create, Open and
// RunDataFileName must be given the same kind. A kind outside 0 to 2 counts as T.
std::string TagOf(int analysis_kind) {
  const char letter = analysis_kind >= 0 && analysis_kind < 3 ? kKindLettersRunDataFile[analysis_kind] : 'T';
  return std::string(1, letter) + "SA";
}

// Shows a message about the file, with its path.
void ShowFileMessage(int id, const std::string& path) { ShowMessage("E", id, path); }

}  // namespace

std::string RunDataFileName(std::string_view circuit_path, bool schematic, int analysis_kind) {
  std::string path(circuit_path);
  const size_t slash = path.find_last_of('/');
  const size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a directory: /runs.old/amp has no extension and gives
  // /runs.old/amp.TSA.
  if (dot != std::string::npos && dot < name_start) dot = std::string::npos;
  if (!schematic && dot != std::string::npos) {
    path[dot] = '_';
    dot = std::string::npos;
  }
  if (dot != std::string::npos) path.erase(dot);
  return path + "." + TagOf(analysis_kind);
}

bool RunDataIsStale(const std::string& circuit_path, const std::string& run_data_path, bool limits_changed) {
  if (limits_changed) return true;
  std::error_code error;
  const auto circuit_time = std::filesystem::last_write_time(circuit_path, error);
  if (error) return false;  // no circuit file: nothing to compare with
  const auto data_time = std::filesystem::last_write_time(run_data_path, error);
  // A circuit without readable run data counts as stale; equal times below do not.
  if (error) return true;
  return data_time < circuit_time;
}

// Destroying the object during a save completes it with the records written so far, and any error
// is lost; call Close to learn of it.
RunDataFile::~RunDataFile() { Close(); }

int RunDataFile::Create(const std::string& path, int analysis_kind, const RunDataHeader& header,
                        size_t record_doubles) {
  Close();
  path_ = path;
  record_doubles_ = record_doubles;
  file_.SetRunOutput();
  if (const int error = file_.OpenWrite(path); error != kOk) return error;
  file_.WriteHeader(TagOf(analysis_kind), kRunDataVersion);
  file_.WriteInt32(header.content);
  file_.WriteInt32(header.unknowns);
  const int error = file_.WriteInt32(header.noise);
  if (error != kOk) {
    // The error is set before closing so that the unfinished file is dropped, as in Append.
    file_.set_error(error);
    file_.Close();
    return error;
  }
  writing_ = true;
  content_ = header.content;
  record_count_ = next_record_ = 0;
  return kOk;
}

int RunDataFile::Open(const std::string& path, int analysis_kind, const RunDataHeader& expected,
                      size_t record_doubles, bool probe) {
  Close();
  path_ = path;
  record_doubles_ = record_doubles;
  int error = file_.OpenRead(path);
  RunDataHeader found;
  if (error == kOk) error = file_.ReadHeader(TagOf(analysis_kind), found.version);
  if (error == kOk) {
    found.content = file_.ReadInt32();
    found.unknowns = file_.ReadInt32();
    found.noise = file_.ReadInt32();  // a header cut short shows in the size check below
  }
  if (error != kOk) {
    file_.Close();
    SetLastErrorText(path);
    ShowMessage("E", error == kErrorBadFormat ? kErrorUnrecognisedFileHeader : error);
    return kErrorReported;
  }
  const int64_t payload = FileLength(file_.stream()) - kRunDataHeaderSize;
  const int64_t record_bytes = static_cast<int64_t>(record_doubles) * 8;
  int message = 0;
  // The size is tested first, since the words read from a header cut short mean nothing. The
  // content test comes last because voltages and currents alone are enough for an AC replay.
  if (payload < 0) {
    message = kRunDataCutShort;
  } else if (found.version != kRunDataVersion ||
      (found.content != kRunDataVoltagesCurrents && found.content != kRunDataComplete) ||
      found.unknowns != expected.unknowns || found.noise != expected.noise) {
    message = kRunDataObsolete;
  } else if (found.content == kRunDataVoltagesCurrents && analysis_kind != kKindAc) {
    message = kRunDataVoltagesOnly;
  }
  // The zero test guards the remainder. With 10 doubles a record takes 80 bytes: a payload of 800
  // is ten records, 804 is cut short, and 0 is a valid file without records.
  if (message == 0 && ( payload < 0 || record_bytes == 0 || payload % record_bytes != 0)) message = kRunDataCutShort;
  if (message != 0) {
    file_.Close();
    // A file cut short is reported even when probing; the other two messages are held back, yet
    // the caller still gets kErrorReported.
    if (message == kRunDataCutShort) {
      ShowFileMessage(message, path);
    } else if (!probe) {
      ShowMessage("E", message);
    }
    return kErrorReported;
  }
  writing_ = false;
  content_ = found.content;
  record_count_ = payload / record_bytes;
  next_record_ = 0;
  return kOk;
}

// The record must have the length given to Create, because Open later divides the file's size by
// it. After a failed write further calls return kOk, so the error is given once.
int RunDataFile::Append(std::span<const double> record) {
  if (!IsOpen() || !writing_) return kOk;
  errno = 0;
  const size_t written = std::fwrite(record.data(), sizeof(double), record.size(), file_.stream());
  if (written == record.size()) {
    ++record_count_;
    return kOk;
  }
  // errno was cleared before the write, so a nonzero value belongs to it; EIO stands in when the
  // library sets none.
  const int error = SystemErrorCode(errno != 0 ? errno : EIO);
  // The file is dropped: the run-data file saved before stays as it was.
  file_.set_error(error);
  file_.Close();
  writing_ = false;
  return error;
}

int RunDataFile::ReadNext(std::span<double> record, bool& end) {
  // Every early return leaves `end` true, a failed seek included; only a complete read clears it.
  end = true;
  if (!IsOpen() || writing_ || next_record_ >= record_count_ || record.size() != record_doubles_) return kOk;
  // The position is computed afresh for each record: with 10 doubles, record 2 starts at 36 + 2 *
  // 80 = 196.
  const int64_t offset = kRunDataHeaderSize + next_record_ * static_cast<int64_t>(record_doubles_) * 8;
  if (fseeko(file_.stream(), offset, SEEK_SET) != 0) {
    SetLastErrorText(path_);
    return FileErrorCode();
  }
  ++next_record_;
  // A short read counts as the end of the data, not as an error.
  if (std::fread(record.data(), sizeof(double), record.size(), file_.stream()) != record.size()) return kOk;
  end = false;
  return kOk;
}

int RunDataFile::Close() {
  if (!IsOpen()) return kOk;
  const bool saving = writing_;
  writing_ = false;
  if (saving) {
    // The records still buffered go out first, so that a failure gives the system's reason.
    errno = 0;
    if (std::fflush(file_.stream()) != 0) {
      const int error = SystemErrorCode(errno != 0 ? errno : EIO);
      file_.set_error(error);
      file_.Close();
      return error;
    }
  }
  const int error = file_.Close();
  return saving ? error : kOk;
}
