/*
 * Checks an editable text buffer: line queries, typing, undo, cutting, pasting and caret moves. A
 * typical test sets a text, places the caret or selection, runs a command and compares the
 * resulting text or caret. Offsets start at zero and count CR and LF as one character each, so a
 * caret set by hand must allow two per line end. Undo works on runs of steps, and calling it again
 * puts the same run back; which edits share a run therefore decides the text after Undo.
 */
#include "editors/text_edit_buffer.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// Counts the buffer's calls to its owner, so a test can tell a silent operation from one that
// notifies or beeps.
class RecordingOwner : public TextEditOwner {
 public:
  void OnDocumentChanged() override { ++changes; }
  void OnUndoStepRecorded() override { ++steps; }
  void Beep() override { ++beeps; }
  int changes = 0;
  int steps = 0;
  int beeps = 0;
};

class TextEditBufferTest : public ::testing::Test {
 protected:
  void SetUp() override { text_.SetOwner(&owner_); }
  void Type(const std::string& typed) {
    for (char c : typed) text_.TypeChar(static_cast<unsigned char>(c));
  }
  std::string Text() const { return std::string(text_.Text()); }

  // Declared before text_ and so destroyed after it: the pointer handed over in SetUp stays valid
  // for the buffer's whole life.
  RecordingOwner owner_;
  TextEditBuffer text_;
};

TEST_F(TextEditBufferTest, AnEmptyTextHasOneLineAndTheSentinel) {
  EXPECT_EQ(text_.GetTextLength(), 0);
  EXPECT_EQ(text_.GetLineCount(), 1);
  // The CR LF sentinel is not part of the text, whose length is 0 above.
  EXPECT_STREQ(text_.EnsureTerminated(), "\r\n");
  EXPECT_EQ(text_.GetLine(0), "");
  EXPECT_EQ(text_.GetLine(1), "");
  EXPECT_EQ(text_.LineIndex(1), -1);
}

TEST_F(TextEditBufferTest, LineEndsAreNormalisedWhenTextIsSet) {
  struct Case {
    const char* given;
    const char* expected;
    int lines;
  };
  // A text ending in a line end has one more, empty line: "a\nb\n" counts as 3.
  const Case cases[] = {
      {"a\r\nb", "a\r\nb", 2},
      {"a\nb\n", "a\r\nb\r\n", 3},  // bare LF from files of this system becomes CR LF
      {"a\rb", "a b", 1},           // a lone CR joins the lines with a space
      {"\nx", "\r\nx", 2},
      {"a\r", "a ", 1},
      {"ab\0cd", "ab", 1},  // the text ends at a zero byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    ASSERT_TRUE(text_.SetText(c.given));
    EXPECT_EQ(Text(), c.expected);
    EXPECT_EQ(text_.GetLineCount(), c.lines);
  }
  EXPECT_EQ(owner_.changes, 0) << "setting the text is not an edit";
}

TEST_F(TextEditBufferTest, QueriesFindLinesAndOffsets) {
  text_.SetText("R1 1 0 1k\r\n+ TC=1\r\n\r\nC1");
  EXPECT_EQ(text_.GetLineCount(), 4);
  EXPECT_EQ(text_.LineIndex(1), 11);
  EXPECT_EQ(text_.LineIndex(3), 21);
  EXPECT_EQ(text_.LineFromChar(12), 1);
  EXPECT_EQ(text_.LineFromChar(-5), 0);
  EXPECT_EQ(text_.LineLength(13), 4);
  EXPECT_EQ(text_.LineLength(-1), 0);
  EXPECT_EQ(text_.GetLine(1), "+ TC=1");
  EXPECT_EQ(text_.GetLine(2), "");
  // The longest line, "R1 1 0 1k", has 9 characters, and the result is 2 more than that.
  EXPECT_EQ(text_.WidestLine(), 11);
  text_.SetSel(3, 12);
  EXPECT_EQ(text_.GetSelText(), "1 0 1k\r\n+");
  EXPECT_EQ(text_.LineFromChar(-1), 0) << "-1: the line of the selection start";
}

