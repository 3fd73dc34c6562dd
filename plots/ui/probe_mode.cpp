// Probe mode of the analysis plot view: the first run keeps every point of the analysis in its
// run-data file; clicks on the circuit window add probe waveforms, which are then plotted from
// the kept points by a replay of the file (no simulation).
#include <algorithm>
#include <cctype>
#include <string>

#include "core/error_codes.h"
#include "engine/analysis_limits.h"
#include "engine/run_control.h"
#include "plots/run_data_file.h"
#include "plots/ui/analysis_plot_window.h"

namespace {

// The menu choices of the view's analysis kind.
const ProbeMenuRecord& ProbeMenuOf(int kind) {
  return ProbeMenuRecords[static_cast<size_t>(std::clamp(kind, 0, 2))];
}

}  // namespace

bool CG2DDraw::ProbesCircuit(const CCTDraw& view) const {
  return probeState != kProbeStateNone && circuitView == &view && AnalysisSetUp() && !runActive_ && !paused_;
}

void CG2DDraw::EnterProbeMode() {
  analysis.probe = true;
  probeWaveforms.clear();
  probeState = kProbeStateFirstRun;
  const int result = StartProbeRun();
  if (result != kOk) {
    // The run showed its message; the analysis window closes.
    if (frame != nullptr) frame->close();
    return;
  }
  probeWaveforms.clear();
  probeState = kProbeStateIdle;
}

void CG2DDraw::BeginProbeRows(bool first_run) {
  AnalysisKindSetup& setup = analysis.setups.kinds[static_cast<size_t>(analysisKind)];
  probeKeptRows_ = setup.rows;
  probeKeptOptions_ = setup.options;
  probeRowsIn_ = true;
  const ProbeMenuRecord& menu = ProbeMenuOf(analysisKind);
  ProbeNames names;
  names.nodeName = [this](int node, bool digital) {
    (void)digital;
    for (const auto& [name, net] : analysis.nodeNames) {
      if (net == node) return name;
    }
    // A node without a name is named by its number.
    return std::to_string(node);
  };
  names.dcSweepSource = analysis.setups.kinds[static_cast<size_t>(kKindDc)].limits[kDcVariable1Name];
  std::vector<ProbeWaveform> plotted = probeWaveforms;
  if (first_run) {
    // The first run plots node 1 (or the lowest node with a name) while it fills the file.
    ProbeWaveform w = NewProbeWaveform(menu, 0);
    int lowest = -1;
    for (const auto& [name, net] : analysis.nodeNames) {
      if (net > 0 && (lowest == -1 || net < lowest)) lowest = net;
    }
    w.node = lowest;
    if (lowest == -1) w.yExpression = analysisKind == kKindAc ? "F" : "T";
    plotted = {w};
  }
  setup.rows = ProbeWaveformRows(analysisKind, menu, plotted, names);
  const int mode = first_run ? kRunDataSave : kRunDataRetrieve;
  setup.options = (setup.options & ~kLimitsRunDataMask) | (static_cast<uint32_t>(mode) << kLimitsRunDataShift);
}

void CG2DDraw::EndProbeRows() {
  if (!probeRowsIn_) return;
  AnalysisKindSetup& setup = analysis.setups.kinds[static_cast<size_t>(analysisKind)];
  setup.rows = std::move(probeKeptRows_);
  setup.options = probeKeptOptions_;
  probeKeptRows_.clear();
  probeRowsIn_ = false;
}

int CG2DDraw::StartProbeRun() {
  if (!AnalysisSetUp()) return kErrorReported;
  if (probeState == kProbeStateNewRun) probeState = kProbeStateFirstRun;
  const bool first_run = probeState == kProbeStateFirstRun;
  if (!first_run && probeWaveforms.empty()) {
    analysis.ClearGraphs();
    InvalidateAll();
    probeState = kProbeStateIdle;
    return kOk;
  }
  const int result = RunAnalysisKind();
  if (first_run) {
    // The first run's own plot goes; the clicks choose what is plotted.
    analysis.ClearGraphs();
    InvalidateAll();
  }
  probeState = kProbeStateIdle;
  return result;
}

