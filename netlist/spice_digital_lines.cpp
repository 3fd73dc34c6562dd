// The digital primitive lines of a SPICE netlist (PSpice and SPICE3 syntax): the primitive
// with its counts, the supply nodes and pin nodes, the timing and I/O models, and the
// expression lines of the logic, pin-delay and constraint primitives. SPICE 2G has no digital
// primitives: every digital part becomes a comment block there.
#include <cctype>
#include <string>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "circuit/component_definition.h"
#include "circuit/component_pins.h"
#include "circuit/library_component.h"
#include "core/error_codes.h"
#include "core/text_format.h"
#include "netlist/defines.h"
#include "netlist/spice_export_settings.h"
#include "netlist/spice_writer.h"

namespace {

std::string DigitalAttribute(const SchematicItem& part, int id) { return GetAttributeValue(&part, id); }

// Only the pin's letter is lowered, so kind must be given in lower case.
int PinsOfKind(const SchematicItem& part, char kind) {
  int count = 0;
  for (const LibraryPin& pin : part.PinTable()) {
    if (std::tolower(static_cast<unsigned char>(pin.KindLetter())) == kind) ++count;
  }
  return count;
}

// The bits a stimulus format gives: each digit is the bits of one field.
int StimulusFormatBits(const std::string& format) {
  int bits = 0;
  for (char c : format) {
    // "44" gives 8 and "1" gives 1; characters other than digits add nothing, and an empty format
    // gives 0.
    if (std::isdigit(static_cast<unsigned char>(c)) != 0) bits += c - '0';
  }
  return bits;
}

// "+LABEL" gets a blank after its plus sign.
std::string SpaceLabelKeyword(std::string text) {
  // The search goes on at + 2, behind the plus sign and the new blank. The changed place no longer
  // matches "+LABEL", so the loop ends.
  for (size_t at = text.find("+LABEL"); at != std::string::npos; at = text.find("+LABEL", at + 2)) {
    text.insert(at + 1, " ");
  }
  return text;
}

// Writes the pieces of one part's line, all of them appended to the caller's text. It holds
// references, so it must not outlive the call that made it. SupplyAndPins and Delay end a line;
// Models and Level leave it open, so the order of the calls decides where the line breaks fall.
struct DigitalLine {
  SpiceWriter& w;
  SchematicItem& part;
  int group;
  const ComponentDefinition& definition;
  std::string& text;

