// The run context: everything of one analysis run that is not the user's. A run owns one: the
// engine state, the device lists the netlist build fills, the option values the engine reads,
// the expression context whose values the run's compiled expressions address (the analysis kind
// and its time or frequency range among them) and the run-control and error flags. Two contexts
// share nothing, so two circuits can be simulated at the same time in two threads. What a run
// reads in and gives out is not here: the run loops take it as arguments and bind it to the
// context while they run (engine/current_run.h, engine/run_status.h).
//
// The analysis run driver (netlist/analysis_run_driver.h) owns the context of a circuit's
// analysis. The engine state of the run holds its context (EngineState::run): the analysis loops
// and the device routines, which all have the state at hand, read the run's parts there. Code
// that has no state (the netlist build, the limits readers, the key polling and run error reports
// deep inside a run) takes the context (or the part of it it needs) as an argument. A thread that
// works outside any analysis (start-up, the settings, tests of single passes) works in the
// thread's own context (ThreadRun()).
//
// A new context starts from the thread's own values (the settings as they stand), and the
// program's own load of the settings goes into the thread's own run; an open analysis takes a
// settings change only as its caller hands it over (the Global Settings dialog). A window asks the
// analysis open in the program for its run (plots/open_analysis.h), never the thread.
//
// While the run driver builds, runs or tears its analysis down (and in the work a window hands it
// with InContext) its context is active on its thread (ScopedRunContext), for
// the readers that still name no run: the value texts of the netlist build (part values,
// statements, definitions, models and tables, read with ParseValueEx and its kin in the thread's
// active expression context, expr/expr_engine_values.h) and the value lists of the run loops' limits.
//
// What stays program-wide is the user's: the libraries, the settings (the option texts among
// them) and the open circuits.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/device_list_table.h"
#include "engine/run_control.h"
#include "engine/simulation_options.h"
#include "engine/transient_dsp_sampling.h"
#include "expr/expr_engine_values.h"

class DigitalRun;
class EngineState;
class RunResults;
class RunStatus;
struct RunInputs;

class RunContext {
 public:
  // Device lists sized from the device list table and empty; option and expression values as
  // the thread's own context holds them, so that a run starts from the settings as they stand.
  RunContext();
  ~RunContext();
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  // Takes the option values (with METHOD and MAXTIMESTEP) and the expression values of another
  // context.
  void TakeValuesFrom(const RunContext& other);

  // The values the run's compiled expressions address, and their evaluation's fault state. The
  // thread's own context works in the thread's own expression context (expr/expr_engine_values.h),
  // so that what a pass of its engine states reads here is what a number field reads outside any
  // run; every other context has one of its own. The expressions compiled in it must not outlive
  // it: those of the device records go with the device lists, which the destructor clears
  // first; whoever else compiles in it (the run's results) evaluates them only while the run
  // lasts.
 private:
  ExprContext own_expr_;

 public:
  ExprContext& expr;
  // The device lists, indexed by DeviceListRow.
  std::array<DeviceList, kDeviceListCount> deviceLists;
  // The option values the engine reads, the integration method in use and the maximum time
  // step a circuit's .OPTIONS gave (0: none).
  SimulationOptionValues options{};
  int32_t methodInUse = kMethodTrapezoid;
  double maxTimeStep = 0.0;
  // Key polling, the stop flag and the fatal run error.
  RunControlFlags control;
  // The engine state of the analysis that is set up (null when none is).
  std::unique_ptr<EngineState> engine;
  // The digital part of the circuit of the analysis (null when it has none).
  std::unique_ptr<DigitalRun> digital;
  // The warnings of the last BSIM3 temperature update, which the run's model warnings take.
  std::vector<std::string> bsim3Warnings;
  // The sampling of the Laplace and frequency-table sources' impulse responses in the transient
  // run in progress, and that run's state-variables mode (kStateVariablesZero outside a
  // transient run).
  TransientDspSampling dspSampling;
  int transientStateVariablesMode = 0;
  // The inputs and the results of the analysis run in progress in this context, bound by a
  // CurrentRunScope (engine/current_run.h) while the run lasts; null when none is.
  const RunInputs* boundInputs = nullptr;
  RunResults* boundResults = nullptr;
  // The status the run in progress shows its texts on and reads its keys from, bound with its
  // inputs, or the status of the analysis its run driver set up (the one the driver's owner gave
  // it) or of the one-off build the context serves; null when none is.
  RunStatus* boundStatus = nullptr;

  // The inputs of the run in progress; default inputs (a visible run in the normal run mode)
  // when none is.
  const RunInputs& Inputs() const;
  // The results of the run in progress; when none is, a results object that keeps nothing.
  RunResults& Results() const;
  // The status of the run in progress, else of the analysis or build set up in the context; when
  // none is, the program's (engine/run_status.h): a pass or a build that no one gave a status.
  RunStatus& Status() const;
};

// The calling thread's own context, whatever was made active on it: the one start-up, the
// settings and the work outside any analysis use, and the one every new context starts from.
RunContext& ThreadRun();

// Makes a context active on this thread until it is withdrawn; contexts made active later
// stay on top of it. Withdrawing a context that is not on top takes it out from under them. The
// expression context of the one made active last (else the thread's own) is the thread's active
// expression context (ThreadActiveExprContext(), expr/expr_engine_values.h): only for the readers
// named at the top of this file; everything else takes its run as a parameter.
void PushRunContext(RunContext& context);
void WithdrawRunContext(RunContext& context);

// Makes a context active for a scope.
class ScopedRunContext {
 public:
  explicit ScopedRunContext(RunContext& context) : context_(context) { PushRunContext(context_); }
  ~ScopedRunContext() { WithdrawRunContext(context_); }
  ScopedRunContext(const ScopedRunContext&) = delete;
  ScopedRunContext& operator=(const ScopedRunContext&) = delete;

 private:
  RunContext& context_;
};
