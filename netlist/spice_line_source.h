// The one reader of SPICE text: a stack of line sources (the circuit's own text at level 0,
// nested include files above it) and the logical-line assembler that joins continuation lines
// and removes comments. Every source is a CIO text stream whose whole text is held in memory
// (a disk file is read once, an open window's text is taken as it stands), so a line of any
// length is read whole.
#pragma once

#include <array>
#include <string>

#include "core/text_stream.h"

// Sources: the circuit's text and 14 nested include files.
constexpr int kLineSourceCount = 15;

// ReadSpiceLogicalLine flags.
constexpr int RawLogicalLines = 0x1;      // keep line breaks, comments and continuation marks
constexpr int kDotStatementsOnly = 0x2;   // a statement that does not begin with "." reads as empty
constexpr int kKeepCommentLines = 0x4;    // with RawLogicalLines: the "*" comment lines stay too

struct NetlistBuildState;
struct NetlistDefinitions;

// The open sources of one read: each read (a text pass, an expansion reading a body or a library
// file) works in the stack its build owns.
struct LineSourceStack {
  std::array<CIO, kLineSourceCount> sources;
  std::array<std::string, kLineSourceCount> names;  // the file path, or the circuit's title
  int level = -1;  // -1: no source open
};

// The source of the current level; source 0 when none is open.
CIO& CurrentLineSource(LineSourceStack& stack);
const CIO& CurrentLineSource(const LineSourceStack& stack);

// Opens level 0 on a text held in memory (the circuit's own text), read from its start; `name`
// names it in messages. Every other level is closed first.
void OpenCircuitLineSource(LineSourceStack& stack, const std::string& text, const std::string& name);

// The name of the current level's source (the include file's path, or the circuit's title).
const std::string& CurrentLineSourceName(const LineSourceStack& stack);

// Opens the include file as the next level: the name is resolved in the data directory and
// found without regard to case; an open window's text stands in for the file. 0, 15055 after
// "Too many .includes." (all sources in use; the stack is unchanged; the message goes to the
// window of `defs` when there is one) or the open error code (not shown; the stack is unchanged).
int PushIncludeSource(LineSourceStack& stack, const NetlistDefinitions* defs, const std::string& name);

// Closes the source of the current level and lowers the level.
void PopLineSource(LineSourceStack& stack);
// Pops every open level.
void PopAllLineSources(LineSourceStack& stack);

// Whether the source has text left.
bool LineSourceHasMore(const CIO& source);

// While the current source has nothing left and an include file is open, the include file is
// closed and reading goes on in the source below; whether the source now read has text left.
bool SpiceReaderHasLine(LineSourceStack& stack);

// The 0-based line at which the last logical line read from the source began.
int StatementStartLine(const CIO& source);

// Reads the next logical line: a first line and every following line that begins with "+", "*"
// or ";". Without RawLogicalLines the statement is upper-cased, its blanks become spaces, "+"
// marks and comments are removed and it is trimmed; with it the "*" comment lines are blanked
// unless kKeepCommentLines is given too. 0, or 15055 after memory ran out (the build
// has failed, the source is closed).
int ReadSpiceLogicalLine(NetlistBuildState& build, CIO& source, std::string& out, int flags);

// ReadSpiceLogicalLine without flags.
int ReadStatement(NetlistBuildState& build, CIO& source, std::string& out);

// The blanking step of the assembler: every "*" comment line after a line feed (the line feed
// with it) becomes blanks; unless `keepMarks`, so do a "+" after a line feed and every ";"
// comment to the end of its line.
void JoinContinuationLines(std::string& text, bool keepMarks);

// Records the file and the 0-based line of the statement being read in the definitions (none:
// nothing) as the place later messages and the error locator point at (the first place
// recorded in a build stays); `included` tells a place in an include file from one in the
// circuit's own text.
void SetSpiceErrorPosition(NetlistDefinitions* defs, const std::string& name, int line, bool included = false);
// The same for the statement just read from the current source of the stack.
void SetSpiceErrorPositionOfCurrentStatement(NetlistDefinitions* defs, const LineSourceStack& stack);
