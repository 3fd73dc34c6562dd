#include "platform/system/atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

// The file a save writes: the target itself, or the file it names when it is a symbolic link.
std::string SaveDestination(const std::string& target) {
  std::error_code error;
  if (std::filesystem::is_symlink(target, error)) {
    std::filesystem::path real = std::filesystem::weakly_canonical(target, error);
    if (!error) return real.string();
  }
  return target;
}

// The permissions a new file gets: read and write for all, less the process's umask.
mode_t NewFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

AtomicFile::~AtomicFile() { Abandon(); }

int AtomicFile::Open(const std::string& target) {
  Abandon();
  target_ = SaveDestination(target);
  // A file the user may not write stays protected: the rename would replace it regardless.
  if (::access(target_.c_str(), F_OK) == 0 && ::access(target_.c_str(), W_OK) != 0) {
    int error = errno;
    target_.clear();
    return error;
  }
  std::filesystem::path destination(target_);
  std::string pattern = (destination.parent_path() /
                         ("." + destination.filename().string() + ".XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int descriptor = ::mkstemp(name.data());
  if (descriptor < 0) return errno;
  temporary_path_ = name.data();
  stream_ = ::fdopen(descriptor, "w+");
  if (stream_ == nullptr) {
    int error = errno;
    ::close(descriptor);
    ::unlink(temporary_path_.c_str());
    temporary_path_.clear();
    return error;
  }
  return 0;
}

int AtomicFile::Commit() {
  if (stream_ == nullptr) return EBADF;
  bool written = std::fflush(stream_) == 0 && (!synced_ || ::fsync(::fileno(stream_)) == 0);
  struct stat old_status;
  mode_t mode = ::stat(target_.c_str(), &old_status) == 0 ? (old_status.st_mode & 07777)
                                                           : NewFileMode();
  ::fchmod(::fileno(stream_), mode);
  bool closed = std::fclose(stream_) == 0;
  stream_ = nullptr;
  if (!written || !closed) {
    ::unlink(temporary_path_.c_str());
    temporary_path_.clear();
    return -1;
  }
  if (std::rename(temporary_path_.c_str(), target_.c_str()) != 0) {
    int error = errno;
    ::unlink(temporary_path_.c_str());
    temporary_path_.clear();
    return error;
  }
  temporary_path_.clear();
  return 0;
}

void AtomicFile::Abandon() {
  if (stream_ != nullptr) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  if (!temporary_path_.empty()) {
    ::unlink(temporary_path_.c_str());
    temporary_path_.clear();
  }
}
