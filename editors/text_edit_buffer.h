// The text of the program's own text edit control (CTxtEdit): one buffer of single-byte
// characters whose lines end in CR LF, the caret and the selection, the editing primitives, the
// typed-character rules, the commands on the text and the undo history of the current edit run.
// The window that shows it (editors/ui/txt_edit.h) keeps the grid, the scrolling and the painting;
// everything here works without a window so that it can be tested on its own.
//
// Invariants: the text never holds a lone CR or a lone LF (NormalizeLineEnds turns them into
// spaces after every change), and the buffer always holds CR LF after the last character (the
// sentinel, not part of the length), so that every scan of a line stops at a CR.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// What the control tells its owner (the circuit view) and asks of it.
class TextEditOwner {
 public:
  virtual ~TextEditOwner() = default;
  // After every change of the text.
  virtual void OnDocumentChanged() = 0;
  // A step was recorded in the undo history: the owner's last undoable action becomes the text's.
  virtual void OnUndoStepRecorded() = 0;
  // The owner asks the control to keep its undo history when the text is reset.
  virtual bool KeepUndoHistory() const { return false; }
  // The default beep (an undo with nothing to do, an unprintable typed character).
  virtual void Beep() {}
  // The buffer could not grow; the operation that asked was abandoned.
  virtual void ReportOutOfMemory() {}
};

// Kinds of undo steps.
constexpr int kUndoCharInserted = 1;
constexpr int kUndoTextInserted = 2;
constexpr int kUndoCharDeleted = 3;
constexpr int kUndoTextDeleted = 4;
constexpr int kUndoCharReplaced = 5;

// Typed-character codes with a meaning of their own.
constexpr int kTypeDeleteForward = 1;  // the Delete key, Cut and Clear
constexpr int kTypeBackspace = 8;
constexpr int kTypeTab = 9;
constexpr int kTypeLineFeed = 10;
constexpr int kTypeEnter = 13;
constexpr int kTypeEscape = 27;

// Columns per tab stop.
constexpr int kTextTabWidth = 3;

struct TextUndoStep {
  int kind = 0;
  int position = 0;  // the caret offset when the step was recorded
  char character = 0;
  std::string text;  // kinds 2 and 4
};

class TextEditBuffer {
 public:
  // The history holds at most this many steps; when full the oldest kUndoDropCount are dropped.
  static constexpr int kUndoCapacity = 4096;
  static constexpr int kUndoDropCount = 1024;

  TextEditBuffer();

  void SetOwner(TextEditOwner* owner) { owner_ = owner; }

  // ---- Queries.
  int GetTextLength() const { return length_; }
  // The count of LF characters plus 1.
  int GetLineCount() const { return lineCount_; }
  // The line of an offset (-1: the selection start); a negative offset gives 0.
  int LineFromChar(int offset) const;
  // The offset of a line's first character (-1: the line of the selection start); -1 when the
  // text has no such line.
  int LineIndex(int line) const;
  // The characters from an offset up to the next CR (or the end); 0 for a negative offset.
  int LineLength(int offset) const;
  // A line's text without its line end; empty for a line out of range.
  std::string GetLine(int line) const;
  // The selection in text order; both the caret when nothing is selected.
  void GetSel(int& start, int& end) const;
  std::string GetTextCopy() const { return buffer_.substr(0, static_cast<size_t>(length_)); }
  std::string_view Text() const { return std::string_view(buffer_).substr(0, static_cast<size_t>(length_)); }
  // The character at an offset; the sentinel's CR at the end of the text.
  char At(int offset) const { return buffer_[static_cast<size_t>(offset)]; }
  std::string GetSelText() const;
  bool CanUndo() const { return undoIndex_ > 0 || undoIndex_ < static_cast<int>(undo_.size()); }
  // The buffer as one terminated string of the text and a final CR LF.
  const char* EnsureTerminated() const { return buffer_.c_str(); }

  // Offsets of the start of the line holding an offset, and of its CR (or the end of the text).
  int LineStartOf(int offset) const;
  int LineEndOf(int offset) const;
  // The offset of the next line's start after the line holding an offset, or -1 on the last line.
  int NextLineStart(int offset) const;
  // The widest line: the most characters other than CR on one line, plus 2.
  int WidestLine() const;

