// The user and company names that print titles show, read from the INI file "QX6.INI" in the
// user's config folder (section "Quanterel", keys "UserName" and "CompanyName"). The program
// never writes them.
#pragma once

#include "core/title_text.h"  // UserName, CompanyName

// Reads both names; each is empty when the file, the section or the key is missing.
void ReadUserNamesFromIni();
