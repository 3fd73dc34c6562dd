#include "core/text_format.h"

#include <cstdio>

int VFormat(char* buffer, size_t size, const char* format, va_list args) {
  return std::vsnprintf(buffer, size, format, args);
}

std::string VFormatString(const char* format, va_list args) {
  // Most results fit the first try; a longer one is formatted again at its exact size.
  char first[512];
  va_list again;
  va_copy(again, args);
  const int length = VFormat(first, sizeof first, format, args);
  std::string result;  // stays empty on an encoding error
  if (length >= 0 && static_cast<size_t>(length) < sizeof first) {
    result.assign(first, static_cast<size_t>(length));
  } else if (length >= 0) {
    result.resize(static_cast<size_t>(length));
    VFormat(result.data(), result.size() + 1, format, again);
  }
  va_end(again);
  return result;
}

std::string StrSprintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string result = VFormatString(format, args);
  va_end(args);
  return result;
}
