// Command ids of the probe menus that the analysis plot view handles in probe mode (the main
// frame offers them to the view first, whichever window is active).
#pragma once

constexpr int kCommandProbeNewRun = 16000;
constexpr int kCommandDeleteAllProbePlots = 16002;
constexpr int kCommandSeparateAnalogDigital = 16003;
constexpr int kCommandOneTrace = 16004;
constexpr int kCommandManyTraces = 16005;
constexpr int kCommandSaveAllProbed = 16006;
constexpr int kCommandSaveVAndIOnly = 16007;
// The quantities of the probe axis menus: the transient's Y then X (16008-16029), the AC's Y
// then X (16030-16051), the DC's Y then X (16052-16057); then each axis's scale.
constexpr int kFirstProbeQuantity = 16008;
constexpr int kLastProbeQuantity = 16057;
constexpr int kCommandProbeYLinear = 16058;
constexpr int kCommandProbeYLog = 16059;
constexpr int kCommandProbeXLinear = 16060;
constexpr int kCommandProbeXLog = 16061;
constexpr int kFirstProbeGraphGroup = 16070;  // 16071-16079: graph groups 1 to 9
constexpr int kCommandDeleteProbePlots = 16081;
constexpr int kCommandAddProbePlot = 16082;
