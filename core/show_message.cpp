/*
 * Turns a string of letters and its arguments into one finished message and delivers it.
 * ShowMessageArgs reads the letters into a MessageSpec and some locals, BuildText works out owner,
 * text, caption, style and context lines, and Deliver picks the destination from the program's
 * routes. The order matters: the arguments that fill the text are known only after the last
 * letter, and a style or caption given by the caller must be applied after BuildText, which sets
 * its own.
 */
#include "core/show_message.h"

#include <algorithm>
#include <cassert>
#include <iostream>
#include <optional>

#include "core/case_compare.h"
#include "core/char_class.h"
#include "core/error_codes.h"
#include "core/last_error.h"
#include "core/message_routes.h"
#include "core/message_sink.h"
#include "core/message_subjects.h"
#include "core/recording_message_sink.h"
#include "core/resource_text.h"

namespace {

constexpr int kProductNameStringId = 5356;  // "Quanterel", the caption of plain messages

constexpr int kStyleStopIcon = 0x10;
constexpr int kStyleWarning = 0x1030;  // exclamation icon, task-modal
constexpr int kBeepStop = 0x10;
constexpr int kBeepExclamation = 0x30;

// The arguments of the letters, taken in order. A letter given an argument of the wrong kind,
// or none, is a programming error: debug builds stop, release builds ignore the letter.
class LetterArguments {
 public:
  // Only a view of the caller's arguments, which must outlive this object.
  explicit LetterArguments(std::span<const MessageArg> args) : args_(args) {}

  std::optional<int> Int() {
    const MessageArg* argument = Next();
    const long long* number = argument ? argument->Integer() : nullptr;
    assert(number && "ShowMessage: this letter takes an integer");
    if (!number) return std::nullopt;
    return static_cast<int>(*number);
  }

  std::optional<std::string_view> Text() {
    const MessageArg* argument = Next();
    const std::optional<std::string_view> text = argument ? argument->Text() : std::nullopt;
    assert(text && "ShowMessage: this letter takes a text");
    return text;
  }

  // A window, component or text line; a null pointer is a valid "none".
  template <class P>
  std::optional<P> Pointer() {
    const MessageArg* argument = Next();
    P pointer = nullptr;
    const bool ok = argument && argument->Get(pointer);
    assert(ok && "ShowMessage: this letter takes a window, component or text line");
    // An empty result means no usable argument, while a null inside the result is the caller's
    // "none". So D with a null window clears the owner, and BuildText then looks for a default
    // one.
    if (!ok) return std::nullopt;
    return pointer;
  }

  // The arguments after the letters' own: they fill the message text.
  std::span<const MessageArg> Rest() const { return args_.subspan(next_); }

 private:
  // Moves on even if the caller then rejects the argument's kind, so one wrong argument does not
  // shift those of the later letters. At the end next_ stays at the size, which keeps the subspan
  // in Rest valid.
  const MessageArg* Next() {
    if (next_ >= args_.size()) return nullptr;
    return &args_[next_++];
  }

  std::span<const MessageArg> args_;
  std::size_t next_ = 0;
};

bool IsSilentMessage(int id) {
  return id == kOk || id == kErrorReported || id == kErrorStoppedByUser;
}

// The window kinds whose frame title names the file of a message: schematic, text circuit
// and model library windows.
bool WindowHoldsFile(const MessageWindow* window) {
  const int kind = window->WindowKind();
  return kind == 1 || kind == 2 || kind == 3;
}

// Messages of a program that has no message box yet: written to the standard error stream.
MessageSink& StandardErrorSink() {
  // Created at first use and shared by later messages; without records it does not grow with their
  // number.
  static RecordingMessageSink sink(&std::cerr, /*keep_records=*/false);
  return sink;
}

}  // namespace

