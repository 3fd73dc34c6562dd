// Build-time tool: turns the readable demonstrations (data/demo.txt, whose form is described at
// its top) into the program's demonstration script.
//
//   make_demo_script SOURCE OUTPUT
//
// Each demonstration begins at a marker that is its Help menu command (17820 to 17835), each
// marker once. Any fault fails the build with the line it was found on.
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/demo_script.h"
#include "app/demo_script_text.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_demo_script SOURCE OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << argv[1] << ": cannot be read\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<uint8_t> commands;
  std::string error;
  if (!AssembleDemoScript(text.str(), commands, error)) {
    std::cerr << argv[1] << ": " << error << "\n";
    return 1;
  }
  std::set<int> seen;
  for (const int marker : ListDemoScriptMarkers(commands)) {
    if (marker < 17820 || marker > 17835 || !seen.insert(marker).second) {
      std::cerr << argv[1] << ": marker " << marker << " is no demonstration command or comes twice\n";
      return 1;
    }
  }
  if (seen.empty()) {
    std::cerr << argv[1] << ": no demonstration\n";
    return 1;
  }
  const std::vector<uint8_t> file = MakeDemoScriptFile(commands);
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  if (!out) {
    std::cerr << argv[2] << ": cannot be written\n";
    return 1;
  }
  return 0;
}
