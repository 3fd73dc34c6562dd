// What the definition code shares among its files: the messages of definitions and where they
// point, and the argument lists of function-like definitions.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/message_format.h"

class MessageTextLine;
struct NetlistDefinitions;

// Messages of definitions.
constexpr int kMessageExpectingParenAfter = 10880;      // "%EExpecting '(' to follow '%s'."
constexpr int kMessageDefineTooComplex = 10881;         // "%E'.Define' too complex."
constexpr int kMessageMissingIdentifier = 10882;        // "%EMissing identifier in define."
constexpr int kMessageDefineRecursive = 10883;          // "%E'.Define' is recursive."
constexpr int kMessageParameterCountMismatch = 10884;   // "%EParameter count mismatch."
constexpr int kMessageDuplicateDefine = 10885;          // "%EDuplicate .define '%s'."
constexpr int kMessageIllegalDefineCharacter = 10886;   // "%EIllegal character '%s' in .define."
constexpr int kMessageReservedDefineName = 10889;       // "Illegal use of reserved variable or symbol, '%s'."
constexpr int kMessageMissingBrace = 10890;             // "%EMissing '}' in define."
constexpr int kMessageToleranceTrackRange = 11863;      // "%E<%s #> must be in range of 0 to 9."
constexpr int kMessageExpecting = 11900;                // "%EExpecting '%s'."
constexpr int kMessageExtraText = 11903;                // "%EExtra text '%s' found."
constexpr int kMessageMissingLotKeyword = 19891;        // "%EMissing LOT keyword in .define statement."
constexpr int kMessageLotNotStatic = 19892;             // "%EUse of LOT='%%' requires ... static."
constexpr int kMessageIllegalIdentifier = 19893;        // "%EIllegal identifier in .define or .param statement."

// Where a definition's statement lies, for its messages.
struct DefineSite {
  int scope = 1;
  int line = 0;                            // its line number in the scope's file
  const MessageTextLine* item = nullptr;   // the circuit object it came from
  int origin = 1;
};

// Records the statement as the build's error location (when none is recorded yet), then shows
// the message as an error with the scope and the statement text. Returns 15055.
int ReportDefineErrorArgs(NetlistDefinitions& defs, const DefineSite& site, const std::string& statement, int id,
                          std::span<const MessageArg> args);
template <class... Args>
int ReportDefineError(NetlistDefinitions& defs, const DefineSite& site, const std::string& statement, int id,
                      const Args&... args) {
  const std::array<MessageArg, sizeof...(Args)> list{MessageArg(args)...};
  return ReportDefineErrorArgs(defs, site, statement, id, list);
}

// The position of the ")" that closes the "(" at `open` (nested parentheses counted); npos when
// it never closes.
size_t MatchingParenthesis(std::string_view text, size_t open);

// Splits the list that opens with the "(" at `open` at its commas outside parentheses, up to the
// ")" that closes it; each item trimmed; "()" gives no item. The number of items, or -1 when the
// list does not close or text follows its ")".
int SplitDefineArguments(std::string_view text, size_t open, std::vector<std::string>& items);
