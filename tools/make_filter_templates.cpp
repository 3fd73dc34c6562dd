// Build-time tool: turns the readable stage templates (data/filter/stage_templates.txt, whose
// form is described at its top) into the stage template file FILTER.BIN.
//
//   make_filter_templates SOURCE OUTPUT
//
// Each template is checked: a name of at most 7 characters, used once; texts of at most 5
// characters; one "In" and one "Out" text; parts named once. "template NAME as OTHER" gives an
// earlier template's drawing a second name. Any fault fails the build with the
// line it was found on.
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/case_compare.h"
#include "filter/generate/stage_template_file.h"

namespace {

struct PartKind {
  const char* word;
  int16_t definition;
};
constexpr PartKind kPartKinds[] = {{"R", 2}, {"L", 3}, {"C", 4}, {"pulse", 13}, {"ground", 18}, {"opamp", 19}};

bool Fail(const std::string& source, int line, const std::string& why) {
  std::cerr << source << ":" << line << ": " << why << "\n";
  return false;
}

// Where the PART and VALUE texts of a new part sit, in pixels from its origin: above and below
// a part lying across, right of a standing part.
void DefaultTextOffsets(StageTemplateItem& item) {
  const bool standing = (item.Orientation & 1) != 0;
  if (item.Kind == 19) {
    item.NameOffsetX = 12;
    item.NameOffsetY = -20;
  } else if (standing) {
    item.NameOffsetX = 12;
    item.NameOffsetY = 4;
    item.ValueOffsetX = 12;
    item.ValueOffsetY = 16;
  } else {
    item.NameOffsetX = 4;
    item.NameOffsetY = -14;
    item.ValueOffsetX = 4;
    item.ValueOffsetY = 10;
  }
}

struct Open {
  std::string name;
  int line = 0;
  int first = 0;
  std::set<std::string> parts;
  int ins = 0;
  int outs = 0;
};

bool Close(const std::string& source, Open& open, StageTemplateTable& table) {
  if (open.name.empty()) return true;
  if (open.ins != 1 || open.outs != 1) return Fail(source, open.line, "a template needs one In and one Out text");
  table.TemplateName.push_back(open.name);
  table.TemplateFirstItem.push_back(open.first);
  table.TemplateLength.push_back(static_cast<int32_t>(table.TemplateItems.size()) - open.first);
  return true;
}

bool ReadTemplates(const std::string& source, std::istream& in, StageTemplateTable& table) {
  std::string text;
  int line = 0;
  Open open;
  std::set<std::string> names;
  while (std::getline(in, text)) {
    ++line;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    std::istringstream words(text);
    std::string word;
    if (!(words >> word) || word[0] == '#') continue;
    if (word == "template") {
      if (!Close(source, open, table)) return false;
      open = Open{};
      if (!(words >> open.name) || open.name.size() > 7) return Fail(source, line, "a template name has 1 to 7 characters");
      std::string upper = open.name;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (!names.insert(upper).second) return Fail(source, line, "template " + open.name + " is given twice");
      std::string as;
      if (words >> as) {
        // "template NAME as OTHER": the drawing of an earlier template under a second name; both
        // names point at the same items.
        std::string other;
        std::string rest;
        if (as != "as" || !(words >> other) || (words >> rest)) return Fail(source, line, "malformed template line");
        int index = -1;
        for (size_t i = 0; i < table.TemplateName.size() && index < 0; ++i) {
          if (EqualsNoCase(table.TemplateName[i], other)) index = static_cast<int>(i);
        }
        if (index < 0) return Fail(source, line, "template " + other + " is not given before " + open.name);
        table.TemplateName.push_back(open.name);
        table.TemplateFirstItem.push_back(table.TemplateFirstItem[static_cast<size_t>(index)]);
        table.TemplateLength.push_back(table.TemplateLength[static_cast<size_t>(index)]);
        open = Open{};
        continue;
      }
      open.line = line;
      open.first = static_cast<int>(table.TemplateItems.size());
      continue;
    }
    if (open.name.empty()) return Fail(source, line, "items come after a template line");
    StageTemplateItem item;
    bool ok = false;
    if (word == "text") {
      item.Kind = kTemplateGridText;
      ok = static_cast<bool>(words >> item.Text >> item.X >> item.Y);
      if (EqualsNoCase(item.Text, "In")) ++open.ins;
      if (EqualsNoCase(item.Text, "Out")) ++open.outs;
    } else if (word == "wire") {
      item.Kind = kTemplateWire;
      ok = static_cast<bool>(words >> item.X >> item.Y >> item.X2 >> item.Y2);
    } else {
      for (const PartKind& kind : kPartKinds) {
        if (word == kind.word) item.Kind = kind.definition;
      }
      if (item.Kind == kTemplateGridText) return Fail(source, line, "unknown item " + word);
      if (item.Kind != 18 && !(words >> item.Text)) return Fail(source, line, "a part needs its name");
      ok = static_cast<bool>(words >> item.X >> item.Y >> item.Orientation);
      if (ok && item.Kind != 18 && !open.parts.insert(item.Text).second) {
        return Fail(source, line, "part " + item.Text + " is given twice");
      }
      DefaultTextOffsets(item);
    }
    std::string rest;
    if (!ok || (words >> rest)) return Fail(source, line, "malformed " + word + " line");
    if (item.Text.size() > 5) return Fail(source, line, "a text has at most 5 characters");
    table.TemplateItems.push_back(std::move(item));
  }
  if (!Close(source, open, table)) return false;
  table.TemplateCount = static_cast<int32_t>(table.TemplateName.size());
  table.TotalItems = static_cast<int32_t>(table.TemplateItems.size());
  if (table.TemplateCount > kStageTemplateLimit) return Fail(source, line, "too many templates");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_filter_templates SOURCE OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << argv[1] << ": cannot be read\n";
    return 1;
  }
  StageTemplateTable table;
  if (!ReadTemplates(argv[1], in, table)) return 1;
  std::ofstream out(argv[2], std::ios::binary);
  out << StageTemplateFileBytes(table);
  if (!out) {
    std::cerr << argv[2] << ": cannot be written\n";
    return 1;
  }
  return 0;
}