  std::string Node(size_t i) const {
    // A pin without a node entry is written as node 0, so the line keeps its number of nodes.
    if (i >= part.pinNodes.size()) return "0";
    const bool digital = IsDigitalPin(&part, static_cast<int>(i)) == 1;
    return SpiceNodeName(w, part.pinNodes[i], group, digital);
  }
  // An interface line's model, digital net and I/O model, in the order the N and O lines read
  // them: "model DGTLNET=node io_model".
  void InterfaceModels(size_t digitalPin) {
    const std::string model = DigitalAttribute(part, kAttrModel);
    const std::string io = DigitalAttribute(part, kAttrIoModel);
    // A missing model is left out altogether, while a missing I/O model is replaced by IO_STD.
    if (!model.empty()) text += model + " ";
    text += "DGTLNET=" + Node(digitalPin) + " " + (io.empty() ? std::string("IO_STD") : io);
  }
  void SupplyAndPins() {
    const std::string power = DigitalAttribute(part, kAttrPowerNode);
    const std::string ground = DigitalAttribute(part, kAttrGroundNode);
    // The supply nodes come before the pins, and PSpice's global digital supply nodes stand in
    // when the part names none.
    text += (power.empty() ? "$G_DPWR" : power) + " " + (ground.empty() ? "$G_DGND" : ground) + " ";
    for (size_t i = 0; i < part.pinNodes.size(); ++i) text += " " + Node(i);
    text += "\n";
  }
  void Models(bool plus) {
    if (plus) text += "+ ";
    bool listsTiming = false;
    for (int16_t id : definition.attributes) listsTiming = listsTiming || id == kAttrTimingModel;
    // A timing model is written only when the definition lists that attribute and its modelType is
    // not negative. An empty attribute then gives the word Model, since the I/O model behind it is
    // read by position.
    if (definition.modelType >= 0 && listsTiming) {
      const std::string timing = DigitalAttribute(part, kAttrTimingModel);
      text += (timing.empty() ? std::string("Model") : timing) + " ";
    }
    const std::string io = DigitalAttribute(part, kAttrIoModel);
    text += io.empty() ? std::string("IO_STD") : io;
  }
  // Brings its own leading blank and writes nothing for an empty attribute, so it can follow any
  // open line.
  void Level() {
    const std::string level = DigitalAttribute(part, kAttrIoLevel);
    if (!level.empty()) text += " IO_LEVEL=" + level;
  }
  void Delay() {
    const std::string delay = DigitalAttribute(part, kAttrMinTypMaxDelay);
    if (!delay.empty()) text += " MNTYMXDLY=" + delay;
    // The line ends here even without a delay, so whatever belongs on the same line must be
    // written before this call.
    text += "\n";
  }
  void ExpressionLines(int id) {
    std::string expression = DigitalAttribute(part, id);
    // Pin names stand for the pins' nodes.
    const std::vector<LibraryPin>& pins = part.PinTable();
    // Pins and nodes are paired by index; the loop stops at the shorter of the two lists.
    for (size_t i = 0; i < pins.size() && i < part.pinNodes.size(); ++i) {
      const std::string pinName = std::string(pins[i].Name());
      if (pinName.empty()) continue;
      const std::string node = Node(i);
      // After a replacement the search goes on behind the inserted node. Otherwise a pin A on a
      // node named A would be found again without end.
      for (size_t at = expression.find(pinName); at != std::string::npos; at = expression.find(pinName, at + node.size())) {
        // A hit counts only when no letter or digit touches it, so pin A is not replaced inside A1
        // or DATA.
        const bool startOk = at == 0 || !std::isalnum(static_cast<unsigned char>(expression[at - 1]));
        const size_t end = at + pinName.size();
        const bool endOk = end >= expression.size() || !std::isalnum(static_cast<unsigned char>(expression[end]));
        if (startOk && endOk) {
          expression.replace(at, pinName.size(), node);
        } else {
          // The loop adds the node's length before it searches again, so that length is taken off
          // here: a hit at 10 with a node of four letters gives 11 - 4 = 7, and the search resumes
          // at 11.
          at += 1;
          at -= node.size() > at ? at : node.size();
        }
      }
    }
    if (!expression.empty()) text += "+ " + expression + "\n";
  }
};

}  // namespace

void WriteUnsupportedPartBlock(SpiceWriter& w, SchematicItem& part, int group, std::string& text);

