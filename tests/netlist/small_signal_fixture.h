// What the transfer-function and sensitivity tests share: the examples' decks with tight
// tolerances, run by the program (with its own dot commands) and by ngspice with control lines.
#pragma once

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "netlist/dot_commands.h"
#include "tests/netlist/text_circuit_fixture.h"
#include "tests/support/ngspice_reference.h"

// The deck without its .END line, so that statements can follow.
inline std::string DeckWithoutEnd(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  std::string out;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (EqualsNoCase(line, ".END")) continue;
    out += line + "\n";
  }
  return out;
}

// The same tolerances on both sides, so that operating points agree far below 1e-6.
constexpr const char* kSmallSignalOptions = ".OPTIONS RELTOL=1E-9 VNTOL=1E-12 ABSTOL=1E-18\n";

// Every line ngspice prints for the deck followed by the control lines.
inline std::vector<std::string> NgspiceControlOutput(const std::string& deck, const std::string& control) {
  std::vector<std::string> lines;
  const std::string path = WriteNgspiceDeck(DeckWithoutEnd(deck) + kSmallSignalOptions +
                                            ".control\nset numdgt=15\n" + control + ".endc\n.end\n");
  if (path.empty()) return lines;
  const std::string command = "ngspice -b " + path + " 2>/dev/null";
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char line[512];
    while (fgets(line, sizeof line, pipe) != nullptr) lines.emplace_back(line);
    pclose(pipe);
  }
  std::filesystem::remove(path);
  return lines;
}

class SmallSignalTest : public TextCircuitTest {
 protected:
  // The circuit's text: the deck with the tight tolerances.
  void UseDeck(const std::string& deck) { circuit_.textArea = DeckWithoutEnd(deck) + kSmallSignalOptions + ".END\n"; }

  // The program's own dot commands, so that .OPTIONS tightens the tolerances.
  ScopedOverride<DotCommandDispatch> real_commands_{DotCommandDispatcher(),
                                                                                  &DispatchDotCommand};
};
