// The device list of each component kind, and the per-kind flag bytes raised on those lists
// while a circuit is built. The component definition table names each kind's list; the engine's
// device lists know nothing of component kinds.
#pragma once

#include <cstdint>

class RunContext;

// The component definition whose device list also takes the flags of the lossy line list.
constexpr int kTransmissionLineDefinition = 15;

// The device list row of a component definition (from the component definition table), or -1
// when the definition has none (or is outside 0 to 135).
int DeviceListOfDefinition(int definition);

// OR the bits into flag A (or B) of the run's device list of the definition when it has one; the
// transmission line definition's bits also go to the lossy line list. Return the definition.
int SetDeviceTypeFlagA(RunContext& run, int definition, uint8_t bits);
int SetDeviceTypeFlagB(RunContext& run, int definition, uint8_t bits);

// Sets both flag bytes of every list of the run that a component definition owns to 1, and of the lossy
// line list, which shares the transmission line definition's flags.
void ResetDeviceTypeFlags(RunContext& run);
