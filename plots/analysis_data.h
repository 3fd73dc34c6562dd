// The data of a circuit's analysis plot view, without its window: the limits and waveform rows
// of the three analysis kinds, the graph records built from the rows with their compiled X and
// Y expressions, the waveform store that keeps every stored point, and the run-data file.
//
// The engine's runs drive it through the plot view's run results, in this order: BeginAnalysis
// (the graphs are built and compiled, the store prepared, the run-data file opened), then for
// each run BeginRun, AcceptPoint at each accepted point (every graph evaluated, the run-data
// point saved, each graph's point stored when it is due) and EndRun (the points the display
// divisor held back are stored), and EndAnalysis at the end. A replayed analysis reads its points
// from the run-data file (ReadRunDataPoint) and then passes them through the same steps.
//
// The windowed plot view owns one and draws from it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/format_code.h"
#include "core/real_complex_math.h"
#include "expr/expr_compiled.h"
#include "plots/dsp_control.h"
#include "plots/waveform_import.h"
#include "plots/run_data_file.h"
#include "plots/run_data_record.h"
#include "plots/waveform_rows.h"
#include "plots/waveform_store.h"

class AnalysisRunDriver;
class EngineState;
class RunContext;
class EngineSolutionView;
class ScopedPlotWaveformBinder;
class ScopedSolutionNameBinder;
struct DeviceRecord;
struct DspRecording;
struct NetlistDefinitions;

// Graph flags.
constexpr uint32_t kGraphOutput = 0x01;  // printed in the numeric output
constexpr uint32_t kGraphPlot = 0x04;    // plotted

// Messages of the graph building.
constexpr int kNoExpressionToPlot = 13801;
constexpr int kIllegalRange = 13803;
constexpr int kGroupLogLinearDiffers = 13802;
constexpr int kGroupXExpressionDiffers = 13807;
constexpr int kDigitalXExpression = 13813;
constexpr int kDigitalInAc = 13815;

// Values beyond this are limited; on a logarithmic axis values of 0 or less become kLogFloor.
constexpr double kGraphValueLimit = 1e50;
constexpr double kLogFloor = 1e-50;

// Where one cursor of a graph is (plots/plot_cursors.h moves them).
struct GraphCursor {
  double x = 0.0;
  double y = 0.0;
  int32_t offset = 0;  // the point index minus the first point index of its run
  int32_t run = -1;    // the run holding the cursor point; -1 none
};

// One plotted or printed waveform.
struct PlotGraph {
  int sourceRow = -1;  // index of its waveform row
  uint32_t flags = 0;
  int plotGroup = 0;  // 1 to 9; 0 output only
  bool xLinear = true;
  bool yLinear = true;
  bool digital = false;
  WaveformStyle style;
  std::string xText;
  std::string yText;
  CRPNHeader compiledX;
  CRPNHeader compiledY;
  char axisMarkX = 0;  // 'T' or 'F' when the expression is that single variable
  char axisMarkY = 0;
  bool yUsesDb = false;  // the Y expression takes a DB (its slope read-out may be per octave or decade)
  int leadingPoints = 0;  // points of each run that a history expression does not give yet
  // A Y expression with a DSP function records its values here during a run and is reduced
  // after it (plots/dsp_waveforms.h); null for any other.
  std::shared_ptr<DspRecording> dsp;
  // The waveforms each axis's expression imports (IMPORT, WaveformX, WaveformY), whose values the
  // compiled expression reads; null when it imports none.
  std::array<std::shared_ptr<std::vector<ImportRecord>>, 2> imports{};

  // Scales: the row's ranges (automatic until the layout gives them).
  bool xAuto = true;
  bool yAuto = true;
  double xMin = 0.0, xMax = 0.0, yMin = 0.0, yMax = 0.0;

  // The current point.
  Complex xValue{};
  Complex yValue{};
  double currentX = 0.0;
  double currentY = 0.0;
  double previousX = 0.0;
  bool skipOnce = false;
  bool storedThisPoint = false;
  bool skipped = false;  // the display divisor held the current point back
  bool firstPoint = true;
  uint32_t lastDigitalState = 0;

