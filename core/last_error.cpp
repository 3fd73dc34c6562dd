/*
 * Keeps the particulars of a failure beside its returned code and builds the text finally shown
 * for a message id. The failing code stores a text and then an id, MessageIdForFailure decides
 * whether that text replaces the code's own, and FormatErrorMessage uses it up. The state belongs
 * to each thread, so a failure must be shown on the thread that recorded it.
 */
#include "core/last_error.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "core/error_codes.h"
#include "core/program_state.h"
#include "core/resource_text.h"

namespace {

struct PendingError {
  std::string text;
  std::string second_text;
  int id = 0;
};

// The object is built on a thread's first call, so it does not depend on the order in which global
// objects are initialised.
PendingError& Pending() {
  static thread_local PendingError pending;
  return pending;
}

// Error numbers 1 up to the last one Linux defines have texts of their own.
#ifdef EHWPOISON
constexpr int kSystemErrorCount = EHWPOISON + 1;
#else
constexpr int kSystemErrorCount = 134;
#endif

constexpr int kFirstPendingFormatId = 15001;
constexpr int kLastPendingFormatId = 15051;

// The messages that name a file which the pending text holds.
bool NamesPendingFile(int id) {
  return id == kErrorEndOfFile || id == kErrorReadFailed || id == kErrorBadFormat ||
         id == SystemErrorCode(ENOENT) || id == SystemErrorCode(EACCES) ||
         id == SystemErrorCode(EMFILE);
}

}  // namespace

const ProgramStateJoin kPendingErrorJoin(&ClearLastError);

void SetLastErrorText(const std::string& text) {
  Pending().text = text;
  Pending().id = 0;
}

void SetSecondLastErrorText(const std::string& text) { Pending().second_text = text; }

void ClearLastError() {
  Pending().text.clear();
  Pending().second_text.clear();
  Pending().id = 0;
}

const std::string& LastErrorText() { return Pending().text; }
const std::string& SecondLastErrorText() { return Pending().second_text; }
int LastErrorId() { return Pending().id; }

int MessageIdForFailure(int code) {
  constexpr int kPendingTextMessage = 15060;
  // A stale error with another id does not match, and code 0 is excluded because id 0 means that
  // no message is pending.
  return code != 0 && Pending().id == code && !Pending().text.empty() ? kPendingTextMessage : code;
}
void SetLastErrorId(int id) { Pending().id = id; }

void TakeLastErrorText(std::string& into) {
  into = std::move(Pending().text);
  // A moved-from string has unspecified contents, so it is cleared explicitly. The id stays,
  // because FormatErrorMessage reads it after taking the text.
  Pending().text.clear();
}

void TakeSecondLastErrorText(std::string& into) {
  into = std::move(Pending().second_text);
  Pending().second_text.clear();
}

int SetLastErrorFromIdArgs(int id, std::span<const MessageArg> args) {
  // The text must be set first: SetLastErrorText zeroes the id, and MessageIdForFailure would then
  // find no match.
  SetLastErrorText(FormatMessageText(LoadResourceText(id), args));
  SetLastErrorId(id);
  return id;
}

ErrorMessageText FormatErrorMessage(int& id) {
  ErrorMessageText result;
  if (id == kErrorPendingText) {
    TakeLastErrorText(result.text);
    // The caller gets the real id in place of the pending-text one. The text has already been
    // taken, so the file name step below cannot append it again.
    id = Pending().id;
    Pending().id = 0;
  } else if (id >= kFirstPendingFormatId && id <= kLastPendingFormatId) {
    std::string pending;
    std::string second;
    TakeLastErrorText(pending);
    TakeSecondLastErrorText(second);
    const std::array<MessageArg, 2> args{MessageArg(pending), MessageArg(second)};
    result.text = FormatMessageText(LoadResourceText(id), args);
  } else if (id > kErrorSystemBase && id < kErrorSystemBase + kSystemErrorCount) {
    result.text = std::strerror(id - kErrorSystemBase);
    result.captionKind = "Error";
  } else {
    result.text = LoadResourceText(id);
    result.takesArguments = true;
  }
  if (NamesPendingFile(id) && !LastErrorText().empty()) result.text += " " + LastErrorText();

  const std::string& text = result.text;
  if (text.size() >= 2 && (text[0] == '#' || text[0] == '%') && (text[1] == 'E' || text[1] == 'W')) {
    // The kind is read before the erase because text refers to the same string. "%EDisk full"
    // becomes "Disk full" with the caption kind "Error".
    result.captionKind = text[1] == 'E' ? "Error" : "Warning";
    result.text.erase(0, 2);
  }
  return result;
}
