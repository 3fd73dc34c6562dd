/*
 * Reads variables through getenv and copies each value out, because later changes to the
 * environment may invalidate the pointer getenv returns.
 */
#include "platform/system/environment.h"

#include <cstdlib>

std::optional<std::string> EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> NonEmptyEnvironmentValue(const char* name) {
  std::optional<std::string> value = EnvironmentValue(name);
  if (value && value->empty()) return std::nullopt;
  return value;
}
