// The parameter values of a model statement: read from the row's parameter text into a model
// object when the object is made, with the LOT and DEV tolerances of the Monte Carlo runs and
// the checks of an analysis.
#include <algorithm>
#include <cmath>
#include <new>

#include "core/case_compare.h"
#include "core/char_class.h"
#include "core/error_codes.h"
#include "core/last_error.h"
#include "core/number_parse.h"
#include "expr/constant_expression.h"
#include "core/show_message.h"
#include "core/text_edit.h"
#include "models/model_type_table.h"
#include "models/model_type_validation.h"
#include "netlist/definitions_context.h"
#include "netlist/defines.h"
#include "netlist/model_statement.h"
#include "netlist/model_statement_scan.h"
#include "netlist/sim_model.h"

namespace {

constexpr int kMessagePulseOrder = 11851;
constexpr int kMessageIllegalUse = 11852;
constexpr int kMessageOneTemperature = 11854;
constexpr int kMessageGasfetVmax = 11856;
constexpr int kMessageBadValue = 11861;
constexpr int kMessageTrackRange = 11863;
constexpr int kMessageExpectingAfter = 11901;

// Pulse parameters P1 to P5 are rows 2 to 6; the GaAsFET's VBI and VMAX rows 16 and 22.
constexpr int kPulseFirstRow = 2;
constexpr int kGasfetVbiRow = 16;
constexpr int kGasfetVmaxRow = 22;

// Neighbouring pulse times closer than this, relative to the larger, are taken as equal.
constexpr double kPulseTimeTolerance = 1e-14;

bool IsAtModelStatementParams(std::string_view text, size_t pos, uint32_t mask) {
  return pos < text.size() && HasCharClass(static_cast<unsigned char>(text[pos]), mask);
}

bool IsMultiLineOriginModelStatementParams(int origin) {
  return origin == kOriginCircuitText || origin == kOriginTextFile || origin == kOriginLibraryDefinition;
}

// In a text-output build the line breaks of a multi-line statement become blanks, and so do the
// "+" marks of its continuation lines.
void JoinLinesForTextOutput(std::string& text) {
  // Characters are replaced one for one, so the length stays the same: "BF=100", a line feed and
  // "+IS=1E-14" become one line with two blanks between the items. A "+" counts only directly
  // after the line feed, so a plus sign inside a value is kept.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    text[i] = ' ';
    if (i + 1 < text.size() && text[i + 1] == '+') text[i + 1] = ' ';
  }
}

// A tolerance error names the model and the parameter in the box's list.
int ReportToleranceError(NetlistDefinitions& defs, int rowIndex, const std::string& parameter, int messageId,
                         std::string_view argument, const std::string* trackLabel = nullptr,
                         const std::string* trackText = nullptr) {
  SetMessageContext(defs, rowIndex);
  const ModelStatement& row = defs.modelStatements[rowIndex];
  // `trackLabel` and `trackText` go together: only the first is tested, but both are read.
  if (trackLabel != nullptr) {
    ShowMessage("dLMMME", defs.window, static_cast<int>(row.scope), "Model:", row.name, "Parameter:", parameter,
                *trackLabel, *trackText, messageId, argument);
  } else {
    ShowMessage("dLMME", defs.window, static_cast<int>(row.scope), "Model:", row.name, "Parameter:", parameter,
                messageId, argument);
  }
  return kErrorReported;
}

// One name=value item of a parameter text, read from `pos`.
struct ParamItem {
  size_t nameStart = 0;
  std::string name;
  // Both positions refer to the text before `value` is trimmed, so the caller can cut out exactly
  // this stretch and put an expanded value in its place.
  size_t valueStart = 0;
  size_t valueEnd = 0;  // where the scan goes on
  std::string value;
};

