// The program's string table: every message and text the program shows, chosen by id.
// The texts are authored in data/strings/*.txt (one file per subsystem or topic).
#pragma once

#include <string>

// The text of a string id, or null when the table has no such id.
const char* FindStringText(int id);

// The text of a string id, or an empty string when the table has no such id.
std::string StringText(int id);