// Appends to text and returns kOk on every path. The part's code must have a definition, as the
// pointer is used without a test. A code with no case of its own and outside 101 to 112 adds
// nothing.
int WriteDigitalPartLine(SpiceWriter& w, SchematicItem& part, int group, std::string& text) {
  const int code = part.Definition();
  const ComponentDefinition& definition = *FindComponentDefinition(code);
  // Code 128 takes this way out in every dialect, not only in SPICE 2G.
  if (SpiceDialectIs2G() || code == 128) {
    WriteUnsupportedPartBlock(w, part, group, text);
    return kOk;
  }
  // The values must follow the order in which DigitalLine declares its members.
  DigitalLine line{w, part, group, definition, text};
  const std::string name = GetAttributeValue(&part, kAttrSpiceName).empty() ? DigitalAttribute(part, kAttrPart)
                                                                              : DigitalAttribute(part, kAttrSpiceName);
  // A part without a library component has a first count of 0, and its pins are counted by its
  // nodes.
  const int first = part.component != nullptr ? part.component->firstCount : 0;
  const int pins = part.component != nullptr ? part.component->PinCount() : static_cast<int>(part.pinNodes.size());
  const std::string display = definition.displayName;
  // The common beginning: name and head with the nodes on one line, then a continuation line with
  // the models. That line is left open for Level, Delay or further text.
  const auto primitive = [&](const std::string& head) {
    text += name + " " + head;
    line.SupplyAndPins();
    line.Models(true);
  };
  switch (code) {
    // Pins 0 to 2 are written as plain nodes and pin 3 becomes the DGTLNET node; case 55 does the
    // same with two nodes and pin 2.
    case 54:
      text += name + " " + line.Node(0) + " " + line.Node(1) + " " + line.Node(2) + " ";
      line.InterfaceModels(3);
      if (!DigitalAttribute(part, kAttrInitialState).empty()) text += " IS=" + DigitalAttribute(part, kAttrInitialState);
      text += "\n";
      return kOk;
    case 55:
      text += name + " " + line.Node(0) + " " + line.Node(1) + " ";
      line.InterfaceModels(2);
      text += "\n";
      return kOk;
    // These four groups differ only in the counts behind the display name: the part's first count,
    // none, a fixed 1, or the first count and 1.
    case 56: case 57: case 60: case 61: case 62: case 63: case 80: case 81: case 82: case 83:
      primitive(StrSprintf("%s(%d) ", display.c_str(), first));
      line.Level();
      line.Delay();
      return kOk;
    case 58: case 59: case 64: case 65: case 78: case 79: case 84: case 85: case 100:
      primitive(display + " ");
      line.Level();
      line.Delay();
      return kOk;
    case 66: case 67: case 72: case 73: case 86: case 87: case 92: case 93: case 94: case 95: case 96: case 97:
      primitive(display + "(1) ");
      line.Level();
      line.Delay();
      return kOk;
    case 68: case 69: case 70: case 71: case 74: case 75: case 76: case 77: case 88: case 89: case 90: case 91:
      primitive(StrSprintf("%s(%d,1) ", display.c_str(), first));
      line.Level();
      line.Delay();
      return kOk;
    case 98: case 99:
      primitive(StrSprintf("%s(%d) ", display.c_str(), pins));
      // No delay is written for these two, so the newline that Delay would add is added here.
      line.Level();
      text += "\n";
      return kOk;
    case 117: case 130: {
      // Code 130 has the fixed format 1 and so gives STIM(1,1). For code 117 a format of 44 gives
      // STIM(8,44).
      const std::string format = code == 130 ? std::string("1") : DigitalAttribute(part, kAttrFormat);
      text += name + " " + StrSprintf("STIM(%d,%s) ", StimulusFormatBits(format), format.c_str());
      line.SupplyAndPins();
      line.Models(true);
      line.Level();
      const std::string step = DigitalAttribute(part, kAttrTimeStep);
      // A time step of "0" is treated like an empty one and left out.
      if (!step.empty() && step != "0") text += " TIMESTEP=" + step;
      text += "\n";
      text += code == 130 ? "+ 0 " + DigitalAttribute(part, kAttrValue) + " \n"
                          : "+ " + SpaceLabelKeyword(DigitalAttribute(part, kAttrCommand)) + " \n";
      return kOk;
    }
    case 120:
      primitive(StrSprintf("%s(%d,%d) ", display.c_str(), PinsOfKind(part, 'i'), PinsOfKind(part, 'o')));
      line.Level();
      line.Delay();
      // The expression begins its own "+ " line, so it has to come after Delay, which ends the
      // models line.
      line.ExpressionLines(kAttrLogic);
      return kOk;
    case 121:
      primitive(StrSprintf("%s(%d,%d,%d) ", display.c_str(), PinsOfKind(part, 'i'), PinsOfKind(part, 'e'),
                           PinsOfKind(part, 'r')));
      line.Level();
      line.Delay();
      line.ExpressionLines(kAttrPinDelay);
      return kOk;
    case 122:
      primitive(StrSprintf("%s(%d) ", display.c_str(), pins));
      line.Level();
      line.Delay();
      line.ExpressionLines(kAttrConstraint);
      return kOk;
    case 124: {
      primitive(StrSprintf("%s(%d) ", display.c_str(), pins));
      const std::string file = DigitalAttribute(part, kAttrFile);
      // The file must be named, so the word FILE fills in for an empty attribute. It stands before
      // the I/O level on the still open models line.
      text += " FILE=" + (file.empty() ? std::string("FILE") : file) + " ";
      line.Level();
      if (!DigitalAttribute(part, kAttrSigNames).empty()) text += " SIGNAMES=" + DigitalAttribute(part, kAttrSigNames) + " ";
      text += "\n";
      return kOk;
    }
    default:
      if (code >= 101 && code <= 112) {
        // The second count is the rest of the pins: 10 pins with a first count of 4 give (4,6).
        primitive(StrSprintf("%s(%d,%d) ", display.c_str(), first, pins - first));
        // Ends the models line, so that FILE, DATA and the level each begin a continuation line of
        // their own.
        text += "\n";
        if (!DigitalAttribute(part, kAttrFile).empty()) text += "+ FILE=" + DigitalAttribute(part, kAttrFile) + "\n";
        if (!DigitalAttribute(part, kAttrData).empty()) text += "+ DATA=" + DigitalAttribute(part, kAttrData) + "\n";
        text += "+";
        line.Level();
        line.Delay();
      }
      return kOk;
  }
}
