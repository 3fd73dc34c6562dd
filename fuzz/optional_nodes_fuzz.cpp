// The OPTIONAL: list of a .SUBCKT line as the package editor reads it from a model library:
// every name it gives is a part of the line, not empty, shorter than the limit and free of
// blanks and "=".
#include <cstdint>
#include <string>

#include "libraries/components/package_optional_pins.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetForInput();
  fuzz::Input input(data, size);
  const std::string line(input.Rest());
  for (const std::string& name : OptionalNodeNames(line)) {
    if (name.empty() || name.size() >= kOptionalNameLimit) fuzz::Fail("a name is not empty and below the limit");
    if (name.find_first_of(" =") != std::string::npos) fuzz::Fail("a name holds no blank and no \"=\"");
    if (line.find(name) == std::string::npos) fuzz::Fail("a name is taken from the line");
  }
  return 0;
}
