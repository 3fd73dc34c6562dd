// Build-time tool: turns the readable shape source (data/libraries/standard_shapes.txt, whose
// form is described at its top) into the program's default shape library file.
//
//   make_standard_shapes SOURCE OUTPUT
//
// Every shape is checked: a known keyword with the right numbers on each line, a name that fits
// a shape library file and is not used twice, and as many pins as the component kind of that
// name has (kinds whose pin count follows from the part take any number). Every kind a user
// places must have its shape. Any fault fails the build with the line it was found on.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "circuit/component_definition.h"
#include "circuit/shape.h"
#include "circuit/shape_library.h"
#include "circuit/shape_library_file.h"
#include "core/case_compare.h"

namespace {

// The face name written into text objects.
constexpr char kTextFace[] = "Sans";

// One shape or template as the source gives it. Only lines that draw go into objects; pin lines
// are merely counted, so a shape that copies another must list its own pins again.
struct ShapeSource {
  std::string name;
  int line = 0;
  std::vector<std::string> objects;  // the drawing lines, for copying into later shapes
  int pins = 0;
  bool written = true;  // false for a template, which only later shapes copy
};

// Reads the source in one pass with at most one shape open. Line hands each line to its handler,
// Object and Append gather the open shape's drawing in objects_, and EndShape turns that into a
// shape in file_. The library is written only after the whole source has been accepted.
class Generator {
 public:
  explicit Generator(std::string source) : source_(std::move(source)) {}

  bool Run(std::istream& in, const std::string& output) {
    std::string text;
    while (std::getline(in, text)) {
      ++line_;
      if (!text.empty() && text.back() == '\r') text.pop_back();
      if (!Line(text)) return false;
    }
    // EndShape is what adds a shape to file_, so a last shape left open would be missing from the
    // output.
    if (current_ != nullptr) return Fail("the last shape has no \"end\"");
    if (!CheckEveryKindHasAShape()) return false;
    file_.fileName = output;
    if (WriteShapeFile(file_) != 0) {
      std::cerr << output << ": cannot be written\n";
      return false;
    }
    return true;
  }

 private:
  // Returns false so that a caller can report and stop in one statement. The line named is the one
  // being read: an object that fails while being copied is reported at the "copy" line.
  bool Fail(const std::string& why) {
    std::cerr << source_ << ":" << line_ << ": " << why << "\n";
    return false;
  }

  static std::string Trim(const std::string& s) {
    // A text of blanks only must return here, because substr throws when it is given npos as its
    // start.
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
  }

  bool Line(const std::string& raw) {
    const std::string text = Trim(raw);
    if (text.empty() || text[0] == '#') return true;
    std::istringstream words(text);
    std::string keyword;
    words >> keyword;
    // The text is already trimmed, so the keyword starts at index 0 and its length is where the
    // rest begins.
    const std::string rest = Trim(text.substr(keyword.size()));
    if (keyword == "shape" || keyword == "template") return BeginShape(rest, keyword == "shape");
    if (current_ == nullptr) return Fail("\"" + keyword + "\" outside a shape");
    if (keyword == "end") return EndShape();
    if (keyword == "copy") return Copy(rest);
    if (keyword == "pin") {
      std::vector<int32_t> n;
      if (!Numbers(rest, 2, n)) return false;
      // The remainder is 0 for negative multiples of the grid too, so negative coordinates follow
      // the same rule. After this check only the number of pins is kept.
      if (n[0] % kShapeGrid != 0 || n[1] % kShapeGrid != 0) return Fail("a pin lies off the grid");
      ++current_->pins;
      return true;
    }
    // Kept as source text rather than as a built object, so that Copy can run the same line
    // through Object again for a later shape.
    current_->objects.push_back(text);
    return Object(keyword, rest);
  }

