#include "app/user_names_ini.h"

#include "core/case_compare.h"
#include "core/file_names.h"
#include "core/key_value_file.h"
#include "core/last_error.h"

void ReadUserNamesFromIni() {
  UserName.clear();
  CompanyName.clear();
  IOKEYS ini;
  if (ini.OpenReadPlain(ProgramDirPath("QX6.INI")) != 0) {
    ClearLastError();  // a missing INI file is no error
    return;
  }
  bool in_section = false;
  std::string line, key, value;
  for (;;) {
    if (ini.NextKeyLine(line) == 0) {
      if (line.empty()) break;  // the end of the file, or a read error
      in_section = EqualsNoCase(line, "[Quanterel]");
      continue;
    }
    if (!in_section) continue;
    SplitKeyValue(line, key, value);
    if (key == "USERNAME") UserName = value;
    if (key == "COMPANYNAME") CompanyName = value;
  }
  ini.Close();
  ClearLastError();
}
