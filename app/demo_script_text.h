// The readable form of the demonstration script (data/demo.txt): one command a line, its name
// from the command table followed by its operands, numbers in decimal and texts in double quotes
// (\" and \\ inside). `#` starts a comment line. A demonstration begins at `marker ID`, ID its
// Help menu command. `say` with a false condition gets its three extra operands written as 0;
// `call MARKER` takes an optional argument text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Turns the readable form into command bytes. False with the line number and the fault in
// `error` ("line 12: ...").
bool AssembleDemoScript(const std::string& text, std::vector<uint8_t>& commands, std::string& error);

// The markers a script's text defines, in order.
std::vector<int> DemoScriptMarkers(const std::string& text);
