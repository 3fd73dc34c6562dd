/*
 * Keeps one hook table for the program, empty until stages are installed.
 */
#include "netlist/netlist_build_hooks.h"

namespace {

NetlistBuildHooks& Hooks() {
  static NetlistBuildHooks hooks;
  return hooks;
}

}  // namespace

NetlistBuildHooks& BuildHooks() { return Hooks(); }

void ResetNetlistBuildHooks() { Hooks() = NetlistBuildHooks(); }