  // Data extents of the run.
  double dataMaxX = -1e200, dataMaxY = -1e200;
  double dataMinX = 1e200, dataMinY = 1e200;
  int32_t indexMaxX = 0, indexMinX = 0;

  // Scaling and layout (plots/plot_scaling.h).
  bool hidden = false;      // not drawn
  int positionInGroup = 0;  // 0, 1, 2 ... among the plotted graphs of its group
  int groupKind = 0;        // 0 its group is all analog, 1 all digital, 2 mixed
  bool scaleLabel = false;  // draws its own Y scale numbers
  std::array<int, 2> rangeMode{-1, -1};      // per axis: -1 settled, -2 automatic, -3 automatic once
  std::array<bool, 2> increasing{true, true};  // kept across an Auto Scale command
  // The ranges as the row gave them (minimum X, Y, maximum X, Y); Restore Limit Scales returns to them.
  std::array<double, 4> limitScales{};
  // Formats of the values (labels, cursors) and of the scale numbers, per axis.
  std::array<FormatCode, 2> valueFormat{};
  std::array<FormatCode, 2> scaleFormat{};
  int32_t slopeMethod = kSlopeNormal;  // the slope unit of its cursor read-out, from its row
  std::array<int, 2> unitIndex{-1, -1};
  // The left and the right cursor.
  std::array<GraphCursor, 2> cursors{};
};

// Told of every point a graph stores and of the end of every run, so that a plot window draws
// the new segment at once (a run drives the data point by point).
class StoredPointListener {
 public:
  virtual ~StoredPointListener() = default;
  // The graph's point was stored; `force` when it ends a run (the points the display divisor
  // held back, the level a digital trace keeps to the end).
  virtual void PointStored(int graph, bool force) = 0;
  // The run has stored its last point.
  virtual void RunEnded() {}
};

struct PlotScaleContext;

class AnalysisData {
 public:
  AnalysisData();
  ~AnalysisData();
  AnalysisData(const AnalysisData&) = delete;
  AnalysisData& operator=(const AnalysisData&) = delete;

  // The analysis settings the runs read and the dialogs write: the circuit document's own once
  // UseSetups named it (there is one copy of them), else the data's own (a run with no
  // document, or after the document went).
  AnalysisSetups& Setups() { return *setups_; }
  const AnalysisSetups& Setups() const { return *setups_; }
  void UseSetups(AnalysisSetups& setups) { setups_ = &setups; }
  // The document is going: the data keep what it held in their own settings.
  void KeepOwnSetups() {
    if (setups_ == &own_setups_) return;
    own_setups_ = *setups_;
    setups_ = &own_setups_;
  }
  std::array<int32_t, kAnalysisKindCount> displayDivisor{1, 1, 1};
  std::array<int32_t, kAnalysisKindCount> saveDivisor{1, 1, 1};
  std::string circuitPath;  // names the run-data file
  bool schematic = true;
  std::array<bool, kAnalysisKindCount> limitsChanged{};  // since the run-data file was saved
  // The DSP window of each kind (DSP Parameters); off: a DSP pass takes the whole run.
  std::array<DspControl, kAnalysisKindCount> dspControls{};
  bool probe = false;
  // The circuit's definitions that expressions are expanded with (none: used as written).
  NetlistDefinitions* definitions = nullptr;
  // Node and part names that the expressions may use (until the netlist build records them).
  std::map<std::string, int, std::less<>> nodeNames;
  std::map<std::string, const DeviceRecord*, std::less<>> partNames;
  // The "Same Y Scales" option of the view: the graphs of a group share one Y range.
  bool sameYScales = false;
  // The window that draws each stored point (none: the data only store them).
  StoredPointListener* pointListener = nullptr;
  // What the axis scaling reads of the analysis (its time and frequency ranges, the options);
  // `write_rows` lets automatic ranges be written back into the rows' range texts.
  PlotScaleContext ScaleContext(bool write_rows);
  // The run of the analysis in progress (its engine state's), else, while the analysis of the
  // session that drives the data is open (plots/analysis_session.h), that analysis's; else the
  // run of the analysis open in the program (plots/open_analysis.h), else this thread's own.
  RunContext& Run() const;
  // The run driver of the session that drives the data, set by the session while it lasts
  // (null: none).
  void UseSessionDriver(AnalysisRunDriver* driver) { session_driver_ = driver; }
  AnalysisRunDriver* SessionDriver() const { return session_driver_; }
  // Whether every shown graph holds a point of the analysis.
  bool AllGraphsHaveData() const;
  std::vector<PlotGraph>& MutableGraphs() { return graphs_; }
  int RunCounter() const { return run_counter_; }
  double Temperature() const { return temperature_; }
  double SweepX() const { return sweep_; }

