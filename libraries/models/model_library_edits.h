// What the model library window does to its library on the headless side: the types it offers,
// finding a model by name or pattern, names made valid and unique, storing a typed parameter
// value, copying a model, and writing the library as SPICE text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct ModelEntry;
struct ModelLibrary;

constexpr size_t kModelNameLimit = 23;
constexpr size_t kModelMemoLimit = 41;

// The analog types the window offers, in type order: 0 to 17, then 32 to 37.
const std::vector<int>& OfferedModelTypes();
// The offered type with the most models; the lower type on equal counts (0 for an empty library).
int TypeWithMostModels(const ModelLibrary& library);

// The first model of the type whose trimmed name equals the text, ASCII case ignored; a name of
// 24 characters or more finds nothing.
ModelEntry* FindModel(const ModelLibrary& library, std::string_view name, int type);
// The same with the pattern of WildcardCompare.
ModelEntry* FindModelMatching(const ModelLibrary& library, std::string_view pattern, int type);

// Trims the text and replaces every character that may not stand in a name by "_".
void MakeValidName(std::string& text);
// Makes the name unique among the type's models of the library: base1, base2...; "new" when the
// name is already 23 characters long.
void MakeUniqueName(const ModelLibrary& library, std::string& name, int type);

// A new model of the type with every parameter at its default; marks the library modified.
ModelEntry* AddModel(ModelLibrary& library, int type);
// Stores the typed text into parameter `index` of the model: "undefined" (for a parameter whose
// default is undefined) or a value; a value the type refuses is not stored (its message shown).
// 1 when the value changed; the library is marked modified only when the shown text changed.
int StoreParamValue(ModelLibrary& library, ModelEntry& model, int index, std::string_view text);
// Copies the model (values and memo) into the target library under its own name, or, within the
// same library, the name cut to 18 characters with "_copy"; the name is made unique there.
ModelEntry* CopyModel(ModelLibrary& target, const ModelEntry& source, bool same_library);

// The library as SPICE text: a header of the file's name, company and user, the date line when
// `date_line` is not empty, then each named model of each offered type with its memo as a
// comment and its .MODEL statement.
std::string ModelLibrarySpiceText(const ModelLibrary& library, const std::string& file_name,
                                  const std::string& company, const std::string& user,
                                  const std::string& date_line);
