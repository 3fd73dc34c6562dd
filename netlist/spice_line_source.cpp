#include "netlist/spice_line_source.h"

#include <new>
#include <string_view>

#include "core/char_class.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/show_message.h"
#include "netlist/definitions_context.h"
#include "netlist/model_statement.h"

namespace {

constexpr int kTooManyIncludesId = 10907;  // "%EToo many .includes."

bool IsBlankSpiceLineSource(char c) { return HasCharClass(static_cast<unsigned char>(c), kClassBlank); }

bool ContinuesStatement(char c) { return c == '+' || c == '*' || c == ';'; }

// The physical line that starts at `pos`: its end (without the line end) and the start of the
// next line.
struct PhysicalLine {
  size_t end;
  size_t next;
};

PhysicalLine LineAt(const std::string& text, size_t pos) {
  const size_t feed = text.find('\n', pos);
  if (feed == std::string::npos) return {text.size(), text.size()};
  return {feed, feed + 1};
}

// The line without its carriage return and trailing blanks.
std::string_view TrimmedLine(const std::string& text, size_t begin, size_t end) {
  while (end > begin && IsBlankSpiceLineSource(text[end - 1])) --end;
  return std::string_view(text).substr(begin, end - begin);
}

// The statement as the handlers read it: upper case, blanks as spaces, trimmed.
void NormaliseStatement(std::string& text) {
  for (char& c : text) c = IsBlankSpiceLineSource(c) ? ' ' : ToUpperChar(c);
  size_t first = 0;
  while (first < text.size() && text[first] == ' ') ++first;
  text.erase(0, first);
  while (!text.empty() && text.back() == ' ') text.pop_back();
}

// The statement is assembled in `out` itself, so that the caller's buffer is refilled from one
// statement to the next.
void AssembleLogicalLine(CIO& source, std::string& out, int flags) {
  LineSourceState& state = source.line_source;
  const std::string& text = state.text_buffer;
  const bool keep_raw = (flags & RawLogicalLines) != 0;
  size_t pos = static_cast<size_t>(state.read_position);
  out.clear();
  bool first = true;
  bool joined = false;  // a "+" line was appended after a line feed
  while (pos < text.size()) {
    // A line that does not continue the statement is left for the next call. Its mark is its
    // first character: a line of blanks alone trims to nothing, and a blank is no mark.
    if (!first && !ContinuesStatement(text[pos])) break;
    const PhysicalLine line = LineAt(text, pos);
    std::string_view physical = TrimmedLine(text, pos, line.end);
    const char lead = physical.empty() ? '\0' : physical[0];
    pos = line.next;
    ++state.line_number;
    if (first) {
      while (!physical.empty() && IsBlankSpiceLineSource(physical[0])) physical.remove_prefix(1);
      if ((flags & kDotStatementsOnly) != 0 && (physical.empty() || physical[0] != '.')) {
        // Only dot statements are wanted: the rest of this statement is consumed unread.
        while (pos < text.size()) {
          const PhysicalLine next = LineAt(text, pos);
          const std::string_view more = TrimmedLine(text, pos, next.end);
          if (more.empty() || !ContinuesStatement(more[0])) break;
          pos = next.next;
          ++state.line_number;
        }
        state.read_position = static_cast<int>(pos);
        out.clear();
        return;
      }
    }
    if (keep_raw) {
      if (!first) out += '\n';
      out += physical;
    } else if (first || lead == '+') {
      if (!first) out += '\n';
      const size_t start = out.size();
      out += physical;
      if (!first) out[start] = ' ';
      const size_t comment = out.find(';', start);
      if (comment != std::string::npos) out.resize(comment);
      joined = joined || !first;
    }
    first = false;
  }
  state.read_position = static_cast<int>(pos);
  // A statement of one line has no line feed, and its ";" comment was cut off above: the blanking
  // step would find nothing to blank in it.
  const bool keep_comments = keep_raw && (flags & kKeepCommentLines) != 0;
  if (!keep_comments && (keep_raw || joined)) JoinContinuationLines(out, keep_raw);
  while (!out.empty() && (out.back() == '\n' || IsBlankSpiceLineSource(out.back()))) out.pop_back();
  if (!keep_raw) NormaliseStatement(out);
}

}  // namespace

const CIO& CurrentLineSource(const LineSourceStack& stack) {
  return stack.sources[static_cast<size_t>(stack.level < 0 ? 0 : stack.level)];
}

CIO& CurrentLineSource(LineSourceStack& stack) {
  return stack.sources[static_cast<size_t>(stack.level < 0 ? 0 : stack.level)];
}

void OpenCircuitLineSource(LineSourceStack& stack, const std::string& text, const std::string& name) {
  PopAllLineSources(stack);
  CIO& source = stack.sources[0];
  source.Init();
  source.line_source.text_buffer = text;
  source.line_source.has_text_buffer = true;
  stack.names[0] = name;
  stack.level = 0;
}

