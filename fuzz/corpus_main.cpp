// The corpus regression program: the harness named first on its command line run once on every
// file of the folders (or the files) named after it, in name order. ctest runs it on each
// harness's corpus, so every input that once made a reader fail stays fixed. An empty or
// missing corpus is a failure: every harness keeps seeds.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz/fuzz_harness_registry.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "Usage: fuzz_corpus HARNESS CORPUS...\n");
    return 1;
  }
  const FuzzHarnessEntry* harness = nullptr;
  for (size_t i = 0; i < kFuzzHarnessCount; ++i) {
    if (std::strcmp(kFuzzHarnesses[i].name, argv[1]) == 0) harness = &kFuzzHarnesses[i];
  }
  if (harness == nullptr) {
    std::fprintf(stderr, "No harness named %s\n", argv[1]);
    return 1;
  }
  std::vector<std::filesystem::path> files;
  for (int i = 2; i < argc; ++i) {
    const std::filesystem::path path(argv[i]);
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(path, error)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
    } else if (std::filesystem::is_regular_file(path, error)) {
      files.push_back(path);
    } else {
      std::fprintf(stderr, "No corpus at %s\n", argv[i]);
      return 1;
    }
  }
  if (files.empty()) {
    std::fprintf(stderr, "The corpus holds no files.\n");
    return 1;
  }
  std::sort(files.begin(), files.end());
  for (const std::filesystem::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A copy of its own, so that a read past the input is a read past a heap block.
    std::vector<uint8_t> data(bytes.begin(), bytes.end());
    std::fprintf(stderr, "Running %s (%zu bytes)\n", file.c_str(), data.size());
    harness->testOneInput(data.empty() ? nullptr : data.data(), data.size());
  }
  std::fprintf(stderr, "%zu inputs ran.\n", files.size());
  return 0;
}
