#include "core/font_spec.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/case_compare.h"
#include "core/program_state.h"
#include "core/text_stream.h"

namespace {

std::vector<std::string>& FaceNameTable() {
  static std::vector<std::string> table;
  return table;
}

}  // namespace

const ProgramStateJoin kFaceNameTableJoin(&ResetFaceNameTable);

bool FontSpec::Differs(const FontSpec& a, const FontSpec& b) {
  return a.height != b.height || a.faceIndex != b.faceIndex || a.flags != b.flags ||
         a.colorSlot != b.colorSlot;
}

uint16_t FontFaceIndex(std::string_view given) {
  // A face name holds no control characters, no line-break mark, no comma and no blanks at its
  // ends: a file could not carry them back (its line reader trims blanks, codes 9 to 13 among
  // them, and a stored font ends its face name at a comma).
  given = given.substr(0, given.find(','));
  std::string name;
  for (const char c : given) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 0x20 && code != 0x7F && c != kLineBreakMark) name += c;
  }
  name.resize(std::min(name.size(), kMaxFaceNameLength));
  const size_t first = name.find_first_not_of(' ');
  name.erase(0, first == std::string::npos ? name.size() : first);
  name.erase(name.find_last_not_of(' ') + 1);
  std::vector<std::string>& table = FaceNameTable();
  for (size_t i = 0; i < table.size(); ++i) {
    if (EqualsNoCase(table[i], name)) return static_cast<uint16_t>(i);
  }
  // The index is stored in 16 bits: a full table gives the first face.
  if (table.size() > UINT16_MAX) return 0;
  table.emplace_back(name);
  return static_cast<uint16_t>(table.size() - 1);
}

const std::string& FaceName(uint16_t index) {
  static const std::string none;
  const std::vector<std::string>& table = FaceNameTable();
  return index < table.size() ? table[index] : none;
}

size_t FaceNameCount() { return FaceNameTable().size(); }

void ResetFaceNameTable() { FaceNameTable().clear(); }
