// Where a finished message goes when no log takes it: the program's message box. The windowed
// layer implements it with the modal message box (buttons from MessageBoxButtons, the help
// text of the message id from LoadMessageHelpText); RecordingMessageSink is the headless one
// that writes to a log stream or keeps a record, and answers from a script of replies.
#pragma once

struct MessageSpec;

class MessageSink {
 public:
  virtual ~MessageSink() = default;

  // Shows the finished message (text, caption, caption kind, style with its button set and
  // icon, context lines when message.listMode is set, help id messageId, owner, offsets) and
  // returns the id of the button that closed it: 1 OK, 2 Cancel (also Esc or the close box),
  // 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No, 32 Yes to All, 33 No to All.
  virtual int Show(const MessageSpec& message) = 0;

  // Plays the sound of a message before it is shown: 0x10 the stop sound, 0x30 the
  // exclamation sound. Called only while the Sound option is on.
  virtual void PlaySound(int beep_type) = 0;
};
