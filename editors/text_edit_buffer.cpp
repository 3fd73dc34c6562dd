/*
 * Keeps the text of an editor in one string with CR LF line ends and provides queries, typing
 * rules, caret moves and undo on it. The string is two characters longer than length_, for a CR LF
 * sentinel that ends scans, and lineCount_ is one more than the line feeds in the text. Typing,
 * pasting and deleting come down to a few primitives at the caret, which change the string, record
 * an undo step and tell the owner; half line ends left by an edit become blanks. A step takes its
 * position from the caret, which must therefore stand at the edit when the step is recorded.
 */
#include "editors/text_edit_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

// A static member, so it is shared by all buffers. ApplyUndoStep sets it around its edits so that
// the primitives it calls do not record the replay as new steps.
bool TextEditBuffer::replaying_ = false;

namespace {

constexpr char kSentinel[] = "\r\n";

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

int CountLineFeeds(std::string_view text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

}  // namespace

// A lone LF gains a CR and whole pairs stay as they are: "a\nb\r\nc" becomes "a\r\nb\r\nc". A lone
// CR passes through and is left to NormalizeLineEnds, which blanks it.
std::string WithCrLfLineEnds(std::string_view text) {
  std::string result;
  result.reserve(text.size() + text.size() / 32);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) result += '\r';
    result += text[i];
  }
  return result;
}

bool TextEditBuffer::IsWordChar(char c) {
  if (IsAsciiLetter(c) || (c >= '0' && c <= '9')) return true;
  // strchr also finds the zero that ends the set, hence the second test.
  return std::strchr("_$/-+*%.", c) != nullptr && c != 0;
}

TextEditBuffer::TextEditBuffer() { buffer_ = kSentinel; }

// ---- Queries

int TextEditBuffer::LineFromChar(int offset) const {
  // Here -1 asks for the line where the selection starts, or the caret's line when there is none.
  if (offset == -1) {
    int start = 0, end = 0;
    GetSel(start, end);
    offset = start;
  }
  if (offset < 0) return 0;
  offset = std::min(offset, length_);
  return CountLineFeeds(Text().substr(0, static_cast<size_t>(offset)));
}

int TextEditBuffer::LineIndex(int line) const {
  if (line == -1) line = LineFromChar(-1);
  if (line < 0 || line >= lineCount_) return -1;
  int offset = 0;
  for (int n = 0; n < line; ++n) {
    // The search ends at length_, so the sentinel's LF cannot open a line after the last one.
    const void* lf = std::memchr(buffer_.data() + offset, '\n', static_cast<size_t>(length_ - offset));
    if (lf == nullptr) return -1;
    offset = static_cast<int>(static_cast<const char*>(lf) - buffer_.data()) + 1;
  }
  return offset;
}

int TextEditBuffer::LineLength(int offset) const {
  if (offset < 0) return 0;
  offset = std::min(offset, length_);
  // Counts from the offset and not from the start of the line: offset 1 in "abcd" gives 3.
  return LineEndOf(offset) - offset;
}

std::string TextEditBuffer::GetLine(int line) const {
  const int start = LineIndex(line);
  if (start < 0) return {};
  return buffer_.substr(static_cast<size_t>(start), static_cast<size_t>(LineEndOf(start) - start));
}

// The caret may stand at either end of a selection, so the two are put in order here. Without a
// selection the anchor is ignored.
void TextEditBuffer::GetSel(int& start, int& end) const {
  if (!selected) {
    start = end = caret;
    return;
  }
  start = std::min(caret, anchor);
  end = std::max(caret, anchor);
}

