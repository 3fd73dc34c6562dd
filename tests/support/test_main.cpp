// The main of every test program: the program's services are set up as the program sets them
// up, then the tests run.
#include <gtest/gtest.h>

#include "app/program_services.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  InstallProgramServices();
  return RUN_ALL_TESTS();
}
