// The fuzzer's input as a file, for readers that take a path: written to a file of this
// process's own in /tmp with the extension given (the extension can select the format).
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

inline std::string WriteFuzzInput(const uint8_t* data, size_t size, const char* extension) {
  const std::string path = "/tmp/qntr-fuzz-" + std::to_string(::getpid()) + extension;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size != 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
  return path;
}
