/*
 * Turns a model into .MODEL text, either by formatting parameter values row by row or by reusing
 * the parameter text of a statement in the circuit's table. WriteModelStatementWithAko chooses the
 * source and hands library values and defaults to WriteModelStatement, which drops the parameters
 * that need not be shown and breaks the lines. The row number in the type's parameter table ties
 * values, texts and given flags together, so these must keep the same order. Nothing is kept
 * between calls.
 */
#include "netlist/model_text_writer.h"

#include "core/case_compare.h"
#include "engine/simulation_options.h"
#include "expr/expr_engine_values.h"
#include "models/model_library_file.h"
#include "models/model_type_table.h"
#include "models/model_type_value_text.h"
#include "netlist/definitions_context.h"
#include "netlist/model_statement.h"

namespace {

constexpr int kDefaultWidth = 80;

// Two not-given reals count as equal through a test of their own, beside the plain comparison. A
// state text is judged by its first character alone; an empty text stands as '\0' there and equals
// only an empty default.
bool EqualsDefault(const ModelParamInfo& param, double value, std::string_view text) {
  if (param.kind == kParamReal) {
    return value == param.defaultValue || (IsNotGivenValue(value) && IsNotGivenValue(param.defaultValue));
  }
  if (param.kind == kParamStateText) {
    const char first = text.empty() ? '\0' : text.front();
    return first == param.defaultText[0];
  }
  return text == param.defaultText;
}

void DefaultsOf(int type, std::vector<double>& values, std::vector<std::string>& texts) {
  const ModelTypeInfo& info = ModelTypeOf(type);
  values.assign(static_cast<size_t>(info.rowCount), 0.0);
  texts.assign(static_cast<size_t>(info.rowCount), std::string());
  for (int row = 0; row < info.rowCount; ++row) {
    values[static_cast<size_t>(row)] = info.params[row].defaultValue;
    texts[static_cast<size_t>(row)] = info.params[row].defaultText;
  }
}

}  // namespace

std::string WriteModelStatement(int type, int flags, int width, std::span<const double> values, std::string_view name,
                                std::span<const uint8_t> given, std::span<const std::string> texts,
                                std::span<const std::string> text_values) {
  const ModelTypeInfo& info = ModelTypeOf(type);
  if (width <= 0) width = kDefaultWidth;
  std::string out = ".MODEL " + std::string(name) + " " + info.spiceName + " (";
  size_t line_length = out.size();
  const size_t count = std::min(values.size(), static_cast<size_t>(info.rowCount));
  for (size_t i = 0; i < count; ++i) {
    const ModelParamInfo& param = info.params[i];
    const double value = values[i];
    const std::string_view value_text = i < text_values.size() ? std::string_view(text_values[i])
                                        : param.kind != kParamReal ? std::string_view(param.defaultText)
                                                                   : std::string_view();
    const bool has_text = i < texts.size() && !texts[i].empty();
    const bool at_default = EqualsDefault(param, value, value_text);
    if ((flags & kWriteEveryParam) == 0 && (param.flags & kParamAlwaysWritten) == 0 && at_default && !has_text) {
      continue;
    }
    // Rows past the end of `given` count as not given, while an empty `given` turns this filter
    // off even with the flag set.
    if ((flags & kWriteGivenOnly) != 0 && !given.empty() && (i >= given.size() || given[i] == 0)) continue;
    // A not-given real has no number to show, so only a text of its own can bring it out.
    if (param.kind == kParamReal && IsNotGivenValue(value)) {
      if (!has_text) continue;
    } else if ((param.flags & kParamInModelText) == 0 && !has_text && (flags & kWriteEveryParam) == 0) {
      continue;
    }
    const std::string formatted = FormatParamValue(type, static_cast<int>(i), value, value_text);
    std::string shown = formatted;
    if (has_text) {
      // A text that merely repeats the formatted value, or reads "undefined", drops the parameter
      // unless it is marked as always written.
      if ((param.flags & kParamAlwaysWritten) == 0 &&
          (EqualsNoCase(texts[i], formatted) || EqualsNoCase(texts[i], "undefined"))) {
        continue;
      }
      shown = texts[i];
    }
    const std::string item = std::string(param.name) + "=" + shown + " ";
    // The count includes each item's trailing blank: at width 80 with 75 used, "BF=100 " makes 82
    // and moves to a new line, where "+ " brings the new count to 9. The test for a blank keeps
    // the first item behind the opening parenthesis. An item wider than the line is still written
    // whole.
    if (line_length + item.size() > static_cast<size_t>(width) && out.back() == ' ') {
      out.pop_back();
      if ((flags & kWritePlusContinuation) != 0) {
        out += "\r\n+ ";
        line_length = item.size() + 2;
      } else {
        out += "\r\n";
        line_length = item.size();
      }
    } else {
      line_length += item.size();
    }
    out += item;
  }
  // Removes the last item's blank; when no item was written the text ends in "(" and closes as "(
  // )".
  if (out.back() == ' ') out.pop_back();
  if (out.back() == '(') out.push_back(' ');
  out.push_back(')');
  return out;
}