void MessageSpec::BuildText(int id, const MessageComponent* component,
                            const std::string* extraText, int scopeIndex,
                            std::span<const MessageArg> formatArgs, bool textIsFinal) {
  MessageRoutes& routes = ProgramMessageRoutes();
  // Logs have no list control: context lines always go into their text.
  if (routes.batch_log || routes.sensitivity_report) listMode = false;

  // A scope that is found supplies the prefix of the part name and also replaces the window's
  // title as the file of the message.
  std::optional<MessageScope> scope;
  if (scopeIndex >= 0 && routes.find_subcircuit_scope) scope = routes.find_subcircuit_scope(scopeIndex);

  // An owner set by a letter comes first, then the active window, then the main frame.
  if (!owner) owner = routes.active_window ? routes.active_window() : nullptr;
  if (!owner) owner = routes.main_frame;

  std::string kind;
  // A message id replaces any text made by F, and the message itself then decides whether the
  // caller's arguments are filled in.
  if (id != -1) {
    ErrorMessageText message = FormatErrorMessage(id);
    text = std::move(message.text);
    CutText(text, kMessageTextLimit);
    kind = std::move(message.captionKind);
    textIsFinal = !message.takesArguments;
  }
  // The kind given by the letter s counts only when the message id brings none.
  if (kind.empty()) kind = captionKind;
  captionKind = kind;

  caption.clear();
  style = 0;
  beepType = 0;
  messageId = id;
  if (!kind.empty()) {
    caption = "QX6 " + kind;
    CutText(caption, kMessageCaptionLimit);
    style = kind[0] == 'E' ? kStyleStopIcon : kStyleWarning;
  }
  if (style & 0x30) beepType = kBeepExclamation;
  if (style & 0x10) beepType = kBeepStop;

  // A finished text must not be filled again: a percent sign that came in with an argument would
  // be read as a conversion.
  formattedText = textIsFinal ? text : FormatMessageText(text, formatArgs);
  CutText(formattedText, kMessageTextLimit);

  const std::optional<std::string> part = component ? component->PartName() : std::nullopt;
  if (part) {
    text = formattedText;
    const bool qualified = scope && !scope->qualified_prefix.empty();
    // With the prefix "X1" the part "R5" is shown as "X1.R5". A part name takes precedence over
    // extra text, which is then not shown.
    contextLines.push_back({"Part:", qualified ? scope->qualified_prefix + "." + *part : *part});
  } else if (extraText) {
    text = formattedText;
    contextLines.push_back({"Text:", *extraText});
  } else {
    // With neither part nor extra text, this newline leaves a blank line before context lines
    // appended below.
    text = formattedText + "\n";
  }

  const std::string file = scope ? scope->file_name : fileName;
  // The caller may have given the same file through M; comparing without case keeps it from being
  // listed twice.
  const bool file_listed = std::any_of(contextLines.begin(), contextLines.end(),
                                       [&](const MessageContextLine& line) {
                                         return EqualsNoCase(line.label, "File:") &&
                                                EqualsNoCase(line.text, file);
                                       });
  if (!file.empty() && !file_listed) contextLines.push_back({"File:", file});

  if (listMode) return;
  for (const MessageContextLine& line : contextLines) {
    // A value of 61 characters shows its first 60 and then "...".
    text += "\n" + line.label + "\t" + line.text.substr(0, kContextValueLimit);
    if (line.text.size() > kContextValueLimit) text += "...";
  }
  // The lines are part of the text now; leaving them here as well could show them twice.
  contextLines.clear();
  CutText(text, kMessageTextLimit);
}

int MessageSpec::Deliver() {
  MessageRoutes& routes = ProgramMessageRoutes();
  if (routes.sensitivity_report) {
    routes.sensitivity_report->WriteMessage(*this);
    return 0;
  }
  if (routes.batch_log) {
    routes.batch_log->WriteMessage(*this);
    return 0;
  }
  MessageSink& sink = routes.sink ? *routes.sink : StandardErrorSink();
  // Only the message box gets a sound, and none is played while no sound_enabled function is set.
  if (beepType != 0 && routes.sound_enabled && routes.sound_enabled()) sink.PlaySound(beepType);
  return RunBox(sink);
}

int MessageSpec::RunBox(MessageSink& sink) const { return sink.Show(*this); }

