// The user and company names that print titles show, read from the INI file "QX6.INI" in the
// user's config folder (section "Quanterel", keys "UserName" and "CompanyName"). The program
// never writes them.
#pragma once

#include <string>

extern std::string UserName;
extern std::string CompanyName;

// Reads both names; each is empty when the file, the section or the key is missing.
void ReadUserNamesFromIni();
