// Build-time tool: turns the readable sources of the program's default component and package
// libraries (data/libraries/components.txt and packages.txt, whose headers describe their forms)
// into the files the program loads: a component library file and a package library file.
//
//   make_default_libraries COMPONENTS.txt PACKAGES.txt OUTPUT.cmp OUTPUT.pkg
//
// Every component is checked against its component definition (a known kind, the pin count the
// kind and its counts give, pin texts only where the part names its pins) and every package
// against its component (a component of the library, one pin record per component pin), so a
// slip in a source fails the build with its file and line.
#include <algorithm>
#include <utility>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/program_services.h"
#include "circuit/component_definition.h"
#include "circuit/component_libraries.h"
#include "circuit/component_library_file.h"
#include "circuit/component_pins.h"
#include "circuit/package_library.h"
#include "core/case_compare.h"

namespace {

// The AO, OA, AOI and OAI kinds.
constexpr int kFirstAndOrGroup = 74;
// The range includes both ends, so kinds 74 to 77 take the AND-OR pin check in
// ComponentSource::Component instead of the general one.
constexpr int kLastAndOrGroup = 77;

struct Failure {
  std::string where;
  std::string what;
};

// Strips only spaces and tabs. A text of nothing but blanks comes back empty, since begin reaches
// end before the second loop starts.
std::string Trim(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  return std::string(text.substr(begin, end - begin));
}

// Empty pieces are kept, so "a||b" gives "a", "", "b", and an empty text gives one empty piece.
// The result therefore has at least one element, and callers may read element 0 without a check.
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t at = text.find(separator, start);
    parts.push_back(Trim(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start)));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return parts;
}

// Unlike Split, a run of whitespace counts as one separator and no empty word comes out; a blank
// text gives an empty list.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::istringstream in{std::string(text)};
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// True only when the whole text is one decimal number: "+5", " 5" and "5x" fail. After a failure
// `value` may still have changed ("5x" leaves 5), so callers must not use it then.
bool ParseInt(std::string_view text, int& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && !text.empty();
}

// "x,y" in grid units.
bool ParsePoint(std::string_view text, int16_t& x, int16_t& y) {
  // The numbers are read as int and checked against the 16-bit range before the casts, so 40000 is
  // refused rather than wrapped. x and y are untouched on failure.
  const size_t comma = text.find(',');
  int a = 0;
  int b = 0;
  if (comma == std::string_view::npos || !ParseInt(text.substr(0, comma), a) ||
      !ParseInt(text.substr(comma + 1), b) || a < -32768 || a > 32767 || b < -32768 || b > 32767) {
    return false;
  }
  x = static_cast<int16_t>(a);
  y = static_cast<int16_t>(b);
  return true;
}

// Lines without comments and blank lines, each with its place for messages.
struct SourceLine {
  std::string where;
  std::string text;
};

// Appends the lines that carry content to `lines`; false means the file could not be opened. The
// number counts skipped lines too, so it matches what an editor shows.
bool ReadSource(const std::string& path, std::vector<SourceLine>& lines) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // The file is opened in binary mode, so a CRLF line keeps its '\r', which Trim does not
    // remove; left in place, it would make a blank line look like content.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string text = Trim(line);
    // Only a '#' at the start of a line makes a comment. One further on is data, as in a kind
    // given by number ("#74").
    if (text.empty() || text[0] == '#') continue;
    lines.push_back({path + ":" + std::to_string(number), text});
  }
  return true;
}

// Fills the library one source line at a time. The lines must come in file order, because a group
// line sets the group for the components after it. A fault ends the work on its own line only, so
// one run can report faults from many lines.
class ComponentSource {
 public:
  explicit ComponentSource(ComponentLibrary& library) : library_(library) {
    library_.rootGroup.name = "Standard";
  }

  void Line(const SourceLine& line) {
    where_ = line.where;
    // A prefix test: a line starting with "group " is taken as a group line, so no component name
    // can begin that way.
    if (line.text.rfind("group ", 0) == 0) {
      Group(Trim(std::string_view(line.text).substr(6)));
    } else {
      Component(line.text);
    }
  }

  const std::vector<Failure>& failures() const { return failures_; }

 private:
  // Returns void so that the void methods can record a fault and leave in one statement, `return
  // Fail(...)`. The place comes from where_, which Line sets before anything else.
  void Fail(const std::string& what) { failures_.push_back({where_, what}); }

