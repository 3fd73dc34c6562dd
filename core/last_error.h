// The program-wide pending error: the particulars of a failure (a file name, a part name, a
// formatted sentence) that travel beside a returned code until the message function shows
// them. One instance; the message function consumes it.
#pragma once

#include <array>
#include <span>
#include <string>

#include "core/message_format.h"

// The pending text becomes a copy of the text; the pending message id becomes 0.
void SetLastErrorText(const std::string& text);

// The second pending text (set by the analysis error report, read by the analysis code).
void SetSecondLastErrorText(const std::string& text);

// Frees both pending texts and sets the pending message id to 0.
void ClearLastError();

const std::string& LastErrorText();
const std::string& SecondLastErrorText();
int LastErrorId();

// The message to show for a failure code: 15060 (the pending text) when the code's particulars
// wait in the pending error (the code's own text would show its arguments unfilled), else the code.
int MessageIdForFailure(int code);

// Sets the pending message id without touching the texts (used by SetLastErrorFromId).
void SetLastErrorId(int id);

// Empties the pending text (or the second one) once a message has consumed it.
void TakeLastErrorText(std::string& into);
void TakeSecondLastErrorText(std::string& into);

// The pending text becomes the string-table text of `id` filled with the arguments, and the
// pending id becomes `id`; returns `id`. Shown later through message 15060.
int SetLastErrorFromIdArgs(int id, std::span<const MessageArg> args);

template <class... Args>
int SetLastErrorFromId(int id, const Args&... args) {
  const std::array<MessageArg, sizeof...(Args)> list{MessageArg(args)...};
  return SetLastErrorFromIdArgs(id, list);
}

// The text of a message id as the message function shows it.
struct ErrorMessageText {
  std::string text;          // without its error or warning mark
  std::string captionKind;   // "Error", "Warning" or empty
  // True when the text is a string-table text that still takes the caller's arguments; false
  // when it is final (the pending text, a text filled with the pending texts, a system text),
  // so that nothing the user or the system wrote is ever used as a format.
  bool takesArguments = false;
};

// Builds the text of message `id`:
//   15060          the pending text; `id` becomes the pending id and the pending id 0;
//   15001 - 15051  the string-table text filled with the pending text and the second pending
//                  text, both of which are then emptied;
//   16001 - ...    the C library's text of error number id - 16000, caption kind "Error";
//   any other      the string-table text.
// End of file, read and format errors (15007 - 15009) and the system errors "no such file",
// "permission denied" and "too many open files" get a blank and the pending text (the file
// name) appended when one is still pending. A leading "%E"/"#E" or "%W"/"#W" is removed and
// gives the caption kind.
ErrorMessageText FormatErrorMessage(int& id);
