// The component definition table: one row per definition code, 0 to 135, in code order.
#include "circuit/component_definition.h"

#include "circuit/attribute_names.h"
#include "engine/device_list_table.h"
#include "models/model_type_table.h"

namespace {

// Minus one lies outside the model type indices, so it cannot be mistaken for one. The 0 that
// array gates carry in the same column could be, so a caller that needs an array gate's model type
// has to go through GateBaseDefinition first. For BUFA, code 66, the flags 0x10002100 contain
// kDefinitionArrayGate and the pin layout is 58, so that function returns the BUF row, where
// kModelGateTiming stands. A row with kNoModel can still name a device list, as Battery and Switch
// do, so the absence of a model type says nothing about the device list column.
constexpr int32_t kNoModel = -1;
// An array gate takes its model type from the gate it repeats; its own word is 0.
constexpr int32_t kModelOfBaseGate = 0;

// Every row whose domain is digital or neither carries this marker, and so do some analog rows:
// NULL, Transformer, Short, Ground, Jumper, Tie and Blank. An analog domain therefore does not
// prove that a device list exists, and code that uses the column as an index has to test for -1
// first. The letter and the pin count do not settle it either: Transformer has the letter K, four
// pins and no list, while code 123 has the same letter, a pin count of 0 and
// kMutualInductanceList.
constexpr int32_t kNoDeviceList = -1;

using AttributeSlots = std::array<int16_t, kDefinitionAttributeSlots>;
using PromptSlots = std::array<int32_t, kDefinitionAttributeSlots>;

// The attribute lists that many digital rows share.
constexpr AttributeSlots kGateAttributes = {0, kAttrTimingModel, kAttrIoModel, kAttrMinTypMaxDelay,
                                            kAttrIoLevel, kAttrPowerNode, kAttrGroundNode};
// Prompts pair with kGateAttributes by slot number alone, so an insertion or swap has to be made
// in both arrays. Slot 1 pairs kAttrTimingModel with 19019, slot 2 pairs kAttrIoModel with 19020,
// and so on up to slot 6, kAttrGroundNode with 19024. Seven initialisers leave slots 7 and 8 at
// zero, which reads as empty. A change here reaches many rows: ADC, DAC, the single gates, array
// gates 66 to 73, the flip-flops, the delay line, NBTG and PBTG. The tristate array gates 86 to 93
// have empty lists and do not follow it.
constexpr PromptSlots kGatePrompts = {0, 19019, 19020, 19021, 19022, 19023, 19024};
// Serves PULLUP, PULLDN, DIGITAL LED, SEVEN SEGMENT and DIGITAL SWITCH. All five have kNoModel,
// and the list accordingly offers neither a timing model nor a delay choice. Leaving those out
// moves the others forward: kAttrIoModel is in slot 1 here but in slot 2 of kGateAttributes, and
// kAttrPowerNode is in slot 3 instead of 5. Code that wants a given attribute must therefore
// search for its id, as TypeAllowsAttribute does, and not rely on a fixed slot. For code 98 that
// search finds kAttrIoModel in slot 1 and returns false for kAttrTimingModel after all nine slots.
constexpr AttributeSlots kIoAttributes = {0, kAttrIoModel, kAttrIoLevel, kAttrPowerNode, kAttrGroundNode};
// The ids are those kGatePrompts uses for the same attributes; 19019 and 19021 are absent because
// the timing model and the delay choice are. Slot 0 is zero in both arrays, so these kinds have no
// main attribute for the netlist build to expand. DIGITAL STATE, code 130, needs one and therefore
// writes out its own lists: kAttrValue with 19044 in slot 0, followed by the same four attributes
// and prompts as here. A change to the shared four has to be repeated in that row by hand if the
// kinds are to stay alike.
constexpr PromptSlots kIoPrompts = {0, 19020, 19022, 19023, 19024};
// Fills all nine slots, counting the zero in slot 0, so one more attribute would not compile until
// kDefinitionAttributeSlots grows; a missing one would compile and silently leave an empty slot at
// the end. The twelve rows 101 to 112 share the list. Their flags 0x244003 contain
// kGateCountedOutputs (0x200000), kGateCountedInputs (0x40000) and kDigitalTwoCounts (0x4000): the
// first count in parentheses gives the inputs and the second the outputs, which is why the pin
// count column holds -1 for them.
constexpr AttributeSlots kPlaAttributes = {0, kAttrTimingModel, kAttrIoModel, kAttrFile, kAttrData,
                                           kAttrMinTypMaxDelay, kAttrIoLevel, kAttrPowerNode, kAttrGroundNode};
// Slots 3 and 4 are what this list adds to the gate prompts: 19010 for kAttrFile and 19032 for
// kAttrData. The entries after them are the gate ones moved two places back, so 19021 is in slot 5
// here and in slot 3 there. A prompt belongs to a slot of a kind, not to an attribute: kAttrData
// is asked for with 19032 here but with 19031 in kMemoryPrompts, and kAttrFile has 19010 here but
// 19059 in the subckt row. Looking up a prompt by attribute id alone would therefore give the
// wrong text for some kinds.
constexpr PromptSlots kPlaPrompts = {0, 19019, 19020, 19010, 19032, 19021, 19022, 19023, 19024};
// Unlike the three shared lists above, this one has a main attribute: kAttrData in slot 0, which
// the netlist build expands. In kPlaAttributes the same id is in slot 4 and is only listed for
// editing, so the order of entries carries meaning beyond display. There is no kAttrIoLevel, so
// TypeAllowsAttribute returns false for it with codes 113 and 114. The flags 0x2C400C of both rows
// contain counted outputs (0x200000), an Enable pin (0x80000), counted inputs (0x40000) and two
// counts (0x4000), so the pin count is again -1.
constexpr AttributeSlots kMemoryAttributes = {kAttrData, kAttrTimingModel, kAttrIoModel, kAttrFile,
                                              kAttrMinTypMaxDelay, kAttrPowerNode, kAttrGroundNode};
// Pairs slot by slot with kMemoryAttributes: 19031 asks for kAttrData in slot 0, and 19010 for
// kAttrFile in slot 3. The jump from 19021 to 19023 matches the absent kAttrIoLevel; adding that
// attribute means adding 19022 at the same position here. Only rows 113 and 114 use the pair. Like
// all rows they must keep their place in the table, because FindComponentDefinition uses the code
// as the array index and array gates name their base gate by code; the number written before each
// row is a comment that nothing checks.
constexpr PromptSlots kMemoryPrompts = {19031, 19019, 19020, 19010, 19021, 19023, 19024};

}  // namespace