int ShowMessageArgs(std::string_view spec, std::span<const MessageArg> args) {
  MessageRoutes& routes = ProgramMessageRoutes();
  MessageSpec message;
  LetterArguments arguments(args);
  int id = -1;
  int scope_index = -1;
  const MessageComponent* component = nullptr;
  const MessageTextLine* text_line = nullptr;
  std::optional<std::string> extra_text;
  // Kept unfilled until the loop ends, because its arguments are those left over by all the
  // letters.
  std::optional<std::string_view> format;
  std::optional<std::string> caption;
  // Held apart because BuildText resets the style; the optional tells a given style of 0 from none
  // given.
  std::optional<int> style;
  bool context_in_text = false;

  for (const char letter : spec) {
    switch (letter) {
      case 'A':
        message.owner = routes.active_window ? routes.active_window() : nullptr;
        break;
      case 'B':
        if (auto text = arguments.Text()) caption = std::string(*text);
        break;
      case 'D':
      case 'P':
        if (auto window = arguments.Pointer<MessageWindow*>()) message.owner = *window;
        break;
      case 'd':
      case 'p':
        if (auto window = arguments.Pointer<MessageWindow*>()) {
          message.owner = *window;
          // WindowHoldsFile dereferences the window, so a null one must be ruled out first.
          if (*window && WindowHoldsFile(*window)) message.fileName = (*window)->FrameTitle();
        }
        break;
      case 'E':
        if (auto number = arguments.Int()) id = *number;
        break;
      case 'F':
        if (auto text = arguments.Text()) format = *text;
        break;
      case 'L':
        if (auto number = arguments.Int()) scope_index = *number;
        break;
      case 'M': {
        // Both arguments are taken before either is checked, so a bad label still uses up its
        // value and the next letter starts at the right place. O does the same with its two
        // numbers.
        const auto label = arguments.Text();
        const auto value = arguments.Text();
        if (label && value) {
          message.contextLines.push_back({std::string(*label), std::string(*value)});
          message.listMode = true;
        }
        break;
      }
      case 'N':
        if (auto item = arguments.Pointer<const MessageComponent*>(); item && *item) {
          component = *item;
          // L, N and T all set the scope index, so the last of them in the string decides; a null
          // component or text line leaves it alone.
          scope_index = component->ScopeIndex();
        }
        break;
      case 'O': {
        const auto x = arguments.Int();
        const auto y = arguments.Int();
        if (x && y) {
          message.offsetX = *x;
          message.offsetY = *y;
        }
        break;
      }
      case 'S':
        if (auto number = arguments.Int()) style = *number;
        break;
      case 'T':
        if (auto line = arguments.Pointer<const MessageTextLine*>(); line && *line) {
          text_line = *line;
          extra_text = text_line->Text();
          scope_index = text_line->ScopeIndex();
        }
        break;
      case 'n':
        context_in_text = true;
        break;
      case 's':
        if (auto kind = arguments.Int()) {
          if (*kind == 'E') message.captionKind = "Error";
          if (*kind == 'W') message.captionKind = "Warning";
        }
        break;
      case 't':
        if (auto text = arguments.Text()) extra_text = std::string(*text);
        break;
      default:
        break;  // not a letter of the message function: takes no argument
    }
  }
  // Applied after the loop so that n wins wherever it stands, since each M turns list mode on
  // again.
  if (context_in_text) message.listMode = false;
  // Returns before the netlist callback below too, so a silent id is not recorded there as an
  // error.
  if (IsSilentMessage(id)) return 0;

  const std::span<const MessageArg> fill = arguments.Rest();
  bool text_is_final = false;
  if (format) {
    message.text = FormatMessageText(*format, fill);
    CutText(message.text, kMessageTextLimit);
    text_is_final = true;
  }
  message.BuildText(id, component, extra_text ? &*extra_text : nullptr, scope_index, fill,
                    text_is_final);
  // Changes the style only: the beep type was already derived from the built style and stays.
  if (style) message.style = *style;
  // The caption is empty here when neither the id nor the letter s gave a kind.
  if (message.caption.empty()) {
    message.caption = LoadResourceString(kProductNameStringId);
    CutText(message.caption, kMessageCaptionLimit);
  }
  if (caption) {
    message.caption = *caption;
    CutText(message.caption, kMessageCaptionLimit);
  }
  const int result = message.Deliver();
  // An error (anything but a warning) fails the netlist build and records where it lies.
  if (message.caption.find("Warning") == std::string::npos && routes.describe_netlist_item) {
    // The caption tested is the final one, so a caption given by B decides too: one containing
    // "Warning" skips this call. The text line is passed only when there is no component.
    routes.describe_netlist_item(component, component ? nullptr : text_line);
  }
  return result;
}
