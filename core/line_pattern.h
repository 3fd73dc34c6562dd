// Line patterns by name, as settings and circuit files write them: 1 Dash, 2 Dot, 3 DashDot,
// 4 DashDotDot; 0 is the solid line, which has no name.
#pragma once

#include <cstdint>
#include <string_view>

// Sets the code of a pattern name (compared without regard to case) and returns 1; any other
// text leaves the code unchanged and returns 0.
int ParseLinePattern(int32_t& code, std::string_view text);
int ParseLinePatternChar(uint8_t& code, std::string_view text);

// The name of a pattern code; null for the solid line and codes that have no name.
const char* LinePatternName(int32_t code);
