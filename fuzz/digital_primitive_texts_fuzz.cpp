// The texts of LOGICEXP, PINDLY and CONSTRAINT primitives: the input's first byte chooses the
// kind, the rest is the text, read against a fixed set of pins. A text that reads is then run
// in a small circuit (sources on its inputs toggled for a few events), where its rules and
// assignments must stay within their records.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "digital/digital_event_run.h"
#include "digital/digital_run_preparation.h"
#include "digital/primitive_codes.h"
#include "digital/primitive_text.h"
#include "engine/time_event_queue.h"
#include "fuzz/fuzz_support.h"
#include "models/model_type_table.h"

namespace {

// Runs the primitive with sources on nodes 1..inputs and its outputs after them.
void RunPrimitive(int code, int inputs, int outputs, DigitalTextPrimitive record) {
  std::vector<DigitalDeviceSpec> specs;
  for (int n = 1; n <= inputs; ++n) {
    DigitalDeviceSpec source;
    source.code = kPrimitiveStim;
    source.outputs = {n};
    specs.push_back(source);
  }
  DigitalDeviceSpec device;
  device.code = code;
  device.modelType = kNoModelType;
  for (int n = 1; n <= inputs; ++n) device.inputs.push_back(n);
  for (int k = 1; k <= outputs; ++k) device.outputs.push_back(inputs + k);
  device.text = std::make_shared<DigitalTextPrimitive>(std::move(record));
  specs.push_back(device);

  DigitalEngine engine;
  TimeEventQueue queue;
  if (BuildDigitalRunTables(engine.tables, inputs + outputs, specs, DigitalStrengthLimits{}) != kOk) {
    fuzz::Fail("a primitive that read did not build");
  }
  engine.queue = &queue;
  queue.base.Set(0.0, 1e-6);
  SetDigitalTimeResolution(engine, 0.0, 1e-6);
  ConvertDigitalTimingToTicks(engine, DigitalTimingScale{});
  InitDigitalNodeStates(engine, true);
  // Each input toggles through 1, 0 and X at its own pace.
  for (int n = 1; n <= inputs; ++n) {
    const int levels[] = {3, 0, 4, 3};
    for (int k = 0; k < 4; ++k) {
      const auto tick = static_cast<uint32_t>(1000 * (k + 1) + 250 * n);
      (void)queue.ScheduleTimeEvent(tick, 63, 63, true, n, n, MakeState(levels[k], 63));
    }
  }
  const int rc = RunDigitalEvents(engine, 100000, nullptr);
  if (rc != kOk && rc != kErrorFailedToConverge) fuzz::Fail("the primitive's run failed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetForInput();
  if (size < 1) return 0;
  const int kind = data[0] % 3;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  PrimitivePins pins;
  PrimitiveTextError error;
  if (kind == 0) {
    pins.names = {"A", "B", "Y", "Z"};
    pins.inputs = 2;
    LogicExpPrimitive record;
    if (ParseLogicExpPrimitive(pins, text, record, error) == kOk) RunPrimitive(kPrimitiveLogicExp, 2, 2, record);
  } else if (kind == 1) {
    pins.names = {"A", "B", "EN", "REF", "Y", "Z"};
    pins.inputs = 2;
    pins.enables = 1;
    pins.references = 1;
    PinDelayPrimitive record;
    if (ParsePinDelayPrimitive(pins, text, record, error) == kOk) RunPrimitive(kPrimitivePinDelay, 4, 2, record);
  } else {
    pins.names = {"A", "B", "C"};
    pins.inputs = 3;
    ConstraintPrimitive record;
    if (ParseConstraintPrimitive(pins, text, record, error) == kOk) RunPrimitive(kPrimitiveConstraint, 3, 0, record);
  }
  return 0;
}
