// A stimulus file as an FSTIM device reads it: the first line of the input names the device's
// pins' signals (blank-separated), the rest is the file. Every input must end quickly without a
// crash; a file read without error gives one value character per pin in every command, and one
// that is refused names its message.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "digital/stimulus_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetForInput();
  fuzz::Input input(data, size);
  std::istringstream names{std::string(input.Text('\n'))};
  std::vector<std::string> pins;
  for (std::string name; names >> name && pins.size() < 64;) pins.push_back(name);
  StimulusGenerator generator;
  StimulusFileError error;
  const int result = ParseStimulusFile(input.Rest(), pins, "FUZZ.STM", generator, error);
  if (result == 0) {
    for (const StimulusCommand& command : generator.commands) {
      if (command.value.size() != pins.size()) fuzz::Fail("every command drives every pin");
    }
  } else if (error.id != result) {
    fuzz::Fail("a refused file names its message");
  }
  return 0;
}
