#include "circuit/node_numbering.h"

#include <string>
#include <vector>

#include "circuit/circuit.h"
#include "circuit/component_pins.h"
#include "circuit/library_component.h"
#include "circuit/node_numbering_grid.h"
#include "circuit/node_numbering_labels.h"
#include "circuit/node_numbering_parts.h"
#include "core/case_compare.h"
#include "core/char_class.h"
#include "core/error_codes.h"
#include "core/program_state.h"
#include "core/show_message.h"
#include "core/string_table.h"
#include "engine/run_status.h"
#include "circuit/component_definition.h"
#include "circuit/schematic_rewiring.h"

thread_local int32_t HighestNode = 0;
int NodeRecalcThreshold = kDefaultNodeRecalcThreshold;

namespace {

constexpr int kProcessingNodesPromptId = 17895;

// The parts of a .TIE text "definition pin part-list": which kind, which of its pins, and the
// PART names of the parts it joins (all parts of the kind when empty).
struct TieText {
  std::string definition;
  std::string pin;
  std::string partList;
};

bool IsIdentifierChar(char c) { return HasCharClass(static_cast<unsigned char>(c), kClassIdent); }
bool IsBlankChar(char c) { return HasCharClass(static_cast<unsigned char>(c), kClassBlank); }

// Reads the words after ".TIE": blanks, the definition word, one separator and blanks, the pin
// word, one separator and blanks, then the part list.
TieText ParseTieText(std::string_view after_keyword) {
  const std::string text = UpperCased(after_keyword);
  TieText tie;
  size_t i = 0;
  auto skip_blanks = [&] {
    while (i < text.size() && IsBlankChar(text[i])) ++i;
  };
  auto read_word = [&](std::string& word) {
    const size_t start = i;
    while (i < text.size() && IsIdentifierChar(text[i])) ++i;
    word = text.substr(start, i - start);
  };
  auto skip_separator = [&] {
    if (i < text.size()) ++i;
    skip_blanks();
  };
  skip_blanks();
  read_word(tie.definition);
  skip_separator();
  read_word(tie.pin);
  skip_separator();
  tie.partList = text.substr(i);
  return tie;
}

// One numbering of a schematic, step by step.
class Numbering {
 public:
  explicit Numbering(Circuit& circuit) : circuit_(circuit) {}

  int Run() {
    int result = grid_.BuildGridPointTable(circuit_);
    HighestNode = 0;
    next_ = 0;
    if (result == kOk) {
      JoinGroundsJumpersAndWires();
      JoinTies();
      ConnectTiesAndNodeNames();
      result = NumberVisiblePins();
    }
    if (result == kOk) {
      circuit_.nodes.highestVisibleNode = HighestNode;
      NumberHiddenPins();
      result = BuildNodeLabelTable(circuit_);
    }
    NodeNumberingState& nodes = circuit_.nodes;
    if (result != kOk) {
      nodes.labels.clear();
      nodes.labelCount = 0;
      nodes.newLabelCount = 0;
    }
    if (result == kOk) result = BuildConnectionMarks(circuit_, grid_);
    if (result != kOk) ShowMessage("dE", circuit_.window, result);
    return result;
  }

 private:
  void JoinGroundsJumpersAndWires() {
    for (SchematicItem* item = circuit_.items.head; item != nullptr; item = item->next) {
      if (item->live != 1) continue;
      if (item->kind == kItemWire) {
        item->wireNode = -1;
        grid_.ConnectPoints({item->page, item->x1, item->y1}, {item->page, item->x2, item->y2});
      } else if (IsLiveComponentOf(*item, kDefinitionGround)) {
        const PagePoint p = PinPoint(*item, 0);
        const int32_t label = grid_.PointNodeChecked(p);
        if (label == kUnjoined) {
          grid_.SetPointNode(p, 0);
        } else {
          grid_.RelabelNodes(label, 0);
        }
      } else if (IsLiveComponentOf(*item, kDefinitionJumper) && item->PinTable().size() >= 2) {
        grid_.ConnectPoints(PinPoint(*item, 0), PinPoint(*item, 1));
      }
    }
  }

