/*
 * Judges whether a text can serve as an expression name, upper-casing it first because the
 * reserved-word lookup is case-sensitive.
 */
#include "expr/reserved_or_bad_name.h"

#include <algorithm>
#include <string>

#include "core/case_compare.h"
#include "core/char_class.h"
#include "expr/expr_symbol_table.h"

bool IsReservedOrBadName(std::string_view name) {
  const std::string upper = UpperCased(name);
  if (IsExprReservedName(upper, false)) return true;
  const auto is_name_character = [](char c) { return HasCharClass(static_cast<unsigned char>(c), kClassName); };
  // all_of is true for an empty text, so emptiness needs its own test.
  return upper.empty() || !std::all_of(upper.begin(), upper.end(), is_name_character);
}
