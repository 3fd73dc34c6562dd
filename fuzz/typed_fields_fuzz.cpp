// Texts typed into dialog fields: number format codes and the MIN/MAX coordinates of polygon
// points, with the formatting that follows a code.
#include <cmath>
#include <cstdint>
#include <string>

#include "core/format_code.h"
#include "fuzz/fuzz_support.h"
#include "framework/graphic_object.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetForInput();
  fuzz::Input input(data, size);
  const uint8_t mode = input.Byte();
  const std::string text(input.Rest());

  FormatCode format;
  SetFormatCode(format, text);
  if (format.code.empty() || format.code.size() > kMaxFormatCodeLength) fuzz::Fail("a code of 1 to 9 characters");
  if (format.digits < 0 || format.digits > 16) fuzz::Fail("0 to 16 digits");
  // A normalised code stays as it is.
  FormatCode again = format;
  if (NormalizeFormatCode(again) || again.code != format.code) fuzz::Fail("normalising twice changes nothing");

  double value = 1.5;
  int32_t point_mode = 0;
  if (ParseMinMaxValue(text, value, point_mode)) {
    if (point_mode < 0 || point_mode > 2) fuzz::Fail("a known coordinate mode");
    if (!std::isfinite(value)) fuzz::Fail("a finite coordinate");
    double back = 0;
    int32_t back_mode = 0;
    if (!ParseMinMaxValue(FormatMinMaxValue(value, point_mode), back, back_mode) || back_mode != point_mode) {
      fuzz::Fail("a coordinate's text reads back");
    }
    FormatSuffixParts(format, value * (mode + 1));
    (void)FormatWithCode(format, value, (mode & 1) != 0);
  } else if (value != 1.5 || point_mode != 0) {
    fuzz::Fail("a refused text changes nothing");
  }
  return 0;
}