// Columns: letter, domain, pin class, help id, device list, pin layout, model type, device-kind
// bits, pin count, display name, flags, attribute slots, prompt slots.
const std::array<ComponentDefinition, kComponentDefinitionCount> ComponentDefinitions = {{
    /*   0 */ {' ', 0, 0, 0, kNoDeviceList, 8401, kNoModel, 0, 0, "NULL", 0, {}, {19000}},
    /*   1 */ {'V', 0, 0, 6001, kIndependentSourceList, 8470, kNoModel, 0x28000, 2, "Battery", 0, {kAttrValue}, {19000}},
    /*   2 */ {'R', 0, 0, 6002, kResistorList, 8470, kModelResistor, 0x8001, 2, "Resistor", 0x1000000, {kAttrValue, kAttrFreq, kAttrModel}, {19040, 19045, 19002}},
    /*   3 */ {'L', 0, 0, 6003, kInductorList, 8470, kModelInductor, 0x8004, 2, "Inductor", 0x1000000, {kAttrValue, kAttrFreq, kAttrModel}, {19004, 19045, 19002}},
    /*   4 */ {'C', 0, 0, 6004, kCapacitorList, 8470, kModelCapacitor, 0x8002, 2, "Capacitor", 0x1000000, {kAttrValue, kAttrFreq, kAttrModel}, {19004, 19045, 19002}},
    /*   5 */ {'D', 0, 0, 6005, kDiodeList, 8480, kModelDiode, 0x8008, 2, "Diode", 0, {kAttrValue, kAttrModel}, {19041, 19001}},
    /*   6 */ {'Q', 0, 0, 6006, kBipolarTransistorList, 8420, kModelNpn, 0x10, 3, "NPN", 0, {kAttrValue, kAttrModel}, {19042, 19001}},
    /*   7 */ {'Q', 0, 0, 6007, kBipolarTransistorList, 8420, kModelPnp, 0x10, 3, "PNP", 0, {kAttrValue, kAttrModel}, {19042, 19001}},
    /*   8 */ {'M', 0, 0, 6008, kMosfetList, 8430, kModelPmos, 0x20, 4, "PMOS", 0, {kAttrValue, kAttrModel}, {19005, 19001}},
    /*   9 */ {'M', 0, 0, 6009, kMosfetList, 8430, kModelNmos, 0x20, 4, "NMOS", 0, {kAttrValue, kAttrModel}, {19005, 19001}},
    /*  10 */ {'K', 0, 0, 6010, kNoDeviceList, 8490, kNoModel, 0, 4, "Transformer", 0, {kAttrValue}, {19003}},
    /*  11 */ {'I', 0, 0, 6011, kIndependentSourceList, 8470, kNoModel, 0x8800, 2, "ISpice", 0, {kAttrValue}, {19050}},
    /*  12 */ {' ', 0, 0, 6012, kSwitchList, 8490, kNoModel, 0, 4, "Switch", 0, {kAttrValue}, {19046}},
    /*  13 */ {'V', 0, 0, 6013, kPulseSourceList, 8470, kModelPulseSource, 0x8100, 2, "Pulse source", 0, {0, kAttrModel}, {0, 19001}},
    /*  14 */ {' ', 0, 0, 0, kNoDeviceList, 8400, kNoModel, 0, 2, "Short", 0, {}, {}},
    /*  15 */ {'T', 0, 0, 6015, kIdealTransmissionLineList, 8635, kModelTransmissionLine, 0x2000, 4, "Tline", 0x1000000, {kAttrValue, kAttrModel}, {19047, 19002}},
    /*  16 */ {'U', 0, 0, 6016, kUserSourceList, 8470, kNoModel, 0x9000, 2, "User source", 0, {kAttrFile, kAttrExpression}, {19010, 0}},
    /*  17 */ {'V', 0, 0, 6017, kSineSourceList, 8470, kModelSineSource, 0x8400, 2, "Sine source", 0, {0, kAttrModel}, {0, 19001}},
    /*  18 */ {' ', 0, 0, 6018, kNoDeviceList, 8400, kNoModel, 0, 1, "Ground", 0, {}, {}},
    /*  19 */ {'X', 0, 0, 6019, kOpampList, 8460, kModelOpamp, 0x200, 5, "Opamp", 0, {0, kAttrModel}, {0, 19001}},
    /*  20 */ {' ', 0, 0, 6020, kNoDeviceList, 8400, kNoModel, 0, 2, "Jumper", 0, {}, {}},
    /*  21 */ {'I', 0, 0, 6021, kIndependentSourceList, 8470, kNoModel, 0, 2, "Isource", 0, {kAttrValue}, {19000}},
    /*  22 */ {'X', 2, 2, 6022, kNoDeviceList, 8510, kNoModel, 0, -1, "Macro", 0, {kAttrValue}, {19011}},
    /*  23 */ {'T', 0, 0, 6023, kNoDeviceList, 8400, kNoModel, 0, 1, "Tie", 0, {}, {}},
    /*  24 */ {'J', 0, 0, 6024, kJfetList, 8450, kModelPjf, 0x80, 3, "PJFET", 0, {kAttrValue, kAttrModel}, {19043, 19001}},
    /*  25 */ {'J', 0, 0, 6025, kJfetList, 8450, kModelNjf, 0x80, 3, "NJFET", 0, {kAttrValue, kAttrModel}, {19043, 19001}},
    /*  26 */ {'G', 0, 0, 6026, kLinearDependentSourceList, 8490, kNoModel, 0x4000, 4, "IofV", 0, {kAttrValue}, {19000}},
    /*  27 */ {'F', 0, 0, 6027, kLinearDependentSourceList, 8490, kNoModel, 0x4000, 4, "IofI", 0, {kAttrValue}, {19000}},
    /*  28 */ {'E', 0, 0, 6028, kLinearDependentSourceList, 8490, kNoModel, 0x4000, 4, "VofV", 0, {kAttrValue}, {19000}},
    /*  29 */ {'H', 0, 0, 6029, kLinearDependentSourceList, 8490, kNoModel, 0x4000, 4, "VofI", 0, {kAttrValue}, {19000}},
    /*  30 */ {'V', 0, 0, 6030, kIndependentSourceList, 8470, kNoModel, 0x8800, 2, "VSpice", 0, {kAttrValue}, {19050}},
    /*  31 */ {'G', 0, 0, 6031, kLaplaceFormulaSourceList, 8490, kNoModel, 0x4000, 4, "LFIofV", 0, {kAttrLaplace}, {19016}},
    /*  32 */ {'F', 0, 0, 6032, kLaplaceFormulaSourceList, 8490, kNoModel, 0x4000, 4, "LFIofI", 0, {kAttrLaplace}, {19016}},
    /*  33 */ {'E', 0, 0, 6033, kLaplaceFormulaSourceList, 8490, kNoModel, 0x4000, 4, "LFVofV", 0, {kAttrLaplace}, {19016}},
    /*  34 */ {'H', 0, 0, 6034, kLaplaceFormulaSourceList, 8490, kNoModel, 0x4000, 4, "LFVofI", 0, {kAttrLaplace}, {19016}},
    /*  35 */ {'G', 0, 0, 6035, kFunctionSourceList, 8470, kNoModel, 0xC000, 2, "NFI", 0, {kAttrValue, kAttrFreq, kAttrNoiseExpression}, {19013, 19045, 19056}},
    /*  36 */ {'Q', 0, 0, 6006, kBipolarTransistorList, 8500, kModelNpn, 0x10, 4, "NPN4", 0, {kAttrValue, kAttrModel}, {19042, 19001}},
    /*  37 */ {'E', 0, 0, 6037, kFunctionSourceList, 8470, kNoModel, 0xC000, 2, "NFV", 0, {kAttrValue, kAttrFreq}, {19012, 19045}},
    /*  38 */ {'Q', 0, 0, 6007, kBipolarTransistorList, 8500, kModelLateralPnp, 0x10, 4, "PNP4", 0, {kAttrValue, kAttrModel}, {19042, 19001}},
    /*  39 */ {'G', 0, 0, 6039, kTableSourceList, 8490, kNoModel, 0x4000, 4, "NTIofV", 0, {kAttrTable}, {19014}},
    /*  40 */ {'F', 0, 0, 6040, kTableSourceList, 8490, kNoModel, 0x4000, 4, "NTIofI", 0, {kAttrTable}, {19014}},
    /*  41 */ {'E', 0, 0, 6041, kTableSourceList, 8490, kNoModel, 0x4000, 4, "NTVofV", 0, {kAttrTable}, {19014}},
    /*  42 */ {'H', 0, 0, 6042, kTableSourceList, 8490, kNoModel, 0x4000, 4, "NTVofI", 0, {kAttrTable}, {19014}},
    /*  43 */ {'G', 0, 0, 6043, kLaplaceTableSourceList, 8490, kNoModel, 0x4000, 4, "LTIofV", 0, {kAttrFreq, kAttrKeyword}, {19015, 19038}},
    /*  44 */ {'F', 0, 0, 6044, kLaplaceTableSourceList, 8490, kNoModel, 0x4000, 4, "LTIofI", 0, {kAttrFreq, kAttrKeyword}, {19015, 19038}},
    /*  45 */ {'E', 0, 0, 6045, kLaplaceTableSourceList, 8490, kNoModel, 0x4000, 4, "LTVofV", 0, {kAttrFreq, kAttrKeyword}, {19015, 19038}},
    /*  46 */ {'H', 0, 0, 6046, kLaplaceTableSourceList, 8490, kNoModel, 0x4000, 4, "LTVofI", 0, {kAttrFreq, kAttrKeyword}, {19015, 19038}},
    /*  47 */ {' ', 0, 0, 6047, kNoDeviceList, 8401, kNoModel, 0, 0, "Blank", 0, {kAttrText}, {19036}},
    /*  48 */ {'B', 0, 0, 6048, kGaAsFetList, 8450, kModelGasfet, 0x40, 3, "GaAsFET", 0, {kAttrValue, kAttrModel}, {19043, 19001}},
    /*  49 */ {'X', 2, 2, 6049, kNoDeviceList, 8510, kNoModel, 0, -1, "subckt", 0, {kAttrName, kAttrFile, kAttrParams, kAttrTextParams}, {19009, 19059, 19034, 19037}},
    /*  50 */ {'G', 0, 0, 6050, kPolynomialSourceList, 8470, kNoModel, 0xC000, 2, "GIofV", 0, {kAttrValue}, {19017}},
    /*  51 */ {'F', 0, 0, 6051, kPolynomialSourceList, 8470, kNoModel, 0xC000, 2, "FIofI", 0, {kAttrValue}, {19018}},
    /*  52 */ {'E', 0, 0, 6052, kPolynomialSourceList, 8470, kNoModel, 0xC000, 2, "EVofV", 0, {kAttrValue}, {19017}},
    /*  53 */ {'H', 0, 0, 6053, kPolynomialSourceList, 8470, kNoModel, 0xC000, 2, "HVofI", 0, {kAttrValue}, {19018}},
    /*  54 */ {'N', 1, 2, 6054, kNoDeviceList, 8600, kModelDigitalInput, 0, 4, "N", 0x1000, {0, kAttrModel, kAttrIoModel, kAttrInitialState}, {0, 19001, 19020, 19039}},
    /*  55 */ {'O', 1, 2, 6055, kNoDeviceList, 8590, kModelDigitalOutput, 0, 3, "O", 0x1000, {0, kAttrModel, kAttrIoModel}, {0, 19001, 19020}},
    /*  56 */ {'U', 1, 2, 6056, kNoDeviceList, 8570, kModelAdcTiming, 0, -1, "ADC", 0x2020, kGateAttributes, kGatePrompts},
    /*  57 */ {'U', 1, 2, 6057, kNoDeviceList, 8580, kModelDacTiming, 0, -1, "DAC", 0x2020, kGateAttributes, kGatePrompts},
    /*  58 */ {'U', 1, 1, 6058, kNoDeviceList, 8410, kModelGateTiming, 0, 2, "BUF", 0x111000, kGateAttributes, kGatePrompts},
    /*  59 */ {'U', 1, 1, 6058, kNoDeviceList, 8410, kModelGateTiming, 0, 2, "INV", 0x111000, kGateAttributes, kGatePrompts},
    /*  60 */ {'U', 1, 1, 6058, kNoDeviceList, 8410, kModelGateTiming, 0, -1, "AND", 0x142001, kGateAttributes, kGatePrompts},
    /*  61 */ {'U', 1, 1, 6058, kNoDeviceList, 8410, kModelGateTiming, 0, -1, "NAND", 0x142001, kGateAttributes, kGatePrompts},
    /*  62 */ {'U', 1, 1, 6058, kNoDeviceList, 8410, kModelGateTiming, 0, -1, "OR", 0x142001, kGateAttributes, kGatePrompts},
    /*  63 */ {'U', 1, 1, 6058, kNoDeviceList, 8410, kModelGateTiming, 0, -1, "NOR", 0x142001, kGateAttributes, kGatePrompts},
    /*  64 */ {'U', 1, 1, 6058, kNoDeviceList, 8410, kModelGateTiming, 0, 3, "XOR", 0x121000, kGateAttributes, kGatePrompts},
    /*  65 */ {'U', 1, 1, 6058, kNoDeviceList, 8410, kModelGateTiming, 0, 3, "NXOR", 0x121000, kGateAttributes, kGatePrompts},
    /*  66 */ {'U', 1, 1, 6058, kNoDeviceList, 58, kModelOfBaseGate, 0, 0, "BUFA", 0x10002100, kGateAttributes, kGatePrompts},
    /*  67 */ {'U', 1, 1, 6058, kNoDeviceList, 59, kModelOfBaseGate, 0, 0, "INVA", 0x10002100, kGateAttributes, kGatePrompts},
    /*  68 */ {'U', 1, 1, 6058, kNoDeviceList, 60, kModelOfBaseGate, 0, 0, "ANDA", 0x10004100, kGateAttributes, kGatePrompts},
    /*  69 */ {'U', 1, 1, 6058, kNoDeviceList, 61, kModelOfBaseGate, 0, 0, "NANDA", 0x10004100, kGateAttributes, kGatePrompts},
    /*  70 */ {'U', 1, 1, 6058, kNoDeviceList, 62, kModelOfBaseGate, 0, 0, "ORA", 0x10004100, kGateAttributes, kGatePrompts},
    /*  71 */ {'U', 1, 1, 6058, kNoDeviceList, 63, kModelOfBaseGate, 0, 0, "NORA", 0x10004100, kGateAttributes, kGatePrompts},
    /*  72 */ {'U', 1, 1, 6058, kNoDeviceList, 64, kModelOfBaseGate, 0, 0, "XORA", 0x10002100, kGateAttributes, kGatePrompts},
    /*  73 */ {'U', 1, 1, 6058, kNoDeviceList, 65, kModelOfBaseGate, 0, 0, "NXORA", 0x10002100, kGateAttributes, kGatePrompts},
    /*  74 */ {'U', 1, 1, 6058, kNoDeviceList, 8410, kModelGateTiming, 0, -1, "AO", 0x144101, kGateAttributes, kGatePrompts},
    /*  75 */ {'U', 1, 1, 6058, kNoDeviceList, 8410, kModelGateTiming, 0, -1, "OA", 0x144101, kGateAttributes, kGatePrompts},
    /*  76 */ {'U', 1, 1, 6058, kNoDeviceList, 8410, kModelGateTiming, 0, -1, "AOI", 0x144101, kGateAttributes, kGatePrompts},
    /*  77 */ {'U', 1, 1, 6058, kNoDeviceList, 8410, kModelGateTiming, 0, -1, "OAI", 0x144101, kGateAttributes, kGatePrompts},
    /*  78 */ {'U', 1, 1, 6078, kNoDeviceList, 8410, kModelTristateGateTiming, 0, 3, "BUF3", 0x191000, kGateAttributes, kGatePrompts},
    /*  79 */ {'U', 1, 1, 6078, kNoDeviceList, 8410, kModelTristateGateTiming, 0, 3, "INV3", 0x191000, kGateAttributes, kGatePrompts},
    /*  80 */ {'U', 1, 1, 6078, kNoDeviceList, 8410, kModelTristateGateTiming, 0, -1, "AND3", 0x1C2001, kGateAttributes, kGatePrompts},
    /*  81 */ {'U', 1, 1, 6078, kNoDeviceList, 8410, kModelTristateGateTiming, 0, -1, "NAND3", 0x1C2001, kGateAttributes, kGatePrompts},
    /*  82 */ {'U', 1, 1, 6078, kNoDeviceList, 8410, kModelTristateGateTiming, 0, -1, "OR3", 0x1C2001, kGateAttributes, kGatePrompts},
    /*  83 */ {'U', 1, 1, 6078, kNoDeviceList, 8410, kModelTristateGateTiming, 0, -1, "NOR3", 0x1C2001, kGateAttributes, kGatePrompts},
    /*  84 */ {'U', 1, 1, 6078, kNoDeviceList, 8410, kModelTristateGateTiming, 0, 4, "XOR3", 0x1A1000, kGateAttributes, kGatePrompts},
    /*  85 */ {'U', 1, 1, 6078, kNoDeviceList, 8410, kModelTristateGateTiming, 0, 4, "NXOR3", 0x1A1000, kGateAttributes, kGatePrompts},
    /*  86 */ {'U', 1, 1, 6078, kNoDeviceList, 78, kModelOfBaseGate, 0, 0, "BUF3A", 0x10002100, {}, {}},
    /*  87 */ {'U', 1, 1, 6078, kNoDeviceList, 79, kModelOfBaseGate, 0, 0, "INV3A", 0x10002100, {}, {}},
    /*  88 */ {'U', 1, 1, 6078, kNoDeviceList, 80, kModelOfBaseGate, 0, 0, "AND3A", 0x10004100, {}, {}},
    /*  89 */ {'U', 1, 1, 6078, kNoDeviceList, 81, kModelOfBaseGate, 0, 0, "NAND3A", 0x10004100, {}, {}},
    /*  90 */ {'U', 1, 1, 6078, kNoDeviceList, 82, kModelOfBaseGate, 0, 0, "OR3A", 0x10004100, {}, {}},
    /*  91 */ {'U', 1, 1, 6078, kNoDeviceList, 83, kModelOfBaseGate, 0, 0, "NOR3A", 0x10004100, {}, {}},
    /*  92 */ {'U', 1, 1, 6078, kNoDeviceList, 84, kModelOfBaseGate, 0, 0, "XOR3A", 0x10002100, {}, {}},
    /*  93 */ {'U', 1, 1, 6078, kNoDeviceList, 85, kModelOfBaseGate, 0, 0, "NXOR3A", 0x10002100, {}, {}},
    /*  94 */ {'U', 1, 1, 6094, kNoDeviceList, 8520, kModelEdgeFlipFlopTiming, 0, 7, "JKFF", 0x2100, kGateAttributes, kGatePrompts},
    /*  95 */ {'U', 1, 1, 6094, kNoDeviceList, 8530, kModelEdgeFlipFlopTiming, 0, 6, "DFF", 0x2100, kGateAttributes, kGatePrompts},
    /*  96 */ {'U', 1, 1, 6096, kNoDeviceList, 8540, kModelGatedFlipFlopTiming, 0, 7, "SRFF", 0x2100, kGateAttributes, kGatePrompts},
    /*  97 */ {'U', 1, 1, 6096, kNoDeviceList, 8550, kModelGatedFlipFlopTiming, 0, 6, "DLTCH", 0x2100, kGateAttributes, kGatePrompts},
    /*  98 */ {'U', 1, 1, 6098, kNoDeviceList, 8650, kNoModel, 0, 1, "PULLUP", 0x102100, kIoAttributes, kIoPrompts},
    /*  99 */ {'U', 1, 1, 6098, kNoDeviceList, 8650, kNoModel, 0, 1, "PULLDN", 0x102100, kIoAttributes, kIoPrompts},
    /* 100 */ {'U', 1, 1, 6100, kNoDeviceList, 8410, kModelDelayLineTiming, 0, 2, "DLYLINE", 0x111000, kGateAttributes, kGatePrompts},
    /* 101 */ {'U', 1, 1, 6101, kNoDeviceList, 8410, kModelProgrammableLogicTiming, 0, -1, "PLAND", 0x244003, kPlaAttributes, kPlaPrompts},
    /* 102 */ {'U', 1, 1, 6101, kNoDeviceList, 8410, kModelProgrammableLogicTiming, 0, -1, "PLOR", 0x244003, kPlaAttributes, kPlaPrompts},
    /* 103 */ {'U', 1, 1, 6101, kNoDeviceList, 8410, kModelProgrammableLogicTiming, 0, -1, "PLXOR", 0x244003, kPlaAttributes, kPlaPrompts},
    /* 104 */ {'U', 1, 1, 6101, kNoDeviceList, 8410, kModelProgrammableLogicTiming, 0, -1, "PLNAND", 0x244003, kPlaAttributes, kPlaPrompts},
    /* 105 */ {'U', 1, 1, 6101, kNoDeviceList, 8410, kModelProgrammableLogicTiming, 0, -1, "PLNOR", 0x244003, kPlaAttributes, kPlaPrompts},
    /* 106 */ {'U', 1, 1, 6101, kNoDeviceList, 8410, kModelProgrammableLogicTiming, 0, -1, "PLNXOR", 0x244003, kPlaAttributes, kPlaPrompts},
    /* 107 */ {'U', 1, 1, 6101, kNoDeviceList, 8410, kModelProgrammableLogicTiming, 0, -1, "PLANDC", 0x244003, kPlaAttributes, kPlaPrompts},
    /* 108 */ {'U', 1, 1, 6101, kNoDeviceList, 8410, kModelProgrammableLogicTiming, 0, -1, "PLORC", 0x244003, kPlaAttributes, kPlaPrompts},
    /* 109 */ {'U', 1, 1, 6101, kNoDeviceList, 8410, kModelProgrammableLogicTiming, 0, -1, "PLXORC", 0x244003, kPlaAttributes, kPlaPrompts},
    /* 110 */ {'U', 1, 1, 6101, kNoDeviceList, 8410, kModelProgrammableLogicTiming, 0, -1, "PLNANDC", 0x244003, kPlaAttributes, kPlaPrompts},
    /* 111 */ {'U', 1, 1, 6101, kNoDeviceList, 8410, kModelProgrammableLogicTiming, 0, -1, "PLNORC", 0x244003, kPlaAttributes, kPlaPrompts},
    /* 112 */ {'U', 1, 1, 6101, kNoDeviceList, 8410, kModelProgrammableLogicTiming, 0, -1, "PLNXORC", 0x244003, kPlaAttributes, kPlaPrompts},
    /* 113 */ {'U', 1, 1, 6113, kNoDeviceList, 0, kModelRomTiming, 0, -1, "", 0x2C400C, kMemoryAttributes, kMemoryPrompts},
    /* 114 */ {'U', 1, 1, 6114, kNoDeviceList, 0, kModelRamTiming, 0, -1, "", 0x2C400C, kMemoryAttributes, kMemoryPrompts},
    /* 115 */ {'S', 0, 0, 6115, kVoltageSwitchList, 8630, kModelVoltageSwitch, 0, 4, "S", 0, {0, kAttrModel}, {0, 19001}},
    /* 116 */ {'W', 0, 0, 6116, kCurrentSwitchList, 8640, kModelCurrentSwitch, 0, 2, "W", 0, {kAttrRef, kAttrModel}, {19033, 19001}},
    /* 117 */ {'U', 1, 1, 6117, kNoDeviceList, 8410, kNoModel, 0, -1, "STIM", 0x204010, {kAttrFormat, kAttrCommand, kAttrIoModel, kAttrTimeStep, kAttrIoLevel, kAttrPowerNode, kAttrGroundNode}, {19025, 19026, 19020, 19027, 19022, 19023, 19024}},
    /* 118 */ {'U', 1, 1, 6118, kNoDeviceList, 8658, kModelBidirectionalGateTiming, 0, 3, "NBTG", 0, kGateAttributes, kGatePrompts},
    /* 119 */ {'U', 1, 1, 6119, kNoDeviceList, 8658, kModelBidirectionalGateTiming, 0, 3, "PBTG", 0, kGateAttributes, kGatePrompts},
    /* 120 */ {'U', 1, 1, 6120, kNoDeviceList, 8510, kModelGateTiming, 0, -1, "LOGICEXP", 0x244003, {kAttrLogic, kAttrTimingModel, kAttrIoModel, kAttrMinTypMaxDelay, kAttrIoLevel, kAttrPowerNode, kAttrGroundNode}, {19028, 19019, 19020, 19021, 19022, 19023, 19024}},
    /* 121 */ {'U', 1, 1, 6121, kNoDeviceList, 8510, kNoModel, 0, -1, "PINDLY", 0x248003, {kAttrPinDelay, kAttrIoModel, kAttrMinTypMaxDelay, kAttrIoLevel, kAttrPowerNode, kAttrGroundNode}, {19029, 19020, 19021, 19022, 19023, 19024}},
    /* 122 */ {'U', 1, 1, 6122, kNoDeviceList, 8510, kNoModel, 0, -1, "CONSTRAINT", 0x42001, {kAttrConstraint, kAttrIoModel, kAttrIoLevel, kAttrPowerNode, kAttrGroundNode}, {19030, 19020, 19022, 19023, 19024}},
    /* 123 */ {'K', 0, 0, 6123, kMutualInductanceList, 0, kModelCore, 0, 0, "K", 0x1000000, {kAttrInductors, kAttrCoupling, kAttrModel}, {19006, 19007, 19002}},
    /* 124 */ {'U', 1, 1, 6124, kNoDeviceList, 8410, kNoModel, 0, -1, "FSTIM", 0x202002, {kAttrIoModel, kAttrFile, kAttrIoLevel, kAttrSigNames, kAttrPowerNode, kAttrGroundNode}, {19020, 19010, 19022, 19035, 19023, 19024}},
    /* 125 */ {'U', 2, 1, 6125, kNoDeviceList, 8410, kNoModel, 0, 1, "DIGITAL LED", 0x10000, kIoAttributes, kIoPrompts},
    /* 126 */ {'U', 2, 1, 0, kNoDeviceList, 0, kNoModel, 0, 0, "", 0, {}, {}},
    /* 127 */ {'U', 2, 1, 6127, kNoDeviceList, 8651, kNoModel, 0, 7, "SEVEN SEGMENT", 0, kIoAttributes, kIoPrompts},
    /* 128 */ {'U', 1, 1, 6128, kNoDeviceList, 8410, kNoModel, 0, 1, "DIGITAL SWITCH", 0x100000, kIoAttributes, kIoPrompts},
    /* 129 */ {'V', 0, 0, 6129, kIndependentSourceList, 8410, kNoModel, 0, 1, "ANALOG STATE", 0x100000, {kAttrValue}, {19000}},
    /* 130 */ {'U', 1, 1, 6130, kNoDeviceList, 8410, kNoModel, 0, 1, "DIGITAL STATE", 0x100000, {kAttrValue, kAttrIoModel, kAttrIoLevel, kAttrPowerNode, kAttrGroundNode}, {19044, 19020, 19022, 19023, 19024}},
    /* 131 */ {'G', 0, 0, 6131, kLaplaceFormulaSourceList, 8490, kNoModel, 0x4000, 4, "ZLFIofV", 0, {kAttrZExpression, kAttrClockFrequency}, {19049, 19048}},
    /* 132 */ {'F', 0, 0, 6131, kLaplaceFormulaSourceList, 8490, kNoModel, 0x4000, 4, "ZLFIofI", 0, {kAttrZExpression, kAttrClockFrequency}, {19049, 19048}},
    /* 133 */ {'E', 0, 0, 6131, kLaplaceFormulaSourceList, 8490, kNoModel, 0x4000, 4, "ZLFVofV", 0, {kAttrZExpression, kAttrClockFrequency}, {19049, 19048}},
    /* 134 */ {'H', 0, 0, 6131, kLaplaceFormulaSourceList, 8490, kNoModel, 0x4000, 4, "ZLFVofI", 0, {kAttrZExpression, kAttrClockFrequency}, {19049, 19048}},
    /* 135 */ {'S', 0, 0, 6132, kSampleAndHoldList, 8470, kNoModel, 0xC000, 2, "SAMPLE_AND_HOLD", 0, {kAttrInputExpression, kAttrSampleExpression, kAttrPeriod}, {19051, 19185, 19052}},
}};