std::string WriteModelStatementWithAko(const NetlistDefinitions& defs, int type, int width, std::string_view name,
                                       const ModelEntry* library_entry, bool continuation,
                                       std::string* source_file, std::string* comment) {
  const std::string upper = UpperCased(name);
  int row = FindModelStatementUpScopes(defs, type, kCircuitScope, upper);
  if (row < 0 && type == kModelLateralPnp) row = FindModelStatementUpScopes(defs, kModelPnp, kCircuitScope, upper);
  const int flags = continuation ? kWritePlusContinuation : 0;
  if (row >= 0) {
    // The stored text goes out with the line breaks it already has; `width` and `flags` play no
    // part in this branch.
    const ModelStatement& statement = defs.modelStatements[static_cast<size_t>(row)];
    std::string out = ".MODEL " + statement.name + " ";
    if (statement.akoName) out += "AKO:" + *statement.akoName + " ";
    out += ModelTypeOf(type).spiceName;
    out += " (";
    std::string params = statement.paramText;
    while (!params.empty() && (params.back() == '\n' || params.back() == '\r')) params.pop_back();
    out += params;
    // A parameter text that ends in a comment line gets its parenthesis on a line of its own.
    const size_t last_break = params.rfind('\n');
    // On the comment's own line the ")" would be part of the comment. In "BF=100\n*x" the line
    // feed is at 6 and the star at 7, so "\r\n+)" follows; a star further along the line does not
    // count.
    if (last_break != std::string::npos && params.find('*', last_break) == last_break + 1) out += "\r\n+";
    out += ")";
    if (source_file != nullptr) *source_file = statement.source.fileName;
    if (comment != nullptr) *comment = statement.comment;
    return out;
  }
  // From here on `source_file` is left untouched, and `comment` too without a library entry, so
  // callers must set them beforehand.
  if (library_entry != nullptr) {
    if (comment != nullptr) *comment = library_entry->memo;
    const size_t count = std::min(library_entry->values.size(), static_cast<size_t>(ModelTypeOf(type).libraryCount));
    return WriteModelStatement(type, flags, width, std::span<const double>(library_entry->values.data(), count), upper, {},
                               {});
  }
  std::vector<double> values;
  std::vector<std::string> texts;
  DefaultsOf(type, values, texts);
  // With every row at its default and no replacing texts, only parameters marked as always written
  // can appear.
  return WriteModelStatement(type, flags, width, values, upper, {}, {}, texts);
}

// The search runs backwards so that the last match wins, and the keyword must start in the first
// column. An empty list gives -1, so a caller that inserts at the result needs at least one line.
int FindTextEndLine(const std::vector<std::string>& lines, bool schematic) {
  const int last = static_cast<int>(lines.size()) - 1;
  if (schematic) return last;
  for (int i = last; i >= 0; --i) {
    const std::string& line = lines[static_cast<size_t>(i)];
    if (line.size() >= 4 && EqualsNoCase(line.substr(0, 4), ".end") && (line.size() == 4 || (line[4] != 's' && line[4] != 'S'))) {
      return i;
    }
  }
  return last;
}

int OptionSettingsWidth() {
  SimulationOptionValues options;
  ExprEngineValues values;
  int32_t method_in_use = 0;
  ReadSimulationOptions(options, values, method_in_use);
  return options.WIDTH;
}
