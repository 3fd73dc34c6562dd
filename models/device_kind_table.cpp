#include "models/device_kind_table.h"

#include "models/adc_converter.h"
#include "models/analog_digital_interfaces.h"
#include "models/bipolar_transistor.h"
#include "models/bsim3.h"
#include "models/capacitor.h"
#include "models/controlled_switch.h"
#include "models/dac_converter.h"
#include "models/dependent_source.h"
#include "models/device_run_state.h"
#include "models/diode.h"
#include "models/display_devices.h"
#include "models/expression_breakpoints.h"
#include "models/function_source.h"
#include "models/gaasfet.h"
#include "models/independent_source.h"
#include "models/ideal_line.h"
#include "models/inductor.h"
#include "models/jfet.h"
#include "models/laplace_source.h"
#include "models/lossy_line.h"
#include "models/magnetic_core.h"
#include "models/model_sources.h"
#include "models/mosfet.h"
#include "models/opamp.h"
#include "models/passive_noise.h"
#include "models/poly_source.h"
#include "models/resistor.h"
#include "models/sampled_source.h"
#include "models/schematic_switch.h"
#include "models/table_source.h"
#include "models/user_source.h"

namespace {

constexpr LoadRule kUnchecked = LoadRule::kUnchecked;
constexpr LoadRule kChecked = LoadRule::kChecked;

// A row built column by column: each call fills one routine with the kind's place in the pass
// that calls it (see DeviceKindPassOrder: 1 first, 0 not walked). A routine may be null while
// the kind keeps its place: devices of the kind then fail the pass with the kind's message.
struct KindRowColumns {
  DeviceKindRow row;

  constexpr KindRowColumns SetUp(DeviceListPass setup, uint8_t rank) const {
    KindRowColumns r = *this;
    r.row.setup = setup;
    r.row.order.setup = rank;
    return r;
  }
  constexpr KindRowColumns Load(DeviceListPass load, uint8_t rank, LoadRule rule) const {
    KindRowColumns r = *this;
    r.row.load = load;
    r.row.order.load = rank;
    r.row.loadRule = rule;
    return r;
  }
  constexpr KindRowColumns Ac(DeviceListPass ac_load, uint8_t rank, AcFrequencyTest frequency = nullptr) const {
    KindRowColumns r = *this;
    r.row.acLoad = ac_load;
    r.row.order.ac = rank;
    r.row.acFrequency = frequency;
    return r;
  }
  constexpr KindRowColumns AcCurrents(DeviceListPass ac_currents, uint8_t rank) const {
    KindRowColumns r = *this;
    r.row.acCurrents = ac_currents;
    r.row.order.acCurrents = rank;
    return r;
  }
  constexpr KindRowColumns Noise(DeviceListPass noise, uint8_t rank) const {
    KindRowColumns r = *this;
    r.row.noise = noise;
    r.row.order.noise = rank;
    return r;
  }
  constexpr KindRowColumns Branches(uint8_t rank) const {
    KindRowColumns r = *this;
    r.row.order.branches = rank;
    return r;
  }
  constexpr KindRowColumns Temperature(DeviceListPass temperature) const {
    KindRowColumns r = *this;
    r.row.temperature = temperature;
    return r;
  }
  constexpr KindRowColumns Waveforms(BreakpointPass breakpoints, StepLimitPass step_limit) const {
    KindRowColumns r = *this;
    r.row.breakpoints = breakpoints;
    r.row.stepLimit = step_limit;
    return r;
  }
  constexpr KindRowColumns DcPaths(DcPathPass dc_paths) const {
    KindRowColumns r = *this;
    r.row.dcPaths = dc_paths;
    return r;
  }
  constexpr KindRowColumns NoiseInput(NoiseInputPass noise_input) const {
    KindRowColumns r = *this;
    r.row.noiseInput = noise_input;
    return r;
  }
  constexpr KindRowColumns History(AcceptPass accept, TruncationStepPass truncation_step) const {
    KindRowColumns r = *this;
    r.row.accept = accept;
    r.row.truncationStep = truncation_step;
    return r;
  }
  constexpr KindRowColumns ConvergenceTest(DeviceListPass convergence_test) const {
    KindRowColumns r = *this;
    r.row.convergenceTest = convergence_test;
    return r;
  }
  constexpr KindRowColumns DigitalExchange(DeviceListPass to_digital, DeviceListPass from_digital) const {
    KindRowColumns r = *this;
    r.row.toDigital = to_digital;
    r.row.fromDigital = from_digital;
    return r;
  }
  constexpr KindRowColumns RunState(RunStateReset reset) const {
    KindRowColumns r = *this;
    r.row.runStateReset = reset;
    return r;
  }
  constexpr KindRowColumns Expression(uint32_t device_bits, ExpressionCurrent current,
                                      ExpressionVoltage voltage = ExpressionVoltage::kTerminals) const {
    KindRowColumns r = *this;
    r.row.expression = {current, voltage, device_bits};
    return r;
  }
  constexpr operator DeviceKindRow() const { return row; }  // NOLINT: rows read as table cells
};

// A kind with its own record.
template <class Record>
constexpr KindRowColumns KindWithRecord(DeviceListRow list) {
  DeviceKindRow row{};
  row.list = list;
  row.recordSize = sizeof(Record);
  row.makeRecord = &MakeDeviceRecord<Record>;
  return {row};
}

// A kind whose device code has not come yet: the base record; its places in the passes are kept
// so that its devices fail with its message.
constexpr KindRowColumns PendingKind(DeviceListRow list) {
  DeviceKindRow row{};
  row.list = list;
  return {row};
}

}  // namespace

