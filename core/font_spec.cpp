#include "core/font_spec.h"

#include <vector>

#include "core/case_compare.h"
#include "core/program_state.h"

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

uint16_t FontFaceIndex(std::string_view name) {
  name = name.substr(0, kMaxFaceNameLength);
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
