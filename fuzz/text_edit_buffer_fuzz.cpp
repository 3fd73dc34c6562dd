// Fuzz harness of the text edit control's text: any bytes are loaded as a text file, then the
// same bytes drive a run of edits (typed characters, pastes, selections, case changes, line cuts
// and undo). After each step the text keeps its rules: no lone CR or LF, the line count is the
// count of LF plus one, the caret and the anchor lie inside the text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "editors/text_edit_buffer.h"

namespace {

void Check(const TextEditBuffer& text) {
  const std::string_view all = text.Text();
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i] == '\r' && (i + 1 >= all.size() || all[i + 1] != '\n')) std::abort();
    if (all[i] == '\n' && (i == 0 || all[i - 1] != '\r')) std::abort();
  }
  if (text.GetLineCount() != static_cast<int>(std::count(all.begin(), all.end(), '\n')) + 1) std::abort();
  const int length = text.GetTextLength();
  if (text.caret < 0 || text.caret > length || text.anchor < 0 || text.anchor > length) std::abort();
  if (text.EnsureTerminated()[length] != '\r') std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  TextEditBuffer text;
  text.SetText(bytes);
  Check(text);
  // Each pair of bytes is one step: an operation and its argument.
  for (size_t i = 0; i + 1 < size && i < 400; i += 2) {
    const int argument = data[i + 1];
    const int length = text.GetTextLength();
    switch (data[i] % 12) {
      case 0:
        text.TypeChar(argument);
        break;
      case 1:
        text.caret = length == 0 ? 0 : argument * 7 % (length + 1);
        text.anchor = text.caret;
        text.selected = false;
        break;
      case 2: {
        const int start = length == 0 ? 0 : argument % (length + 1);
        text.SetSel(start, start + argument / 3);
        break;
      }
      case 3:
        text.PasteText(bytes.substr(i, static_cast<size_t>(argument % 16)));
        break;
      case 4:
        text.Undo();
        break;
      case 5:
        text.UpperCaseSelection();
        break;
      case 6:
        text.LowerCaseSelection();
        break;
      case 7:
        text.CutLine();
        break;
      case 8:
        text.DeleteToLineEnd();
        break;
      case 9:
        text.MatchBracket();
        break;
      case 10:
        if (argument % 2 == 0) {
          text.WordLeft();
        } else {
          text.WordRight();
        }
        break;
      default:
        text.ReplaceSel(bytes.substr(i, static_cast<size_t>(argument % 5)));
        break;
    }
    Check(text);
  }
  return 0;
}
