// Fuzz harness of the waveform import: any bytes are read as an import file for a transient
// run's TIME column against a wanted column, analog (an unheaded first table taken) and digital, and as an expression whose
// import calls are cut out. Every point read must be finite, and interpolating must give finite
// values.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "plots/waveform_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const bool digital : {false, true}) {
    // A numeric output's unheaded first table is taken for the analog read.
    ImportRunMatch match;
    match.unheadedFirstBlock = !digital;
    std::istringstream in(text);
    ImportRecord record;
    record.name = "V(OUT)";
    ReadImportColumns(in, {"TIME", "T"}, match, digital, record);
    for (const ImportPoint& p : record.points) {
      if (!std::isfinite(p.main) || !std::isfinite(p.re) || !std::isfinite(p.im)) std::abort();
    }
    for (const double x : {-1.0, 0.0, 1e-3, 1.0, 1e9, 0.5, -1e9}) {
      InterpolateImportedData(record, x, digital);
      if (!std::isfinite(record.result.re) || !std::isfinite(record.result.im)) std::abort();
    }
  }
  std::string expression = text;
  std::vector<ImportRecord> records;
  std::string argument;
  ParseImportCalls(expression, records, argument);
  if (expression.size() > text.size()) std::abort();
  return 0;
}