  // Walks the path down from the root and adds the groups it lacks. "Logic/Gates" followed by
  // "logic/Buffers" makes three groups, with ids 1, 2 and 3: the second path finds "Logic" again,
  // whatever its case.
  void Group(const std::string& path) {
    ComponentGroup* group = &library_.rootGroup;
    for (const std::string& name : Split(path, '/')) {
      if (name.empty()) return Fail("empty group name in '" + path + "'");
      ComponentGroup* child = nullptr;
      for (ComponentGroup& c : group->children) {
        if (EqualsNoCase(c.name, name)) child = &c;
      }
      if (child == nullptr) {
        ComponentGroup added;
        added.name = name;
        added.id = next_group_id_++;
        group->children.push_back(std::move(added));
        // Only the children of `group` grow here, not the list that holds `group`, so the walk can
        // go on from it. The child is taken from the list afterwards because `added` has been
        // moved from.
        RelinkGroupTree(library_.rootGroup);
        child = &group->children.back();
      }
      group = child;
    }
    group_id_ = group->id;
    has_group_ = true;
  }

  void Component(const std::string& text) {
    const std::vector<std::string> fields = Split(text, '|');
    if (fields.size() < 3) return Fail("expected NAME | KIND | PINS [| OPTION]...");
    if (!has_group_) return Fail("a component before the first group line");
    const std::string& name = fields[0];
    if (name.empty()) return Fail("empty component name");
    // The insert both tests and records the name, in upper case, so "r1" and "R1" count as the
    // same component.
    if (!names_.insert(UpperCased(name)).second) return Fail("component '" + name + "' is repeated");
    // The item joins the library before the rest of the line is checked. A later fault leaves it
    // there half filled, which does no harm to the output because main stops before writing when
    // there are failures.
    LibraryComponent* c = library_.components.NewItem(kLibraryComponentTag);
    c->name = name;
    c->groupId = group_id_;
    int code = -1;
    if (fields[1].size() > 1 && fields[1][0] == '#') {
      // A failed ParseInt can leave leading digits behind: "#12x" would put 12 in code, and the
      // line would pass as kind 12 without this reset.
      if (!ParseInt(std::string_view(fields[1]).substr(1), code)) code = -1;
    } else {
      code = FindDefinitionByDisplayName(fields[1]);
    }
    const ComponentDefinition* row = FindComponentDefinition(code);
    if (row == nullptr) return Fail("unknown component kind '" + fields[1] + "'");
    c->definition = static_cast<int16_t>(code);
    // The kind's own shape is the default; a shape= option, read further down, replaces it.
    c->shapeName = row->displayName;
    const bool named_by_part = row->pinLayout == kPinLayoutNamedByPart;
    // For a kind whose part names its pins, "A:IN@0,2" gives the text "AIN" at (0, 2): the letter
    // and the name are joined without the colon. For other kinds a pin is just "0,2", and a name
    // is refused.
    for (const std::string& pin_text : Words(fields[2])) {
      LibraryPin pin;
      std::string_view point = pin_text;
      const size_t at = pin_text.find('@');
      if (at != std::string::npos) {
        const std::string_view label = std::string_view(pin_text).substr(0, at);
        if (!named_by_part) return Fail("pin names are given by the kind of '" + name + "'");
        if (label.size() < 3 || label[1] != ':') return Fail("expected LETTER:NAME@X,Y, not '" + pin_text + "'");
        pin.text = std::string(1, label[0]) + std::string(label.substr(2));
        point = point.substr(at + 1);
      } else if (named_by_part) {
        return Fail("each pin of '" + name + "' needs LETTER:NAME@X,Y");
      }
      if (!ParsePoint(point, pin.x, pin.y)) return Fail("bad pin position '" + pin_text + "'");
      pin.textX = pin.x;
      pin.textY = pin.y;
      c->pins.push_back(pin);
    }
    bool text_box_given = false;
    for (size_t i = 3; i < fields.size(); ++i) {
      // Option has already recorded the fault when it returns false, so nothing is added here.
      if (!Option(*c, fields[i], text_box_given)) return;
    }
    // Has to follow the pin loop, since the default is measured from the pins, and the options,
    // since text= takes precedence over it.
    if (!text_box_given) DefaultTextBox(*c);
    // With a first count of 2, five pins pass (two groups of two inputs, and the output), while
    // six fail because 5 % 2 is 1. Testing the first count for less than 1 beforehand also keeps
    // the remainder from dividing by zero.
    if (code >= kFirstAndOrGroup && code <= kLastAndOrGroup) {
      // AND-OR groups: `width` inputs for each group, then the one output.
      if (c->firstCount < 1 || c->PinCount() < 2 || (c->PinCount() - 1) % c->firstCount != 0) {
        return Fail("'" + name + "' needs a multiple of its first count of inputs and one output");
      }
      return;
    }
    // Runs after the options because the count can depend on counts=. A negative result is a fault
    // and a positive one must match the pins listed; zero is a fault only when the definition
    // itself states pins.
    const int expected = GetComponentPinCount(c);
    if (expected < 0) return Fail("the counts of '" + name + "' give no pin count");
    if (expected > 0 && expected != c->PinCount()) {
      return Fail("'" + name + "' has " + std::to_string(c->PinCount()) + " pins; its kind gives " +
                  std::to_string(expected));
    }
    if (expected == 0 && row->pinCount > 0) return Fail("'" + name + "' lacks its pins");
  }

