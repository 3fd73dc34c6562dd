// What running an analysis from the plot window costs beside running it in a batch. The real
// program starts (its main window with the status bar shown, offscreen unless QT_QPA_PLATFORM
// names another platform, e.g. xcb under Xvfb), opens a circuit, sets its analysis up from the
// Analysis menu and runs it with the Limits dialog's Run button, as a user does: the status
// texts, the progress indicator and the curve drawn as the points come all take their share.
// The same circuit then runs as a batch runs it (no window, the status bar off), and the two
// runs alternate in their order from iteration to iteration. The counters give the median
// seconds of each, the median of the pairwise ratios window / batch, and the same ratio of the
// process's CPU seconds (which a busy machine disturbs less); the benchmark's own time is the
// window run's.
//
// The circuits: an RC filter's transient of 10,000 and of 1,000,000 points, its AC analysis of
// 10,000 frequencies, ten stepped transients of 5,000 points, and a Monte Carlo analysis of 20
// runs.
//
// A window run's time ends once the window has painted what the run's end left (the whole plot,
// the status bar).
//
// Run from an optimised build: build-rel/bench/plot_window_run_ui_bench (bench/whole_runs.py
// runs it case by case offscreen, and with --x-display on a virtual X server as well).
#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <benchmark/benchmark.h>

#include "app/batch_circuit_host.h"
#include "app/ui/main_frame.h"
#include "app/ui/main_status_bar.h"
#include "app/ui/open_file_of_kind.h"
#include "app/command_line.h"
#include "engine/analysis_limits.h"
#include "engine/recording_run_status.h"
#include "framework/ui/document_window.h"
#include "framework/ui/message_box.h"
#include "platform/system/locations.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/event_application.h"
#include "plots/ui/analysis_plot_window.h"
#include "plots/ui/limits_dialog.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_start.h"

