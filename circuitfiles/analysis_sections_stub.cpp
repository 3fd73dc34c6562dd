// The analysis and plot sections are not read yet: each is kept as it stands and written back
// unchanged (the stream's kept lines).
#include "circuitfiles/analysis_sections.h"

#include "circuitfiles/circuit_file_stream.h"

namespace {
int KeepSection(CCirIO& stream) { return KeepCircuitSection(stream); }
}  // namespace

int AnalysisSection(CCirIO& stream) { return KeepSection(stream); }
int LimitsSection(CCirIO& stream) { return KeepSection(stream); }
int WaveFormSection(CCirIO& stream) { return KeepSection(stream); }
int SteppingSection(CCirIO& stream) { return KeepSection(stream); }
int DspSection(CCirIO& stream) { return KeepSection(stream); }
int TfSection(CCirIO& stream) { return KeepSection(stream); }
int MonteCarloOptionsSection(CCirIO& stream) { return KeepSection(stream); }
int MonteCarloSection(CCirIO& stream) { return KeepSection(stream); }
int Graph3DSection(CCirIO& stream) { return KeepSection(stream); }
int PerformanceSection(CCirIO& stream) { return KeepSection(stream); }
int PerformanceWaveFormSection(CCirIO& stream) { return KeepSection(stream); }
int SensSection(CCirIO& stream) { return KeepSection(stream); }
