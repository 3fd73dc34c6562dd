// The program's entry point. The windows of the program are not built yet: until the main
// window exists, starting the program says so plainly instead of opening an empty shell.
#include <cstdio>

#include "core/string_table.h"

int main(int, char**) {
  std::printf("%s: the program's windows are not built yet. The headless core and its tests are.\n",
              StringText(5356).c_str());
  return 0;
}