  // The run protocol. BeginAnalysis returns 0 or an error already reported; EndAnalysis
  // returns the analysis's result, or an error of the plot view's own (15055 once shown).
  int BeginAnalysis(int analysis_kind, EngineState& state);
  // The stepping entries' values of the next run, kept in its run record.
  void SetRunStepValues(const std::array<double, 10>& values) { step_values_ = values; }
  void BeginRun(int analysis_kind, double temperature);
  // The times of a transient run where the points of its imported digital waveforms lie (read
  // when the run began), in order: the run places a point on each, so that a state shows from
  // the time it was imported at.
  std::vector<double> ImportStopTimes() const;
  void AcceptPoint(double x);
  // After the simulator's circuit was built again between runs: every graph's X and Y
  // expressions are compiled again (the addresses they read are new); the store is kept. 0, or
  // 15055 after the error was reported.
  int RecompileGraphs();
  // Ends a run: the held-back points are stored and the difference graphs checked.
  void EndRun(int result);
  int EndAnalysis(int result);
  // The difference graphs (DIFA, DIFD) of the run just ended: each DIFD graph's levels shorter
  // than its tolerance are dropped from the stored points, and while the batch log is open each
  // point that shows a difference is logged. True when the plots need a redraw.
  bool ReportDifferences();
  // The first plotted graph's Y at the present solution, nothing stored, and the span of its
  // fixed Y range (else of its values so far). False when there is none, the span is 0 or the
  // evaluation fails.
  bool FirstCurveValue(double& y, double& range);
  bool Retrieving() const { return run_data_mode_ == kRunDataRetrieve && run_data_.IsOpen(); }
  int ReadRunDataPoint(EngineState& state, double& x, bool& end);

  // Builds the graph records of the kind's waveform rows and compiles their expressions in the
  // run's expression context (Run()), through its name binder; prepares the store when asked. 0, or 15055 after
  // the error was reported.
  int StartPlotting(int analysis_kind, bool prepare_store);
  // Every plotted graph after the first of its plot group must share the first one's log/linear
  // options (else 13802) and its compiled X expression (else 13807): the first that does not is
  // reported as a run error at its waveform row. Nothing is checked once a run error is set.
  // 0, or 15055 after a report.
  int CheckPlotGroups();
  // Drops every graph and the store's contents.
  void ClearGraphs();
  // Shows graphs made elsewhere (the plotted ones first, `plotted` of them) for an analysis
  // kind; the store is prepared for them with one row pair each.
  int AdoptGraphs(std::vector<PlotGraph> graphs, int plotted, int analysis_kind);

  // Thins the stored points to every Nth (N the kind's display divisor) and the first and last
  // of every run.
  void ReduceStoredPoints();

  // Whether the graphs' expressions use the output or input noise: 1 when they do, 0 when not,
  // -1 when noise is plotted together with other quantities of the circuit (node voltages,
  // currents...), which a noise analysis does not give.
  int NoiseUse() const;
  // Whether any graph's Y expression uses a DSP function (FFT, IFT...): such a graph needs every
  // point of the run.
  bool HasFftGraph() const;
  // For the AC run's automatic step: the first plotted graph evaluated at the point just solved,
  // its X and Y as fractions of the plot's width and height (a range that is automatic is
  // taken as the analysis's frequency range for X and as ten decades, or the values seen so far,
  // for Y). False when no analog graph without history or DSP functions is plotted, or its
  // expressions cannot be evaluated.
  bool StepControlPoint(double& x, double& y);

