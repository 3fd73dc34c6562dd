// The main of every test program: the program's services are set up as the program sets them
// up, the program's data folder is the build's (the test programs do not sit beside it), then
// the tests run.
#include <gtest/gtest.h>

#include "app/program_services.h"
#include "platform/system/locations.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  InstallProgramServices();
  SetProgramDataDirectory(QNTR_DATA_DIR);
  return RUN_ALL_TESTS();
}
