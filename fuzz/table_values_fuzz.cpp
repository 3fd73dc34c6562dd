// The value lists of table and frequency-table sources: the first byte picks pairs or rows of
// three, the rest is the list text.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "netlist/table_values.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetForInput();
  fuzz::Input input(data, size);
  const size_t group = (input.Byte() & 1) != 0 ? 3 : 2;
  const std::string text(input.Rest());
  std::vector<double> values;
  TableParseError error;
  if (ParseTableValues(text, group, values, error)) {
    if (values.empty() || values.size() % group != 0) fuzz::Fail("a read list holds whole groups");
    if (error.kind != TableParseError::kNone) fuzz::Fail("a read list leaves no error");
  } else {
    if (!values.empty()) fuzz::Fail("a refused list leaves no values");
    if (error.kind == TableParseError::kNone) fuzz::Fail("a refused list names its error");
  }
  return 0;
}
