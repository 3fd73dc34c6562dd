// The windowed program's entry point: the process's Qt application, then the program's
// application object, which starts the program, runs its message loop and ends it. The program's
// own entry point (app/main.cpp) becomes this program whenever windows may be needed; a batch
// run started here where no display exists still runs headless.
#include <string>
#include <vector>

#include "app/headless_batch.h"
#include "app/ui/quanterel_app.h"
#include "core/heap_pages.h"
#include "platform/ui/event_application.h"

int main(int argc, char** argv) {
  PrepareHeapForLargePages();
  if (std::vector<std::string> arguments(argv + 1, argv + argc); IsBatchCommandLine(arguments) && !DisplayAvailable()) {
    return RunHeadlessBatch(arguments);
  }
  EventApplication qt(argc, argv);
  // Qt has taken its own options out of argv; the rest is the program's command line.
  std::vector<std::string> arguments(argv + 1, argv + argc);
  CQuanterelApp app(std::move(arguments));
  return app.Run();
}