  // Exactly `count` numbers (or at least `count` when `at_least`), then an optional "fill".
  bool Numbers(const std::string& text, size_t count, std::vector<int32_t>& out, bool at_least = false,
               bool* fill = nullptr) {
    std::istringstream in(text);
    std::string word;
    out.clear();
    while (in >> word) {
      // "fill" is taken wherever it stands among the numbers and does not count as one. Without a
      // fill pointer it falls through to stoi and is refused as not a number, which is how "arc"
      // and "path" reject it.
      if (word == "fill" && fill != nullptr) {
        *fill = true;
        continue;
      }
      try {
        size_t used = 0;
        const int value = std::stoi(word, &used);
        // stoi stops at the first character it cannot use, so "12x" would otherwise pass as 12.
        if (used != word.size()) return Fail("not a number: " + word);
        out.push_back(value);
      } catch (const std::exception&) {
        return Fail("not a number: " + word);
      }
    }
    if (at_least ? out.size() < count : out.size() != count) return Fail("wrong count of numbers");
    return true;
  }

  bool Append(int16_t kind, const std::vector<uint8_t>& data, bool fill) {
    const int16_t flags = fill ? kShapeObjectFilled : 0;
    if (NewShapeObject(objects_, data, {kShapeEditorOffset, kShapeEditorOffset}, kind, flags, 0) == nullptr) {
      return Fail("the object cannot be made");
    }
    return true;
  }

  // Packs the values as consecutive 4-byte integers: four coordinates make 16 bytes, the eight
  // numbers of an arc 32.
  static std::vector<uint8_t> Ints(const std::vector<int32_t>& values) {
    std::vector<uint8_t> data(values.size() * 4);
    for (size_t i = 0; i < values.size(); ++i) SetShapeDataInt32(data, 4 * i, values[i]);
    return data;
  }

  bool Object(const std::string& keyword, const std::string& rest) {
    static const std::map<std::string, int16_t> kRectangleKinds = {
        {"line", kShapeLine},           {"rect", kShapeRectangle}, {"ellipse", kShapeEllipse},
        {"diamond", kShapeDiamond},     {"current", kShapeCurrent}, {"led", kShapeLed},
        {"segments", kShapeSevenSegment}, {"switch", kShapeSwitch}};
    std::vector<int32_t> n;
    bool fill = false;
    if (auto it = kRectangleKinds.find(keyword); it != kRectangleKinds.end()) {
      // The && matters: n and fill have their values only once Numbers has succeeded.
      return Numbers(rest, 4, n, false, &fill) && Append(it->second, Ints(n), fill);
    }
    if (keyword == "arc") return Numbers(rest, 8, n) && Append(kShapeArc, Ints(n), false);
    if (keyword == "poly" || keyword == "path") {
      // At least four numbers, which is two points; only the closed "poly" can be filled.
      if (!Numbers(rest, 4, n, true, keyword == "poly" ? &fill : nullptr)) return false;
      if (n.size() % 2 != 0) return Fail("a point lacks its y");
      std::vector<uint8_t> data(kPolyHeaderSize, 0);
      SetShapeDataInt16(data, 0, static_cast<int16_t>(n.size() / 2));
      const std::vector<uint8_t> points = Ints(n);
      data.insert(data.end(), points.begin(), points.end());
      // The bounds are worked out from the points inside data, so the points must be appended
      // before this call. The header bytes reserved above are then filled in.
      const ShapeRect bounds = PolyPointsBounds(data);
      SetShapeDataInt32(data, 4, bounds.left);
      SetShapeDataInt32(data, 8, bounds.top);
      SetShapeDataInt32(data, 12, bounds.right);
      SetShapeDataInt32(data, 16, bounds.bottom);
      return Append(keyword == "poly" ? kShapePolyClosed : kShapePolyOpen, data, fill);
    }
    if (keyword == "text") {
      // text X Y HEIGHT WORDS...: the text's box starts at (X, Y); HEIGHT 0 is the default font.
      std::istringstream in(rest);
      int32_t x = 0;
      int32_t y = 0;
      int32_t height = 0;
      if (!(in >> x >> y >> height)) return Fail("text needs x, y and a height");
      std::string words;
      std::getline(in, words);
      words = Trim(words);
      if (words.empty()) return Fail("text without words");
      // The box is estimated at 6 units a character, and a negative height counts by its size.
      // "text 10 20 0 R1" gives the box 10, 20, 22, 32; with height -16 the bottom is 36, while
      // the stored height keeps its sign.
      const int32_t box_height = height == 0 ? 12 : (height < 0 ? -height : height);
      std::vector<uint8_t> data = Ints({x, y, x + 6 * static_cast<int32_t>(words.size()), y + box_height});
      data.resize(kTextStringOffset, 0);
      SetShapeDataInt16(data, kTextFontOffset, static_cast<int16_t>(height));
      // Copies the face name without its terminator; the zeros from the resize above end it.
      std::copy(std::begin(kTextFace), std::end(kTextFace) - 1, data.begin() + kTextFaceNameOffset);
      data.insert(data.end(), words.begin(), words.end());
      data.push_back(0);
      return Append(kShapeText, data, false);
    }
    return Fail("unknown keyword \"" + keyword + "\"");
  }

