// The tokens of the statement being read from a text circuit: the text pass fills the array
// before each statement, and every element-line and dot-command handler reads its tokens from
// it by index. One array serves the whole build.
#pragma once

#include "core/token_array.h"

CTokenArray& StatementTokens();
