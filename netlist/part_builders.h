// The part builders: one per kind of call of the netlist build's dispatch table, each turning
// the part being built into its device records. The dispatch table's rows name them in their
// builder column (netlist/netlist_build_dispatch.cpp); kinds whose builder is still missing
// fail with "... parts cannot be simulated yet.".
#pragma once

#include <string>
#include <string_view>

struct BuilderCall;
struct TimeSource;
struct NetlistBuildState;
struct NetlistDefinitions;
struct SchematicItem;
struct SimModel;

int BuildResistor(const BuilderCall& call);
int BuildCapacitor(const BuilderCall& call);
int BuildInductor(const BuilderCall& call);
int BuildTransformer(const BuilderCall& call);
int BuildCoupling(const BuilderCall& call);
int BuildIndependentSource(const BuilderCall& call);
// A pulse source (PUL model) or a sine source (SIN model; its RS joins the plus pin to the
// branch through a resistor and an internal node "<part>_plus").
int BuildPulseSource(const BuilderCall& call);
int BuildSineSource(const BuilderCall& call);
// A user-file source: its FILE is the main text, its EXPRESSION the waveform's label.
int BuildUserSource(const BuilderCall& call);
// The display parts' records (no device instance: they are only shown).
int BuildDigitalLed(const BuilderCall& call);
int BuildSevenSegment(const BuilderCall& call);
// The analog/digital interfaces: an O part's A/D interface, an N part's D/A interface with its
// two resistors.
int BuildAtoDInterface(const BuilderCall& call);
int BuildDtoAInterface(const BuilderCall& call);
// A DAC converter: a source at its code's fraction of its reference.
int BuildDacConverter(const BuilderCall& call);
// An ADC: its input, reference and ground pins; the digital tables take its other pins.
int BuildAdcConverter(const BuilderCall& call);
int BuildLinearControlledSource(const BuilderCall& call);
int BuildDiodeDevice(const BuilderCall& call);
int BuildBjtDevice(const BuilderCall& call);
int BuildMosfet(const BuilderCall& call);
int BuildJfetDevice(const BuilderCall& call);
int BuildGaAsFet(const BuilderCall& call);
int BuildSwitch(const BuilderCall& call);
int BuildVoltageSwitch(const BuilderCall& call);
int BuildCurrentSwitch(const BuilderCall& call);
// An opamp: one stage (level 1), three stages with two poles (level 2) or the macro of
// ordinary devices (level 3).
int BuildOpamp(const BuilderCall& call);
// A transmission line: ideal when its model or its value text gives ZO, TD, F or NL, else lossy
// (BuildLossyLine, with R, L, G, C and LEN).
int BuildTransmissionLine(const BuilderCall& call);
int BuildLossyLine(const BuilderCall& call, SimModel& model);

// The behavioural sources: function sources (codes 35, 37), table sources (39 to 42), Laplace
// sources (31 to 34, and the z-domain parts as 31 to 34 with their Z made exp(S / clock)) and
// frequency-table sources (43 to 46).
int BuildFunctionSource(const BuilderCall& call);
int BuildTableSource(const BuilderCall& call);
int BuildLaplaceSource(const BuilderCall& call);
int BuildLaplaceTableSource(const BuilderCall& call);
// A sample-and-hold source (code 135): its INPUT EXPR sampled every PERIOD, or whenever its
// SAMPLE EXPR is non-zero; one of the two must be given.
int BuildSampleAndHold(const BuilderCall& call);
// A z-domain text with every Z standing alone made (EXP(S/(clock))), the clock frequency being
// the part's CLOCK FREQUENCY; the SPICE netlist writer uses it too.
std::string ConvertLaplaceExpression(NetlistDefinitions* defs, SchematicItem& part, const std::string& text);

// The value text of a SPICE voltage or current source: [DC] value, AC magnitude [phase] and one
// waveform (PULSE, SIN, EXP, PWL, SFFM). 0, or 15055 after the message that ends the parse (the
// build has failed); the two warnings (STIMULUS, FILE in a PWL) let the parse go on.
int ParseStimulus(NetlistBuildState& build, TimeSource& source, std::string_view text, SchematicItem& part);

