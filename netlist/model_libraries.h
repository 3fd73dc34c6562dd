// The model libraries of a netlist build: a model that no scope of the circuit defines is looked
// for in the library files the circuit registered.
#pragma once

#include <string>

struct NetlistDefinitions;

// The row of the model found (appended to the model statement table), or -1.
int FindLibraryModel(NetlistDefinitions& defs, int type, const std::string& name);
