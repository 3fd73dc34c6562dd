// One analysis of a circuit from its start to its end, without windows: the session sets the
// analysis up through the run driver (the settings a text circuit's analysis statements write
// go into the analysis data while it is built; a schematic without waveform rows gets the rows a
// new schematic has), names the solution's variables, runs it as often as asked (each run with
// the numeric output file beside the circuit and the circuit's state-variables file) and ends
// it, writing a text circuit's analysis statements back into its text when it ends normally.
//
// The batch run and the analysis plot window both drive their analyses through a session; what
// a window does around them it does in the session's events (AnalysisSessionEvents): it makes
// the circuit current when the start begins, arranges its windows and opens the analysis window
// when the analysis is set up, follows the points and runs, gives everything back when the
// analysis ends and shows the place of a failed build. The session and the driver call into no
// window.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/run_context.h"
#include "engine/transient_run.h"
#include "netlist/analysis_run_driver.h"
#include "plots/analysis_numeric_output.h"
#include "plots/analysis_setups_target.h"

class AnalysisData;
class AnalysisRunResults;
class Circuit;
struct RunInputs;

// A start that failed: its kind, the build's error (0 when the build passed and a later step
// failed) and the place the build found its error at.
struct AnalysisFailure {
  int kind = -1;
  int buildError = 0;
  ErrorLocation place;
};

// How an analysis ended.
struct AnalysisEnd {
  int kind = -1;
  bool final = false;             // for good (a batch, a failed start), not by a closing window
  bool windowsArranged = false;   // the start had put the run's windows aside
  bool statementsRewritten = false;  // a text circuit's analysis statements were written back
};

// What a session tells the program around it. Every event does nothing by default.
class AnalysisSessionEvents {
 public:
  virtual ~AnalysisSessionEvents() = default;
  // A start begins (before the circuit is built).
  virtual void Starting(int kind) { (void)kind; }
  // The analysis is set up: the circuit is built and the engine readied for the kind.
  // `windowsArranged`: a visible start; the windows a run puts aside are to be put aside and the
  // circuit's text is read-only until the end.
  virtual void Started(int kind, bool windowsArranged) {
    (void)kind;
    (void)windowsArranged;
  }
  // A point of a run was accepted.
  virtual void Point(double x) { (void)x; }
  // A run of the analysis (one of its stepped, temperature or Monte Carlo runs) ended.
  virtual void RunEnded(int result) { (void)result; }
  // The analysis ended; everything its start arranged is to be given back.
  virtual void Ended(const AnalysisEnd& end) { (void)end; }
  // The start failed (its message was shown); the place of a build error is to be shown.
  virtual void Failed(const AnalysisFailure& failure) { (void)failure; }
};

// What one run of the session writes besides its results.
struct AnalysisRunRequest {
  // The numeric output file beside the circuit (a probe run writes none), and its name when the
  // circuit's window names it (empty: NumericOutputFileName of the circuit's path).
  bool numericOutput = true;
  std::string numericOutputPath;
  TitleText title = DefaultOutputTitle();
  char delimiter = ' ';
  // Changes the run's inputs after they were read from the settings (state variables an editor
  // changed, say).
  std::function<void(RunInputs&)> adjustInputs;
  // The status the run shows its texts and progress on and polls its keys from (the plot
  // window's, which pauses and stops the run); null: the one the analysis started with.
  RunStatus* status = nullptr;
};

class AnalysisSession {
 public:
  // The analysis data (its settings, circuitPath and schematic set by the caller) outlive the
  // session; events may be null. The analyses show on `status` (a batch's own), which outlives
  // the session; null: on the program's status.
  AnalysisSession(Circuit& circuit, AnalysisData& data, AnalysisSessionEvents* events = nullptr,
                  RunStatus* status = nullptr);
  // A session destroyed while set up drops its engine data without ending the analysis or raising
  // events: its circuit may be gone already. End it first otherwise. A session named as the
  // program's (plots/open_analysis.h) is named off.
  ~AnalysisSession();
  AnalysisSession(const AnalysisSession&) = delete;
  AnalysisSession& operator=(const AnalysisSession&) = delete;

  // Sets an analysis of the kind up (in its probe form when `probe`); false when the start
  // failed (reported, Failed raised, nothing left set up).
  bool Start(int kind, bool probe = false);
  bool SetUp() const { return set_up_; }
  int Kind() const { return kind_; }
  // The kind while the analysis is open: from the start of its build to the end of its
  // teardown, the start's failure message and the end's events already outside it; -1
  // otherwise.
  int OpenKind() const { return driver_.AnalysisOpen() ? kind_ : -1; }
  // One run of the analysis that is set up, its points given to `results`. 0 or the run's
  // error (not shown here); kErrorReported when nothing is set up.
  int Run(AnalysisRunResults& results, const AnalysisRunRequest& request = {});
  // Ends the analysis set up (nothing when none is). Ending not `final` writes a text
  // circuit's analysis statements back into its text from the limits and rows it ran with.
  void End(bool final);

  // The events from now on (null: none), for a window side that goes before the analysis ends.
  void SetEvents(AnalysisSessionEvents* events) { events_ = events != nullptr ? events : &default_events_; }

  AnalysisRunDriver& Driver() { return driver_; }
  // The expression context of the session's runs (the run context's), in which what the user
  // evaluates while the analysis is open compiles; it lasts as long as the session.
  ExprContext& RunExpressions() const { return driver_.Context().expr; }
  // The time loop of the last or present run (its counts, its time and maximum step); each run
  // makes it anew in the same place.
  const TransientLoop& Loop() const { return *loop_; }
  // The numeric output file the last run that wrote one left; empty when none did.
  const std::string& NumericOutputPath() const { return numeric_output_path_; }
  // What the analysis statements of a text circuit set while it was built (.TF, .SENS...).
  const AnalysisSetupsTarget& Settings() const { return settings_; }
  const AnalysisFailure& Failure() const { return failure_; }

 private:
  Circuit& circuit_;
  AnalysisData& data_;
  AnalysisSessionEvents default_events_;
  AnalysisSessionEvents* events_;
  AnalysisRunDriver driver_;
  AnalysisSetupsTarget settings_;
  std::optional<TransientLoop> loop_{std::in_place};
  std::string numeric_output_path_;
  AnalysisFailure failure_;
  int kind_ = -1;
  bool set_up_ = false;
};

// A text circuit's text with the analysis statements of the kind written anew from its limits
// and rows: the old .TRAN, .AC and .NOISE, or .DC statement, .TEMP and the kind's .PRINT and
// .PLOT statements go (comment lines inside them stay), and the new ones are inserted before
// .END (at the end of a text without one). Read in the run context of the analysis that is set
// up, whose built circuit names the nodes and parts. The statements break where an export's would
// with the run's WIDTH option `option_width` (0: none given).
std::string RewriteAnalysisStatements(Circuit& circuit, const std::string& text, const AnalysisSetups& setups,
                                      int kind, int option_width);
