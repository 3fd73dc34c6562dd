// The keys of a performance, 3D or Monte Carlo curve in a circuit file, read in any order (each
// line "key=value"), then written for the three plot kinds and read back: what is written reads
// back to the same keys.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/key_value_parsers.h"
#include "fuzz/fuzz_support.h"
#include "specialplots/plot_spec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetForInput();
  fuzz::Input input(data, size);
  PlotSpec spec;
  while (!input.empty()) {
    const std::string line(input.Text('\n'));
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    ReadPlotSpecKey(spec, line.substr(0, equals), line.substr(equals + 1));
  }
  for (const int which : {kPlotSpecKeysPerformance, kPlotSpecKeys3D, kPlotSpecKeysMonteCarlo}) {
    const auto written = PlotSpecKeys(spec, which, true);
    PlotSpec read;
    for (const auto& [key, value] : written) {
      if (!ReadPlotSpecKey(read, key, value)) fuzz::Fail("a written key is read");
    }
    // The same keys come back (numbers in 16 digits may move in their last digit).
    const auto again = PlotSpecKeys(read, which, true);
    if (again.size() != written.size()) fuzz::Fail("written keys read back to as many keys");
    for (size_t k = 0; k < again.size(); ++k) {
      if (again[k].first != written[k].first) fuzz::Fail("written keys read back to the same keys");
    }
  }
  return 0;
}
