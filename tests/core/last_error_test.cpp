/*
 * Checks how FormatErrorMessage turns an error id into text, caption kind and a flag for open
 * arguments. Pending texts and a pending id are set beforehand as program-wide state, and the call
 * fills them into the message. It takes the id by reference and can replace it with the id behind
 * a pending text. Whether the pending texts are consumed depends on the kind of id: numbered
 * messages use them up, while system errors leave them.
 */
#include "core/last_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "core/error_codes.h"

namespace {

// The pending texts and id outlive a test, so they are cleared on both sides of it.
class FormatErrorMessageTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearLastError(); }
  void TearDown() override { ClearLastError(); }
};

struct PendingFormatCase {
  int id;
  const char* pending;
  const char* second;
  const char* text;
  const char* caption_kind;
};

TEST_F(FormatErrorMessageTest, FillsTextsOf15001To15051WithBothPendingTextsAndConsumesThem) {
  const std::vector<PendingFormatCase> cases = {
      {kErrorFileNotFound, "AMP.CIR", "", "File not found 'AMP.CIR'.", "Error"},
      {15050, "X1", "2.5", "In the OPAMP 'X1', PD must be larger than 2.5.", "Error"},
      {kErrorBadFormat, "LIB.CMP", "", "Bad format in loading file 'LIB.CMP'.", "Error"},
      {kErrorMonteCarloOffWhileStepping, "", "",
       "Can't do Monte Carlo and Stepping at the same time.\nMonte Carlo disabled.", "Warning"},
      // A pending text is an argument: its own conversions stay as they are.
      {kErrorFileNotFound, "50%s%n.CIR", "", "File not found '50%s%n.CIR'.", "Error"},
      {kErrorSingularMatrix, "unused", "unused", "Matrix is singular.", "Error"},
  };
  // Nothing is cleared between rows, so the checks for empty texts at the end also guard the next
  // row. The singular matrix row shows that pending texts are consumed even where the message has
  // no place for them.
  for (const PendingFormatCase& c : cases) {
    SetLastErrorText(c.pending);
    SetSecondLastErrorText(c.second);
    int id = c.id;
    const ErrorMessageText message = FormatErrorMessage(id);
    EXPECT_EQ(message.text, c.text) << c.id;
    EXPECT_EQ(message.captionKind, c.caption_kind) << c.id;
    EXPECT_FALSE(message.takesArguments) << c.id;
    EXPECT_EQ(id, c.id);
    EXPECT_EQ(LastErrorText(), "");
    EXPECT_EQ(SecondLastErrorText(), "");
  }
}

TEST_F(FormatErrorMessageTest, PendingTextMessageShowsThePendingTextUnderThePendingId) {
  // The message is built here already and stored with its id. The pending-text id below then
  // fetches both.
  EXPECT_EQ(SetLastErrorFromId(kErrorFloatingPointFault, "invalid operation"),
            kErrorFloatingPointFault);
  int id = kErrorPendingText;
  ErrorMessageText message = FormatErrorMessage(id);
  EXPECT_EQ(message.text, "Floating point 'invalid operation'.");
  EXPECT_EQ(message.captionKind, "Error");
  EXPECT_FALSE(message.takesArguments);
  EXPECT_EQ(id, kErrorFloatingPointFault);
  EXPECT_EQ(LastErrorText(), "");
  EXPECT_EQ(LastErrorId(), 0);

  // A plain pending text has no caption kind and the pending id 0.
  SetLastErrorText("Node 7 is floating %d");
  // The previous call overwrote the id, so it has to be set again.
  id = kErrorPendingText;
  message = FormatErrorMessage(id);
  EXPECT_EQ(message.text, "Node 7 is floating %d");
  EXPECT_EQ(message.captionKind, "");
  EXPECT_EQ(id, 0);
}

TEST_F(FormatErrorMessageTest, SystemErrorsAppendThePendingFileNameOnlyForMissingOrLockedFiles) {
  struct SystemCase {
    int error_number;
    bool names_file;
  };
  for (const SystemCase c : {SystemCase{ENOENT, true}, SystemCase{EACCES, true},
                             SystemCase{EMFILE, true}, SystemCase{EINVAL, false},
                             SystemCase{ENOSPC, false}}) {
    SetLastErrorText("OUT.TNO");
    int id = SystemErrorCode(c.error_number);
    const ErrorMessageText message = FormatErrorMessage(id);
    // The wording of system errors differs between platforms, so the expected text is fetched at
    // run time.
    const std::string system_text = std::strerror(c.error_number);
    EXPECT_EQ(message.text, c.names_file ? system_text + " OUT.TNO" : system_text);
    EXPECT_EQ(message.captionKind, "Error");
    EXPECT_FALSE(message.takesArguments);
    EXPECT_EQ(LastErrorText(), "OUT.TNO");  // system errors leave the pending text
  }
}

TEST_F(FormatErrorMessageTest, OtherIdsGiveTheirTableTextReadyForTheCallersArguments) {
  int id = kErrorComponentsNotFound;
  ErrorMessageText message = FormatErrorMessage(id);
  // The conversion stays in the text, and takesArguments tells the caller to fill it in.
  EXPECT_EQ(message.text, "Component(s) not found.\n%s");
  EXPECT_EQ(message.captionKind, "Error");
  EXPECT_TRUE(message.takesArguments);

  id = 5356;  // no error or warning mark: no caption kind
  message = FormatErrorMessage(id);
  EXPECT_EQ(message.text, "Quanterel");
  EXPECT_EQ(message.captionKind, "");

  id = kErrorSystemBase;  // 16000 itself is no system error
  EXPECT_EQ(FormatErrorMessage(id).captionKind, "");
}

}  // namespace
