// The dot commands of a text circuit (.TRAN, .PRINT, .OPTIONS, .INC, .PARAM ...): the text pass
// hands every statement that begins with a point to DispatchDotCommand, its tokens already in
// StatementTokens().
#pragma once

#include <string>

class Circuit;

// 0, or an error code after the failure was reported.
int DispatchDotCommand(Circuit& circuit, const std::string& line);
