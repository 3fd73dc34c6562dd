// The optional nodes of a subckt component's package: the names of the OPTIONAL: list of its
// .SUBCKT line (found in NOM.LIB and the libraries it names), offered after the component's own
// pins when the package's pins are assigned.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct PackageEntry;

// A name of this many characters or more ends the list.
constexpr size_t kOptionalNameLimit = 50;

// The node names of the OPTIONAL: list of an upper-case .SUBCKT line ("OPTIONAL: DPWR=$G_DPWR
// DGND=$G_DGND" gives DPWR and DGND); the list ends at PARAMS: or TEXT:, at an empty or too long
// name, or at a name without "=". Empty for a line that is not a .SUBCKT line or has no list.
std::vector<std::string> OptionalNodeNames(std::string_view line);

// For a package of a subckt component: its further names become the optional nodes of the
// component's .SUBCKT line; cleared first, and left empty when the subcircuit is not found.
void ImportOptionalPins(PackageEntry& package);