int CG2DDraw::AddProbeWaveform(const std::function<void(ProbeWaveform&)>& fill) {
  if (probeState == kProbeStateNone || !AnalysisSetUp()) return kErrorReported;
  // Data older than the circuit or its limits are simulated again first.
  const size_t k = static_cast<size_t>(analysisKind);
  if (RunDataIsStale(analysis.circuitPath, RunDataFileName(analysis.circuitPath, analysis.schematic, analysisKind),
                     analysis.limitsChanged[k])) {
    probeState = kProbeStateNewRun;
    if (const int error = StartProbeRun(); error != kOk) return error;
  }
  const ProbeMenuRecord& menu = ProbeMenuOf(analysisKind);
  if (menu.traceMode == 16004) probeWaveforms.clear();
  ProbeWaveform w = NewProbeWaveform(menu, static_cast<int>(probeWaveforms.size()));
  fill(w);
  probeWaveforms.push_back(std::move(w));
  probeState = kProbeStateReplot;
  const int result = StartProbeRun();
  if (result == kOk) return kOk;
  // The new waveform could not be plotted: it goes, and the others are plotted again.
  probeWaveforms.pop_back();
  probeState = kProbeStateReplot;
  StartProbeRun();
  return result;
}

int CG2DDraw::ProbeNode(int node, bool digital) {
  if (node < 0) return kOk;
  return AddProbeWaveform([node, digital](ProbeWaveform& w) {
    w.node = node;
    w.digital = digital;
  });
}

int CG2DDraw::ProbePart(const std::string& name, char first_pin, char second_pin) {
  if (name.empty()) return kOk;
  return AddProbeWaveform([&](ProbeWaveform& w) {
    w.partName = name;
    w.pinLetters[0] = first_pin;
    w.pinLetters[1] = second_pin;
  });
}

int CG2DDraw::ProbePlotVariable(const std::string& word) {
  if (word.empty() || probeState == kProbeStateNone) return kOk;
  const int node = ProbeNodeOfWord(analysis.nodeNames, word);
  if (node >= 0) return ProbeNode(node, false);
  for (const auto& [name, device] : analysis.partNames) {
    (void)device;
    if (name.size() == word.size() && std::equal(name.begin(), name.end(), word.begin(), [](char a, char b) {
          return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
        })) {
      return ProbePart(name, ' ', ' ');
    }
  }
  return kOk;
}

void CG2DDraw::ProbeNewRun() {
  if (probeState == kProbeStateNone) return;
  probeWaveforms.clear();
  probeState = kProbeStateNewRun;
  StartProbeRun();
}

void CG2DDraw::DeleteAllProbePlots() {
  if (probeState == kProbeStateNone) return;
  probeWaveforms.clear();
  analysis.ClearGraphs();
  InvalidateAll();
}

void CG2DDraw::ExitProbeMode() {
  if (probeState == kProbeStateNone || frame == nullptr) return;
  frame->close();
}

