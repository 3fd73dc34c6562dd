// The SPICE controlled sources E, F, G and H as polynomial sources: the value text of the part,
// a plain gain with its controlling nodes or source ("2 0 10", "VSENSE 5") or a polynomial
// ("POLY(2) 3 0 4 0 0 1 1"), becomes one PolySource device. Current-controlled sources name a
// voltage source whose branch row is known only once every part is built:
// ResolvePolyControlSources (netlist/device_links.h) binds them then.
#pragma once

#include <string>
#include <string_view>

struct BuilderCall;
struct DeviceRecord;
struct NetlistBuildState;
struct PolySource;
struct SchematicItem;

// The builder of the four kinds: the part's value text into a new PolySource. 0, or 15055
// after the message (the build has failed).
int BuildPolySource(const BuilderCall& call);

// Parses the text of the part (definition code 50 G, 51 F, 52 E, 53 H) into a new record of the
// POLY device list. 0 or 15055 after a message.
int ParsePolySource(NetlistBuildState& build, SchematicItem& part, int code, int outPlus, int outMinus, std::string_view text);

// A POLY source made by program code (an opamp's inner sources): `value` is the initial output,
// `owner` the device it belongs to; the arrays hold 6 inputs and 7 coefficients, zeroed. Null
// after memory ran out (reported).
PolySource* AddPolySourceDevice(NetlistBuildState& build, DeviceRecord* owner, int outPlus, int outMinus, int kind, int inputs,
                                int lastCoefficient, double value);

// The token readers of the value text; `pos` moves past what they read.
void SkipPolySeparators(std::string_view text, size_t& pos);
// The dimension after "POLY": digits followed by the end, a blank, ")" or ","; -1 when none.
int ReadPolyCount(std::string_view text, size_t& pos);
std::string ReadPolyNodeName(std::string_view text, size_t& pos);
// A controlling source name; it must begin with "V" (empty when it does not).
std::string ReadPolySourceName(std::string_view text, size_t& pos);
// One coefficient: a number, a braced expression, or nothing at the end. 0 or the message id
// (10798 for an expression without braces, else the value parser's code).
int ReadPolyCoefficient(std::string_view text, size_t& pos, double& value);
// An optional "+", an optional "-", digits and points, an optional exponent, then only a
// suffix of letters and digits.
bool IsPolyNumberText(std::string_view text);
