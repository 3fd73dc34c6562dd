// Command ids of the probe menus that the analysis plot view handles in probe mode (the main
// frame offers them to the view first, whichever window is active).
#pragma once

constexpr int kCommandProbeNewRun = 16000;
constexpr int kCommandDeleteAllProbePlots = 16002;
constexpr int kCommandSeparateAnalogDigital = 16003;
constexpr int kFirstProbeGraphGroup = 16070;  // 16071-16079: graph groups 1 to 9
constexpr int kCommandDeleteProbePlots = 16081;
constexpr int kCommandAddProbePlot = 16082;
