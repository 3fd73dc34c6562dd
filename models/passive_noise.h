// The thermal noise of the resistive parts: circuit resistors (scaled by their model's NM) and
// the switches, each a current source of density sqrt(4 k T / R) across the part.
#pragma once

#include "engine/device_list_table.h"

class EngineState;

int AddResistorNoise(EngineState& state, DeviceList& list);
// Schematic switches, and the S and W switches.
int AddSchematicSwitchNoise(EngineState& state, DeviceList& list);
int AddControlledSwitchNoise(EngineState& state, DeviceList& list);
