#include "libraries/components/library_file_sections.h"

#include <string>
#include <vector>

#include "circuit/component_libraries.h"
#include "circuit/shape_library.h"
#include "core/case_compare.h"
#include "core/key_value_file.h"
#include "core/key_value_parsers.h"

namespace {

constexpr std::string_view kFileKey = "FILE";

// Reads the File keys in the order of their numbers' appearance; other keys are kept.
std::vector<std::string> ReadFileKeys(IOKEYS& stream) {
  std::vector<std::string> files;
  std::string line, key, value;
  while (stream.NextKeyLine(line)) {
    SplitKeyValue(line, key, value);
    if (StartsWithNoCase(key, kFileKey) && key.size() > kFileKey.size() &&
        key.find_first_not_of("0123456789", kFileKey.size()) == std::string::npos) {
      if (!value.empty()) files.push_back(value);
    } else {
      stream.KeepLine();
    }
  }
  return files;
}

void WriteFileKeys(IOKEYS& stream, const std::vector<std::string>& files) {
  int n = 0;
  for (const std::string& file : files) {
    if (!file.empty()) stream.WriteKeyText("File" + std::to_string(++n), file);
  }
}

}  // namespace

int ComponentFilesSection(IOKEYS& stream) {
  if (stream.mode() != kStreamRead) {
    std::vector<std::string> files;
    for (const auto& library : ComponentLibraries()) files.push_back(library->fileName);
    WriteFileKeys(stream, files);
    return stream.error();
  }
  const std::vector<std::string> files = ReadFileKeys(stream);
  // Without a listed file the loading takes the default library.
  for (const std::string& file : files) FindOrAddLibraryFile(file);
  return stream.error();
}

int ShapeFilesSection(IOKEYS& stream) {
  if (stream.mode() != kStreamRead) {
    std::vector<std::string> files;
    for (const auto& file : ShapeFiles()) files.push_back(file->fileName);
    WriteFileKeys(stream, files);
    return stream.error();
  }
  const std::vector<std::string> files = ReadFileKeys(stream);
  for (const std::string& file : files) FindOrAddShapeFile(file);
  return stream.error();
}
