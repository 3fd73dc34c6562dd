// RunInputs: what an analysis run needs in from the program around it, as plain values. The
// plot view that starts the run (the analysis window, or the headless plot view of a batch run)
// fills them from the analysis settings it holds, once, when the run starts; the run works on
// its own copy and never reads the settings again while it runs. What the run changes in its
// copy (empty limits fields filled with their defaults, a Monte Carlo run count brought within
// its range) goes back out with the end of the analysis (RunResults::EndAnalysis), so the plot
// view can show the settings as the run used them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "engine/analysis_limits.h"
#include "engine/analysis_stepping.h"

class MessageWindow;
class RunStatus;
class StateVariablesSource;

// The largest number of DSP sample points a run takes unless the program sets another.
constexpr int kDefaultDspPointLimit = 262144;

// Run modes of the plot view (plotRunMode below).
constexpr int kRunModeNormal = 0;
constexpr int kRunModeNoKeys = 3;  // the run reads no keys

struct RunInputs {
  // The limits field texts of the analysis kind that runs (transient, AC or DC); a run fills an
  // empty field with its default before it reads it.
  LimitsFieldTexts limits{};
  // The kind's option word (the limits' bits: Operating Point, state variables, AC step...).
  uint32_t options = kLimitsOperatingPoint;
  // The temperature field is a list of temperatures (else one value or a range).
  bool temperatureIsList = false;
  // The DC sweep methods of sweep variables 1 and 2 (kDcSweepAuto... kDcSweepList; variable 2
  // may be kDcSweepNone).
  std::array<int, 2> dcSweepMethods{kDcSweepLinear, kDcSweepNone};
  // The stepping entries and the Monte Carlo options of the kind; none when the plot view keeps
  // none (the analysis then makes one run per temperature).
  std::optional<AnalysisStepping> stepping;
  std::optional<MonteCarloOptions> monteCarlo;

  // A quiet run (Dynamic DC, transfer function, sensitivity, the filter designer): no analysis
  // window, limits dialog, window changes or status texts.
  bool quiet = false;
  // The run mode of the plot view (kRunModeNormal... kRunModeNoKeys).
  int plotRunMode = kRunModeNormal;
  // The window that owns the messages about the run (the analysis plot window); null: the main
  // window.
  MessageWindow* messageOwner = nullptr;
  // Where the run shows its status texts and progress and reads the keys; null: the status of
  // its context as the run starts (its analysis's, given to the driver by its owner; else the
  // status bar the windowed program installs).
  RunStatus* status = nullptr;
  // Where the saved state variables are read from when the State Variables option is Read or
  // the circuit has a .LOADOP statement (`loadOperatingPoint`); null: there is nothing to read,
  // and a run that asks for it says so.
  StateVariablesSource* stateVariables = nullptr;
  bool loadOperatingPoint = false;

  // The program-wide settings a transient run follows, read where the run starts: whether an
  // operating point falls back to Gmin stepping (the "Gmin Stepping" preference), and the
  // largest number of DSP sample points of the Laplace and frequency-table sources.
  bool gminStepping = true;
  int dspPointLimit = kDefaultDspPointLimit;
};
