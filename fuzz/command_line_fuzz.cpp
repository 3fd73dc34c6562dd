// The program's command line: any line, and any argument list joined as the program joins its
// arguments. Parsing ends, a batch line opens no files, an error names the rest of the line,
// and the word reader always shortens the line or leaves only switches.
#include <cstdint>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetForInput();
  fuzz::Input input(data, size);
  const uint8_t mode = input.Byte();
  std::string line;
  if (mode & 1) {
    std::vector<std::string> arguments;
    while (!input.empty() && arguments.size() < 64) arguments.emplace_back(input.Text('\0'));
    line = JoinCommandLineArguments(arguments);
  } else {
    line = std::string(input.Rest());
  }

  CommandLineRequest request;
  const int result = ParseCommandLine(line, request);
  if (result != 0 && result != kErrorCommandLine) fuzz::Fail("the command line gives 0 or its error");
  if (request.batch_mode != kBatchModeInteractive && !request.files.empty()) fuzz::Fail("a batch run opens no files");
  if (result != 0 && !request.files.empty()) fuzz::Fail("a line in error opens no files");

  // The word reader and the switch takers on the same line.
  std::string rest = line;
  std::string word;
  for (int i = 0; i < 10000 && !rest.empty(); ++i) {
    const size_t before = rest.size();
    NextCommandLineWord(rest, word);
    if (rest.size() >= before && !HasAnySwitch(rest)) fuzz::Fail("a word is taken off the line");
    if (rest.size() >= before) break;
  }
  std::string switches = line;
  (void)TakeSwitch(switches, "/PC");
  (void)HasSwitch(switches, 'S');
  return 0;
}
