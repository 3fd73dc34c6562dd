// ADC converters in the digital engine: the convert pin is the device's one input; its outputs
// are the status pin, the over-range pin and the data bits, the most significant first. A rising
// edge of the convert pin (finally 1 now, finally 0 at the end of the last settled tick) asks for
// a conversion; the analog run makes it at the point it accepts there, from that point's
// voltages, and the outputs change after the model's delays (TPCS, TPSD, TPDS of the delay mode),
// never at the point's own tick: a digital change does not come back in the tick that made it.
#pragma once

#include <cstdint>

#include "digital/digital_engine.h"

// The code of an input voltage against a range (both measured from the ground pin) for n bits:
// round(input x 2^n / range), 2^n - 1 for a range of 0; a code below 0 or above 2^n - 1 is
// clamped and over range.
struct AdcCode {
  int64_t code = 0;
  bool overRange = false;
};
AdcCode AdcCodeOf(double input, double range, int bits);

// Notes a convert edge of an ADC device (its evaluation by the settle).
void NoteAdcConvertEdge(DigitalEngine& engine, int32_t device);

// An ADC with a pending convert request converts at the present tick (the accepted point's):
// the status pin goes to 1 after TPCS; with TPSD the data and over-range pins go to X then and
// take their values TPSD later (without it only a changed code is written); the status returns
// to 0 TPDS after the data. 0 or the queue's error.
int ConvertAdc(DigitalEngine& engine, int32_t device, double input, double range);

// The operating point: status 0 and over-range X, and the data X when the model has a TPSD,
// written into the present states.
void SetAdcOperatingPointStates(DigitalEngine& engine, int32_t device);

// The start of a run: no request, no code written. A rejected point forgets the requests its
// settle made (the retried point makes them again).
void ResetAdcDevices(DigitalEngine& engine);
void ClearAdcConvertRequests(DigitalEngine& engine);
