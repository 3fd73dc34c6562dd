// The probe tool of the schematic: a left press while its analysis is in probe mode plots what
// lies under the mouse in the analysis window. A pin's grid point gives its node; else a node's
// label or a wire gives its node, and a part its quantity (for a transistor the two pins nearest to the click, as VBE; for
// a macro, a subcircuit or a digital part the variables chosen from a list), or its power.
#include <QPointer>
#include <QTimer>

#include "circuit/component_definition.h"
#include "circuit/component_pins.h"
#include "circuit/schematic_item.h"
#include "editors/schematic/ui/schematic_tools.h"
#include "editors/schematic/ui/schematic_window.h"
#include "models/model_type_table.h"
#include "plots/tools/probe_expressions.h"
#include "plots/ui/analysis_plot_window.h"

namespace {

constexpr int kMacroDefinition = 22;
constexpr int kDigitalSwitchDefinition = 128;
constexpr int kGroundPinLayout = 8400;
constexpr int kSubcircuitDefinition = 49;

bool IsTransistorModel(int type) {
  switch (type) {
    case kModelNpn:
    case kModelPnp:
    case kModelLateralPnp:
    case kModelNmos:
    case kModelPmos:
    case kModelNjf:
    case kModelPjf:
    case kModelGasfet:
      return true;
    default:
      return false;
  }
}

// A grid point on a wire (wires run between grid points; a slanted one is walked step by step).
bool WireHoldsPoint(const SchematicItem& wire, GridPoint at) {
  const int64_t dx = wire.x2 - wire.x1;
  const int64_t dy = wire.y2 - wire.y1;
  const int64_t cross = dx * (at.y - wire.y1) - dy * (at.x - wire.x1);
  if (cross != 0) return false;
  return at.x >= std::min(wire.x1, wire.x2) && at.x <= std::max(wire.x1, wire.x2) && at.y >= std::min(wire.y1, wire.y2) &&
         at.y <= std::max(wire.y1, wire.y2);
}

// The node of the first connected pin, of a part on the page, whose grid point is the click's;
// whether one was found.
bool FindPinNodeAtPoint(Circuit& circuit, int page, GridPoint at, int& node, bool& digital) {
  for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    if (item->live == 0 || item->kind != kItemComponent || item->page != page || item->component == nullptr ||
        item->Definition() == 0) {
      continue;
    }
    for (size_t pin = 0; pin < item->pinNodes.size(); ++pin) {
      if (item->pinNodes[pin] > 0 && PinPosition(item, static_cast<int>(pin)) == at) {
        node = item->pinNodes[pin];
        digital = IsDigitalPin(item, static_cast<int>(pin)) == 1;
        return true;
      }
    }
  }
  return false;
}

// The first live wire of the page through the grid point that belongs to a node (to `node` when
// it is above 0); null when there is none.
const SchematicItem* WireAtPoint(const Circuit& circuit, int page, GridPoint at, int node = 0) {
  for (const SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    if (item->live != 0 && item->page == page && item->kind == kItemWire && item->wireNode > 0 &&
        (node <= 0 || item->wireNode == node) && WireHoldsPoint(*item, at)) {
      return item;
    }
  }
  return nullptr;
}

// The node a grid text names when it is a node's label; -1 when it is none. The label stands on
// a wire or a pin of its node, whose kind (analog or digital) is the node's.
int NodeOfLabel(Circuit& circuit, const GridTextItem& text, bool& digital) {
  if (!text.IsNodeName() || text.node <= 0) return -1;
  const GridPoint at{text.x, text.y};
  digital = false;
  int pin_node = -1;
  bool pin_digital = false;
  if (const SchematicItem* wire = WireAtPoint(circuit, text.page, at, text.node)) {
    digital = wire->digitalWire;
  } else if (FindPinNodeAtPoint(circuit, text.page, at, pin_node, pin_digital) && pin_node == text.node) {
    digital = pin_digital;
  }
  return text.node;
}

char FirstLetterOfPin(const SchematicItem& item, int pin) {
  const std::string name = GetComponentPinName(item.component, pin);
  return name.empty() ? ' ' : name[0];
}

}  // namespace

SchematicItem* SchematicProbeTool::TopmostPartAt(const QPoint& point, int pane) {
  CCirDraw& view = view_;
  QRect pane_rect;
  if (view.PaneFromPoint(point, &pane_rect) != pane) return nullptr;
  const int page = view.paneCurrentPage[static_cast<size_t>(pane)];
  const QPoint origin = view.PaneScrollPos(pane);
  const QPoint local = point - pane_rect.topLeft();
  const QPoint eighths(origin.x() + static_cast<int>(local.x() * view.zoom + 0.5),
                       origin.y() + static_cast<int>(local.y() * view.zoom + 0.5));
  SchematicItem* part = nullptr;
  for (SchematicItem* item = view.circuit.items.head; item != nullptr; item = item->next) {
    if (item->live == 0 || item->page != page || item->kind != kItemComponent || item->component == nullptr ||
        item->Definition() <= 0 || !view.GetDisplayBox(*item).contains(eighths)) {
      continue;
    }
    const ComponentDefinition* definition = FindComponentDefinition(item->Definition());
    if (definition == nullptr || definition->pinLayout == kGroundPinLayout) continue;
    part = item;
  }
  return part;
}

