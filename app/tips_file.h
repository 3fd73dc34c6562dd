// The Tip of the Day's data: the binary tips file "tip.qx6" in the program's data folder and the
// two settings of the [Tip] section (whether tips show at start-up, and the number of the next
// tip to show).
//
// The file, little-endian: the tip count N (int32), then N directory entries of two int32 each
// (the offset of the tip's record from the start of the file, and the tip's length in bytes,
// which readers do not need), then the records: the text's length L (int32) and its L bytes of
// plain single-byte text, no terminator. A tip's title is its text up to the first line feed;
// the body is the rest, from that line feed on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class IOKEYS;

constexpr char kTipsFileName[] = "tip.qx6";

struct TipSettings {
  int32_t show = 1;   // show the tip dialog at start-up
  int32_t index = 0;  // the number of the next tip to show, counted from 0
};

// The program-wide tip settings.
TipSettings& Tips();
void ApplyDefaultTipSettings();

// The [Tip] section of the settings data file: "Show" (Yes or No) and "Index" (decimal). Reading
// takes Show as true only for "Yes" (any case); other keys are kept. Returns the stream's error.
int TipSection(IOKEYS& stream);

// The tips file's path: the program's data folder and "tip.qx6".
std::string TipsFilePath();

// Reads the tip numbered `index` of the file. The index is first brought into 0..N-1 (a negative
// index counts back from the end), and is left so. A file that cannot be opened gives its error
// text, a line feed and the path, so that the dialog shows why no tip came. A file without tips,
// or one whose directory or record is damaged, gives no text.
std::optional<std::string> LoadTips(const std::string& path, int32_t& index);

// The tip's title (up to the first line feed) and body (from it on).
std::string_view TipTitle(std::string_view tip);
std::string_view TipBody(std::string_view tip);

// Writes the tips as a tips file; 0 or the error code of the failed save.
int WriteTipsFile(const std::string& path, const std::vector<std::string>& tips);
