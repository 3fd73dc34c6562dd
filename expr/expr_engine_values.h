// The simulator values that expressions read by name (TIME, F, TEMP, GMIN...) and the solution
// data that node operands read, kept per run in an expression context. The analysis runs and the
// plot windows write these; a compiled expression holds the addresses of fields of the context it
// was compiled in, so it binds to that context, and evaluation reads whatever the current point
// has left in it.
#pragma once

struct ExprEngineValues {
  // Named variables of the expression language.
  double analysis = -1.0;  // ANALYSIS: the running analysis kind as a number (-1 none)
  double dcInput1 = 0.0;   // DCINPUT1: value of the first DC sweep variable
  double tMin = 0.0;       // TMIN, TMAX: the transient time limits
  double tMax = 0.0;
  double fMin = 0.0;       // FMIN, FMAX: the AC frequency limits
  double fMax = 0.0;
  double gmin = 0.0;       // GMIN option
  double dt = 0.0;         // DT: the current time step
  double vt = 0.0;         // VT: the thermal voltage
  // TEMP: the current temperature in degrees Celsius; the nominal 27 before any run, so that a
  // text circuit read before its first run takes that as its analysis temperature.
  double temp = 27.0;
  double time = 0.0;       // T and TIME: the simulation time
  double frequency = 0.0;  // F: the AC frequency
  double powerGenerated = 0.0;   // PGT
  double powerDissipated = 0.0;  // PDT
  double powerStored = 0.0;      // PST

  // The range of the running analysis that history functions integrate over: the current X
  // value (T in transient, F in AC, the sweep value in DC), its start and its end.
  double analysisX = 0.0;
  double analysisStart = 0.0;
  double analysisEnd = 0.0;

  // The running analysis kind: 0 transient, 1 AC, 2 DC, -1 none.
  int runningAnalysisKind = -1;
  // Real part of S during a transient run: the damping value at which the Laplace sources
  // sample their formula.
  double LaplaceDampingValue = 0.0;
  // Node values: the real solution, and the complex solution of an AC run as (re, im) pairs
  // by node number. While the AC operating point is computed the real solution is in use.
  const double* realSolution = nullptr;
  const double* complexSolution = nullptr;
  bool realSolutionInUse = false;
  // Transient run state that DSP expressions record points by.
  bool atFirstTimePoint = false;
  bool repeatingFirstPoint = false;
};

class ExprNameBinder;
class StoredWaveformBinder;

// The expression side of one run: the values its compiled expressions read, the fault state of
// their evaluation and the circuit whose names they may read. A run's context
// (engine/run_context.h) holds one; a thread that works outside any run has its own.
struct ExprContext {
  ExprEngineValues values;
  // How node and part names compile in this context: the binder of the circuit whose solution
  // the run works on (engine/solution_name_binder.h); null: no circuit, and such names are
  // unknown (ContextNameBinder, expr/expr_name_binding.h). Whoever sets a binder takes it back
  // before the binder goes.
  const ExprNameBinder* nameBinder = nullptr;
  // How a performance function's argument compiled in this context finds the plotted waveforms
  // it names (expr/expr_name_binding.h); null: it finds none. Set and taken back like the name
  // binder.
  const StoredWaveformBinder* storedWaveforms = nullptr;
  // 0 while an evaluation may go on, else why it stopped (expr/expr_math_fault.h).
  int abortFlag = 0;
  // The kind of the floating-point fault that stopped it.
  int mathFaultKind = 0;
  // The current index of SERIES, read by the SERIES body.
  int seriesIndex = 0;
};

// The expression context active on the calling thread: the one made active last (by an
// evaluation in progress, ScopedExprContext, or a run context made active while its driver builds
// or runs it), else the thread's own. It stays per thread for the texts evaluated where no context
// is handed down: a value text of the netlist build read without one (EvaluateConstantExpression
// and ParseValueEx without a context) reads the values of the evaluation or the build it is read
// in, and an expression made by hand (no context of its own) evaluates in it. A window's field
// names its context (the open analysis's, plots/open_analysis.h).
ExprContext& ThreadActiveExprContext();
// The calling thread's own expression context (the one it works in outside any run).
ExprContext& ThreadExprContext();

// Makes a context active on this thread for the scope (the previous one comes back at its
// end). Evaluating an expression makes the context it was compiled in active this way.
class ScopedExprContext {
 public:
  explicit ScopedExprContext(ExprContext& context);
  ~ScopedExprContext();
  ScopedExprContext(const ScopedExprContext&) = delete;
  ScopedExprContext& operator=(const ScopedExprContext&) = delete;

 private:
  ExprContext* previous_;
};

// Makes the context active (null: the thread's own); returns the one that was active, null
// when that was the thread's own.
ExprContext* SetThreadActiveExprContext(ExprContext* context);

// Returns every value of the context to its value before any run (tests call it between cases).
void ResetExprEngineValues(ExprContext& context);