namespace {

namespace fs = std::filesystem;

constexpr int kOpenSchematic = 1;
constexpr int kOpenText = 2;

struct WindowRunCase {
  const char* name;
  const char* file;  // the circuit's file name (its extension says its kind)
  std::string (*text)();
  int command;        // the Analysis menu's command
  int batchKind;      // kKindTransient or kKindAc
};

std::string RcFilterTransient(const char* tran) {
  return std::string("RC low-pass filter driven by a pulse\n"
                     "V1 IN 0 PULSE(1 2 0.1M 1N 1N 10M 20M)\n"
                     "R1 IN OUT 1K\nC1 OUT 0 1U\nR2 OUT 0 10K\n") +
         tran + "\n.PRINT TRAN V(OUT)\n.END\n";
}

std::string Example(const char* name) {
  std::ifstream in(fs::path(QNTR_SOURCE_DIR) / "examples" / name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

const WindowRunCase kCases[] = {
    {"tran_10k", "rc_10k.ckt", [] { return RcFilterTransient(".TRAN 0.5U 5M 0 0.5U"); }, kCommandAnalysisTransient,
     kKindTransient},
    {"tran_1m", "rc_1m.ckt", [] { return RcFilterTransient(".TRAN 5N 5M 0 5N"); }, kCommandAnalysisTransient,
     kKindTransient},
    {"ac_10k", "rc_ac_10k.ckt",
     [] {
       return std::string("RC low-pass filter, frequency response\nV1 IN 0 DC 0 AC 1\nR1 IN OUT 1K\nC1 OUT 0 1U\n"
                          "R2 OUT 0 10K\n.AC DEC 2000 1 100K\n.PRINT AC VDB(OUT) VP(OUT)\n.END\n");
     },
     kCommandAnalysisAc, kKindAc},
    {"stepped_10x5k", "rc_stepped.cir",
     [] {
       std::string text = Example("rc_filter.cir");
       const size_t step = text.find("TStep=20U");
       if (step != std::string::npos) text.replace(step, 9, "TStep=1U");
       return text +
              "\r\n[Stepping]\r\nAnalysis=Transient\r\nIndex=1\r\nStatus=On\r\nMethod=Linear\r\n"
              "Parameter Type=Component\r\nName=R1\r\nParam=Value\r\nFrom=1K\r\nTo=10K\r\nValue=1K\r\n";
     },
     kCommandAnalysisTransient, kKindTransient},
    {"monte_carlo_20", "rc_monte_carlo.cir", [] { return Example("rc_monte_carlo.cir"); }, kCommandAnalysisTransient,
     kKindTransient},
};

// The CPU seconds of the whole process (its painting threads included).
double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class Program {
 public:
  Program() {
    home_ = PrepareProgramHome("qntr_wrb_");
    SetProgramDataDirectory(QNTR_DATA_DIR);
    SetMessageBoxTestHook([this](CMyMessageBoxDlg& box) {
      messages_.push_back(box.Text());
      box.ClickButton(kButtonOk);
    });
    app_ = StartProgramForTest();
    if (TheMainFrame == nullptr) return;
    TheMainFrame->resize(1600, 1000);
    if (!StatusBarShown) TheMainFrame->ToggleStatusBar();
    QApplication::processEvents();
  }
  ~Program() { EndProgramForTest(app_, home_); }

  bool Started() const { return app_ != nullptr && TheMainFrame != nullptr && StatusBarShown; }
  const fs::path& Home() const { return home_; }
  std::vector<std::string>& Messages() { return messages_; }

 private:
  fs::path home_;
  std::unique_ptr<CQuanterelApp> app_;
  std::vector<std::string> messages_;
};

Program* TheProgram = nullptr;

void RunMenuCommand(int id) {
  QAction* item = TheMainFrame->FindMenuItem(id);
  if (item == nullptr) return;
  if (auto* menu = qobject_cast<QMenu*>(item->parent())) emit menu->aboutToShow();
  if (item->isEnabled()) item->trigger();
}

// The circuit's window and its plot window with the analysis set up, or null.
CG2DDraw* SetUpAnalysis(const std::string& path, const WindowRunCase& c, MdiChildFrame*& circuit_window) {
  const bool schematic = fs::path(path).extension() == ".cir";
  const OpenFileResult opened = OpenFileOfKind(path, schematic ? kOpenSchematic : kOpenText);
  circuit_window = opened.window;
  if (circuit_window == nullptr) return nullptr;
  circuit_window->setFocus();
  TheMainFrame->MdiClient().setActiveSubWindow(circuit_window);
  RunMenuCommand(c.command);
  CG2DDraw* plot = ActivePlotView();
  if (plot == nullptr || plot->limitsDialog == nullptr) return nullptr;
  QApplication::processEvents();
  return plot;
}

// Presses Run and waits for the run's end; its seconds, or a negative value when it failed. (Kept
// out of line, as the batch's run is, so that a profile tells the two apart.)
[[gnu::noinline]] double TimedWindowRun(CG2DDraw& plot) {
  auto* run = qobject_cast<QPushButton*>(FindControl(*plot.limitsDialog, kIdLimitsRun));
  if (run == nullptr) return -1.0;
  plot.numericOutputPath.clear();
  const auto start = std::chrono::steady_clock::now();
  ClickAt(*run, run->rect().center());
  while (plot.numericOutputPath.empty() || plot.Running()) {
    QApplication::processEvents(QEventLoop::AllEvents);
    if (SecondsSince(start) > 600.0) return -1.0;
  }
  // What the run's end left to paint (the whole plot, the status bar) is part of its cost.
  QApplication::processEvents(QEventLoop::AllEvents);
  const double seconds = SecondsSince(start);
  return plot.lastResult == 0 ? seconds : -1.0;
}

// The batch's run of the same circuit: headless, its status recorded with the status bar off.
[[gnu::noinline]] double TimedBatchRun(const std::string& path, int kind) {
  RecordingRunStatus status;
  status.SetStatusBarShown(false);
  HeadlessBatchHost host(status);
  const auto start = std::chrono::steady_clock::now();
  if (!host.OpenCircuit(path)) return -1.0;
  BatchAnalysisFigures figures;
  host.RunAnalysis(kind, kBatchModeNoSwitch, figures);
  return SecondsSince(start);
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

void WindowRunBesideBatch(benchmark::State& bench, const WindowRunCase& c) {
  if (TheProgram == nullptr || !TheProgram->Started()) {
    bench.SkipWithError("the program did not start");
    return;
  }
  TheProgram->Messages().clear();
  const fs::path path = TheProgram->Home() / "data" / c.file;
  std::ofstream(path, std::ios::binary) << c.text();
  MdiChildFrame* circuit_window = nullptr;
  CG2DDraw* plot = SetUpAnalysis(path.string(), c, circuit_window);
  if (plot == nullptr) {
    bench.SkipWithError(("the analysis was not set up: " +
                         (TheProgram->Messages().empty() ? std::string("no plot window") : TheProgram->Messages().front()))
                            .c_str());
    return;
  }
  std::vector<double> window, batch, ratio, cpu_ratio;
  bool window_first = true;
  for (auto _ : bench) {
    double pair[2] = {0.0, 0.0};  // window, batch
    double cpu[2] = {0.0, 0.0};
    for (const bool in_window : {window_first, !window_first}) {
      const double cpu_start = ProcessCpuSeconds();
      pair[in_window ? 0 : 1] = in_window ? TimedWindowRun(*plot) : TimedBatchRun(path.string(), c.batchKind);
      cpu[in_window ? 0 : 1] = ProcessCpuSeconds() - cpu_start;
    }
    window_first = !window_first;
    if (pair[0] < 0.0 || pair[1] < 0.0 || !TheProgram->Messages().empty()) {
      bench.SkipWithError(("the run failed: " + (TheProgram->Messages().empty() ? std::string(pair[0] < 0.0 ? "window" : "batch")
                                                                                 : TheProgram->Messages().front()))
                              .c_str());
      break;
    }
    window.push_back(pair[0]);
    batch.push_back(pair[1]);
    ratio.push_back(pair[0] / pair[1]);
    cpu_ratio.push_back(cpu[1] > 0.0 ? cpu[0] / cpu[1] : 0.0);
    bench.SetIterationTime(pair[0]);
  }
  bench.counters["window_ms"] = 1e3 * Median(window);
  bench.counters["batch_ms"] = 1e3 * Median(batch);
  bench.counters["ratio"] = Median(ratio);
  bench.counters["cpu_ratio"] = Median(cpu_ratio);
  bench.counters["points"] = static_cast<double>(plot->analysis.Store().Graphs().empty()
                                                     ? 0
                                                     : plot->analysis.Store().Graphs().front().newestIndex + 1);
  plot->frame->close();
  circuit_window->close();
  QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int qt_argc = 1;
  static char qt_name[] = "plot_window_run_ui_bench";
  static char* qt_argv[] = {qt_name, nullptr};
  EventApplication application(qt_argc, qt_argv);
  // QNTR_WINDOW_RUN_PAIRS sets the number of pairs of every case (more of them spread the set-up
  // of each case's windows thinner in a profile).
  const int pairs = qEnvironmentVariableIntValue("QNTR_WINDOW_RUN_PAIRS");
  for (const WindowRunCase& c : kCases) {
    benchmark::RegisterBenchmark(c.name, [&c](benchmark::State& bench) { WindowRunBesideBatch(bench, c); })
        ->UseManualTime()
        ->Iterations(pairs > 0 ? pairs : std::string(c.name) == "tran_1m" ? 3 : 5)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  {
    Program program;
    TheProgram = &program;
    benchmark::RunSpecifiedBenchmarks();
    TheProgram = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
