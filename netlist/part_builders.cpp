/*
 * Connects the netlist build's dispatch table to the code that makes device records. The one
 * function hands SetComponentBuilder a function pointer for each part kind it covers, so the build
 * reaches a builder through its kind instead of calling it by name. The behavioural source,
 * converter, interface and transmission line builders are not installed here.
 */
#include "netlist/part_builders.h"

#include "netlist/netlist_build_dispatch.h"
#include "netlist/poly_sources.h"
#include "netlist/subcircuit_expansion.h"

void InstallPartBuilders() {
  SetComponentBuilder(PartBuilder::kResistor, &BuildResistor);
  SetComponentBuilder(PartBuilder::kCapacitor, &BuildCapacitor);
  SetComponentBuilder(PartBuilder::kInductor, &BuildInductor);
  SetComponentBuilder(PartBuilder::kTransformer, &BuildTransformer);
  SetComponentBuilder(PartBuilder::kCoupling, &BuildCoupling);
  SetComponentBuilder(PartBuilder::kIndependentSource, &BuildIndependentSource);
  SetComponentBuilder(PartBuilder::kPulseSource, &BuildPulseSource);
  SetComponentBuilder(PartBuilder::kSineSource, &BuildSineSource);
  SetComponentBuilder(PartBuilder::kUserSource, &BuildUserSource);
  SetComponentBuilder(PartBuilder::kDigitalLed, &BuildDigitalLed);
  SetComponentBuilder(PartBuilder::kSevenSegment, &BuildSevenSegment);
  SetComponentBuilder(PartBuilder::kLinearControlledSource, &BuildLinearControlledSource);
  SetComponentBuilder(PartBuilder::kDiode, &BuildDiode);
  SetComponentBuilder(PartBuilder::kBipolarTransistor, &BuildBipolarTransistor);
  SetComponentBuilder(PartBuilder::kMosfet, &BuildMosfet);
  SetComponentBuilder(PartBuilder::kJfet, &BuildJfet);
  SetComponentBuilder(PartBuilder::kGaAsFet, &BuildGaAsFet);
  SetComponentBuilder(PartBuilder::kSwitch, &BuildSwitch);
  SetComponentBuilder(PartBuilder::kVoltageSwitch, &BuildVoltageSwitch);
  SetComponentBuilder(PartBuilder::kCurrentSwitch, &BuildCurrentSwitch);
  SetComponentBuilder(PartBuilder::kPolySource, &BuildPolySource);
  // Goes to BuildCallInstance, whose name doesn't follow its kind as the other rows' builders do;
  // search for the kind, not the function name, when tracing such a part.
  SetComponentBuilder(PartBuilder::kModelDeviceInstance, &BuildCallInstance);
  SetComponentBuilder(PartBuilder::kOpamp, &BuildOpamp);
}
