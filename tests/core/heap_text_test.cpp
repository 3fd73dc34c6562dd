/*
 * Checks functions that keep a C string behind a caller's char pointer. The pointer is null, owns
 * a heap block or refers to SharedEmptyText, and a call may replace it, so the caller must read
 * the text through the pointer again after each call. MemFree ends its use in all these states.
 */
#include "core/heap_text.h"

#include <gtest/gtest.h>

#include <string>

#include "core/memory.h"
#include "tests/core/allocation_limit.h"

namespace {

TEST(HeapText, EmptyValueIsTheSharedEmptyTextAndAppendingGivesAnOwnBlock) {
  char* text = nullptr;
  EXPECT_EQ(StrSet(&text, ""), SharedEmptyText);
  EXPECT_EQ(StrSet(&text, nullptr), SharedEmptyText);
  // The shared empty text stands for other empty values too, so an append must move to a new block
  // and not write into it.
  ASSERT_NE(StrAppend(&text, "R1"), nullptr);
  EXPECT_NE(text, SharedEmptyText);
  EXPECT_STREQ(text, "R1");
  EXPECT_STREQ(SharedEmptyText, "");
  MemFree(&text);

  StrSet(&text, "");
  ASSERT_NE(StrAppendChar(&text, 'x'), nullptr);
  EXPECT_STREQ(text, "x");
  EXPECT_STREQ(SharedEmptyText, "");
  MemFree(&text);
}

TEST(HeapText, SetAndAppendAcceptATextInsideTheOldOne) {
  char* text = StrDup("LONG NAME OF A PART");
  // The source lies inside the block being replaced, so it has to stay readable until it is
  // copied.
  StrSet(&text, text + 5);
  EXPECT_STREQ(text, "NAME OF A PART");
  StrAppend(&text, text);
  EXPECT_STREQ(text, "NAME OF A PARTNAME OF A PART");
  MemFree(&text);
}

TEST(HeapText, ReserveThatFailsFreesTheOldText) {
  char* text = StrDup("abc");
  {
    ScopedAllocationLimit no_memory(0);
    // A failed append returns null and also frees the old text, so the caller loses both.
    EXPECT_EQ(StrAppend(&text, "a text that needs a larger block"), nullptr);
  }
  EXPECT_EQ(text, nullptr);
}

TEST(HeapText, PrintfProducesTheWholeTextAtAnyLength) {
  char* text = nullptr;
  StrPrintf(&text, "%s=%d", "N", 5);
  EXPECT_STREQ(text, "N=5");
  const std::string long_value(2500, 'x');
  StrPrintf(&text, "[%s]", long_value.c_str());
  EXPECT_EQ(std::string(text), "[" + long_value + "]");
  StrPrintf(&text, "%s", "");
  EXPECT_EQ(text, SharedEmptyText);
  MemFree(&text);
}

TEST(HeapText, PrintfMayFormatItsOwnOldText) {
  char* text = StrDup("V(OUT)");
  // Both arguments point at the text being replaced; the old block must outlast the formatting.
  StrPrintf(&text, "%s and %s", text, text);
  EXPECT_STREQ(text, "V(OUT) and V(OUT)");
  const std::string long_value(1200, 'y');
  StrPrintf(&text, "%s%s", long_value.c_str(), text);
  EXPECT_EQ(std::string(text), long_value + "V(OUT) and V(OUT)");
  MemFree(&text);
}

TEST(HeapText, AppendPrintfAppendsAndKeepsTheTextWhenMemoryRunsOut) {
  char* text = nullptr;
  StrAppendPrintf(&text, "H(s) = %g", 1.5);
  StrAppendPrintf(&text, " / %s", std::string(1500, 's').c_str());
  EXPECT_EQ(std::string(text), "H(s) = 1.5 / " + std::string(1500, 's'));
  char* const before = text;
  {
    ScopedAllocationLimit no_memory(0);
    EXPECT_EQ(StrAppendPrintf(&text, "%s", std::string(5000, 'z').c_str()), nullptr);
    EXPECT_EQ(StrAppendPrintf(&text, " more"), nullptr);
  }
  // Here null reports the failure only: unlike StrAppend, StrAppendPrintf leaves the old block and
  // its text in place.
  EXPECT_EQ(text, before);
  EXPECT_EQ(std::string(text), "H(s) = 1.5 / " + std::string(1500, 's'));
  MemFree(&text);
}

TEST(HeapText, CopiesOfPartsAndOfTheArrayAllocator) {
  struct Case {
    const char* text;
    long n;
    const char* expected;
  };
  // A length past the end stops at the end, and a zero or negative one gives an empty copy.
  const Case cases[] = {{"ABCDEF", 3, "ABC"}, {"AB", 10, "AB"}, {"AB", -4, ""}, {"AB", 0, ""}};
  for (const Case& c : cases) {
    char* copy = StrNDup(c.text, c.n);
    EXPECT_STREQ(copy, c.expected) << c.text << " " << c.n;
    MemFree(&copy);
  }
  char* array_copy = StrDupNew("GND");
  EXPECT_STREQ(array_copy, "GND");
  // StrDupNew allocates with new[], so its copy needs delete[] and not MemFree.
  delete[] array_copy;
  ScopedAllocationLimit no_memory(0);
  EXPECT_EQ(StrDup("x"), nullptr);
  EXPECT_EQ(StrDupNew("x"), nullptr);
}

}  // namespace
