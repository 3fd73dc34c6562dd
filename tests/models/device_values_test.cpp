/*
 * Changes the working values of a resistor and a capacitor and checks that CopyDeviceValues
 * restores the nominal ones they were added with.
 */
#include "models/device_values.h"

#include <gtest/gtest.h>

#include "tests/models/analog_circuit_fixture.h"

namespace {

using DeviceValuesTest = AnalogCircuitTest;

TEST_F(DeviceValuesTest, WorkingValuesTakeTheNominalOnes) {
  ResistorDevice& r = AddResistor(1, 0, 100.0);
  CapacitorDevice& c = AddCapacitor(1, 0, 1e-9);
  r.value = 120.0;
  c.value = 2e-9;
  CopyDeviceValues(run.deviceLists);
  EXPECT_EQ(r.value, 100.0);
  EXPECT_EQ(c.value, 1e-9);
}

}  // namespace
