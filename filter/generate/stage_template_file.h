// The stage template file FILTER.BIN: the small ready-drawn circuits, one per kind of filter
// stage, that the circuit generation places side by side. The file is made at build time from
// data/filter/stage_templates.txt (tools/make_filter_templates.cpp).
//
// Layout (little-endian, no gaps): the common 24-byte header with the tag "BIN"; int32 template
// count T; int32 item count I; T names of 8 bytes (zero-terminated, at most 7
// characters); T int32 item counts; T int32 first-item indices; I items of 40 bytes.
// Item: int16 kind (-2 grid text, -1 wire, else a component definition code), 6 bytes of text
// (zero-terminated), int32 X, Y, name offset X, Y, value offset X, Y; then for a component an
// int16 orientation (and 4 spare bytes), for a wire int32 X2 and Y2.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int16_t kTemplateGridText = -2;
constexpr int16_t kTemplateWire = -1;

// At most this many templates fit the table.
constexpr int kStageTemplateLimit = 61;
constexpr size_t kStageTemplateItemBytes = 40;
constexpr size_t kStageTemplateNameBytes = 8;
constexpr size_t kStageTemplateTextBytes = 6;
constexpr int32_t kStageTemplateFileVersion = 1;

struct StageTemplateItem {
  int16_t Kind = kTemplateGridText;
  std::string Text;  // at most 5 characters
  int32_t X = 0;
  int32_t Y = 0;
  int32_t NameOffsetX = 0;
  int32_t NameOffsetY = 0;
  int32_t ValueOffsetX = 0;
  int32_t ValueOffsetY = 0;
  int16_t Orientation = 0;  // component
  int32_t X2 = 0;           // wire: second end
  int32_t Y2 = 0;
};

struct StageTemplateTable {
  int32_t TemplateCount = 0;
  int32_t TotalItems = 0;
  std::vector<std::string> TemplateName;
  std::vector<int32_t> TemplateLength;
  std::vector<int32_t> TemplateFirstItem;
  std::vector<StageTemplateItem> TemplateItems;

  // The index of the first template of the name (compared without regard to case), or -1.
  int Find(std::string_view name) const;
};

// The path of FILTER.BIN in the program's data folder.
std::string StageTemplateFilePath();

// Reads the file's bytes into the table. 0, or 5355 when the bytes are not a template file
// (wrong header, more templates than the table holds, counts, ranges or texts that the file
// does not hold); the table is empty then.
int ParseStageTemplateFile(std::string_view bytes, StageTemplateTable& table);
// The bytes of the table as a template file.
std::string StageTemplateFileBytes(const StageTemplateTable& table);

// Reads FILTER.BIN into the table: 0, 15055 after message 13651 when the file cannot be opened,
// or 5355 (not shown here) when it is not a template file.
int ReadFilterTable(StageTemplateTable& table);
