// The tokenizer that cuts SPICE lines, definitions and expressions into tokens, in both name
// modes, with one array reused from line to line as the netlist reader does.
#include <cstdint>
#include <cstring>
#include <string>

#include "core/token_array.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetForInput();
  fuzz::Input input(data, size);
  const uint8_t mode = input.Byte();
  CTokenArray tokens;
  // Each line of the input is one tokenized line; the texts end at their first zero byte.
  while (!input.empty()) {
    const std::string line(input.Text('\n'));
    const int name_mode = (mode & 1) ? CTokenArray::kElementNames : CTokenArray::kExpressionNames;
    if (tokens.Split(line.c_str(), name_mode) != 0) fuzz::Fail("tokenizing needs no more memory than is there");
    size_t total = 0;
    for (int32_t i = 0; i < tokens.Count() && tokens.Token(i)[0] != '\0'; ++i) {
      total += std::strlen(tokens.Token(i));
    }
    // Tokens are pieces of the line: together never longer than it (quotes and blanks dropped).
    if (total > std::strlen(line.c_str()) + 2) fuzz::Fail("tokens are pieces of their line");
    if (mode & 2) tokens.Compact();
    (void)tokens.IsDigits(0);
    (void)tokens.Token(tokens.Count() + 5);
  }
  return 0;
}
