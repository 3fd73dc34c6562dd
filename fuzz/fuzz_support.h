// Helpers the fuzz harnesses share: program-wide state put back before each input, messages
// taken by a silent sink (a question is answered at once), a private folder for the files a
// reader needs, and the input as texts or numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

#include <unistd.h>

#include "core/last_error.h"
#include "core/message_routes.h"
#include "core/program_state.h"
#include "core/recording_message_sink.h"

namespace fuzz {

// The messages of every input go here and are dropped.
inline RecordingMessageSink& SilentSink() {
  static RecordingMessageSink sink(nullptr, false);
  return sink;
}

// Program-wide state as at start-up, the silent sink as the message box and no pending error.
// Each harness calls this first, then resets what its own reader keeps.
inline void ResetForInput() {
  ResetProgramState();
  ResetMessageRoutes();
  ProgramMessageRoutes().sink = &SilentSink();
  ClearLastError();
}

// A folder of this process's own, made at the first call and removed at exit.
inline const std::filesystem::path& PrivateFolder() {
  static const std::filesystem::path folder = [] {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("qntr_fuzz_" + std::to_string(::getpid()));
    std::error_code error;
    std::filesystem::remove_all(path, error);
    std::filesystem::create_directories(path);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                      ("qntr_fuzz_" + std::to_string(::getpid())),
                                  ignored);
    });
    return path;
  }();
  return folder;
}

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads the input front to back: a byte, a small choice, or texts cut at a separator byte.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : text_(reinterpret_cast<const char*>(data), size) {}

  bool empty() const { return text_.empty(); }
  // The next byte, 0 when none is left.
  uint8_t Byte() {
    if (text_.empty()) return 0;
    const auto byte = static_cast<uint8_t>(text_.front());
    text_.remove_prefix(1);
    return byte;
  }
  // The text up to the next separator (taken off), or the rest.
  std::string_view Text(char separator = '\0') {
    const size_t end = text_.find(separator);
    const std::string_view piece = text_.substr(0, end);
    text_.remove_prefix(end == std::string_view::npos ? text_.size() : end + 1);
    return piece;
  }
  std::string_view Rest() {
    const std::string_view rest = text_;
    text_ = {};
    return rest;
  }

 private:
  std::string_view text_;
};

// Stops the harness with a message naming the broken promise; libFuzzer keeps the input.
[[noreturn]] inline void Fail(const char* promise) {
  std::fprintf(stderr, "Broken promise: %s\n", promise);
  std::abort();
}

}  // namespace fuzz