// Reads the item; 0 or the message id of what is missing (its argument in `missing`).
int ReadParamItem(std::string_view text, size_t pos, bool multiLine, bool textMode, ParamItem& item,
                  const char*& missing) {
  item.nameStart = pos;
  while (pos < text.size() && !IsAtModelStatementParams(text, pos, kClassBlank | kClassSeparator)) ++pos;
  item.name = text.substr(item.nameStart, pos - item.nameStart);
  // An item that begins with a separator has an empty name. Returning an error here matters, since
  // the caller would otherwise meet the same character again without moving on.
  if (item.name.empty()) {
    missing = "<parameter name>";
    return kErrorExpecting;
  }
  pos = SkipSpiceBlanks(text, pos, multiLine);
  if (pos >= text.size() || text[pos] != '=') {
    missing = "=";
    return kErrorExpecting;
  }
  pos = SkipSpiceBlanks(text, pos + 1, multiLine);
  item.valueStart = pos;
  if (pos < text.size() && text[pos] == '"') {
    // A quote that never closes takes the rest of the text as its value. Text mode keeps the
    // quotes, so the stored text can be written out as it was typed; otherwise only the inside is
    // kept.
    const size_t close = text.find('"', pos + 1);
    const size_t inner_end = close == std::string_view::npos ? text.size() : close;
    item.valueEnd = close == std::string_view::npos ? text.size() : close + 1;
    item.value = textMode ? text.substr(pos, item.valueEnd - pos) : text.substr(pos + 1, inner_end - pos - 1);
  } else {
    const TextSpan span = ScanValueToken(text, pos, true);
    // The token may begin later than the first character looked at, so the start is taken from the
    // span to keep a later replacement exact.
    item.valueStart = span.begin;
    item.valueEnd = span.end;
    // The percent sign is added to the token by hand, because SetToleranceRecord needs it to tell
    // "5%" from the absolute value 5.
    if (item.valueEnd < text.size() && text[item.valueEnd] == '%') ++item.valueEnd;
    item.value = text.substr(span.begin, item.valueEnd - span.begin);
  }
  Trim(item.value);
  return kOk;
}

// The checks of a model made while an analysis is prepared or run.
int CheckParsedModel(NetlistDefinitions& defs, SimModel& model, int rowIndex, int type) {
  const ModelTypeInfo& info = ModelTypeOf(type);
  const ModelStatement& row = defs.modelStatements[rowIndex];
  const std::string head = FormatModelStatementHead(row);
  // The report is built from `head`, which therefore has to live until the last validation call.
  const ModelCheckReport report{defs.window, row.scope, head};
  for (int i = 0; i < info.rowCount; ++i) {
    if (info.params[i].kind == kParamText) continue;
    // Both branches are views: a conditional of a string and a literal would make a temporary
    // string that dies before the view is used.
    const std::string_view text =
        i < static_cast<int>(model.textValues.size()) ? std::string_view(model.textValues[i]) : std::string_view();
    // The first call gets no report and serves as a test. Only when it fails is the statement
    // recorded as the error's place, and the second call then repeats the check with the report.
    if (ValidateModelParameter(nullptr, type, i, model.values[i], text, defs.AttributeDialogActive) != kOk) {
      SetMessageContext(defs, rowIndex);
      return ValidateModelParameter(&report, type, i, model.values[i], text, defs.AttributeDialogActive);
    }
  }
  if (info.tempRow != 0) {
    const std::vector<uint8_t>& given = defs.modelStatements[rowIndex].givenFlags;
    int count = 0;
    // A tempRow of 0 means the type has no such group. Otherwise the three rows after it exclude
    // one another: with tempRow 10, giving rows 11 and 13 makes the count 2 and is an error, while
    // one of them or none passes.
    for (int i = info.tempRow + 1; i <= info.tempRow + 3 && i < static_cast<int>(given.size()); ++i) count += given[i];
    if (count >= 2) return ReportModelStatementError(defs, rowIndex, kMessageOneTemperature);
  }
  // These run last, on values that have each passed their own check. CheckPulseModel may also
  // change the values it compares.
  if (type == kModelPulseSource) return CheckPulseModel(defs, model);
  if (type == kModelGasfet) return CheckGasfetModel(defs, model);
  return kOk;
}

// A message about a model check: about its statement when it has one.
int ReportModelCheck(NetlistDefinitions& defs, const SimModel& model, int messageId) {
  // A model without a statement has no row to name or to record as the error's place, so its
  // message carries the window alone.
  if (model.statementIndex >= 0 && model.statementIndex < static_cast<int>(defs.modelStatements.size())) {
    return ReportModelStatementError(defs, model.statementIndex, messageId);
  }
  ShowMessage("dE", defs.window, messageId);
  return kErrorReported;
}

}  // namespace