bool SchematicProbeTool::ProbeClickAt(const QPoint& point) {
  CCirDraw& view = view_;
  CG2DDraw* plot = ActivePlotView();
  if (plot == nullptr || !plot->ProbesCircuit(view)) return false;
  const int pane = view.PaneFromPoint(point, nullptr);
  if (pane < 0 || pane == view.TextPane()) return true;
  const int page = view.paneCurrentPage[static_cast<size_t>(pane)];
  const GridPoint at = view.GridPointAt(point, pane);
  ProbeClickTarget target;
  target.screenPoint = view.mapToGlobal(point);
  if (view.frame != nullptr) target.circuitRight = view.frame->mapToGlobal(QPoint(view.frame->width(), 0)).x();
  // A pin at the click's grid point gives its node.
  FindPinNodeAtPoint(view.circuit, page, at, target.node, target.digital);
  // Else a node's label under the click gives that node.
  if (GridTextItem* text = target.node < 0 ? view.GridTextAtPoint(point) : nullptr) {
    target.node = NodeOfLabel(view.circuit, *text, target.digital);
  }
  // Else a wire gives its node (wires first: a part's box with its texts may reach over them).
  if (const SchematicItem* wire = target.node < 0 ? WireAtPoint(view.circuit, page, at) : nullptr) {
    target.node = wire->wireNode;
    target.digital = wire->digitalWire;
  }
  // Else the part under the click gives its quantity.
  SchematicItem* part = target.node < 0 ? TopmostPartAt(point, pane) : nullptr;
  const ComponentDefinition* definition = part != nullptr ? FindComponentDefinition(part->Definition()) : nullptr;
  if (SchematicItem* item = part) {
    target.onPart = true;
    target.partName = item->PartName().value_or("");
    target.deviceClasses = static_cast<uint32_t>(definition->deviceKindBits);
    // A two-pin part's first pin gives the node.
    if (item->pinNodes.size() == 2) target.node = item->pinNodes[0];
    const bool digital = definition->domain == kDomainDigital;
    if (digital || item->Definition() == kMacroDefinition || item->Definition() == kSubcircuitDefinition) {
      // Its variables are chosen from a list: the nodes of its pins come first.
      target.selectVariables = true;
      const std::vector<std::string> names = GetComponentPinNames(item->component);
      for (size_t pin = 0; pin < item->pinNodes.size(); ++pin) {
        target.pins.push_back({pin < names.size() ? names[pin] : std::string(), item->pinNodes[pin],
                               IsDigitalPin(item, static_cast<int>(pin)) == 1});
      }
    } else if (IsTransistorModel(item->DefinitionModelType())) {
      std::vector<ProbePoint> pins;
      for (size_t pin = 0; pin < item->pinNodes.size(); ++pin) {
        const GridPoint p = PinPosition(item, static_cast<int>(pin));
        pins.push_back({static_cast<double>(p.x), static_cast<double>(p.y)});
      }
      const PinPair pair = FindNearestPinPair({static_cast<double>(at.x), static_cast<double>(at.y)}, pins);
      if (pair.first >= 0) {
        target.pinLetters[0] = FirstLetterOfPin(*item, pair.first);
        target.pinLetters[1] = FirstLetterOfPin(*item, pair.second);
      }
    }
  }
  // The plot is made after the press is handled: the replay pumps events while it runs.
  QTimer::singleShot(0, plot, [plot = QPointer<CG2DDraw>(plot), target] {
    if (plot == nullptr || plot->probeState != kProbeStateIdle) return;
    plot->ProbeClick(target);
  });
  return true;
}

bool SchematicProbeTool::ToggleDigitalSwitchAtRun(const QPoint& point) {
  CCirDraw& view = view_;
  CG2DDraw* plot = ActivePlotView();
  if (plot == nullptr || plot->circuitView != &view || !(plot->Running() || plot->Paused())) return false;
  const int pane = view.PaneFromPoint(point, nullptr);
  if (pane < 0 || pane == view.TextPane()) return true;
  SchematicItem* item = TopmostPartAt(point, pane);
  if (item != nullptr && item->Definition() == kDigitalSwitchDefinition) {
    // The lever is drawn by bit 0 of the style word: set is high.
    item->style ^= kStyleDigitalSwitchOn;
    view.Edit(kEditCircuit);
    view.Redraw(kRedrawPaint | kRedrawRangeAll | kRedrawErase);
    plot->FlipSwitchDuringRun(item->PartName().value_or(""), (item->style & kStyleDigitalSwitchOn) != 0);
  }
  return true;
}

void SchematicProbeTool::Press(const QPoint& point, int /*pane*/, GridPoint /*at*/, Qt::KeyboardModifiers /*keys*/) {
  TakesPress(point);
}

bool SchematicProbeTool::TakesPress(const QPoint& point) { return ToggleDigitalSwitchAtRun(point) || ProbeClickAt(point); }
