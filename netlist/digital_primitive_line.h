// U lines of a text circuit: one digital primitive, or an array of like primitives, declared in
// one statement:
//
//   U name type [(p1[, p2[, p3]])] power ground node... [timing model] [I/O model] [keyword=value...] [rest]
//
// The statement becomes one text part per primitive (an array gate ANDA(2,4) makes four AND
// parts named name, name__1, name__2, name__3), each bound to a library component of the
// primitive's kind with its counts and pins, with its pin nodes and its attributes (PART, POWER
// NODE, GROUND NODE, TIMING MODEL, I/O MODEL, MNTYMXDLY, IO_LEVEL and the kind's own texts). The
// digital netlist build reads these parts exactly as it reads placed digital components.
#pragma once

#include <string>
#include <vector>

class Circuit;
struct NetlistBuildState;

// Reads one U statement of the build's read (its tokens, token 0 the part name) into the
// circuit's parts. 0; 15055 after a message naming the statement or its part; 15002 when memory
// ran out (not shown).
int ParseDigitalPrimitive(NetlistBuildState& build, Circuit& circuit, const std::string& text,
                          const std::vector<std::string>& tokens, int scope);

