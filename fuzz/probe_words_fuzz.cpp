// The words a probe click reads from circuit text: the word at a column of a line, and whether a
// line lies outside every subcircuit definition. Any text and any line or column, before, inside
// or beyond the text, gives an answer without a fault, and a text with CR LF line ends gives the
// same answers as with LF (when the text holds no CR of its own).
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "plots/tools/probe_waveforms.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input input(data, size);
  const int line = static_cast<int>(input.Byte()) - 8;
  const int column = static_cast<int>(input.Byte()) - 8;
  const std::string text(input.Rest());
  // The same text with CR LF line ends (only for a text without a CR of its own).
  std::string crlf;
  for (const char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  const bool outside = IsOutsideSubcircuit(text, line);
  const bool had_cr = text.find('\r') != std::string::npos;
  if (!had_cr && IsOutsideSubcircuit(crlf, line) != outside) fuzz::Fail("CR LF line ends change whether a line is outside");
  if (line < 0 && outside) fuzz::Fail("a line before the text is outside");

  // The word at the column of each line; a word holds no blank.
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = ProbeWordAt(text.substr(start, end - start), column);
    if (word.find_first_of(" \t\n") != std::string::npos) fuzz::Fail("a probe word holds a blank");
    start = end + 1;
  }
  return 0;
}