  int AnalysisKind() const { return kind_; }
  const std::vector<PlotGraph>& Graphs() const { return graphs_; }
  int PlottedGraphCount() const { return plotted_count_; }
  WaveformStore& Store() { return store_; }
  // The stored X and Y values of a graph's point.
  double StoredX(int graph, int32_t index);
  double StoredY(int graph, int32_t index);
  int32_t PointIndex() const { return point_index_; }
  bool SomeRowPrints() const { return some_row_prints_; }
  const RunDataFile& RunData() const { return run_data_; }
  int RunDataMode() const { return run_data_mode_; }

 private:
  AnalysisSetups own_setups_;
  AnalysisSetups* setups_ = &own_setups_;

  int AddGraph(int row_index, uint32_t flag, bool& found, int& graph_index);
  int SetGraphExpression(PlotGraph& graph, const std::string& text, int axis, int row_index);
  int CompileGraphExpressions(PlotGraph& graph, int row_index);
  int SetGraphRanges(PlotGraph& graph, int row_index);
  int EvaluateWaveformsAtPoint();
  void PlotCurrentPoint();
  void PlotPointIfDue(int graph_index);
  void StoreSkippedPoints();
  bool PointIsDue(PlotGraph& graph);
  void StoreGraphPoint(int graph_index, bool force);
  void UpdateExtents(PlotGraph& graph, int32_t newest);
  double SweepValue() const;
  // The run-data mode of the analysis kind's options (Normal, Save or Retrieve; the unused code
  // 3 counts as Normal).
  void ChooseRunDataMode(int analysis_kind);
  int OpenRunDataFile(EngineState& state);
  void SaveRunDataPoint(double x);
  void FlushRunDataPoint();
  // The end of the analysis's run-data file: a saved point the divisor held back is written and
  // the file closed; an error closing it is shown once and becomes the analysis's.
  void CloseRunDataFile();
  void FailRunData(int error);
  // After a run with DSP graphs: their expressions are reduced on the resampled run and every
  // analog graph's points of the run become the N points of the grid (plots/analysis_data_dsp.cpp).
  // 0, or the error (shown).
  int ComputeDspWaveforms();
  // Imported waveforms (plots/analysis_data_import.cpp): the calls cut out of an expression's
  // text before it is compiled (the compiled expression then reads their values), each read from its file
  // before a run, and interpolated at the main variable before the axis is evaluated.
  int ParseImportExpression(PlotGraph& graph, std::string& text, int axis, int row_index);
  bool ImportsDigitalQuantity(const PlotGraph& graph, int axis);
  int ScanImportsForRun();
  void ReportStoreOutOfMemory();
  void InterpolateImports(PlotGraph& graph, int axis);

  int kind_ = -1;
  std::vector<PlotGraph> graphs_;
  int plotted_count_ = 0;
  bool some_row_prints_ = false;
  bool setup_failed_ = false;
  // Out of memory in the store is an error of the run the data follow.
  WaveformStore store_{[this] { ReportStoreOutOfMemory(); }};
  int run_counter_ = 0;
  double temperature_ = 0.0;
  std::array<double, 10> step_values_{};
  int32_t point_index_ = -1;  // of the current run; -1 before its first point
  double sweep_ = 0.0;
  int error_ = 0;  // the first error of the plot view's own in this analysis (shown)

  EngineState* state_ = nullptr;
  AnalysisRunDriver* session_driver_ = nullptr;
  std::unique_ptr<EngineSolutionView> view_;
  // The binder over the view set on the run's expression context from BeginAnalysis to
  // EndAnalysis, which the run's engine state (and with it the context) outlives.
  std::unique_ptr<ScopedSolutionNameBinder> binder_;
  // The binder of the run's expression context to these graphs, set and taken back with binder_:
  // the performance functions compiled in the run (the graphs' own, the Monte Carlo Report When)
  // find their waveforms here.
  std::unique_ptr<ScopedPlotWaveformBinder> waveform_binder_;

  int run_data_mode_ = kRunDataNormal;
  RunDataFile run_data_;
  RunDataRecordLayout layout_;
  std::vector<double> record_;
  bool pending_ = false;  // record_ holds a point the save divisor held back
};
