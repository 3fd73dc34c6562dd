/*
 * Checks a printf-like formatter that compares each conversion with the type of its argument
 * before using it. A conversion that does not fit stays in the text as written, so a bad message
 * still shows something readable.
 */
#include "core/message_format.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/message_subjects.h"

namespace {

struct FormatCase {
  const char* format;
  std::vector<MessageArg> args;
  const char* expected;
};

TEST(FormatMessageText, FillsConversionsThatMatchTheirArguments) {
  const std::string name = "R1";
  // A star takes its width or precision from the arguments first: 4 and 7 give a 7 in four
  // columns, and 2 with "abc" gives "ab". An integer is accepted for %g, and a null text prints as
  // nothing.
  const std::vector<FormatCase> cases = {
      {"%d items", {3}, "3 items"},
      {"%5.2f|%-4s|%3s", {3.14159, "ab", name}, " 3.14|ab  | R1"},
      {"%ld %lu %x %X %o", {-7L, 7UL, 255, 255, 8}, "-7 7 ff FF 10"},
      {"%g and %e", {2, 1.5}, "2 and 1.500000e+00"},
      {"%c%c", {'o', 'k'}, "ok"},
      {"%*d|%-*d|%.*s", {4, 7, 3, 1, 2, "abc"}, "   7|1  |ab"},
      {"%.1s%.s|", {"xyz", "gone"}, "x|"},
      {"100%% sure", {}, "100% sure"},
      {"%s", {static_cast<const char*>(nullptr)}, ""},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(FormatMessageText(c.format, c.args), c.expected) << c.format;
  }
}

TEST(FormatMessageText, LeavesConversionsWithoutAFittingArgumentAsTheyStand) {
  // This stub exists to supply a window as an argument.
  struct Window : MessageWindow {
    int WindowKind() const override { return 1; }
    std::string FrameTitle() const override { return "A.CIR"; }
  } window;
  // A misfit still uses up its argument, so in the second row %s gets "six" and not "five". An
  // unknown letter uses none, which leaves the 4 for %d.
  const std::vector<FormatCase> cases = {
      {"%s", {5}, "%s"},                        // text expected, integer given
      {"%d|%s", {"five", "six"}, "%d|six"},     // a wrong argument is still used up
      {"%s and %s", {"a"}, "a and %s"},         // too few arguments
      {"%s", {&window}, "%s"},                  // windows are not texts
      {"%d", {1.5}, "%d"},                      // numbers are not narrowed to integers
      {"%n%p", {1, 2}, "%n%p"},                 // never carried out
      {"%y %d", {4}, "%y 4"},                   // unknown letter takes no argument
      {"50%", {}, "50%"},                       // incomplete conversion at the end
      {"%99999d", {1}, "%99999d"},              // absurd widths
      {"%*d|", {99999, 2}, "%*d|"},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(FormatMessageText(c.format, c.args), c.expected) << c.format;
  }
}

TEST(FormatMessageText, TextArgumentsAreNeverReadAsFormats) {
  const std::vector<MessageArg> args = {"%s%n%d %%"};
  EXPECT_EQ(FormatMessageText("name '%s'", args), "name '%s%n%d %%'");
}

}  // namespace
