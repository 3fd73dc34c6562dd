// The program's entry point. A batch run where no display exists runs here, headless, in a
// process that never loads the window system's libraries (their loading and relocation would
// cost a small circuit's batch more than its run). Every other start becomes the windowed
// program (app/ui/main.cpp), which lies beside this one; so does a batch without a display that
// asks for printing, drawing its pages offscreen.
#include <cstdlib>
#include <string>
#include <vector>

#include "app/headless_batch.h"
#include "app/windowed_program.h"
#include "core/heap_pages.h"

int main(int argc, char** argv) {
  PrepareHeapForLargePages();
  if (std::vector<std::string> arguments(argv + 1, argv + argc); IsBatchCommandLine(arguments) && !DisplayAvailable()) {
    if (!BatchAsksForPrinting(arguments)) return RunHeadlessBatch(arguments);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  return StartWindowedProgram(argv);
}