// The ranks of each pass, in the pass's order:
//   set-up  diode, lossy line, linear dependent, poly, Laplace, Laplace table, function,
//           sample-and-hold, table, BJT, opamp, MOSFET, JFET, GaAsFET, ideal line, sine, pulse,
//           independent, user-file, resistor, V and I switches, switch, inductor, capacitor,
//           DAC;
//   load    the same, with the D/A interfaces before the resistors and the A/D interfaces and
//           ADCs before the DACs at the end; a device-fatal flag is checked after the BJTs;
//   AC      passive parts, switches, semiconductors, controlled and independent sources, opamps,
//           lines and the behavioural sources;
//   AC currents, noise: the kinds that keep them;
//   branches: the sources' branch unknowns are numbered after the inductors' currents: sine,
//           pulse, user-file, independent, linear dependent, poly, function, sample-and-hold,
//           table, Laplace, Laplace table, the lines and the DACs.
constinit const std::array<DeviceKindRow, kDeviceListCount> DeviceKindTable = {{
    KindWithRecord<ResistorDevice>(kResistorList).SetUp(SetupResistors, 20).Load(LoadResistors, 21, kChecked)
        .Ac(LoadResistorsAc, 5, ResistorsAcFrequency).Noise(AddResistorNoise, 1).Waveforms(QueueResistorExpressionBreakpoints, nullptr)
        .DcPaths(ResistorDcPaths).Expression(0x8001, ExpressionCurrent::kResistor),
    KindWithRecord<CapacitorDevice>(kCapacitorList).SetUp(SetupCapacitors, 25).Load(LoadCapacitors, 26, kChecked)
        .Ac(LoadCapacitorsAc, 1, CapacitorsAcFrequency).AcCurrents(ComputeCapacitorAcCurrents, 1)
        .Waveforms(QueueCapacitorExpressionBreakpoints, nullptr).RunState(ResetCapacitorRunState)
        .Expression(0x8002, ExpressionCurrent::kStored),
    // The inductor routines also set up and load the mutual inductances and the cores.
    KindWithRecord<InductorInstance>(kInductorList).SetUp(SetupInductors, 24).Load(LoadInductorsAndCores, 25, kChecked)
        .Ac(LoadInductorsAc, 2).Waveforms(QueueInductorExpressionBreakpoints, nullptr).DcPaths(InductorDcPaths)
        .Expression(0x8004, ExpressionCurrent::kBranch),
    KindWithRecord<DiodeDevice>(kDiodeList).SetUp(SetupDiodes, 1).Load(LoadDiodes, 1, kUnchecked)
        .Ac(LoadDiodesAc, 9, DiodesAcFrequency).AcCurrents(ComputeDiodeAcCurrents, 2).Noise(AddDiodeNoise, 5).DcPaths(DiodeDcPaths).RunState(ResetDiodeRunState)
        .Expression(0x8008, ExpressionCurrent::kStored),
    KindWithRecord<SineSource>(kSineSourceList).SetUp(SetupSineSources, 16).Load(LoadSineSources, 16, kUnchecked)
        .Ac(LoadSineSourcesAc, 15).Waveforms(nullptr, SineSourceStepLimit).DcPaths(SineSourceDcPaths).NoiseInput(ModelSourceNoiseInput).Branches(1)
        .Expression(0x8400, ExpressionCurrent::kBranch),
    KindWithRecord<MutualInductance>(kInductorCouplingList).Ac(LoadMutualInductancesAc, 3),
    KindWithRecord<BjtDevice>(kBipolarTransistorList).SetUp(SetupBjts, 10)
        .Load(LoadBjts, 10, LoadRule::kUncheckedThenFatalCheck).Ac(LoadBjtsAc, 10).AcCurrents(ComputeBjtAcCurrents, 3)
        .Noise(AddBjtNoise, 6).Temperature(ScaleBipolarDevices).DcPaths(BjtDcPaths).RunState(ResetBjtRunState)
        .Expression(0x10, ExpressionCurrent::kTerminal),
    KindWithRecord<MosfetDevice>(kMosfetList).SetUp(SetupMosfetsAllLevels, 12).Load(LoadMosfetsAllLevels, 12, kUnchecked)
        .Ac(LoadMosfetsAcAllLevels, 13, MosfetsAcFrequency).AcCurrents(ComputeMosfetAcCurrentsAllLevels, 6).Noise(AddMosfetNoiseAllLevels, 7)
        .Temperature(UpdateMosfetTemperaturesAllLevels).History(ShiftDeviceHistory, nullptr).DcPaths(MosfetDcPaths)
        .ConvergenceTest(TestMosfetConvergenceAllLevels).RunState(ResetMosfetRunState).Expression(0x20, ExpressionCurrent::kTerminal),
    KindWithRecord<JfetDevice>(kJfetList).SetUp(SetupJfets, 13).Load(LoadJfets, 13, kUnchecked)
        .Ac(LoadJfetsAc, 11).AcCurrents(ComputeJfetAcCurrents, 4).Noise(AddJfetNoise, 8).DcPaths(JfetDcPaths).RunState(ResetJfetRunState)
        .Expression(0x80, ExpressionCurrent::kTerminal),
    KindWithRecord<OpampDevice>(kOpampList).SetUp(SetupOpamps, 11).Load(LoadOpamps, 11, kUnchecked).Ac(LoadOpampsAc, 20)
        .Expression(0x200, ExpressionCurrent::kNone, ExpressionVoltage::kOpampTerminals),
    KindWithRecord<PulseSource>(kPulseSourceList).SetUp(SetupPulseSources, 17).Load(LoadPulseSources, 17, kUnchecked)
        .Ac(LoadPulseSourcesAc, 16).Waveforms(QueuePulseSourceBreakpoints, nullptr).DcPaths(PulseSourceDcPaths).NoiseInput(ModelSourceNoiseInput).Branches(2)
        .Expression(0x8100, ExpressionCurrent::kBranch),
    KindWithRecord<LinearControlledSource>(kLinearDependentSourceList).SetUp(SetupDependentSources, 3)
        .Load(LoadDependentSources, 3, kUnchecked).Ac(LoadDependentSourcesAc, 14)
        .AcCurrents(ComputeDependentSourceAcCurrents, 7).DcPaths(DependentSourceDcPaths).Branches(5).RunState(ResetDependentSourceRunState)
        .Expression(0x4000, ExpressionCurrent::kOutput, ExpressionVoltage::kControlledNodes),
    KindWithRecord<LaplaceSource>(kLaplaceFormulaSourceList).SetUp(SetupLaplaceSources, 5)
        .Load(LoadLaplaceSources, 5, kChecked).Ac(LoadLaplaceSourcesAc, 23)
        .AcCurrents(ComputeConvolutionSourceAcCurrents, 9).DcPaths(ConvolutionSourceDcPaths).Branches(10)
        .Expression(0x4000, ExpressionCurrent::kOutput, ExpressionVoltage::kControlledNodes),
    KindWithRecord<FunctionSource>(kFunctionSourceList).SetUp(SetupFunctionSources, 7).Load(LoadFunctionSources, 7, kChecked)
        .Ac(LoadFunctionSourcesAc, 25).AcCurrents(ComputeFunctionSourceAcCurrents, 11).Noise(AddFunctionSourceNoise, 10)
        .Waveforms(QueueFunctionSourceBreakpoints, nullptr).DcPaths(FunctionSourceDcPaths).Branches(7).RunState(ResetFunctionSourceRunState)
        .Expression(0xC000, ExpressionCurrent::kOutput, ExpressionVoltage::kFirstTwoNodes),
    KindWithRecord<TableSource>(kTableSourceList).SetUp(SetupTableSources, 9).Load(LoadTableSources, 9, kUnchecked)
        .Ac(LoadTableSourcesAc, 26).AcCurrents(ComputeTableSourceAcCurrents, 13).DcPaths(TableSourceDcPaths).Branches(9).RunState(ResetTableSourceRunState)
        .Expression(0x4000, ExpressionCurrent::kOutput, ExpressionVoltage::kControlledNodes),
    KindWithRecord<FreqTableSource>(kLaplaceTableSourceList).SetUp(SetupFreqTableSources, 6)
        .Load(LoadFreqTableSources, 6, kChecked).Ac(LoadFreqTableSourcesAc, 24)
        .AcCurrents(ComputeConvolutionSourceAcCurrents, 12).DcPaths(ConvolutionSourceDcPaths).Branches(11).RunState(ResetConvolutionSourceRunState)
        .Expression(0x4000, ExpressionCurrent::kOutput, ExpressionVoltage::kControlledNodes),
    KindWithRecord<SwitchDevice>(kSwitchList).SetUp(SetupSwitches, 23).Load(LoadSwitches, 24, kUnchecked)
        .Ac(LoadSwitchesAc, 6).Noise(AddSchematicSwitchNoise, 2).DcPaths(SchematicSwitchDcPaths),
    KindWithRecord<IdealLine>(kIdealTransmissionLineList).SetUp(SetupIdealLines, 15).Load(LoadIdealLines, 15, kUnchecked)
        .Ac(LoadIdealLinesAc, 21).Waveforms(nullptr, LimitStepIdealLines).History(AcceptIdealLines, nullptr)
        .DcPaths(IdealLineDcPaths).Branches(12).Expression(0x2000, ExpressionCurrent::kLinePort, ExpressionVoltage::kLinePorts),
    KindWithRecord<UserSource>(kUserSourceList).SetUp(SetupUserSources, 19).Load(LoadUserSources, 19, kUnchecked)
        .Ac(LoadUserSourcesAc, 17).Waveforms(QueueUserSourceBreakpoints, nullptr).DcPaths(UserSourceDcPaths).NoiseInput(UserSourceNoiseInput).Branches(3)
        .Expression(0x9000, ExpressionCurrent::kBranch),
    // The K parts' cores: set up and loaded with the inductors; no small-signal stamps yet.
    KindWithRecord<MagneticCore>(kMutualInductanceList).Ac(nullptr, 4),
    KindWithRecord<GasfetDevice>(kGaAsFetList).SetUp(SetupGasfets, 14).Load(LoadGaAsFets, 14, kUnchecked)
        .Ac(LoadGasfetsAc, 12).AcCurrents(ComputeGasfetAcCurrents, 5).Noise(AddGasfetNoise, 9).DcPaths(GasfetDcPaths).RunState(ResetGasfetRunState)
        .Expression(0x40, ExpressionCurrent::kTerminal),
    KindWithRecord<ControlledSwitch>(kVoltageSwitchList).SetUp(SetupSSwitches, 21).Load(LoadSSwitches, 22, kUnchecked)
        .Ac(LoadControlledSwitchesAc, 7).Noise(AddControlledSwitchNoise, 3).DcPaths(ControlledSwitchDcPaths),
    KindWithRecord<ControlledSwitch>(kCurrentSwitchList).SetUp(SetupWSwitches, 22).Load(LoadWSwitches, 23, kUnchecked)
        .Ac(LoadControlledSwitchesAc, 8).Noise(AddControlledSwitchNoise, 4).DcPaths(ControlledSwitchDcPaths),
    KindWithRecord<PolySource>(kPolynomialSourceList).SetUp(SetupPolySources, 4).Load(LoadPolySources, 4, kUnchecked)
        .Ac(LoadPolySourcesAc, 19).AcCurrents(ComputePolySourceAcCurrents, 8).DcPaths(PolySourceDcPaths).Branches(6).RunState(ResetPolySourceRunState)
        .Expression(0xC000, ExpressionCurrent::kOutput, ExpressionVoltage::kFirstTwoNodes),
    KindWithRecord<TimeSource>(kIndependentSourceList).SetUp(SetupSources, 18)
        .Load(LoadSources, 18, kUnchecked).Ac(LoadIndependentSourcesAc, 18)
        .AcCurrents(ComputeIndependentSourceAcCurrents, 10)
        .Waveforms(QueueIndependentSourceBreakpoints, IndependentSourceStepLimit).DcPaths(IndependentSourceDcPaths)
        .NoiseInput(IndependentSourceNoiseInput).Branches(4).Expression(0x8800, ExpressionCurrent::kOutput),
    PendingKind(kPartNameList),
    PendingKind(kTimeEventList),
    // The interfaces' start states are set by the run's breakpoint pass, before its operating
    // point; they hand states across at the operating point and at every accepted point.
    KindWithRecord<AtoDInterface>(kAtoDInterfaceList).Load(LoadAtoDInterfaces, 27, kChecked)
        .Waveforms(ResetAtoDInterfaces, nullptr).DigitalExchange(AtoDStatesToDigital, nullptr),
    KindWithRecord<DtoAInterface>(kDtoAInterfaceList).Load(LoadDtoAInterfaces, 20, kChecked)
        .Waveforms(ResetDtoAInterfaces, nullptr).History(AcceptDtoAInterfaces, nullptr)
        .DigitalExchange(nullptr, DtoAOperatingPointStates),
    PendingKind(kLogicExpList),
    PendingKind(kPinDelayList),
    KindWithRecord<LossyLine>(kLossyTransmissionLineList).SetUp(SetupLossyLines, 2).Load(LoadLossyLines, 2, kChecked)
        .Ac(LoadLossyLinesAc, 22).Temperature(UpdateLossyLines).Waveforms(nullptr, LossyLineDelayLimit)
        .History(AcceptLossyLines, LossyLineStepLimit).DcPaths(LossyLineDcPaths).Branches(13),
    PendingKind(kDigitalDeviceList),
    PendingKind(kConstraintList),
    // Shown on the schematic during a digital run; the engine's passes never walk them.
    KindWithRecord<SevenSegmentRecord>(kSevenSegmentList),
    KindWithRecord<DigitalLed>(kDigitalLedList),
    KindWithRecord<SampledSource>(kSampleAndHoldList).SetUp(SetupSampledSources, 8).Load(LoadSampledSources, 8, kChecked)
        .Ac(LoadSampledSourcesAc, 27).Waveforms(SetSampledSourceBreakpoints, nullptr)
        .History(SaveSampledSourceStates, nullptr).DcPaths(SampledSourceDcPaths).Branches(8)
        .Expression(0xC000, ExpressionCurrent::kBranch, ExpressionVoltage::kFirstTwoNodes),
    PendingKind(kPlaDataList),
    // The ADCs load nothing: they hand their readings to the digital engine.
    KindWithRecord<AdcDevice>(kAdcList).DigitalExchange(EvaluateAdcDevices, nullptr),
    KindWithRecord<DacDevice>(kDacList).SetUp(SetupDacConverters, 26).Load(LoadDacConverters, 29, kChecked)
        .Ac(LoadDacConvertersAc, 28).Waveforms(ResetDacDevices, nullptr).History(EvaluateDacDevices, nullptr)
        .DigitalExchange(nullptr, DacOperatingPointCodes).DcPaths(DacConverterDcPaths).Branches(14),
}};

void InstallModelDeviceKinds() { InstallDeviceKinds(DeviceKindTable); }