int ParseModelParams(NetlistDefinitions& defs, SimModel& model) {
  const int row_index = model.statementIndex;
  // A model that belongs to no statement keeps the values it came with, and that counts as
  // success.
  if (row_index < 0 || row_index >= static_cast<int>(defs.modelStatements.size())) return kOk;
  try {
    const ModelStatement& row = defs.modelStatements[row_index];
    const int type = ObjectModelType(row);
    const int scope = row.scope;
    const int origin = row.source.origin;
    const bool multi_line = IsMultiLineOriginModelStatementParams(origin);
    const bool text_mode = model.TextMode();
    const ModelTypeInfo& info = ModelTypeOf(type);
    // A working copy: expanded values are spliced into it while the row keeps its text as written,
    // so another object can be made from the same row.
    std::string text = row.paramText;
    if (defs.textOutputBuild && origin != kOriginCircuitObject) JoinLinesForTextOutput(text);
    // Sized by the object's type, so that an index from FindModelParamIndex for that type fits.
    defs.modelStatements[row_index].givenFlags.resize(static_cast<size_t>(info.rowCount), 0);

    // The parameter that a following LOT or DEV belongs to; -1 until a known one has been read.
    int last_param = -1;
    size_t pos = 0;
    while ((pos = SkipSpiceBlanks(text, pos, multi_line)) < text.size()) {
      ParamItem item;
      const char* missing = "";
      if (const int message = ReadParamItem(text, pos, multi_line, text_mode, item, missing); message != kOk) {
        return ReportModelStatementError(defs, row_index, message, missing);
      }
      pos = item.valueEnd;

      // A value written with defines is parsed again in its expanded form, like typed text.
      if (!text_mode) {
        std::string expanded;
        if (const int error = ExpandDefines(defs, scope, item.value, expanded); error != kOk) return error;
        // If MYIS stands for 1E-15, "IS=MYIS BF=50" becomes "IS=1E-15  BF=50" and reading starts
        // again at IS. Items before it are not read twice. The added blank keeps the new value
        // apart from what follows, and the item is accepted once expansion changes nothing.
        if (expanded != item.value) {
          text = text.substr(0, item.valueStart) + expanded + " " + text.substr(item.valueEnd);
          pos = item.nameStart;
          continue;
        }
      }

      ToleranceSpec tolerance;
      // Without a tolerance table, LOT and DEV are looked up like any other parameter name.
      const size_t used = model.tolerances ? ParseToleranceSpec(item.name, tolerance) : 0;
      if (used > 0) {
        // Messages name the parameter the tolerance belongs to, or the tolerance word itself when
        // no parameter came before it.
        const std::string owner = last_param >= 0 ? info.params[last_param].name : item.name;
        if (used < item.name.size()) {
          return ReportToleranceError(defs, row_index, owner, kErrorExtraText, item.name.substr(used));
        }
        if (last_param < 0) return ReportToleranceError(defs, row_index, owner, kMessageIllegalUse, item.name);
        model.hasTolerance = 1;
        // Text mode keeps the tolerance behind the value: "BF=100 LOT=5%" leaves "100 LOT=5%" as
        // the text of BF. Otherwise a percentage is taken from the value already stored, so the
        // tolerance has to follow its parameter.
        if (text_mode) {
          model.texts[last_param] += " " + item.name + "=" + item.value;
        } else if (SetToleranceRecord((*model.tolerances)[last_param], model.values[last_param], item.value,
                                      tolerance) != kOk) {
          const std::string label = tolerance.isLot ? "Lot #:" : "Dev #:";
          return ReportToleranceError(defs, row_index, owner, kMessageTrackRange, tolerance.isLot ? "Lot" : "Dev",
                                      &label, &tolerance.trackText);
        }
        continue;
      }

      const int index = FindModelParamIndex(type, item.name);
      if (index < 0) {
        // An unknown name costs only a warning: its value is skipped and reading goes on. Just a
        // failure to store the warning ends the parse.
        if (AddModelWarning(defs, row_index, item.name, kModelWarningUnknownParameter) != kOk) return kErrorReported;
        continue;
      }
      std::vector<uint8_t>& given = defs.modelStatements[row_index].givenFlags;
      // A parameter given twice is a warning too, and the later value replaces the earlier one.
      if (given[index] == 1 && AddModelWarning(defs, row_index, item.name, kModelWarningDuplicateParameter) != kOk) {
        return kErrorReported;
      }
      given[index] = 1;
      last_param = index;
      if (text_mode) {
        model.texts[index] = item.value;
        continue;
      }
      switch (info.params[index].kind) {
        case kParamReal: {
          // An empty value is an error for numbers only; the two text kinds below accept it and
          // store an empty string.
          if (item.value.empty()) {
            return ReportModelStatementError(defs, row_index, kMessageExpectingAfter, "<value>", item.name);
          }
          int error = kOk;
          const double value = ParseValueEx(item.value, &error);
          if (error != kOk) {
            ClearLastError();  // the message below says what was wrong
            return ReportModelStatementError(defs, row_index, kMessageBadValue, item.value, item.name);
          }
          model.values[index] = value;
          break;
        }
        case kParamStateText:
          // Only the first character counts, in upper case, so "off" is stored as "O".
          model.textValues[index] = item.value.empty() ? std::string() : std::string(1, ToUpperChar(item.value[0]));
          break;
        case kParamText:
          model.textValues[index] = item.value;
          break;
      }
    }
    // Outside an analysis the values are stored without range or consistency checks.
    if (!defs.analysisActive) return kOk;
    return CheckParsedModel(defs, model, row_index, type);
  } catch (const std::bad_alloc&) {
    AbortNetlistOnMemoryError(defs);
    return kErrorReported;
  }
}