  // Applies one KEY=VALUE field, returning false once a fault is recorded. The first '=' divides
  // it, so a memo may contain further ones, but not a '|', which already ended the field. A key
  // without '=' gets an empty value.
  bool Option(LibraryComponent& c, const std::string& option, bool& text_box_given) {
    const size_t equals = option.find('=');
    const std::string key = Trim(std::string_view(option).substr(0, equals));
    const std::string value = equals == std::string::npos ? std::string() : Trim(std::string_view(option).substr(equals + 1));
    if (key == "memo") {
      c.memo = value;
    } else if (key == "shape") {
      c.shapeName = value;
    } else if (key == "counts") {
      const std::vector<std::string> counts = Split(value, ',');
      int a = 0;
      int b = 0;
      if (counts.size() != 2 || !ParseInt(counts[0], a) || !ParseInt(counts[1], b) || a < 0 || b < 0 ||
          a > 32767 || b > 32767) {
        Fail("expected counts=FIRST,SECOND");
        return false;
      }
      c.firstCount = static_cast<int16_t>(a);
      c.secondCount = static_cast<int16_t>(b);
    } else if (key == "show") {
      // The flags are added to those already set, so a second show= extends the first. An empty
      // show= fails, as Split gives one empty item.
      for (const std::string& what : Split(value, ',')) {
        if (what == "value") c.flags |= kComponentShowValue;
        else if (what == "part") c.flags |= kComponentShowPart;
        else if (what == "model") c.flags |= kComponentShowModel;
        else if (what == "pintext") c.flags |= kComponentShowPinText;
        else {
          Fail("unknown show item '" + what + "'");
          return false;
        }
      }
    } else if (key == "palette") {
      int palette = 0;
      if (!ParseInt(value, palette) || palette < 1 || palette > 9) {
        Fail("expected palette=1 to palette=9");
        return false;
      }
      // The old palette bits are cleared first; otherwise a second palette= would mix with the
      // first, 1 and 2 giving 3.
      c.flags = static_cast<uint16_t>((c.flags & ~kComponentPaletteMask) | palette);
    } else if (key == "model-is-name") {
      c.flags |= kComponentModelIsName;
    } else if (key == "text") {
      // The first point is for the upright placement, the second for the turned one. Both are
      // stored as written, so they are in eighths of a grid step, unlike the pin positions.
      const std::vector<std::string> points = Words(value);
      if (points.size() != 2 || !ParsePoint(points[0], c.textBox[0], c.textBox[1]) ||
          !ParsePoint(points[1], c.textBox[2], c.textBox[3])) {
        Fail("expected text=X,Y X,Y");
        return false;
      }
      text_box_given = true;
    } else {
      Fail("unknown option '" + key + "'");
      return false;
    }
    return true;
  }