  // Ties of one PART name join one node, across pages.
  void JoinTies() {
    std::vector<SchematicItem*> ties;
    for (SchematicItem* item = circuit_.items.head; item != nullptr; item = item->next) {
      if (IsLiveComponentOf(*item, kDefinitionTie)) ties.push_back(item);
    }
    std::vector<bool> open(ties.size(), true);
    for (size_t a = 0; a < ties.size(); ++a) {
      if (!open[a]) continue;
      open[a] = false;
      for (size_t b = a + 1; b < ties.size(); ++b) {
        if (!open[b] || !SameTieName(*ties[a], *ties[b])) continue;
        open[b] = false;
        grid_.ConnectPoints(PinPoint(*ties[a], 0), PinPoint(*ties[b], 0));
      }
    }
  }

  // The grid texts that join points: ".TIE" texts, then node-name texts.
  void ConnectTiesAndNodeNames() {
    JoinTieTexts();
    JoinNodeNameTexts();
  }

  // ".TIE NPN EMITTER Q1 Q2" joins the emitters of Q1 and Q2; a text naming an unknown kind or
  // pin joins nothing.
  void JoinTieTexts() {
    for (const GridTextItem* text = circuit_.gridTexts.head; text != nullptr; text = text->next) {
      if (!StartsWithNoCase(text->text, ".TIE")) continue;
      const TieText tie = ParseTieText(std::string_view(text->text).substr(4));
      const int definition = FindDefinitionByDisplayName(tie.definition);
      if (definition < 0 || tie.pin.empty()) continue;
      const int pin = FindDefinitionPin(definition, tie.pin);
      if (pin < 0) continue;
      const SchematicItem* anchor = nullptr;
      for (const SchematicItem* item = circuit_.items.head; item != nullptr; item = item->next) {
        if (!IsLiveComponentOf(*item, definition) || !PartNameInList(*item, tie.partList)) continue;
        if (anchor == nullptr) {
          anchor = item;
        } else {
          grid_.ConnectPoints(PinPoint(*anchor, pin), PinPoint(*item, pin));
        }
      }
    }
  }

  // Whether a visible pin of a component on the page lies exactly at the position.
  bool PinAtPoint(const PagePoint& p) const {
    for (const SchematicItem* item = circuit_.items.head; item != nullptr; item = item->next) {
      if (item->page != p.page || !CarriesPinNodes(*item)) continue;
      const int pins = item->component->PinCount();
      for (int i = 0; i < pins; ++i) {
        if (!item->component->IsHiddenPin(i) && PinPoint(*item, i) == p) return true;
      }
    }
    return false;
  }

  // Node-name texts on a point or a pin join every other text of the same name, on any page.
  void JoinNodeNameTexts() {
    std::vector<const GridTextItem*> named;
    for (const GridTextItem* text = circuit_.gridTexts.head; text != nullptr; text = text->next) {
      if (!text->IsNodeName()) continue;
      const PagePoint p{text->page, text->x, text->y};
      if (grid_.PointNodeChecked(p) != kUnjoined || PinAtPoint(p)) named.push_back(text);
    }
    std::vector<bool> open(named.size(), true);
    for (size_t a = 0; a < named.size(); ++a) {
      if (!open[a]) continue;
      for (size_t b = a + 1; b < named.size(); ++b) {
        if (!open[b] || !EqualsNoCase(named[a]->text, named[b]->text)) continue;
        open[b] = false;
        grid_.ConnectPoints({named[a]->page, named[a]->x, named[a]->y}, {named[b]->page, named[b]->x, named[b]->y});
      }
    }
  }

  // The node of a point for a pin: a new number for a point not joined yet or joined only to
  // points without a number; the point's number otherwise.
  int32_t NumberPoint(const PagePoint& p) {
    const int32_t label = grid_.PointNodeChecked(p);
    if (label >= 0) return label;
    ++next_;
    if (label == kUnjoined) {
      grid_.SetPointNode(p, next_);
    } else {
      grid_.RelabelNodes(label, next_);
    }
    HighestNode = next_;
    return next_;
  }

