// The analysis and plot sections of a circuit file: the analysis window (Analysis), each kind's
// limits and waveform rows (Limits, WaveForm), stepping (Stepping), Monte Carlo (Monte Carlo
// Options, Monte Carlo), the 3D and performance plots (Graph 3D, Performance, Performance
// WaveForm), DSP and the transfer function (TF). Handlers of the section table.
#pragma once

class CCirIO;

int AnalysisSection(CCirIO& stream);
int LimitsSection(CCirIO& stream);
int WaveFormSection(CCirIO& stream);
int SteppingSection(CCirIO& stream);
int DspSection(CCirIO& stream);
int TfSection(CCirIO& stream);
int MonteCarloOptionsSection(CCirIO& stream);
int MonteCarloSection(CCirIO& stream);
int Graph3DSection(CCirIO& stream);
int PerformanceSection(CCirIO& stream);
int PerformanceWaveFormSection(CCirIO& stream);
// The sensitivity settings: kept as read until the sensitivity analysis is built.
int SensSection(CCirIO& stream);
