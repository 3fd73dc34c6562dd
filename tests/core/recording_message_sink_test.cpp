/*
 * Checks the plain text log of a sink that keeps no records: caption first, then each non-empty
 * line behind a tab.
 */
#include "core/recording_message_sink.h"

#include <gtest/gtest.h>

#include <sstream>

TEST(RecordingMessageSink, LogsCaptionAndIndentedLinesWithoutKeepingWhenAskedNotTo) {
  std::ostringstream log;
  RecordingMessageSink sink(&log, /*keep_records=*/false);
  sink.ScriptReplies({7});
  MessageSpec message;
  message.caption = "QX6 Error";
  message.text = "Cannot access 'A.CIR'.\n\nFile:\tA.CIR";
  message.style = 4;
  EXPECT_EQ(sink.Show(message), 7);
  // The one scripted reply is used up, so this message answers 0; its context lines are logged
  // below the text.
  message.listMode = true;
  message.text = "Missing model.\n";
  message.style = 0;
  message.contextLines = {{"Model", "DX"}};
  EXPECT_EQ(sink.Show(message), 0);
  EXPECT_EQ(log.str(),
            "QX6 Error\n\tCannot access 'A.CIR'.\n\tFile:\tA.CIR\n\tanswered 7\n"
            "QX6 Error\n\tMissing model.\n\tModel\tDX\n");
  EXPECT_TRUE(sink.Messages().empty());
  EXPECT_EQ(sink.RepliesLeft(), 0u);
}