  // Nodes are numbered in the order a visible pin of a net not numbered yet is met: item by
  // item in list order, pin by pin. A net holding a ground point keeps 0.
  int NumberVisiblePins() {
    circuit_.nodes.unresolvedHiddenPin = nullptr;
    circuit_.nodes.unresolvedHiddenNode.clear();
    for (SchematicItem* item = circuit_.items.head; item != nullptr; item = item->next) {
      if (!CarriesPinNodes(*item)) continue;
      if (!item->ResizePinNodes(item->component->PinCount())) return kErrorOutOfMemory;
      for (int i = 0; i < item->component->PinCount(); ++i) {
        if (item->component->IsHiddenPin(i)) continue;
        item->pinNodes[i] = NumberPoint(PinPoint(*item, i));
      }
    }
    return kOk;
  }

  // A hidden pin joins the node of the node-name grid text that carries its node name; without
  // one it gets ground and the circuit records the missing name for the netlist build.
  void NumberHiddenPins() {
    for (SchematicItem* item = circuit_.items.head; item != nullptr; item = item->next) {
      if (!CarriesPinNodes(*item)) continue;
      for (int i = 0; i < item->component->PinCount(); ++i) {
        if (!item->component->IsHiddenPin(i)) continue;
        const std::string_view node_name = item->component->HiddenPinNode(i);
        const GridTextItem* text = FindNodeNameText(node_name);
        const PagePoint p = text ? PagePoint{text->page, text->x, text->y} : PagePoint{};
        if (text != nullptr && grid_.PointNodeChecked(p) != kUnjoined) {
          item->pinNodes[i] = NumberPoint(p);
        } else {
          item->pinNodes[i] = 0;
          circuit_.nodes.unresolvedHiddenPin = item;
          circuit_.nodes.unresolvedHiddenNode.assign(node_name);
        }
      }
    }
  }

  const GridTextItem* FindNodeNameText(std::string_view name) const {
    for (const GridTextItem* text = circuit_.gridTexts.head; text != nullptr; text = text->next) {
      if (text->IsNodeName() && EqualsNoCase(text->text, name)) return text;
    }
    return nullptr;
  }

  Circuit& circuit_;
  GridPointTable grid_;
  int32_t next_ = 0;
};

}  // namespace

int NodeNumbering(Circuit& circuit, RunStatus& status) {
  status.ShowStatusPrompt(StringText(kProcessingNodesPromptId));
  const int result = Numbering(circuit).Run();
  status.ShowStatusPrompt(std::string());
  return result;
}

int UpdateNodeNumbers(Circuit& circuit, bool force, bool analysis_open, RunStatus& status) {
  NodeNumberingState& nodes = circuit.nodes;
  const bool analysis_set_up = analysis_open;
  const bool showing_values = (nodes.displayFlags & (kShowNodeNumbers | kShowNodeVoltages)) != 0;
  const bool due = force || (!analysis_set_up && (showing_values || circuit.items.count < NodeRecalcThreshold));
  if (!due) {
    // A large schematic is not renumbered after each edit: its labels are dropped instead.
    if (!analysis_set_up && nodes.connectivityChanged) {
      nodes.labels.clear();
      nodes.labelCount = 0;
      nodes.marks.clear();
    }
    return kOk;
  }
  // A pending rewire request puts the wires in their canonical form, then renumbers the whole
  // circuit.
  if (nodes.wiresChanged != 0) {
    if (SchematicRewiring* rewiring = InstalledSchematicRewiring()) rewiring->Rewire(circuit, nodes.wiresChanged == 3);
    nodes.wiresChanged = 0;
    nodes.connectivityChanged = true;
  }
  if (!nodes.connectivityChanged) return kOk;
  nodes.connectivityChanged = false;
  const int result = NodeNumbering(circuit, status);
  if (result != kOk) nodes.connectivityChanged = true;
  return result;
}

namespace {

// Back to the state at program start with every ResetProgramState().
const ProgramStateJoin kNodeNumberingReset([] {
  HighestNode = 0;
  NodeRecalcThreshold = kDefaultNodeRecalcThreshold;
});

}  // namespace