  // The lowest offset where characters were inserted or removed since the window last looked
  // (INT_MAX: none); the window moves its top when a change lies above it.
  int changedFrom = kNoChange;
  static constexpr int kNoChange = 0x7fffffff;

  // ---- Caret and selection.
  int caret = 0;
  int anchor = 0;
  bool selected = false;
  bool readOnly = false;
  // Whether a selection holds characters.
  bool HasSelection() const { return selected && caret != anchor; }
  // Selects from start to end (end not before start; 0 and -1 select all), caret at end.
  void SetSel(int start, int end);
  void ClearSelection() { selected = false; }

  // ---- Changes.
  // Replaces the whole text (the undo history is reset, the caret goes to 0); false when the
  // buffer cannot grow. Bare LF line ends (and CR LF pairs split by nothing) become CR LF; a lone
  // CR becomes a space; the text ends at a first zero byte.
  bool SetText(std::string_view text);
  // Deletes the selection and inserts the text at the caret; nothing is selected afterwards.
  void ReplaceSel(std::string_view text);
  // Undoes or redoes the current edit run; beeps when nothing changed.
  bool Undo();
  // The typed-character rules (code 1 deletes forward).
  void TypeChar(int c);

  // The editing primitives.
  bool InsertChar(char c);
  bool InsertText(std::string_view text);
  int DeleteOneChar();
  int DeleteCharAtCaret();
  void DeleteSelection();
  int ReplaceCharAtCaret(char c);
  // Turns lone CR and LF characters between the two offsets into spaces; true when any changed.
  bool NormalizeLineEnds(int from, int to);
  bool NormalizeLineEnds() { return NormalizeLineEnds(0, length_); }

  // ---- Commands on the text.
  void SelectAll();
  // The caret's bracket's partner gets the caret; false when nothing moved.
  bool MatchBracket();
  void UpperCaseSelection() { ChangeCase(true); }
  void LowerCaseSelection() { ChangeCase(false); }
  void DeleteToLineEnd();
  // Cut Line: the text to put on the clipboard; the selection, or the caret's line with its line
  // end, is deleted as one step.
  std::string CutLine();
  // The caret's whole line with its line end (the last line without one), and its deletion as
  // one step.
  std::string CopyLine() const;
  void DeleteLine();
  // Pasted text: line ends as the clipboard holds them (CR LF, or LF from other programs).
  void PasteText(std::string_view text);

  // ---- Caret moves.
  void WordRight();
  void WordLeft();
  void ParagraphDown();
  void ParagraphUp();

  // ---- Undo history.
  void ResetUndo();
  int UndoIndex() const { return undoIndex_; }
  int UndoCount() const { return static_cast<int>(undo_.size()); }
  const TextUndoStep& UndoStep(int i) const { return undo_[static_cast<size_t>(i)]; }

  // Character classes of the control.
  static bool IsPrintable(int c) { return c >= 32 && c <= 126; }
  static bool IsBlank(char c) { return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' '; }
  static bool IsWordChar(char c);

 private:
  bool EnsureCapacity(int more);
  void InsertAt(int offset, std::string_view text);
  void EraseAt(int offset, int count);
  void RecordUndoStep(int kind, char c, std::string_view text);
  void ApplyUndoStep(TextUndoStep& step, bool undo);
  void DeleteRange(int start, int count);
  void TypeCharRules(int c);
  void ChangeCase(bool upper);
  void Changed();
  // After an operation: without a selection the anchor is the caret; both stay in the text.
  void SettleSelection();
  // The offset after the caret's line end (the text's end on the last line).
  int CaretLineEnd() const;
  // Measures the widest line again after an edit changed the text.
  void UpdateWidestLine() const;

  std::string buffer_;  // the text, then CR LF
  int length_ = 0;
  int lineCount_ = 1;
  mutable int widestLine_ = 2;
  mutable bool widestDirty_ = false;
  TextEditOwner* owner_ = nullptr;

  std::vector<TextUndoStep> undo_;
  int undoIndex_ = 0;
  int expectedPosition_ = 0;
  // Set while steps are replayed: nothing is recorded meanwhile, and replays never nest.
  static bool replaying_;
};

// A text with every bare LF turned into CR LF (text from files and from other programs).
std::string WithCrLfLineEnds(std::string_view text);