const std::string& CurrentLineSourceName(const LineSourceStack& stack) {
  return stack.names[static_cast<size_t>(stack.level < 0 ? 0 : stack.level)];
}

int PushIncludeSource(LineSourceStack& stack, const NetlistDefinitions* defs, const std::string& name) {
  if (stack.level >= kLineSourceCount - 1) {
    ShowMessage("dLE", defs != nullptr ? defs->window : nullptr, defs != nullptr ? defs->currentScope : -1,
                kTooManyIncludesId);
    return kErrorReported;
  }
  std::string path = name;
  ResolveDataPath(path);
  const size_t level = static_cast<size_t>(stack.level + 1);
  CIO& source = stack.sources[level];
  if (const int error = source.OpenRead(path); error != kOk) {
    source.Init();
    return error;
  }
  // A window's text is loaded by the open; a disk file is read whole here.
  if (!source.line_source.has_text_buffer) source.LoadLineRange(0, 0, kRangeToEndOfFile);
  source.line_source.read_position = 0;
  source.line_source.line_number = 0;
  source.line_source.reader_state = 0;
  stack.names[level] = path;
  stack.level = static_cast<int>(level);
  return kOk;
}

void PopLineSource(LineSourceStack& stack) {
  if (stack.level < 0) return;
  const size_t level = static_cast<size_t>(stack.level);
  stack.sources[level].Close();
  stack.sources[level].Init();
  stack.names[level].clear();
  --stack.level;
}

void PopAllLineSources(LineSourceStack& stack) {
  while (stack.level >= 0) PopLineSource(stack);
  // Sources left open by a level count that was reset are closed too.
  for (size_t i = 0; i < stack.sources.size(); ++i) {
    if (stack.sources[i].mode() != kStreamClosed || stack.sources[i].line_source.has_text_buffer) {
      stack.sources[i].Close();
      stack.sources[i].Init();
    }
    stack.names[i].clear();
  }
}

bool LineSourceHasMore(const CIO& source) {
  const LineSourceState& state = source.line_source;
  return state.has_text_buffer && static_cast<size_t>(state.read_position) < state.text_buffer.size();
}

bool SpiceReaderHasLine(LineSourceStack& stack) {
  if (stack.level < 0) return false;
  bool more = LineSourceHasMore(CurrentLineSource(stack));
  while (!more && stack.level > 0) {
    PopLineSource(stack);
    more = LineSourceHasMore(CurrentLineSource(stack));
  }
  return more;
}

int StatementStartLine(const CIO& source) { return source.line_source.reader_state; }

int ReadSpiceLogicalLine(NetlistBuildState& build, CIO& source, std::string& out, int flags) {
  source.line_source.reader_state = source.line_source.line_number;
  try {
    AssembleLogicalLine(source, out, flags);
  } catch (const std::bad_alloc&) {
    out.clear();
    out.shrink_to_fit();
    source.Close();
    source.Init();
    AbortNetlistOnMemoryError(build);
    return kErrorReported;
  }
  return kOk;
}

int ReadStatement(NetlistBuildState& build, CIO& source, std::string& out) {
  return ReadSpiceLogicalLine(build, source, out, 0);
}

void JoinContinuationLines(std::string& text, bool keepMarks) {
  const size_t size = text.size();
  for (size_t i = 0; i < size; ++i) {
    const char c = text[i];
    if (c == '\n' && i + 1 < size && text[i + 1] == '*') {
      // The line feed and the comment line up to the next line feed become blanks; a further
      // comment line is met at that line feed.
      size_t j = i;
      while (j < size && (j == i || text[j] != '\n')) text[j++] = ' ';
      i = j - 1;
    } else if (!keepMarks && c == '\n' && i + 1 < size && text[i + 1] == '+') {
      text[i + 1] = ' ';
    } else if (!keepMarks && c == ';') {
      while (i < size && text[i] != '\n') text[i++] = ' ';
      --i;
    }
  }
}

void SetSpiceErrorPosition(NetlistDefinitions* defs, const std::string& name, int line, bool included) {
  if (defs == nullptr || defs->errorLocation.recorded) return;
  NetlistErrorLocation& location = defs->errorLocation;
  location.recorded = true;
  location.origin = kOriginTextFile;
  location.item = nullptr;
  location.fileName = name;
  location.line = line;
  location.fileKind = included ? 2 : 1;
}

void SetSpiceErrorPositionOfCurrentStatement(NetlistDefinitions* defs, const LineSourceStack& stack) {
  SetSpiceErrorPosition(defs, CurrentLineSourceName(stack), StatementStartLine(CurrentLineSource(stack)), stack.level > 0);
}
