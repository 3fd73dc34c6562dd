// The value parsers of key=value files: flags, colour indices, comma and quoted fields,
// rectangles, window placements, fonts, line colours, slope units, analysis kinds and versions.
// What the writers make of a parsed placement or colour set parses back to the same value.
#include <cstdint>
#include <string>

#include "core/font_spec.h"
#include "core/key_value_parsers.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetForInput();
  ResetFaceNameTable();
  fuzz::Input input(data, size);
  const uint8_t choice = input.Byte();
  const std::string name(input.Text('\n'));
  const std::string text(input.Rest());

  (void)IsTrue(text);
  (void)IsYes(text);
  (void)IsOn(text);
  const int32_t color = ParseColorIndex(text);
  if (color < 0 || (color >= kColorSlotCount && color != kNoColor)) fuzz::Fail("a colour index names a slot or none");
  (void)SlopeUnitFromText(text);
  (void)AnalysisKindFromText(text);
  (void)FindListValue(text, name);
  std::string value;
  (void)FindListItem(text, name, value);

  switch (choice % 6) {
    case 0: {
      std::string_view list = text;
      for (int i = 0; i < 10000 && !list.empty(); ++i) {
        const size_t before = list.size();
        if (choice & 0x10) {
          (void)NextQuotedField(list);
        } else if (choice & 0x20) {
          (void)NextCommaInt(list);
        } else if (choice & 0x40) {
          (void)NextCommaDouble(list);
        } else {
          (void)NextCommaField(list);
        }
        if (list.size() == before) break;  // a quoted field that is not there takes nothing
      }
      break;
    }
    case 1: {
      IntRect rect;
      ParseRect(rect, text);
      break;
    }
    case 2: {
      WindowPlacement placement;
      ParsePlacement(text, placement);
      WindowPlacement again;
      ParsePlacement(PlacementText(placement), again);
      if (PlacementText(again) != PlacementText(placement)) fuzz::Fail("a placement reads back as written");
      break;
    }
    case 3: {
      // Fonts add their face names to the program's face table.
      FontSpec font;
      ParseFont(text, font);
      (void)FontText(font);
      break;
    }
    case 4: {
      LineTextColorSet colors;
      ParseLineColors(text, colors);
      LineTextColorSet again;
      ParseLineColors(LineColorsText(colors), again);
      if (LineColorsText(again) != LineColorsText(colors)) fuzz::Fail("line colours read back as written");
      break;
    }
    default: {
      const int32_t version = ParseVersionText(text);
      (void)VersionText(version);
      break;
    }
  }
  return 0;
}
