// Painting a schematic page of 1,000 parts (resistors and capacitors with their PART and VALUE
// texts, joined by wires) in a 1200 x 900 window at zoom 1: a full repaint of the pane, and one
// scroll step (the pane's pixels move by a line and only the uncovered strip is painted).
#include <memory>
#include <string>

#include <QApplication>
#include <benchmark/benchmark.h>

#include "app/program_services.h"
#include "circuit/attribute.h"
#include "circuit/component_libraries.h"
#include "circuit/library_component.h"
#include "editors/schematic/ui/schematic_window.h"
#include "framework/ui/color_slot_pens.h"
#include "platform/system/locations.h"

namespace {

LibraryComponent* FindLoaded(const std::string& name) {
  for (const auto& library : ComponentLibraries()) {
    for (LibraryComponent* c = library->components.head; c != nullptr; c = c->next) {
      if (c->name == name) return c;
    }
  }
  return nullptr;
}

struct PaintSetup {
  PaintSetup() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "schematic_paint_ui_bench";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QApplication>(argc, argv);
    InstallProgramServices();
    SetProgramDataDirectory(QNTR_DATA_DIR);
    InitProgramColors();
    LoadProgramData();
    frame = std::make_unique<CCirFrame>();
    view = dynamic_cast<CCirDraw*>(frame->view);
    LibraryComponent* resistor = FindLoaded("Resistor");
    LibraryComponent* capacitor = FindLoaded("Capacitor");
    // 40 columns by 25 rows, 8 grid units apart, each part with a wire to its right neighbour.
    for (int i = 0; i < 1000; ++i) {
      const int x = 4 + 8 * (i % 40);
      const int y = 4 + 8 * (i / 40);
      SchematicItem* part = view->circuit.NewComponentObject();
      part->kind = kItemComponent;
      part->component = i % 2 == 0 ? resistor : capacitor;
      part->x1 = x;
      part->y1 = y;
      part->live = 1;
      part->boxStale = 1;
      const char* names[] = {"PART", "VALUE"};
      const std::string values[] = {(i % 2 == 0 ? "R" : "C") + std::to_string(i + 1), i % 2 == 0 ? "1K" : "1U"};
      for (int a = 0; a < 2; ++a) {
        ComponentAttribute* attribute = part->attributes.NewItem(kAttributeTag);
        InitAttribute(attribute, AttributeKey(names[a]), values[a]);
        attribute->displayFlags = kAttributeShowValue;
        attribute->yOffset = a == 0 ? -12 : 12;
      }
      SchematicItem* wire = view->circuit.NewComponentObject();
      wire->kind = kItemWire;
      wire->x1 = x + 4;
      wire->y1 = y;
      wire->x2 = x + 8;
      wire->y2 = y;
      wire->live = 1;
    }
    // The frame shows (offscreen) so that its view has its image.
    frame->resize(1200, 900);
    frame->show();
    view->resize(1200, 900);
    view->Redraw(kRedrawFull | kRedrawPaint);
  }
  std::unique_ptr<QApplication> app;
  std::unique_ptr<CCirFrame> frame;
  CCirDraw* view = nullptr;
};

PaintSetup& Setup() {
  static PaintSetup setup;
  return setup;
}

void BM_FullRepaintOfAThousandParts(benchmark::State& state) {
  CCirDraw& view = *Setup().view;
  for (auto _ : state) view.PaintPanes(view.rect());
  state.SetLabel(std::to_string(view.circuit.items.count) + " items");
}
BENCHMARK(BM_FullRepaintOfAThousandParts)->Unit(benchmark::kMillisecond);

void BM_ScrollStepOfAThousandParts(benchmark::State& state) {
  CCirDraw& view = *Setup().view;
  int step = 0;
  for (auto _ : state) {
    const QPoint at = view.PaneScrollPos(3);
    // Down a line and back up, so the pane stays over the parts.
    view.ScrollPaneTo(at.x(), step % 2 == 0 ? at.y() + kScrollLine : at.y() - kScrollLine, 3);
    ++step;
  }
}
BENCHMARK(BM_ScrollStepOfAThousandParts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
