// The one message function. Every error, warning and question of the program goes through
// ShowMessage, which turns a message id into its text, fills it with the caller's arguments,
// adds the context lines ("Part:", "Text:", "File:"), picks the caption and style, and
// delivers it to exactly one place: the sensitivity report while one is written, else the
// batch log while it is open, else the message box (see message_routes.h).
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/message_format.h"

class MessageComponent;
class MessageSink;
class MessageTextLine;
class MessageWindow;

// Lengths a shown message keeps.
constexpr std::size_t kMessageTextLimit = 1370;
constexpr std::size_t kMessageCaptionLimit = 29;
constexpr std::size_t kContextValueLimit = 60;  // a longer value is cut and gets "..."

struct MessageContextLine {
  std::string label;  // "Part:", "Text:", "File:" or the caller's
  std::string text;
};

// The working record of one message, and at the end the finished message that its
// destination receives.
struct MessageSpec {
  std::string text;           // the message text; at the end the text shown or logged
  std::string formattedText;  // the text after filling with the caller's arguments
  std::string caption;        // at most kMessageCaptionLimit characters
  std::string fileName;       // title of the owner window named by "d" or "p"
  int style = 0;              // bits 0-3 the button set, bits 4-7 the icon (0x10 stop,
                              // 0x20 question, 0x30 exclamation, 0x40 information)
  int beepType = 0;           // sound before the box: 0 none, 0x10 or 0x30
  int messageId = -1;         // the id actually shown; selects the help text
  int offsetX = 0;            // position of the box from the screen centre, in percent of
  int offsetY = 0;            // half the screen width and height
  MessageWindow* owner = nullptr;
  // Context lines; they stay here (for the box's own list) only while listMode is set,
  // otherwise they are appended to `text` and removed.
  std::vector<MessageContextLine> contextLines;
  bool listMode = false;
  std::string captionKind;  // "Error", "Warning" or empty

  // Builds text, caption, style, beep type and context lines for message `id` (-1: none).
  // `scopeIndex` names a subcircuit scope (-1: none); `formatArgs` fill the text unless
  // `textIsFinal` (a text made by "F" is not filled twice).
  void BuildText(int id, const MessageComponent* component, const std::string* extraText,
                 int scopeIndex, std::span<const MessageArg> formatArgs, bool textIsFinal);

  // Hands the finished message to its destination; the button pressed, or 0 for a log.
  int Deliver();

  // Shows the message box through the sink; the button pressed.
  int RunBox(MessageSink& sink) const;
};

// ShowMessage with its arguments collected. See ShowMessage.
int ShowMessageArgs(std::string_view spec, std::span<const MessageArg> args);

// Shows a message. `spec` is a string of letters read left to right, each taking its
// arguments in order:
//   A        owner = the active window
//   B text   caption (wins over the built caption)
//   D window owner = the window
//   E int    message id
//   F text   format filled with the arguments after all the letters' own (used without E)
//   L int    subcircuit scope index
//   M 2 text a context line (label, value); the lines go into the box's list
//   N comp   the component: its PART gives the "Part:" line, its scope the scope index
//   O 2 int  box offset from the screen centre, in percent
//   P window owner = the window
//   S int    style (after the built style; the sound stays the built one)
//   T line   netlist text line: its text is the extra text, its scope the scope index
//   d view   owner = the view; for a schematic, text circuit or model library view its frame
//            title is the file of the message
//   n        the context lines go into the text
//   p frame  as d, for a frame
//   s int    'E': caption kind "Error"; 'W': "Warning"
//   t text   extra text, shown as the "Text:" line
// Other letters are skipped. The arguments after the letters' own fill the message text.
// Ids 0, 15055 and 15056 show nothing. Returns the button pressed (see MessageSink), or 0
// when the message was silent or went to a log.
template <class... Args>
int ShowMessage(std::string_view spec, const Args&... args) {
  const std::array<MessageArg, sizeof...(Args)> list{MessageArg(args)...};
  return ShowMessageArgs(spec, list);
}
