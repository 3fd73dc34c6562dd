/*
 * Edits and searches a model library kept as a linked list of entries. Names arrive as typed text,
 * so both searches trim them first, and MakeUniqueName uses FindModel to decide whether a name is
 * taken. New entries come from the library's NewModelEntry; AddModel and CopyModel then fill them
 * in, or return null when none was made. The order of the offered types settles ties between equal
 * counts and also the order of the SPICE text.
 */
#include "libraries/models/model_library_edits.h"

#include <algorithm>

#include "core/case_compare.h"
#include "core/text_compare.h"
#include "engine/simulation_options.h"
#include "expr/constant_expression.h"
#include "models/model_library_file.h"
#include "models/model_type_params.h"
#include "models/model_type_table.h"
#include "models/model_type_validation.h"
#include "models/model_type_value_text.h"
#include "netlist/model_text_writer.h"
#include "plots/open_analysis.h"

namespace {

// Cuts only spaces and tabs, at both ends; text made of nothing else comes back empty.
// StoreParamValue uses it for typed values too.
std::string TrimmedModelName(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

bool IsModelNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("$%*+-/_").find(c) != std::string_view::npos;
}

}  // namespace

const std::vector<int>& OfferedModelTypes() {
  static const std::vector<int> types = [] {
    std::vector<int> made;
    for (int type = 0; type <= kModelBsim3P; ++type) {
      if (ModelTypeOf(type).domain == kModelDomainAnalog) made.push_back(type);
    }
    return made;
  }();
  return types;
}

int TypeWithMostModels(const ModelLibrary& library) {
  int best = 0;
  // Lower than a count of zero, so the first offered type is taken even without models. Only a
  // higher count replaces it: counts 2, 5, 5 give the second type.
  int most = -1;
  for (int type : OfferedModelTypes()) {
    const int count = library.CountModelsOfKind(type);
    if (count > most) {
      most = count;
      best = type;
    }
  }
  return best;
}

// Only the searched text is trimmed; stored names are compared as they stand. Empty text therefore
// matches an entry whose name is empty.
ModelEntry* FindModel(const ModelLibrary& library, std::string_view name, int type) {
  const std::string wanted = TrimmedModelName(name);
  if (wanted.size() > kModelNameLimit) return nullptr;
  for (ModelEntry* m = library.entries.head; m != nullptr; m = m->next) {
    if (m->type == type && EqualsNoCase(m->name, wanted)) return m;
  }
  return nullptr;
}

ModelEntry* FindModelMatching(const ModelLibrary& library, std::string_view pattern, int type) {
  const std::string wanted = TrimmedModelName(pattern);
  if (wanted.size() > kModelNameLimit) return nullptr;
  for (ModelEntry* m = library.entries.head; m != nullptr; m = m->next) {
    if (m->type == type && WildcardCompare(wanted.c_str(), m->name.c_str()) == 0) return m;
  }
  return nullptr;
}

// Works byte by byte after the trim and does not shorten long names: " BC 547" becomes "BC_547".
// Empty text stays empty.
void MakeValidName(std::string& text) {
  text = TrimmedModelName(text);
  for (char& c : text) {
    if (!IsModelNameCharacter(c)) c = '_';
  }
}

// The counter is added to the base, not to the last try: with "D1" taken come "D11", then "D12". A
// taken name of 23 characters restarts from "new" while the counter runs on. A longer name comes
// back unchanged, since FindModel finds nothing for it.
void MakeUniqueName(const ModelLibrary& library, std::string& name, int type) {
  std::string base = name;
  int counter = 0;
  while (FindModel(library, name, type) != nullptr) {
    if (name.size() < kModelNameLimit) {
      name = base + std::to_string(++counter);
    } else {
      name = base = "new";
    }
  }
}

ModelEntry* AddModel(ModelLibrary& library, int type) {
  ModelEntry* m = library.NewModelEntry(type);
  if (m == nullptr) return nullptr;
  const ModelTypeInfo& info = ModelTypeOf(type);
  m->values.resize(static_cast<size_t>(info.libraryCount));
  for (int row = 0; row < info.libraryCount; ++row) m->values[static_cast<size_t>(row)] = info.params[row].defaultValue;
  return m;
}

int StoreParamValue(ModelLibrary& library, ModelEntry& model, int index, std::string_view text) {
  const ModelTypeInfo& info = ModelTypeOf(model.type);
  if (index < 0 || index >= info.libraryCount || static_cast<size_t>(index) >= model.values.size()) return 0;
  const std::string typed = TrimmedModelName(text);
  double value = 0.0;
  // The word is accepted only where the default itself is NotGivenValue; for other parameters it
  // goes to the parser like any typed text. Both paths then pass the same validation.
  if (info.params[index].defaultValue == NotGivenValue && EqualsNoCase(typed, "undefined")) {
    value = NotGivenValue;
  } else {
    int error = 0;
    value = ParseValueEx(typed, &error, FieldExpressionContext());
    if (error != 0) return 0;
  }
  const ModelCheckReport report;
  if (ValidateModelParameter(&report, model.type, index, value, {}, false) != 0) return 0;
  double& stored = model.values[static_cast<size_t>(index)];
  if (value == stored) return 0;
  // A change below the shown precision is stored without marking the library.
  if (FormatModelValue(value) != FormatModelValue(stored)) library.modified = true;
  stored = value;
  return 1;
}

ModelEntry* CopyModel(ModelLibrary& target, const ModelEntry& source, bool same_library) {
  std::string name = source.name;
  // 18 characters plus the 5 of "_copy" make 23, exactly the name limit, so FindModel can still
  // find the copy.
  if (same_library) name = name.substr(0, 18) + "_copy";
  const std::vector<double> values = source.values;
  const std::string memo = source.memo;
  ModelEntry* made = target.NewModelEntry(source.type);
  if (made == nullptr) return nullptr;
  made->values = values;
  made->memo = memo;
  // Emptied first so that the new entry's own name cannot make the wanted name look taken.
  made->name.clear();
  MakeUniqueName(target, name, source.type);
  made->name = name;
  return made;
}

std::string ModelLibrarySpiceText(const ModelLibrary& library, const std::string& file_name,
                                  const std::string& company, const std::string& user,
                                  const std::string& date_line) {
  const int width = OptionSettingsWidth();
  std::string text = "*****\r\n* " + file_name + " " + company + " " + user + "\r\n";
  if (!date_line.empty()) text += "* " + date_line + "\r\n";
  text += "*****\r\n";
  for (int type : OfferedModelTypes()) {
    for (const ModelEntry* m = library.entries.head; m != nullptr; m = m->next) {
      if (m->type != type || m->name.empty()) continue;
      if (!m->memo.empty()) text += "*** " + m->memo + "\r\n";
      std::string statement =
          WriteModelStatement(type, kWritePlusContinuation, width, m->values, m->name, {}, {});
      // Carriage returns go first, so the loop below turns both "\n" and "\r\n" into a single
      // "\r\n" without doubling the return.
      statement.erase(std::remove(statement.begin(), statement.end(), '\r'), statement.end());
      // Lines end as the file's lines do.
      std::string lines;
      for (char c : statement) lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
      text += lines + "\r\n";
    }
  }
  return text;
}
