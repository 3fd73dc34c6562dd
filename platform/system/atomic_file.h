// Saving a file without ever leaving it half written: the new contents go into a private
// temporary file beside the target, which replaces the target by a rename only once it has been
// written, flushed and closed without error. Until then, and whenever the save is abandoned, the
// target keeps its old contents.
#pragma once

#include <cstdio>
#include <string>

class AtomicFile {
 public:
  AtomicFile() = default;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  // An unfinished save is abandoned.
  ~AtomicFile();

  // Creates the temporary file beside `target` and opens it for writing and reading. A target
  // that is a symbolic link is saved through to the file it names; a target the user may not
  // write is refused, as writing it in place would be. Returns 0 or the C library's error
  // number.
  int Open(const std::string& target);

  // The open temporary file, or null.
  std::FILE* stream() const { return stream_; }
  const std::string& target() const { return target_; }
  const std::string& temporary_path() const { return temporary_path_; }

  // Flushes the file (to disk, unless set_synced(false)), closes it, gives it the permissions of the file it replaces (for a
  // new file the usual ones under the umask) and renames it over the target. Returns 0, -1 when
  // flushing or closing failed, or the error number of a failed rename.
  int Commit();

  // Closes and deletes the temporary file; the target is left as it was.
  void Abandon();

  // Whether Commit forces the contents to the disk before the rename (the default). A file the
  // program writes anew on every run may skip it: the rename still replaces the target whole,
  // and all a crash of the machine can take is the newest copy, which the next run writes again.
  void set_synced(bool synced) { synced_ = synced; }
  bool synced() const { return synced_; }

 private:
  std::FILE* stream_ = nullptr;
  std::string target_;
  std::string temporary_path_;
  bool synced_ = true;
};