  // Where the column of attribute texts starts, in shape units (eighths of a grid step) from the
  // component's origin, so that the texts sit beside the symbol and never on it: a part wider
  // than tall (a resistor lying across) takes its texts under its body; any other part (an
  // upright source, a transistor) takes them right of its pins. A text stands on its anchor (the
  // anchor is its bottom left corner), so the first line's anchor lies a line's height (two grid
  // steps hold a line of the default font) below where the text may start. The turned placement
  // (a quarter turn: the pin at (x, y) goes to (-y, x)) is measured the same way on the turned
  // pins.
  static void DefaultTextBox(LibraryComponent& c) {
    // Without pins there is nothing to measure, and the text box stays as it was.
    if (c.pins.empty()) return;
    int min_x = c.pins[0].x;
    int max_x = c.pins[0].x;
    int min_y = c.pins[0].y;
    int max_y = c.pins[0].y;
    for (const LibraryPin& pin : c.pins) {
      min_x = std::min<int>(min_x, pin.x);
      max_x = std::max<int>(max_x, pin.x);
      min_y = std::min<int>(min_y, pin.y);
      max_y = std::max<int>(max_y, pin.y);
    }
    // For pins at (0,0) and (4,0) the part is wider than tall, giving x = 0 * 8 + 4 = 4 and y = 0
    // * 8 + 12 + 16 = 28. Turned, it spans 0 by 4 and takes the other branch: x = 12, y = 0 * 8 +
    // 4 + 16 = 20. Equal width and height also go to the right of the pins.
    const auto start = [](int left, int right, int top, int bottom) {
      constexpr int kLine = 16;
      constexpr int kBelowBody = 12;  // past a body drawn up to 1.5 grid steps off the pin line
      constexpr int kRightOfPins = 12;
      if (right - left > bottom - top) return std::pair<int, int>{left * 8 + 4, bottom * 8 + kBelowBody + kLine};
      return std::pair<int, int>{right * 8 + kRightOfPins, top * 8 + 4 + kLine};
    };
    const auto [x, y] = start(min_x, max_x, min_y, max_y);
    // The turn negates y, which swaps its ends: the largest y becomes the left edge and the
    // smallest the right one.
    const auto [turned_x, turned_y] = start(-max_y, -min_y, min_x, max_x);
    c.textBox = {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(turned_x),
                 static_cast<int16_t>(turned_y)};
  }

  ComponentLibrary& library_;
  std::string where_;
  std::vector<Failure> failures_;
  std::set<std::string> names_;
  uint16_t next_group_id_ = 1;
  uint16_t group_id_ = 0;
  // Kept apart from group_id_, whose starting 0 is not an id that Group hands out.
  bool has_group_ = false;
};

// Checks package lines against a finished component library, which it only reads, and appends the
// entries to the caller's list. Both are held by reference and must outlive this object. As with
// components, a fault ends only its own line.
class PackageSource {
 public:
  PackageSource(const ComponentLibrary& components, ItemList<PackageEntry>& packages)
      : components_(components), packages_(packages) {}

  void Line(const SourceLine& line) {
    where_ = line.where;
    const std::vector<std::string> fields = Split(line.text, '|');
    if (fields.size() < 3) return Fail("expected PACKAGE | COMPONENT | PINS [| OPTION]...");
    const LibraryComponent* component = Find(fields[1]);
    if (component == nullptr) return Fail("no component '" + fields[1] + "'");
    if (fields[0].empty()) return Fail("empty package name");
    // One package name may serve several components, so the pair is what must be unique. A '|'
    // cannot occur inside a field, so two different pairs never give the same key.
    const std::string key = UpperCased(fields[0]) + "|" + UpperCased(fields[1]);
    if (!seen_.insert(key).second) return Fail("package '" + fields[0] + "' of '" + fields[1] + "' is repeated");
    PackageEntry* p = packages_.NewItem(kPackageEntryTag);
    p->master = fields[0];
    // Takes the library's spelling of the name, since Find ignores case and the package line may
    // differ.
    p->componentName = component->name;
    // The options are read before the pins, although they stand after them on the line, because
    // gates= decides what form the pins must have.
    for (size_t i = 3; i < fields.size(); ++i) {
      const size_t equals = fields[i].find('=');
      const std::string option = Trim(std::string_view(fields[i]).substr(0, equals));
      const std::string value = equals == std::string::npos ? std::string() : Trim(std::string_view(fields[i]).substr(equals + 1));
      if (option == "accel") p->accel = value;
      else if (option == "orcad") p->orcad = value;
      else if (option == "protel") p->protel = value;
      else if (option == "also") p->otherNames.push_back(value);
      else if (option == "gates") {
        // Gates are single letters from 'A' on, so 26 is the most there can be.
        if (!ParseInt(value, p->gateCount) || p->gateCount < 1 || p->gateCount > 26) return Fail("expected gates=1 to 26");
      } else return Fail("unknown option '" + option + "'");
    }
    const std::vector<std::string> pins = Words(fields[2]);
    if (static_cast<int>(pins.size()) != component->PinCount()) {
      return Fail("'" + fields[1] + "' has " + std::to_string(component->PinCount()) + " pins; the package lists " +
                  std::to_string(pins.size()));
    }
    // Must come before the loop, which writes to p->pins by index.
    p->ResizePins(static_cast<int>(pins.size()));
    for (size_t k = 0; k < pins.size(); ++k) {
      PackagePin& pin = p->pins[k];
      std::string number = pins[k];
      const size_t colon = number.find(':');
      // With gates=4, "3:B" gives pin number 3 in gate B. "3:E" is refused because the letters end
      // at 'D', and "3:AB" because exactly one character may follow the colon.
      if (colon != std::string::npos) {
        if (p->gateCount == 0 || colon + 2 != number.size() || number[colon + 1] < 'A' ||
            number[colon + 1] >= 'A' + p->gateCount) {
          return Fail("bad gate in '" + pins[k] + "'");
        }
        pin.gate = number[colon + 1];
        number.resize(colon);
      } else if (p->gateCount != 0) {
        return Fail("each pin of a package with gates needs NUMBER:GATE");
      }
      int value = 0;
      // The gate suffix is gone by now, so an unconnected pin of a package with gates is written
      // "NC:A".
      if (EqualsNoCase(number, "NC")) {
        pin.number = kPackagePinNoConnection;
      } else if (ParseInt(number, value) && value >= 1 && value <= 32767) {
        pin.number = static_cast<int16_t>(value);
      } else {
        return Fail("bad package pin '" + pins[k] + "'");
      }
      // The name is the position of the component's pin, counted from 1, not the package's number:
      // the first pin listed is "1" even when it sits on package pin 7.
      pin.name = std::to_string(k + 1);
    }
  }