TEST_F(TextEditBufferTest, EnterIsOneUndoStepAndUndoRemovesBothCharacters) {
  Type("abc");
  text_.ResetUndo();
  text_.TypeChar(kTypeEnter);
  EXPECT_EQ(Text(), "abc\r\n");
  EXPECT_EQ(text_.caret, 5);
  EXPECT_EQ(text_.LineFromChar(5), 1);
  ASSERT_EQ(text_.UndoCount(), 1);
  // Enter inserts two characters but records one step under '\r', so undoing that step has to take
  // out the LF as well.
  EXPECT_EQ(text_.UndoStep(0).kind, kUndoCharInserted);
  EXPECT_EQ(text_.UndoStep(0).character, '\r');
  EXPECT_TRUE(text_.Undo());
  EXPECT_EQ(Text(), "abc");
}

TEST_F(TextEditBufferTest, UndoTogglesTheCurrentRun) {
  Type("abc");
  EXPECT_TRUE(text_.Undo());
  EXPECT_EQ(Text(), "");
  EXPECT_TRUE(text_.Undo());
  EXPECT_EQ(Text(), "abc");
  EXPECT_EQ(text_.caret, 3);

  // A caret move ends the run: Undo takes back only what was typed after it.
  text_.caret = 1;
  Type("X");
  EXPECT_EQ(Text(), "aXbc");
  text_.Undo();
  EXPECT_EQ(Text(), "abc");
}

TEST_F(TextEditBufferTest, ADeletionAfterInsertionsStartsANewRun) {
  text_.SetText("tail");
  Type("new");
  // Typing began at offset 0 and left the caret at 3, so this removes the "t" of "tail".
  text_.TypeChar(kTypeDeleteForward);
  EXPECT_EQ(Text(), "newail");
  text_.Undo();
  EXPECT_EQ(Text(), "newtail") << "only the deleted character comes back";
}

TEST_F(TextEditBufferTest, TypingOverASelectionReplacesItInOneRun) {
  text_.SetText("abcd");
  text_.SetSel(1, 3);
  Type("X");
  EXPECT_EQ(Text(), "aXd");
  // Removing "bc" and then inserting "X" form one run, while an insertion followed by a deletion,
  // as in the test above, makes two.
  text_.Undo();
  EXPECT_EQ(Text(), "abcd");
}

TEST_F(TextEditBufferTest, BackspaceJoinsLinesAndDropsAnEmptySelection) {
  text_.SetText("ab\r\ncd");
  text_.caret = 4;  // column 0 of line 1
  // Offsets 2 and 3 hold the CR and LF. Both go in one keystroke, which takes the caret from 4 to
  // 2.
  text_.TypeChar(kTypeBackspace);
  EXPECT_EQ(Text(), "abcd");
  EXPECT_EQ(text_.caret, 2);
  text_.caret = 0;
  text_.TypeChar(kTypeBackspace);
  EXPECT_EQ(Text(), "abcd");
  text_.SetSel(3, 3);  // a bare caret left by a search
  text_.TypeChar(kTypeBackspace);
  EXPECT_EQ(Text(), "abd");
}

TEST_F(TextEditBufferTest, UnprintableCharactersBeepAndEscapeDoesNothing) {
  text_.TypeChar(kTypeEscape);
  text_.TypeChar(2);
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(owner_.beeps, 1);
  text_.TypeChar(kTypeTab);
  EXPECT_EQ(Text(), "\t");
  EXPECT_EQ(text_.WidestLine(), 3) << "a tab counts as one character";
}

TEST_F(TextEditBufferTest, MatchBracketFindsThePartnerOfTheSameKind) {
  text_.SetText("f(a(b))[x]y(");
  struct Case {
    int from;
    int to;
  };
  // The pairs at 1 and 6 and at 3 and 5 are nested. The bracket at 11 has no partner and offset 0
  // holds no bracket, so the caret stays put.
  const Case cases[] = {{1, 6}, {3, 5}, {6, 1}, {5, 3}, {7, 9}, {9, 7}, {11, 11}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    text_.SetSel(c.from, c.from);
    text_.MatchBracket();
    EXPECT_EQ(text_.caret, c.to);
  }
}

TEST_F(TextEditBufferTest, CaseChangesOnlyLettersWithOneStepEach) {
  text_.SetText("aB1");
  text_.SetSel(0, 3);
  text_.UpperCaseSelection();
  EXPECT_EQ(Text(), "AB1");
  // Only "a" changes; "B" and "1" record no step.
  EXPECT_EQ(text_.UndoCount(), 1);
  EXPECT_EQ(text_.caret, 3) << "the caret returns";
  text_.Undo();
  EXPECT_EQ(Text(), "aB1");
  text_.Undo();
  EXPECT_EQ(Text(), "AB1");
}

