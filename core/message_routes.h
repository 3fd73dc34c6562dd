// The destinations and neighbours of the message function, registered by their owners:
// the message box (a MessageSink), the sensitivity report and the batch log (while they are
// written), and the hooks into the windows, the netlist builder and the preferences. Each is
// empty until its owner sets it; the message function then does without it.
#pragma once

#include <functional>
#include <optional>
#include <string>

class MessageComponent;
class MessageSink;
class MessageTextLine;
class MessageWindow;
struct MessageSpec;

// A log that takes messages in place of the message box.
class MessageLog {
 public:
  virtual ~MessageLog() = default;
  // Writes the finished message (owner, caption, text with its context lines).
  virtual void WriteMessage(const MessageSpec& message) = 0;
  // Writes a line of the log's own (a report, not a message) as it is.
  virtual void WriteLine(const std::string& line) = 0;
};

// What a message needs of a subcircuit scope of the netlist being built.
struct MessageScope {
  std::string qualified_prefix;  // the calling part names joined by points ("X2.X1")
  std::string file_name;         // the file the scope's definition came from
};

struct MessageRoutes {
  // The message box; when null, a sink that writes to the standard error stream and answers 0.
  MessageSink* sink = nullptr;
  // Set while a sensitivity report is being written: every message goes there.
  MessageLog* sensitivity_report = nullptr;
  // Set while the batch log is open: every message goes there (after the report).
  MessageLog* batch_log = nullptr;

  // The window that is active now (letter "A", and the owner when none was given).
  std::function<MessageWindow*()> active_window;
  // The owner when no window is active.
  MessageWindow* main_frame = nullptr;
  // The scope of a scope index, while the scope table of a netlist build exists.
  std::function<std::optional<MessageScope>(int scope_index)> find_subcircuit_scope;
  // Called after every message whose caption does not hold "Warning", with the component of
  // the message or, without one, its netlist text line (either may be null): records where
  // the error lies and marks the current circuit as failed.
  std::function<void(const MessageComponent*, const MessageTextLine*)> describe_netlist_item;
  // The Sound option: whether a message sounds before its box.
  std::function<bool()> sound_enabled;
};

// The program-wide routes.
MessageRoutes& ProgramMessageRoutes();

// Empties every route and hook.
void ResetMessageRoutes();