void CG2DDraw::MapProbeCommands() {
  const auto probing = [this] { return probeState != kProbeStateNone && AnalysisSetUp() && !runActive_ && !paused_; };
  const auto menu = [this]() -> ProbeMenuRecord& { return ProbeMenuRecords[static_cast<size_t>(std::clamp(analysisKind, 0, 2))]; };
  MapCommand(16000, [this](int) { ProbeNewRun(); });
  MapUpdate(16000, [probing](CommandState& state) { state.Enable(probing()); });
  MapCommand(16002, [this](int) { DeleteAllProbePlots(); });
  MapUpdate(16002, [this, probing](CommandState& state) { state.Enable(probing() && !probeWaveforms.empty()); });
  MapCommand(16003, [this, menu](int) {
    menu().separateAnalogDigital = menu().separateAnalogDigital != 0 ? 0 : 1;
    probeState = kProbeStateReplot;
    StartProbeRun();
  });
  MapUpdate(16003, [probing, menu](CommandState& state) {
    state.Enable(probing());
    state.SetCheck(menu().separateAnalogDigital != 0);
  });
  // One Trace and Many Traces; Save All and Save V and I Only (the first run keeps every
  // variable, so a change of scope needs no new run).
  for (const int id : {16004, 16005}) {
    MapCommand(id, [menu](int chosen) { menu().traceMode = chosen; });
    MapUpdate(id, [id, probing, menu](CommandState& state) {
      state.Enable(probing());
      state.SetCheck(menu().traceMode == id);
    });
  }
  for (const int id : {16006, 16007}) {
    MapCommand(id, [menu](int chosen) { menu().saveMode = chosen; });
    MapUpdate(id, [this, id, probing, menu](CommandState& state) {
      state.Enable(probing() && !(id == 16006 && analysisKind == kKindAc));
      state.SetCheck(menu().saveMode == id);
    });
  }
  for (int group = 1; group <= 9; ++group) {
    MapCommand(16070 + group, [menu, group](int) { menu().graphGroup = group; });
    MapUpdate(16070 + group, [group, probing, menu](CommandState& state) {
      state.Enable(probing());
      state.SetCheck(menu().graphGroup == group);
    });
  }
  // The scales of the axes.
  for (const int id : {16058, 16059, 16060, 16061}) {
    MapCommand(id, [menu](int chosen) {
      ProbeAxisMenu& axis = chosen <= 16059 ? menu().y : menu().x;
      axis.scale = chosen == 16058 || chosen == 16060 ? 2 : 1;
    });
    MapUpdate(id, [id, probing, menu](CommandState& state) {
      const ProbeAxisMenu& axis = id <= 16059 ? menu().y : menu().x;
      state.Enable(probing());
      state.SetCheck((id == 16058 || id == 16060) ? axis.scale != 1 : axis.scale == 1);
    });
  }
  // The variable and function items of every kind: an id sets the choice of the group that
  // holds it. An X choice waits while the current graph group holds a waveform (a group shares
  // one X axis).
  for (int id = 16008; id <= 16057; ++id) {
    MapCommand(id, [menu](int chosen) {
      ProbeMenuRecord& record = menu();
      for (ProbeAxisMenu* axis : {&record.x, &record.y}) {
        if (chosen >= axis->firstVariable && chosen <= axis->lastVariable) axis->variable = chosen;
        if (axis->firstFunction != 0 && chosen >= axis->firstFunction && chosen <= axis->lastFunction) {
          axis->function = chosen;
        }
      }
    });
    MapUpdate(id, [this, id, probing, menu](CommandState& state) {
      const ProbeMenuRecord& record = menu();
      const bool in_x = (id >= record.x.firstVariable && id <= record.x.lastVariable) ||
                        (record.x.firstFunction != 0 && id >= record.x.firstFunction && id <= record.x.lastFunction);
      const bool in_y = (id >= record.y.firstVariable && id <= record.y.lastVariable) ||
                        (record.y.firstFunction != 0 && id >= record.y.firstFunction && id <= record.y.lastFunction);
      bool enable = probing() && (in_x || in_y);
      if (in_x) {
        for (const ProbeWaveform& w : probeWaveforms) enable = enable && w.plotGroup != record.graphGroup;
      }
      state.Enable(enable);
      state.SetCheck(in_x ? (record.x.variable == id || record.x.function == id)
                          : (record.y.variable == id || record.y.function == id));
    });
  }
  MapCommand(kCommandExitProbe, [this](int) { ExitProbeMode(); });
  MapUpdate(kCommandExitProbe, [probing](CommandState& state) { state.Enable(probing()); });
}