TEST_F(TextEditBufferTest, DeleteToLineEndAndCutLine) {
  text_.SetText("one two\r\nthree\r\nfour");
  text_.caret = 3;
  text_.DeleteToLineEnd();
  EXPECT_EQ(Text(), "one\r\nthree\r\nfour");
  text_.caret = 7;
  EXPECT_EQ(text_.CutLine(), "three\r\n");
  EXPECT_EQ(Text(), "one\r\nfour");
  // "four" has moved up to start at offset 5, so 7 is again inside the line to cut.
  text_.caret = 7;
  EXPECT_EQ(text_.CutLine(), "four") << "the last line has no line end";
  EXPECT_EQ(Text(), "one\r\n");
  // Both cuts remove text from offset 5 on and come back together. The " two" deleted at offset 3
  // belongs to an earlier run and stays out.
  text_.Undo();
  EXPECT_EQ(Text(), "one\r\nthree\r\nfour") << "the two cut lines were one run";
}

TEST_F(TextEditBufferTest, PasteTakesBareLineFeedsAsLineEnds) {
  text_.SetText("x");
  text_.caret = 1;
  text_.PasteText("\nA\nB");
  EXPECT_EQ(Text(), "x\r\nA\r\nB");
  EXPECT_EQ(text_.GetLineCount(), 3);
  text_.Undo();
  EXPECT_EQ(Text(), "x");
}

TEST_F(TextEditBufferTest, WordAndParagraphMoves) {
  text_.SetText("ab cd, ef\r\n\r\ngh");
  struct Case {
    int from;
    void (TextEditBuffer::*move)();
    int to;
  };
  // WordRight passes the comma at 5 and the space at 6 to reach "ef" at 7. For the paragraph
  // moves, 11 is the empty line and 15 the end of the text.
  const Case cases[] = {
      {0, &TextEditBuffer::WordRight, 3},  {3, &TextEditBuffer::WordRight, 7},
      {5, &TextEditBuffer::WordRight, 7},  {7, &TextEditBuffer::WordRight, 9},  // stops at the line end
      {2, &TextEditBuffer::WordLeft, 0},   {7, &TextEditBuffer::WordLeft, 7},
      {0, &TextEditBuffer::ParagraphDown, 11}, {11, &TextEditBuffer::ParagraphDown, 15},
      {15, &TextEditBuffer::ParagraphUp, 11},  {5, &TextEditBuffer::ParagraphUp, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    text_.caret = c.from;
    (text_.*c.move)();
    EXPECT_EQ(text_.caret, c.to);
  }
}

TEST_F(TextEditBufferTest, AFullHistoryDropsItsOldest1024Steps) {
  // Replaced characters at one caret continue one run: 4095 steps done, then one more.
  text_.SetText("a");
  // The letters alternate so that each call really changes the character.
  for (int i = 0; i < TextEditBuffer::kUndoCapacity - 1; ++i) text_.ReplaceCharAtCaret(i % 2 == 0 ? 'b' : 'a');
  EXPECT_EQ(text_.UndoIndex(), 4095);
  text_.ReplaceCharAtCaret('c');
  // The history is full, so 1024 steps go before the new one is added: 4095 - 1024 + 1 = 3072.
  EXPECT_EQ(text_.UndoIndex(), 4095 - 1024 + 1);
  EXPECT_EQ(text_.UndoCount(), 3072);
}

TEST_F(TextEditBufferTest, ReadOnlyIsTheWindowsBusinessButReplaceSelLeavesNothingSelected) {
  text_.SetText("R1 1 0 1k");
  text_.SetSel(7, 9);
  text_.ReplaceSel("2k");
  EXPECT_EQ(Text(), "R1 1 0 2k");
  EXPECT_FALSE(text_.selected);
  // The replacement starts at 7 and is 2 long, so the caret ends behind it at 9.
  EXPECT_EQ(text_.caret, 9);
  EXPECT_GT(owner_.changes, 0);
  EXPECT_GT(owner_.steps, 0);
}

}  // namespace
