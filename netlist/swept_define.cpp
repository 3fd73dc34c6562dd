#include "netlist/swept_define.h"

#include <cstdio>
#include <optional>

#include "core/case_compare.h"
#include "core/program_state.h"

namespace {

struct SweptDefine {
  std::string name;
  std::string value;
};

std::optional<SweptDefine>& CurrentSweptDefine() {
  static thread_local std::optional<SweptDefine> swept;
  return swept;
}

const ProgramStateJoin kSweptDefineReset([] { CurrentSweptDefine().reset(); });

}  // namespace

void SetSweptDefine(std::string_view name, double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  CurrentSweptDefine() = SweptDefine{std::string(name), text};
}

void ClearSweptDefine() { CurrentSweptDefine().reset(); }

bool SweptDefineValue(std::string_view name, std::string& out) {
  const std::optional<SweptDefine>& swept = CurrentSweptDefine();
  if (!swept || !EqualsNoCase(swept->name, name)) return false;
  out = swept->value;
  return true;
}
