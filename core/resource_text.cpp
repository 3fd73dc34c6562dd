/*
 * Loads message texts as copies of string table entries, so replacing a leading percent sign
 * leaves the table itself unchanged.
 */
#include "core/resource_text.h"

#include "core/string_table.h"

std::string LoadResourceText(int id) {
  std::string text = StringText(id);
  if (text.size() >= 2 && text[0] == '%' && (text[1] == 'E' || text[1] == 'W')) text[0] = '#';
  return text;
}

std::string LoadResourceString(int id) { return StringText(id); }

std::string GetMessageText(int id) { return LoadResourceText(id); }
