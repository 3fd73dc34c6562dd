// Arguments of the message functions and the checked formatting of string-table texts.
// Only texts of the string table (and formats written in program code) are formats; what
// the user typed, file names and pending texts always travel as arguments. Each conversion
// of a format is checked against the argument it takes, so a text and its arguments that
// disagree give a visible "%s" in the message instead of undefined behaviour.
#pragma once

#include <concepts>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

class MessageWindow;
class MessageComponent;
class MessageTextLine;

// One argument of ShowMessage, SetLastErrorFromId or FormatMessageText. Texts are viewed, not
// copied (an argument lives only for the call it is passed to), except those converted from
// another type, which are copied because the converted text would not outlive the list.
class MessageArg {
 public:
  template <class T>
    requires std::integral<T>
  MessageArg(T value) : value_(static_cast<long long>(value)) {}
  template <class T>
    requires std::floating_point<T>
  MessageArg(T value) : value_(static_cast<double>(value)) {}
  MessageArg(const char* text) : value_(std::string_view(text ? text : "")) {}
  MessageArg(const std::string& text) : value_(std::string_view(text)) {}
  MessageArg(std::string_view text) : value_(text) {}
  template <class T>
    requires(std::convertible_to<const T&, std::string> &&
             !std::convertible_to<const T&, std::string_view>)
  MessageArg(const T& text) : value_(std::string(text)) {}
  MessageArg(MessageWindow* window) : value_(window) {}
  MessageArg(const MessageComponent* component) : value_(component) {}
  MessageArg(const MessageTextLine* line) : value_(line) {}
  MessageArg(std::nullptr_t) : value_(nullptr) {}

  const long long* Integer() const { return std::get_if<long long>(&value_); }
  const double* Real() const { return std::get_if<double>(&value_); }
  // The text of a text argument; none for other kinds.
  std::optional<std::string_view> Text() const {
    if (const auto* view = std::get_if<std::string_view>(&value_)) return *view;
    if (const auto* copy = std::get_if<std::string>(&value_)) return std::string_view(*copy);
    return std::nullopt;
  }
  bool IsNull() const { return std::holds_alternative<std::nullptr_t>(value_); }

  // Each gives the pointer of that kind (null for a null argument) and returns false for an
  // argument of another kind, leaving `out` alone.
  bool Get(MessageWindow*& out) const { return GetPointer(out); }
  bool Get(const MessageComponent*& out) const { return GetPointer(out); }
  bool Get(const MessageTextLine*& out) const { return GetPointer(out); }

 private:
  template <class P>
  bool GetPointer(P& out) const {
    if (IsNull()) {
      out = nullptr;
      return true;
    }
    const P* pointer = std::get_if<P>(&value_);
    if (pointer) out = *pointer;
    return pointer != nullptr;
  }

  std::variant<long long, double, std::string_view, std::string, MessageWindow*, const MessageComponent*,
               const MessageTextLine*, std::nullptr_t>
      value_;
};

// Applies a printf-style format to the arguments. Supported conversions: d i u o x X c with an
// integer, e E f F g G a A with a number, s with a text, and %%; flags, width, precision ("*"
// takes an integer argument) and length modifiers as in printf. A conversion whose argument is
// missing or of another kind, %n, %p and an incomplete conversion are copied as they stand.
std::string FormatMessageText(std::string_view format, std::span<const MessageArg> args);

// Cuts a text to at most `limit` characters.
void CutText(std::string& text, std::size_t limit);
