// SchematicRewiring: what node numbering needs of the schematic editor before it numbers a
// schematic whose wires changed: the wires put in their canonical form (split where a
// connection meets them, collinear pieces merged). The schematic editor implements it
// (editors/drawing/wire_rewiring.h) and the program installs it at start-up; without one, the
// wires are numbered as they are.
#pragma once

class Circuit;

class SchematicRewiring {
 public:
  virtual ~SchematicRewiring() = default;
  // `request_was_3`: the request asked for the third pass (after a paste or a region move).
  virtual void Rewire(Circuit& circuit, bool request_was_3) = 0;
};

// The installed rewiring (null: none) and installing it.
SchematicRewiring* InstalledSchematicRewiring();
void SetSchematicRewiring(SchematicRewiring* rewiring);