  bool BeginShape(const std::string& name, bool written) {
    if (current_ != nullptr) return Fail("a shape begins before the last one ended");
    if (name.empty() || name.size() > kMaxShapeNameLength) return Fail("a shape name takes 1 to 15 characters");
    // Shapes and templates share one set of names, compared without regard to case.
    for (const ShapeSource& s : sources_) {
      if (EqualsNoCase(s.name, name)) return Fail("shape \"" + name + "\" is named twice");
    }
    sources_.push_back({name, line_, {}, 0, written});
    current_ = &sources_.back();
    return true;
  }

  bool Copy(const std::string& name) {
    for (const ShapeSource& s : sources_) {
      // Skipping the open shape also keeps the loop below from appending to the very list it
      // walks.
      if (&s == current_ || !EqualsNoCase(s.name, name)) continue;
      for (const std::string& text : s.objects) {
        std::istringstream words(text);
        std::string keyword;
        words >> keyword;
        // Copied lines become the open shape's own, so a later shape that copies this one gets
        // them as well.
        current_->objects.push_back(text);
        if (!Object(keyword, Trim(text.substr(keyword.size())))) return false;
      }
      return true;
    }
    return Fail("no earlier shape \"" + name + "\" to copy");
  }

  bool EndShape() {
    if (objects_.count == 0) return Fail("shape \"" + current_->name + "\" draws nothing");
    if (!current_->written) {
      // A template never reaches file_; its objects are dropped here so that they do not run into
      // the next shape.
      FreeShapeObjects(objects_);
      current_ = nullptr;
      return true;
    }
    const int code = FindDefinitionByDisplayName(current_->name);
    // A name that matches no component kind is accepted with any number of pins.
    if (code >= 0) {
      const ComponentDefinition& row = ComponentDefinitions[static_cast<size_t>(code)];
      // An array gate's pins, like those of kinds with a count of -1, follow from the part.
      const int expected = (row.flags & kDefinitionArrayGate) != 0 ? -1 : row.pinCount;
      if (expected >= 0 && expected != current_->pins) {
        return Fail("shape \"" + current_->name + "\" has " + std::to_string(current_->pins) + " pins; its kind has " +
                    std::to_string(expected));
      }
    }
    Shape* shape = file_.shapes.NewItem(kShapeTag);
    shape->name = current_->name;
    ShapeObjectsToData(*shape, objects_);
    current_ = nullptr;
    return true;
  }

  // Lists every missing kind before failing, instead of stopping at the first one. Templates do
  // not count, since only written shapes are in file_.
  bool CheckEveryKindHasAShape() {
    bool ok = true;
    for (int code = 0; code < kComponentDefinitionCount; ++code) {
      const std::string_view name = ComponentDisplayName(code);
      if (code == kDefinitionNull || name.empty()) continue;
      if (FindShapeInFile(file_, name) == nullptr) {
        std::cerr << source_ << ": no shape for the component kind \"" << name << "\"\n";
        ok = false;
      }
    }
    return ok;
  }

  std::string source_;
  int line_ = 0;
  std::vector<ShapeSource> sources_;
  // Points into sources_, null between shapes. Growing the vector could move its elements, so
  // BeginShape must go on refusing a new shape while one is open.
  ShapeSource* current_ = nullptr;
  ShapeObjectList objects_;
  ShapeFile file_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_standard_shapes SOURCE OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << argv[1] << ": cannot be read\n";
    return 1;
  }
  Generator generator(argv[1]);
  if (!generator.Run(in, argv[2])) {
    // Also removes an output left by an earlier run, so a failed build cannot go on with an old
    // library.
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
