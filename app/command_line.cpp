#include "app/command_line.h"

#include <filesystem>
#include <system_error>

#include "core/case_compare.h"
#include "core/char_class.h"

namespace {

bool IsBlankCommandLine(char c) { return c == ' ' || c == '\t'; }

void TrimBlanks(std::string& line) {
  size_t first = 0;
  while (first < line.size() && IsBlankCommandLine(line[first])) ++first;
  size_t last = line.size();
  while (last > first && IsBlankCommandLine(line[last - 1])) --last;
  line = line.substr(first, last - first);
}

bool NamesExistingPath(const std::string& name) {
  std::error_code error;
  return !name.empty() && std::filesystem::exists(name, error);
}

// Which "/" of the line start a switch. The switches of the line's own syntax begin with "/", and
// so do the names of Linux files: a "/" starts a switch only when it is outside double quotes,
// the blank-separated piece of text that holds it does not name an existing file or folder, and
// it belongs to the piece's trailing run of segments without a "." ("A.CIR/S" ends in the switch
// /S; "/home/ann/amp.cir" holds none, since its last segment has a "."). Text written for the
// switch syntax alone (no "/" in file names) splits exactly as the switch rules say.
std::vector<bool> SwitchStarts(const std::string& line) {
  std::vector<bool> starts(line.size(), false);
  size_t i = 0;
  while (i < line.size()) {
    if (IsBlankCommandLine(line[i])) {
      ++i;
      continue;
    }
    if (line[i] == '"') {
      const size_t close = line.find('"', i + 1);
      i = close == std::string::npos ? line.size() : close + 1;
      continue;
    }
    size_t end = i;
    while (end < line.size() && !IsBlankCommandLine(line[end]) && line[end] != '"') ++end;
    const std::string piece = line.substr(i, end - i);
    const bool is_path = NamesExistingPath(piece) ||
                         (piece.size() > 1 && piece[0] == '@' && NamesExistingPath(piece.substr(1)));
    if (!is_path) {
      // Walk the segments from the last "/" back while they hold no ".".
      for (size_t pos = end; pos > i; --pos) {
        const size_t at = pos - 1;
        if (line[at] == '.') break;
        if (line[at] == '/') starts[at] = true;
      }
    }
    i = end;
  }
  return starts;
}

// The end of the switch or word that starts at `from`: the next switch start, blank or double
// quote. A quote ends the piece here as it does in SwitchStarts, so that taking a word off the
// line never moves a quoted "/" out of its quotes.
size_t RunEnd(const std::string& line, const std::vector<bool>& starts, size_t from) {
  size_t end = from + 1;
  while (end < line.size() && !IsBlankCommandLine(line[end]) && !starts[end] && line[end] != '"') ++end;
  return end;
}

std::string FullBatchFileName(const std::string& name) {
  std::error_code error;
  std::filesystem::path path(name);
  if (path.is_relative()) {
    const std::filesystem::path base = std::filesystem::current_path(error);
    if (!error) path = base / path;
  }
  return path.lexically_normal().string();
}

}  // namespace

void NextCommandLineWord(std::string& line, std::string& word) {
  word.clear();
  const std::vector<bool> starts = SwitchStarts(line);
  size_t i = 0;
  while (i < line.size()) {
    if (IsBlankCommandLine(line[i])) {
      ++i;
    } else if (starts[i]) {
      i = RunEnd(line, starts, i);  // a switch stays in the line
    } else if (line[i] == '"') {
      const size_t close = line.find('"', i + 1);
      if (close == std::string::npos) {
        word = line.substr(i + 1);
        line.clear();
        return;
      }
      word = line.substr(i + 1, close - i - 1);
      line.erase(i, close - i + 1);
      break;
    } else {
      const size_t end = RunEnd(line, starts, i);
      word = line.substr(i, end - i);
      line.erase(i, end - i);
      break;
    }
  }
  TrimBlanks(line);
}

int TakeSwitch(std::string& line, const std::string& switch_text) {
  const std::vector<bool> starts = SwitchStarts(line);
  int found = -1;
  for (size_t at = 0; at < line.size(); ++at) {
    if (!starts[at] || !StartsWithNoCase(std::string_view(line).substr(at), switch_text)) continue;
    // Only the first occurrence is looked at; it counts when the switch there is no longer.
    if (RunEnd(line, starts, at) - at == switch_text.size()) {
      line.erase(at, switch_text.size());
      found = static_cast<int>(at);
    }
    break;
  }
  TrimBlanks(line);
  return found;
}

int HasSwitch(std::string& line, char letter) { return TakeSwitch(line, std::string("/") + letter); }

bool HasAnySwitch(const std::string& line) {
  for (bool start : SwitchStarts(line)) {
    if (start) return true;
  }
  return false;
}

int ParseCommandLine(const std::string& command_line, CommandLineRequest& request) {
  request = CommandLineRequest{};
  std::string line = command_line;
  TrimBlanks(line);
  std::string first_word;
  NextCommandLineWord(line, first_word);
  if (!first_word.empty() && first_word[0] == '@') {
    if (TakeSwitch(line, "/PC") >= 0) request.print_flag_c = true;
    if (TakeSwitch(line, "/PA") >= 0) request.print_flag_a = true;
    if (HasSwitch(line, 'P') >= 0) request.print_flag_c = request.print_flag_a = true;
    if (HasSwitch(line, 'S') >= 0) {
      request.batch_mode = kBatchModeS;
    } else if (HasSwitch(line, 'R') >= 0) {
      request.batch_mode = kBatchModeR;
    } else {
      request.batch_mode = kBatchModeNoSwitch;
    }
    const std::string name = first_word.substr(1);
    if (name.empty()) {
      // "@" without a name names no batch file: the whole line is in error.
      request.rejected_text = command_line;
      TrimBlanks(request.rejected_text);
      return kErrorCommandLine;
    }
    request.batch_file_name = FullBatchFileName(name);
    first_word.clear();
  }
  if (HasAnySwitch(line)) {
    request.rejected_text = line;
    return kErrorCommandLine;
  }
  // A batch run opens no files of its own; otherwise the first word and every further word.
  if (request.batch_mode == kBatchModeInteractive && !first_word.empty()) {
    request.files.push_back(first_word);
    while (!line.empty()) {
      std::string word;
      const size_t length_before = line.size();
      NextCommandLineWord(line, word);
      if (!word.empty()) {
        request.files.push_back(word);
      } else if (line.size() == length_before) {
        // Only a switch is left, which the word reader passes over: the line is in error.
        request.files.clear();
        request.rejected_text = line;
        return kErrorCommandLine;
      }
    }
  }
  return 0;
}

std::string JoinCommandLineArguments(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line += ' ';
    const bool needs_quotes = argument.find_first_of(" \t") != std::string::npos;
    if (needs_quotes) line += '"';
    line += argument;
    if (needs_quotes) line += '"';
  }
  return line;
}
