// Environment variables of the program's process.
#pragma once

#include <optional>
#include <string>

// The value of an environment variable; nothing when it is not set. A variable set to an empty
// text gives an empty text.
std::optional<std::string> EnvironmentValue(const char* name);

// The value of an environment variable when it is set and not empty; nothing otherwise.
std::optional<std::string> NonEmptyEnvironmentValue(const char* name);
