// The opamp models the designer offers for an active filter: every opamp (OPA) model the model
// libraries hold, with the global include file's definitions in force.
#pragma once

#include <string>
#include <vector>

// The names in the order the library search finds them (not sorted); none when the libraries
// cannot be read (the search reports its own faults).
std::vector<std::string> OpampModelNames();
