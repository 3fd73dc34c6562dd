/*
 * Keeps at most one override in the build state: setting replaces the earlier one, and the lookup
 * ignores letter case.
 */
#include "netlist/swept_define.h"

#include <cstdio>
#include <optional>

#include "core/case_compare.h"
#include "netlist/netlist_build_state.h"

void SetSweptDefine(NetlistBuildState& build, std::string_view name, double value) {
  char text[40];
  // Seventeen significant digits let the text read back as the same double, and the longest such
  // text fits the buffer.
  std::snprintf(text, sizeof text, "%.17g", value);
  build.sweptDefine = SweptDefine{std::string(name), text};
}

void ClearSweptDefine(NetlistBuildState& build) { build.sweptDefine.reset(); }

bool SweptDefineValue(const NetlistBuildState& build, std::string_view name, std::string& out) {
  const std::optional<SweptDefine>& swept = build.sweptDefine;
  if (!swept || !EqualsNoCase(swept->name, name)) return false;
  out = swept->value;
  return true;
}
