#include "models/model_type_value_text.h"

#include "core/number_format.h"
#include "core/text_edit.h"
#include "models/model_type_table.h"

namespace {

constexpr const char* kUndefinedText = "undefined";
constexpr size_t kShownTextLimit = 32;

// The text in double quotes, built by appending: GCC 12 warns wrongly (stringop-overflow) about
// the insert that "\"" + std::string makes, depending on what else its translation unit inlines.
std::string QuotedParamText(std::string_view text) {
  std::string quoted(1, '"');
  quoted.append(text);
  quoted.push_back('"');
  return quoted;
}

}  // namespace

std::string FormatModelValue(double value) {
  if (IsNotGivenValue(value)) return kUndefinedText;
  std::string text = FormatNumber(value, 15, 'N', 0);
  TrimRight(text);
  return text;
}

std::string FormatParamValue(int type, int row, double number, std::string_view text) {
  if (!IsModelType(type) || row < 0 || row >= ModelTypeOf(type).rowCount) return {};
  std::string result;
  switch (ModelTypeOf(type).params[row].kind) {
    case kParamStateText:
      result = QuotedParamText(text.substr(0, 1));
      break;
    case kParamText:
      result = QuotedParamText(text.substr(0, kShownTextLimit));
      break;
    default:
      result = IsNotGivenValue(number) ? kUndefinedText : FormatNumber(number, -1, 'N', 0);
      break;
  }
  Trim(result);
  return result;
}
