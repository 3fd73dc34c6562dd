/*
 * Decides whether a value may be given to a model parameter and, when a report is passed, shows
 * why not. ValidateModelParameter finds the parameter's row, applies CheckLevel to row 0 and then
 * CheckLetter to every row it checks. Both helpers return 0 or the number of the message to show,
 * so deciding stays apart from reporting and a silent check gives the same result.
 * ValidateModelLevel is the same check with the strict LEVEL rule and no text.
 */
#include "models/model_type_validation.h"

#include <cmath>
#include <string>

#include "core/error_codes.h"
#include "core/show_message.h"
#include "models/model_type_table.h"

namespace {

constexpr int kMessageGreaterThanZero = 14070;
constexpr int kMessageZeroOrMore = 14071;
constexpr int kMessageZeroToOne = 14072;
constexpr int kMessageZeroToThree = 14073;
constexpr int kMessageOneToThree = 14074;
constexpr int kMessageStateLetter = 14075;
constexpr int kMessageMosLevel = 14076;
constexpr int kMessageBsim1Level = 14077;
constexpr int kMessageBsim2Level = 14078;
constexpr int kMessageBsim3Level = 14079;
constexpr int kMessageDiodeLevel = 14080;
constexpr int kMessageAnyMosLevel = 14081;

// The dialog's rule for every MOSFET type: the level, truncated, is one the program simulates.
bool IsSimulatedMosLevel(double value) {
  if (IsNotGivenValue(value)) return true;
  const double level = std::trunc(value);
  // Levels 6 and 7 are refused. A fraction is dropped first, so 5.9 counts as 5 and 0.5 as 0,
  // which fails.
  return level == 1 || level == 2 || level == 3 || level == 4 || level == 5 || level == 8;
}

// The LEVEL rule of row 0 of the type: 0 when the level is allowed, else the message id.
int CheckLevel(int type, double value, bool dialog) {
  switch (type) {
    case kModelDiode:
      return value == 1.0 || value == 2.0 ? 0 : kMessageDiodeLevel;
    case kModelNmos:
    case kModelPmos:
      // The dialog may enter a level that belongs to another MOSFET type: 5 passes here for NMOS,
      // while outside the dialog it gives kMessageMosLevel.
      if (dialog) return IsSimulatedMosLevel(value) ? 0 : kMessageAnyMosLevel;
      return value >= 1.0 && value <= 3.0 ? 0 : kMessageMosLevel;
    case kModelBsim1N:
    case kModelBsim1P:
      if (dialog) return IsSimulatedMosLevel(value) ? 0 : kMessageAnyMosLevel;
      return value == 4.0 ? 0 : kMessageBsim1Level;
    case kModelBsim2N:
    case kModelBsim2P:
      if (dialog) return IsSimulatedMosLevel(value) ? 0 : kMessageAnyMosLevel;
      return value == 5.0 ? 0 : kMessageBsim2Level;
    case kModelBsim3N:
    case kModelBsim3P:
      if (dialog) return IsSimulatedMosLevel(value) ? 0 : kMessageAnyMosLevel;
      return value == 8.0 ? 0 : kMessageBsim3Level;
    default:
      // Row 0 of the other types is left to its check letter; OPA's LEVEL, for example, has the
      // letter L.
      return 0;
  }
}

// The check letter's rule: 0 when the value passes, else the message id.
int CheckLetter(char check, double number, std::string_view text) {
  // The number tests are written as conditions that must hold, so a NaN fails them. Letters
  // without a case, such as A, accept any value.
  switch (check) {
    case '+':
      return number > 0 ? 0 : kMessageGreaterThanZero;
    case 'G':
      return number >= 0 ? 0 : kMessageZeroOrMore;
    case '1':
      return number >= 0 && number <= 1 ? 0 : kMessageZeroToOne;
    case '3':
      return number >= 0 && number <= 3 ? 0 : kMessageZeroToThree;
    case 'L':
      return number >= 1 && number <= 3 ? 0 : kMessageOneToThree;
    case 'D':
      // An empty state passes, which also keeps text[0] valid below and in the message. Only the
      // first character is tested, and lower case is refused.
      if (text.empty()) return 0;
      return std::string_view("01RFXZ").find(text[0]) != std::string_view::npos ? 0 : kMessageStateLetter;
    default:
      return 0;
  }
}

}  // namespace

int ValidateModelParameter(const ModelCheckReport* report, int type, int row, double number,
                           std::string_view text, bool attributeDialog) {
  // An unknown type or row counts as valid, so callers that need to detect one must do so
  // themselves.
  if (!IsModelType(type) || row < 0 || row >= ModelTypeOf(type).rowCount) return kOk;
  const ModelParamInfo& param = ModelTypeOf(type).params[row];
  if (param.kind == kParamReal && IsNotGivenValue(number)) return kOk;

  // LEVEL goes first and returns at once, so a refused value gives one message, not two.
  if (row == 0) {
    if (const int message = CheckLevel(type, number, attributeDialog); message != 0) {
      if (report) ShowMessage("dLtE", report->view, report->scope, report->context, message);
      return kErrorReported;
    }
  }

  const int message = CheckLetter(param.check, number, text);
  if (message == 0) return kOk;
  if (report) {
    if (message == kMessageStateLetter) {
      ShowMessage("dLtE", report->view, report->scope, report->context, message, param.name,
                  std::string(1, text[0]));
    } else {
      ShowMessage("dLtE", report->view, report->scope, report->context, message, param.name, number);
    }
  }
  // Returned without a report as well, when no message has been shown.
  return kErrorReported;
}

int ValidateModelLevel(const ModelCheckReport* report, int type, int row, double value) {
  // With the dialog flag false, stepping an NMOS LEVEL to 4 is refused. The empty text would pass
  // a D row unchecked, so this suits real rows only.
  return ValidateModelParameter(report, type, row, value, {}, false);
}
