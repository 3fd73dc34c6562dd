// Loading texts of the string table for use in messages.
#pragma once

#include <string>

// The text of a string id (empty when the table has none). A leading "%E" or "%W" becomes
// "#E" or "#W", so that the text can serve as a format without its error or warning mark
// acting as a conversion.
std::string LoadResourceText(int id);

// The text of a string id exactly as the table holds it (empty when the table has none).
std::string LoadResourceString(int id);

// The text of a message id, loaded as LoadResourceText does.
std::string GetMessageText(int id);
