// The text edit control with a large text circuit (100,000 lines), offscreen: loading the text,
// going to its end and back with Ctrl+End and Ctrl+Home (each painted), paging down, and a Find
// of a name that stands on the last line only. Run by hand from a release build:
//   build-rel/bench/text_window_ui_bench
#include <cstdlib>
#include <string>

#include <QApplication>
#include <QKeyEvent>
#include <benchmark/benchmark.h>

#include "app/program_services.h"
#include "editors/text_search.h"
#include "editors/ui/search_dialog.h"
#include "editors/ui/txt_edit.h"
#include "framework/ui/color_slot_pens.h"
#include "circuitfiles/circuit_document.h"
#include "framework/ui/circuit_window.h"

namespace {

constexpr int kLines = 100000;

QApplication& Application() {
  static int argc = 1;
  static char name[] = "text_window_ui_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* application = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    auto* made = new QApplication(argc, argv);
    InstallProgramServices();
    InitProgramColors();
    return made;
  }();
  return *application;
}

const std::string& LargeCircuit() {
  static const std::string text = [] {
    std::string made = "Large ladder\r\n";
    for (int i = 1; i < kLines - 1; ++i) {
      made += "R" + std::to_string(i) + " N" + std::to_string(i) + " N" + std::to_string(i + 1) +
              " 1K ; one rung of the ladder\r\n";
    }
    made += "RLAST N" + std::to_string(kLines - 1) + " 0 1K";
    return made;
  }();
  return text;
}

// The application exists before the window's first widget.
struct ApplicationFirst {
  ApplicationFirst() { Application(); }
};

struct Window : ApplicationFirst {
  Window() : view(document, CircuitTextEditMaker()) {
    view.kind = kWindowTextCircuit;
    view.resize(1000, 800);
    view.show();
    edit().setGeometry(0, 0, 1000, 800);
    edit().LoadFromFile(LargeCircuit());
    QApplication::processEvents();
  }
  CTxtEdit& edit() { return *static_cast<CTxtEdit*>(view.textArea); }
  void Key(int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&edit(), &press);
    edit().viewport()->repaint();
  }
  CircuitDocument document;  // the document the view shows, made before it
  CCTDraw view;
};

void BM_OpenLargeText(benchmark::State& state) {
  Window window;
  for (auto _ : state) {
    window.edit().LoadFromFile(LargeCircuit());
    window.edit().viewport()->repaint();
  }
  state.counters["lines"] = window.edit().GetLineCount();
}
BENCHMARK(BM_OpenLargeText)->Unit(benchmark::kMillisecond);

void BM_ScrollToEndAndBack(benchmark::State& state) {
  Window window;
  for (auto _ : state) {
    window.Key(Qt::Key_End, Qt::ControlModifier);
    window.Key(Qt::Key_Home, Qt::ControlModifier);
  }
}
BENCHMARK(BM_ScrollToEndAndBack)->Unit(benchmark::kMillisecond);

void BM_PageDown(benchmark::State& state) {
  Window window;
  for (auto _ : state) {
    window.Key(Qt::Key_PageDown, Qt::NoModifier);
    if (window.edit().TopLine() > kLines - 100) window.Key(Qt::Key_Home, Qt::ControlModifier);
  }
  state.counters["rows"] = window.edit().Rows();
  state.counters["top"] = window.edit().TopLine();
}
BENCHMARK(BM_PageDown)->Unit(benchmark::kMillisecond);

void BM_FindOnTheLastLine(benchmark::State& state) {
  Window window;
  CSearchDLG dialog(window.view, kSearchTemplate);
  for (auto _ : state) {
    window.edit().SetSel(0, 0);
    benchmark::DoNotOptimize(dialog.FindText("RLAST", nullptr, false));
    window.edit().viewport()->repaint();
  }
}
BENCHMARK(BM_FindOnTheLastLine)->Unit(benchmark::kMillisecond);

}  // namespace
