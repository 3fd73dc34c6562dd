// PLD fuse data as a programmable logic array reads it: the first byte chooses a DATA text (even)
// or a JEDEC file (odd), the second the array's inputs (1 to 8), the third its outputs (1 to 8)
// and, for a file, the fuse layout's offsets and scales; the rest is the text. Every input must end
// quickly without a crash; a map read without error holds only connected and open fuses, and
// each output reads only the array's inputs, each once at most.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

#include "digital/pld_fuse_data.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetForInput();
  fuzz::Input input(data, size);
  const bool file = (input.Byte() & 1) != 0;
  const int inputs = 1 + input.Byte() % 8;
  const int outputs = 1 + input.Byte() % 8;
  const bool complement = (input.Byte() & 1) != 0;
  const int offset = input.Byte() % 16;
  const int complement_offset = input.Byte() % 16;
  const int in_scale = input.Byte() % 4;
  const int out_scale = input.Byte() % 32;
  PldFuseMap map;
  PldFuseError error;
  const int count = inputs * outputs * (complement ? 2 : 1);
  const int result = file ? ReadJedecText(input.Rest(), map, error) : ReadPldDataText(input.Rest(), count, map, error);
  if (result != 0) {
    if (error.id != result) fuzz::Fail("a refused text names its message");
    return 0;
  }
  if (!file && map.fuses.size() != static_cast<size_t>(count)) fuzz::Fail("a DATA text fills the array's fuses");
  if (map.fuses.size() > static_cast<size_t>(kMostPldFuses)) fuzz::Fail("a JEDEC map stays within the limit");
  for (const uint8_t fuse : map.fuses) {
    if (fuse > 1) fuzz::Fail("every fuse is connected or open");
  }
  const PldFuseLayout layout = file ? FilePldLayout(inputs, complement, offset, complement_offset, in_scale, out_scale)
                                    : DefaultPldLayout(inputs, complement);
  std::vector<int32_t> nodes;
  for (int i = 1; i <= inputs; ++i) nodes.push_back(i);
  std::vector<std::vector<int32_t>> reads;
  if (PldOutputInputs(map, layout, nodes, outputs, complement, reads) != 0) return 0;
  for (const std::vector<int32_t>& read : reads) {
    std::set<int32_t> seen;
    for (const int32_t node : read) {
      if (std::abs(node) < 1 || std::abs(node) > inputs) fuzz::Fail("an output reads only the array's inputs");
      if (!complement && node < 0) fuzz::Fail("only the complement kinds read inverted inputs");
      if (!seen.insert(std::abs(node)).second) fuzz::Fail("an output reads an input once");
    }
  }
  return 0;
}
