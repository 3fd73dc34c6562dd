/*
 * Rewrites an expression text in place so that no two signs stand next to each other and blanks
 * are single.
 */
#include "expr/expr_collapse_signs.h"

#include <utility>

#include "core/char_class.h"

namespace {

bool IsBlankExprCollapseSigns(char c) { return HasCharClass(static_cast<unsigned char>(c), kClassBlank); }
bool IsSign(char c) { return c == '+' || c == '-'; }

}  // namespace

void CollapseSigns(std::string& text) {
  size_t start = 0;
  while (start < text.size() && IsBlankExprCollapseSigns(text[start])) ++start;
  text.erase(0, start);

  bool merged = true;
  // The scan restarts after each merge so that the merged sign can meet the next one: "1 - - - 2"
  // becomes "1 + - 2" and then "1 - 2". Each merge shortens the text, so the loop ends.
  while (merged) {
    merged = false;
    for (size_t i = 0; i < text.size() && !merged; ++i) {
      if (!IsSign(text[i])) continue;
      size_t next = i + 1;
      while (next < text.size() && IsBlankExprCollapseSigns(text[next])) ++next;
      if (next >= text.size() || !IsSign(text[next])) continue;
      text[i] = (text[i] == '-') != (text[next] == '-') ? '-' : '+';
      text.erase(i + 1, next - i);
      merged = true;
    }
  }

  while (!text.empty() && IsBlankExprCollapseSigns(text.back())) text.pop_back();
  std::string collapsed;
  collapsed.reserve(text.size());
  for (char c : text) {
    if (IsBlankExprCollapseSigns(c) && !collapsed.empty() && IsBlankExprCollapseSigns(collapsed.back())) continue;
    collapsed += c;
  }
  text = std::move(collapsed);
}