  const std::vector<Failure>& failures() const { return failures_; }

 private:
  void Fail(const std::string& what) { failures_.push_back({where_, what}); }

  // Ignores case, in step with the duplicate check on component names, so at most one component
  // can match. Null when there is none.
  const LibraryComponent* Find(const std::string& name) const {
    for (const LibraryComponent* c = components_.components.head; c != nullptr; c = c->next) {
      if (EqualsNoCase(c->name, name)) return c;
    }
    return nullptr;
  }

  const ComponentLibrary& components_;
  ItemList<PackageEntry>& packages_;
  std::string where_;
  std::vector<Failure> failures_;
  std::set<std::string> seen_;
};

// Prints each fault as "file:line: what" and returns true when there were none.
bool Report(const std::vector<Failure>& failures) {
  for (const Failure& f : failures) std::cerr << f.where << ": " << f.what << "\n";
  return failures.empty();
}

}  // namespace

// Exits with 2 for wrong usage, 1 for a fault and 0 on success. Both sources are read and checked
// in full before the first output is written, so a fault in a source leaves existing output files
// untouched.
int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: make_default_libraries COMPONENTS.txt PACKAGES.txt OUTPUT.cmp OUTPUT.pkg\n";
    return 2;
  }
  InstallProgramServices();
  std::vector<SourceLine> component_lines;
  std::vector<SourceLine> package_lines;
  for (const auto& [path, lines] : {std::pair{argv[1], &component_lines}, std::pair{argv[2], &package_lines}}) {
    if (!ReadSource(path, *lines)) {
      std::cerr << path << ": cannot open\n";
      return 1;
    }
  }
  ComponentLibrary library;
  ComponentSource components(library);
  for (const SourceLine& line : component_lines) components.Line(line);
  // Packages are looked up in this library, so component faults end the run here rather than
  // setting off misleading package messages.
  if (!Report(components.failures())) return 1;
  ItemList<PackageEntry> packages;
  PackageSource package_source(library, packages);
  for (const SourceLine& line : package_lines) package_source.Line(line);
  if (!Report(package_source.failures())) return 1;

  // WriteComponentLibrary is given no path of its own, so the name has to be in the library first;
  // the package writer takes its path as an argument. Both return 0 on success.
  library.fileName = argv[3];
  if (WriteComponentLibrary(library) != 0) {
    std::cerr << argv[3] << ": cannot write\n";
    return 1;
  }
  if (WritePackageLibrary(packages, argv[4]) != 0) {
    std::cerr << argv[4] << ": cannot write\n";
    return 1;
  }
  return 0;
}