size_t ParseToleranceSpec(std::string_view word, ToleranceSpec& spec) {
  spec = ToleranceSpec();
  if (word.size() < 3) return 0;
  // Only the first three letters decide, in either case. "LOTX" gives 3, and the caller reports
  // the remaining X as extra text.
  spec.isLot = EqualsNoCase(word.substr(0, 3), "LOT");
  spec.isDev = EqualsNoCase(word.substr(0, 3), "DEV");
  if (!spec.isLot && !spec.isDev) return 0;
  size_t pos = 3;
  if (pos >= word.size() || word[pos] != '/') return pos;
  ++pos;
  constexpr size_t kTrackDigitLimit = 10;
  const size_t digits = pos;
  while (pos < word.size() && pos - digits < kTrackDigitLimit && IsAtModelStatementParams(word, pos, kClassDigit)) ++pos;
  // Stays empty when no digits follow the slash, which later leaves the record's tracking number
  // alone. So "LOT/GAUSS" has a distribution but no number, while "LOT/3/GAUSS" has both.
  spec.trackText = word.substr(digits, pos - digits);
  if (pos < word.size() && word[pos] == '/') ++pos;
  const std::string_view rest = word.substr(pos);
  constexpr const char* kDistributions[] = {"GAUSS", "UNIFORM", "WCASE"};
  for (int i = 0; i < 3; ++i) {
    if (EqualsNoCase(rest, kDistributions[i])) {
      spec.distribution = i + 1;
      return word.size();
    }
  }
  // The rest is no known distribution, so it is left uncounted: "LOT/3/ABC" gives 6, and ABC
  // becomes the caller's extra text.
  return pos;
}

int SetToleranceRecord(ToleranceRecord& record, double nominal, std::string_view valueText,
                       const ToleranceSpec& spec) {
  std::string text(valueText);
  TrimRight(text);
  double value = 0;
  if (!text.empty() && text.back() == '%') {
    // For "5%" of a nominal 200 this gives 5 / 100 * 200 = 10, so the record holds absolute
    // amounts in both forms.
    const double percent = ParseValue(std::string_view(text).substr(0, text.size() - 1));
    value = percent == 0 ? 0 : percent / 100 * nominal;
  } else {
    value = ParseValue(text);
  }
  if (spec.isLot) {
    // LOT keeps its sign. DEV is stored as a magnitude, which leaves the record's initial -1.0
    // free to mean that none was given.
    record.lot = value;
  } else {
    record.dev = std::fabs(value);
  }
  if (!spec.trackText.empty()) {
    const int32_t track = ParseInt(spec.trackText);
    // The value is already in the record at this point, but the tracking number and distribution
    // are not; the caller ends the parse on this error.
    if (track < 0 || track > 9) return kErrorToleranceTrackRange;
    (spec.isLot ? record.lotTrack : record.devTrack) = static_cast<uint8_t>(track);
  }
  (spec.isLot ? record.lotDistribution : record.devDistribution) = static_cast<uint8_t>(spec.distribution);
  return kOk;
}

int CheckPulseModel(NetlistDefinitions& defs, SimModel& model) {
  // All five rows must exist before they are reached through the pointer below.
  if (model.values.size() < kPulseFirstRow + 5) return kOk;
  double* p = &model.values[kPulseFirstRow];  // P1 ... P5
  // With P2 or P4 negative, only P1, P3 and P5 have to be in order, and nothing is adjusted.
  if (p[1] < 0 || p[3] < 0) {
    if (p[0] <= p[2] && p[2] <= p[4]) return kOk;
    return ReportModelCheck(defs, model, kMessagePulseOrder);
  }
  // Runs upwards, so an adjusted value is the base for its next neighbour. With P1 = 1 and P2
  // smaller by 2e-15, the relative gap is below 1e-14 and P2 becomes 1; without this, rounding
  // alone would fail the order check. Testing a != b first avoids dividing zero by zero.
  for (int i = 0; i < 4; ++i) {
    const double a = p[i];
    const double b = p[i + 1];
    if (a != b && std::fabs(a - b) / std::max(a, b) < kPulseTimeTolerance) p[i + 1] = a;
  }
  for (int i = 0; i < 4; ++i) {
    if (p[i] > p[i + 1]) return ReportModelCheck(defs, model, kMessagePulseOrder);
  }
  return kOk;
}

int CheckGasfetModel(NetlistDefinitions& defs, SimModel& model) {
  // VMAX has the higher row, so this one test covers VBI as well.
  if (model.values.size() <= kGasfetVmaxRow) return kOk;
  // Equal values fail too: with VBI at 1, a VMAX of 0.95 passes and a VMAX of 1 is reported.
  if (model.values[kGasfetVmaxRow] >= model.values[kGasfetVbiRow]) {
    return ReportModelCheck(defs, model, kMessageGasfetVmax);
  }
  return kOk;
}