std::string TextEditBuffer::GetSelText() const {
  int start = 0, end = 0;
  GetSel(start, end);
  return buffer_.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

int TextEditBuffer::LineStartOf(int offset) const {
  offset = std::clamp(offset, 0, length_);
  while (offset > 0 && buffer_[static_cast<size_t>(offset - 1)] != '\n') --offset;
  return offset;
}

int TextEditBuffer::LineEndOf(int offset) const {
  offset = std::clamp(offset, 0, length_);
  // The sentinel's CR stops the scan at the end of the text.
  const void* cr = std::memchr(buffer_.data() + offset, '\r', buffer_.size() - static_cast<size_t>(offset));
  return static_cast<int>(static_cast<const char*>(cr) - buffer_.data());
}

int TextEditBuffer::NextLineStart(int offset) const {
  const int end = LineEndOf(offset);
  // Steps over the CR LF, which relies on line ends being whole pairs. In "ab\r\ncd" offset 0
  // gives 4, and offset 4 gives -1 because no line follows.
  return end >= length_ ? -1 : end + 2;
}

int TextEditBuffer::WidestLine() const {
  // Edits may just mark the width as stale; the full scan waits until the value is asked for.
  if (widestDirty_) UpdateWidestLine();
  return widestLine_;
}

void TextEditBuffer::UpdateWidestLine() const {
  int widest = 0;
  for (int start = 0;;) {
    const int end = LineEndOf(start);
    widest = std::max(widest, end - start);
    if (end >= length_) break;
    start = end + 2;
  }
  // The width is two more than the characters of the line. InsertChar adds the same two when it
  // raises the value without a scan, so both have to agree.
  widestLine_ = widest + 2;
  widestDirty_ = false;
}

// ---- Storage

bool TextEditBuffer::EnsureCapacity(int more) {
  try {
    // The extra 2 is for the sentinel. With the room reserved beforehand, the insertion that
    // follows needs no new memory and cannot fail halfway.
    buffer_.reserve(static_cast<size_t>(length_) + static_cast<size_t>(more) + 2);
  } catch (const std::bad_alloc&) {
    if (owner_ != nullptr) owner_->ReportOutOfMemory();
    return false;
  } catch (const std::length_error&) {
    if (owner_ != nullptr) owner_->ReportOutOfMemory();
    return false;
  }
  return true;
}

// Changes the text and its counters but records no step and tells no owner. The widest line is
// left to the caller, since a single typed character can update it without a scan. changedFrom
// keeps the lowest offset touched.
void TextEditBuffer::InsertAt(int offset, std::string_view text) {
  changedFrom = std::min(changedFrom, offset);
  buffer_.insert(static_cast<size_t>(offset), text);
  length_ += static_cast<int>(text.size());
  lineCount_ += CountLineFeeds(text);
}

void TextEditBuffer::EraseAt(int offset, int count) {
  changedFrom = std::min(changedFrom, offset);
  // The line feeds have to be counted while the characters are still there.
  lineCount_ -= CountLineFeeds(Text().substr(static_cast<size_t>(offset), static_cast<size_t>(count)));
  buffer_.erase(static_cast<size_t>(offset), static_cast<size_t>(count));
  length_ -= count;
  widestDirty_ = true;
}

void TextEditBuffer::SettleSelection() {
  caret = std::clamp(caret, 0, length_);
  // Without a selection the anchor follows the caret, so the two do not drift apart.
  if (!selected) anchor = caret;
  anchor = std::clamp(anchor, 0, length_);
}

void TextEditBuffer::Changed() {
  if (owner_ != nullptr) owner_->OnDocumentChanged();
}

// ---- Setting the text

bool TextEditBuffer::SetText(std::string_view text) {
  ResetUndo();
  // The text ends at its first zero character. If there is none, find gives npos and min picks the
  // full size.
  text = text.substr(0, std::min(text.size(), text.find('\0')));
  std::string converted;
  try {
    // The new text is completed aside and then moved in, so running out of memory leaves the old
    // text in place.
    converted = WithCrLfLineEnds(text);
    converted += kSentinel;
  } catch (const std::bad_alloc&) {
    if (owner_ != nullptr) owner_->ReportOutOfMemory();
    return false;
  }
  buffer_ = std::move(converted);
  changedFrom = 0;
  length_ = static_cast<int>(buffer_.size()) - 2;
  lineCount_ = CountLineFeeds(Text()) + 1;
  caret = anchor = 0;
  selected = false;
  widestDirty_ = true;
  // Called with the caret now at 0, which ResetUndo takes as the position expected of the next
  // step.
  ResetUndo();
  // After the conversion only lone CRs can be left over; they become blanks here.
  NormalizeLineEnds();
  return true;
}

// The pair (0, -1) selects everything. In other cases an end before start is raised to start, so
// the caret never precedes the anchor. Equal values leave an empty selection with selected still
// true, which is how MatchBracket places the caret.
void TextEditBuffer::SetSel(int start, int end) {
  if (start == 0 && end == -1) end = length_;
  start = std::clamp(start, 0, length_);
  end = std::clamp(end, start, length_);
  anchor = start;
  caret = end;
  selected = true;
}

// Each half line end is overwritten by one blank, so offsets, length_ and the caret stay valid.
// Neighbours outside the range are looked at too, so callers pass just the places where an edit
// changed what stands side by side. An x typed inside a CR LF gives CR, x, LF, which ends as
// blank, x, blank on one joined line.
bool TextEditBuffer::NormalizeLineEnds(int from, int to) {
  from = std::max(from, 0);
  to = std::min(to, length_);
  bool changed = false;
  for (int i = from; i < to; ++i) {
    char& c = buffer_[static_cast<size_t>(i)];
    // The sentinel's LF after the last character makes a final CR a pair: a CR at the end of the
    // text is lone unless an LF of the text follows it.
    const bool lone_cr = c == '\r' && (i + 1 >= length_ || buffer_[static_cast<size_t>(i + 1)] != '\n');
    const bool lone_lf = c == '\n' && (i == 0 || buffer_[static_cast<size_t>(i - 1)] != '\r');
    if (lone_cr || lone_lf) {
      // Lines are counted by their LF, so blanking a CR leaves the count alone.
      if (c == '\n') --lineCount_;
      c = ' ';
      changed = true;
    }
  }
  if (changed) widestDirty_ = true;
  return changed;
}

// ---- Editing primitives

bool TextEditBuffer::InsertChar(char c) {
  if (!EnsureCapacity(1)) return false;
  InsertAt(caret, std::string_view(&c, 1));
  // Has to come before the caret advances, because the step is stored at the caret's position.
  RecordUndoStep(kUndoCharInserted, c, {});
  Changed();
  ++caret;
  if (c != '\r' && c != '\n') {
    // A typed character can only lengthen its line, so measuring that line is enough. A line break
    // splits one and leaves the maximum to a full scan.
    const int width = LineEndOf(caret) - LineStartOf(caret) + 2;
    if (!widestDirty_ && width > widestLine_) widestLine_ = width;
  } else {
    widestDirty_ = true;
  }
  return true;
}

bool TextEditBuffer::InsertText(std::string_view text) {
  if (text.empty()) return true;
  if (!EnsureCapacity(static_cast<int>(text.size()) + 1)) return false;
  const int position = caret;
  InsertAt(caret, text);
  RecordUndoStep(kUndoTextInserted, 0, text);
  caret += static_cast<int>(text.size());
  widestDirty_ = true;
  Changed();
  // The range takes in the character on either side of the insertion, where a line end may have
  // been split.
  NormalizeLineEnds(position - 1, caret + 1);
  return true;
}

int TextEditBuffer::DeleteOneChar() {
  if (caret >= length_) return 0;
  const char c = buffer_[static_cast<size_t>(caret)];
  EraseAt(caret, 1);
  RecordUndoStep(kUndoCharDeleted, c, {});
  Changed();
  return static_cast<unsigned char>(c);
}

// A line end goes as a pair, in two deletions. RecordUndoStep ignores the CR and keeps the LF, so
// the pair makes one step.
int TextEditBuffer::DeleteCharAtCaret() {
  if (caret < length_ && buffer_[static_cast<size_t>(caret)] == '\r') {
    DeleteOneChar();
    DeleteOneChar();
    return '\n';
  }
  return DeleteOneChar();
}

void TextEditBuffer::DeleteSelection() {
  if (!selected) return;
  int start = 0, end = 0;
  GetSel(start, end);
  if (caret == end) caret = start;
  selected = false;
  anchor = caret;
  if (start == end) return;
  // Copied out because the undo step needs the text after it has left the buffer.
  const std::string removed = buffer_.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
  caret = start;
  RecordUndoStep(kUndoTextDeleted, 0, removed);
  EraseAt(start, end - start);
  caret = anchor = start;
  Changed();
  // If only half of a line end was inside the selection, the other half is now at the seam and
  // becomes a blank.
  NormalizeLineEnds(start - 1, start + 1);
}

int TextEditBuffer::ReplaceCharAtCaret(char c) {
  if (caret >= length_) return 0;
  char& slot = buffer_[static_cast<size_t>(caret)];
  const char old = slot;
  // The step keeps the old character. Line count and widest line are not updated here, so this is
  // for swapping one ordinary character for another, not for line ends.
  RecordUndoStep(kUndoCharReplaced, old, {});
  slot = c;
  Changed();
  return static_cast<unsigned char>(old);
}

// Goes through the selection, so the removal is recorded as one text step and leaves the caret at
// start.
void TextEditBuffer::DeleteRange(int start, int count) {
  anchor = start;
  caret = start + count;
  selected = true;
  DeleteSelection();
}

// ---- Typed characters

void TextEditBuffer::TypeChar(int c) {
  TypeCharRules(c);
  SettleSelection();
}

void TextEditBuffer::TypeCharRules(int c) {
  if (c == kTypeEscape) return;
  if (selected) {
    int start = 0, end = 0;
    GetSel(start, end);
    // A selection that holds text is removed by the key itself. Backspace and forward delete are
    // then done, while other characters go on to be typed in its place. An empty selection is just
    // dropped.
    if (start != end) {
      DeleteSelection();
      if (c == kTypeBackspace || c == kTypeDeleteForward) return;
    }
    selected = false;
  }
  if (c == kTypeDeleteForward) {
    const int at = caret;
    DeleteCharAtCaret();
    NormalizeLineEnds(at - 1, at + 1);
    return;
  }
  if (c == kTypeBackspace) {
    const int line_start = LineStartOf(caret);
    if (caret > line_start) {
      --caret;
      DeleteOneChar();
    } else if (caret > 0) {
      // At the start of a line the previous line's CR is two back. With the caret at 4 in
      // "ab\r\ncd" it moves to 2, and deleting the pair joins the lines to "abcd".
      caret = line_start - 2;
      DeleteCharAtCaret();
    }
    NormalizeLineEnds(caret - 1, caret + 1);
    return;
  }
  if (c == kTypeEnter) c = kTypeLineFeed;
  if (c == kTypeLineFeed) {
    InsertChar('\r');
    InsertChar('\n');
    // A caret that stood inside a line end split it: the halves become blanks.
    NormalizeLineEnds(caret - 3, caret + 1);
    return;
  }
  if (!IsPrintable(c) && c != kTypeTab) {
    if (owner_ != nullptr) owner_->Beep();
    return;
  }
  InsertChar(static_cast<char>(c));
  NormalizeLineEnds(caret - 2, caret + 1);
}

void TextEditBuffer::ReplaceSel(std::string_view text) {
  // Inserts the text as it is, unlike PasteText, which converts it first: a lone LF ends as a
  // blank here and as a line end there.
  DeleteSelection();
  InsertText(text);
  selected = false;
  SettleSelection();
}

void TextEditBuffer::PasteText(std::string_view text) {
  DeleteSelection();
  text = text.substr(0, std::min(text.size(), text.find('\0')));
  InsertText(WithCrLfLineEnds(text));
  selected = false;
  SettleSelection();
}

// ---- Commands on the text

void TextEditBuffer::SelectAll() {
  // The reverse of SetSel(0, -1): the caret stands at the top and the anchor at the end.
  anchor = length_;
  caret = 0;
  selected = true;
}

bool TextEditBuffer::MatchBracket() {
  int start = 0, end = 0;
  GetSel(start, end);
  if (start != end || caret >= length_) return false;
  static constexpr char kOpen[] = "([{";
  static constexpr char kClose[] = ")]}";
  const char here = buffer_[static_cast<size_t>(caret)];
  const char* open = std::strchr(kOpen, here);
  const char* close = std::strchr(kClose, here);
  // strchr matches a zero character with the end of each set, so that case is ruled out here.
  if (here == 0 || (open == nullptr && close == nullptr)) return false;
  const bool forward = open != nullptr;
  const char partner = forward ? kClose[open - kOpen] : kOpen[close - kClose];
  int depth = 0;
  // The scan begins on the bracket itself, so depth is 1 after the first step. In "(a(b)c)" from
  // offset 0 it rises to 2 at offset 2, falls to 1 at 4 and finds the partner at 6. Brackets of
  // other kinds are not counted.
  for (int i = caret; i >= 0 && i < length_; i += forward ? 1 : -1) {
    const char c = buffer_[static_cast<size_t>(i)];
    if (c == here) {
      ++depth;
    } else if (c == partner) {
      if (depth == 1) {
        SetSel(i, i);
        return true;
      }
      --depth;
    }
  }
  return false;
}

void TextEditBuffer::ChangeCase(bool upper) {
  int start = 0, end = 0;
  GetSel(start, end);
  const int kept = caret;
  for (int i = start; i < end; ++i) {
    const char c = buffer_[static_cast<size_t>(i)];
    const bool change = upper ? (c >= 'a' && c <= 'z') : (c >= 'A' && c <= 'Z');
    if (!change) continue;
    // The replacing primitive works at the caret, so the caret visits each letter and is put back
    // after the loop.
    caret = i;
    ReplaceCharAtCaret(static_cast<char>(upper ? c - 'a' + 'A' : c - 'A' + 'a'));
  }
  caret = kept;
  SettleSelection();
}

void TextEditBuffer::DeleteToLineEnd() {
  const int end = LineEndOf(caret);
  if (end > caret) DeleteRange(caret, end - caret);
  SettleSelection();
}

std::string TextEditBuffer::CutLine() {
  int start = 0, end = 0;
  GetSel(start, end);
  if (start != end) {
    std::string text = GetSelText();
    DeleteSelection();
    selected = false;
    return text;
  }
  // The copy has to come before the deletion. It includes the line end, except on the last line,
  // which has none.
  std::string text = CopyLine();
  DeleteLine();
  return text;
}

int TextEditBuffer::CaretLineEnd() const {
  const int next = NextLineStart(caret);
  return next < 0 ? length_ : next;
}

std::string TextEditBuffer::CopyLine() const {
  const int line_start = LineStartOf(caret);
  return buffer_.substr(static_cast<size_t>(line_start), static_cast<size_t>(CaretLineEnd() - line_start));
}

void TextEditBuffer::DeleteLine() {
  const int line_start = LineStartOf(caret);
  const int line_end = CaretLineEnd();
  if (line_end > line_start) DeleteRange(line_start, line_end - line_start);
  SettleSelection();
}

// ---- Caret moves

void TextEditBuffer::WordRight() {
  const int end = LineEndOf(caret);
  int i = caret;
  while (i < end && IsWordChar(At(i))) ++i;
  // Punctuation directly after the word is passed, then blanks; anything else after a blank stops
  // the move. In "ab, (c" the caret goes from 0 past "ab", the comma and the blank to 4, in front
  // of the bracket. It does not leave its line.
  int blanks = 0;
  while (i < end) {
    const char c = At(i);
    if (IsWordChar(c)) break;
    if (IsBlank(c)) {
      ++blanks;
    } else if (blanks > 0) {
      break;
    }
    ++i;
  }
  caret = i;
}

void TextEditBuffer::WordLeft() {
  const int start = LineStartOf(caret);
  // Blanks at and before the caret are passed first, then the rest of the word to its first
  // character. In "ab cd" the caret goes from 4 to 3, and from 2 to 0.
  int i = caret;
  while (i > start && IsBlank(At(i))) --i;
  if (IsWordChar(At(i))) {
    while (i > start && IsWordChar(At(i - 1))) --i;
  }
  caret = i;
}

void TextEditBuffer::ParagraphDown() {
  for (int next = NextLineStart(caret); next >= 0; next = NextLineStart(next)) {
    // A line that begins with a CR is empty, and an empty line is what parts paragraphs here. If
    // none follows, the caret goes to the end of the text.
    if (At(next) == '\r') {
      caret = next;
      return;
    }
  }
  caret = length_;
}

void TextEditBuffer::ParagraphUp() {
  int start = LineStartOf(caret);
  while (start > 0) {
    // start - 2 is the CR that ends the previous line. In "a\r\n\r\nb" from offset 5 this looks at
    // 3, which is its own line's start and holds a CR, so the caret stops there.
    start = LineStartOf(start - 2);
    if (At(start) == '\r') {
      caret = start;
      return;
    }
  }
  caret = 0;
}

// ---- Undo history

void TextEditBuffer::ResetUndo() {
  // The owner can have the history kept; then the steps, the index and the expected position all
  // stay as they are.
  if (owner_ != nullptr && owner_->KeepUndoHistory()) return;
  undo_.clear();
  undo_.shrink_to_fit();
  undoIndex_ = 0;
  expectedPosition_ = caret;
}

void TextEditBuffer::RecordUndoStep(int kind, char c, std::string_view text) {
  if (replaying_) return;
  // A line break is recorded once: by the CR of an inserted pair, by the LF of a deleted one.
  if (kind == kUndoCharInserted && c == '\n') return;
  if (kind == kUndoCharDeleted && c == '\r') return;
  const bool deletion = kind == kUndoCharDeleted || kind == kUndoTextDeleted;
  // The history is one run of connected edits. Typing at 0, 1 and 2 leaves 3 expected; typing at 0
  // next starts a new run, unless the owner keeps the history.
  if (undoIndex_ > 0 && caret != expectedPosition_) {
    ResetUndo();
  } else if (deletion && std::any_of(undo_.begin(), undo_.end(), [](const TextUndoStep& step) {
               return step.kind == kUndoCharInserted || step.kind == kUndoTextInserted;
             })) {
    // A run may delete and then insert, never insert and then delete.
    ResetUndo();
  }
  try {
    if (undo_.capacity() == 0) undo_.reserve(kUndoCapacity);
    // At the limit the oldest steps are dropped, and the index moves down by the same number so
    // that it still marks the same place.
    if (undoIndex_ >= kUndoCapacity - 1) {
      undo_.erase(undo_.begin(), undo_.begin() + kUndoDropCount);
      undoIndex_ -= kUndoDropCount;
    }
    undo_.resize(static_cast<size_t>(undoIndex_));  // a new edit discards what could be redone
    TextUndoStep step;
    step.kind = kind;
    step.position = caret;
    step.character = c;
    if (kind == kUndoTextInserted || kind == kUndoTextDeleted) step.text = std::string(text);
    undo_.push_back(std::move(step));
  } catch (const std::bad_alloc&) {
    // The edit stands without a step; the history is dropped rather than kept with a gap.
    undo_.clear();
    undoIndex_ = 0;
    return;
  }
  // Steps below this index can be undone; those from it onwards can be redone.
  ++undoIndex_;
  // Foresees where the caret stands once the calling primitive is done: past an insertion, unmoved
  // after a deletion or replacement.
  switch (kind) {
    case kUndoCharInserted:
      expectedPosition_ = caret + 1;
      break;
    case kUndoTextInserted:
      expectedPosition_ = caret + static_cast<int>(text.size());
      break;
    default:
      expectedPosition_ = caret;
      break;
  }
  if (owner_ != nullptr) owner_->OnUndoStepRecorded();
}

void TextEditBuffer::ApplyUndoStep(TextUndoStep& step, bool undo) {
  selected = false;
  caret = std::clamp(step.position, 0, length_);
  replaying_ = true;
  // A line break is stored as one character, CR if it was inserted and LF if it was deleted.
  // Either one brings back the whole pair.
  const auto insert_char = [this](char c) {
    if (c == '\r' || c == '\n') {
      InsertChar('\r');
      InsertChar('\n');
    } else {
      InsertChar(c);
    }
  };
  const int length = static_cast<int>(step.text.size());
  switch (step.kind) {
    case kUndoCharInserted:
      if (undo) {
        DeleteCharAtCaret();
      } else {
        insert_char(step.character);
      }
      break;
    case kUndoCharDeleted:
      if (undo) {
        insert_char(step.character);
      } else {
        DeleteCharAtCaret();
      }
      break;
    case kUndoTextInserted:
    case kUndoTextDeleted:
      // Undoing an insertion and redoing a deletion both remove the text; the other two cases put
      // it back.
      if (undo == (step.kind == kUndoTextInserted)) {
        DeleteRange(caret, std::min(length, length_ - caret));
        selected = false;
      } else {
        InsertText(step.text);
      }
      break;
    case kUndoCharReplaced:
      if (caret < length_) {
        // The step keeps the character it replaced, so the same swap undoes and redoes.
        std::swap(buffer_[static_cast<size_t>(caret)], step.character);
        Changed();
      }
      break;
    default:
      break;
  }
  replaying_ = false;
  NormalizeLineEnds(step.position - 1, step.position + length + 2);
  anchor = caret;
}

bool TextEditBuffer::Undo() {
  bool changed = false;
  if (undoIndex_ > 0) {
    // One call goes all the way back, and the next, finding the index at 0, all the way forward:
    // with three steps the index runs from 3 to 0 and then from 0 to 3. Undoing goes from the
    // newest step to the oldest, because each position is valid only for the text as that step
    // left it.
    while (undoIndex_ > 0) {
      --undoIndex_;
      ApplyUndoStep(undo_[static_cast<size_t>(undoIndex_)], true);
      changed = true;
    }
  } else {
    while (undoIndex_ < static_cast<int>(undo_.size())) {
      ApplyUndoStep(undo_[static_cast<size_t>(undoIndex_)], false);
      ++undoIndex_;
      changed = true;
    }
  }
  if (!changed && owner_ != nullptr) owner_->Beep();
  SettleSelection();
  return changed;
}
