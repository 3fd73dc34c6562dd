/*
 * Keeps one program-wide rewiring pointer, null until set; it is neither owned nor deleted here.
 */
#include "circuit/schematic_rewiring.h"

namespace {

SchematicRewiring*& InstalledRewiring() {
  static SchematicRewiring* rewiring = nullptr;
  return rewiring;
}

}  // namespace

SchematicRewiring* InstalledSchematicRewiring() { return InstalledRewiring(); }

void SetSchematicRewiring(SchematicRewiring* rewiring) { InstalledRewiring() = rewiring; }
