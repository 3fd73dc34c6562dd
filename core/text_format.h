// printf-style formatting into texts. Only texts of the string table (and literals of the code)
// are formats: user texts, file names and system error texts go in as arguments.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

// The bounded formatter: writes at most `size` bytes (the end of text included) into the buffer
// and returns the length the whole result would have, or a negative value on an encoding error.
int VFormat(char* buffer, size_t size, const char* format, va_list args);

// The whole formatted text, however long.
std::string VFormatString(const char* format, va_list args);
std::string StrSprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
