/*
 * Pads the caller's texts to a fixed count, then either stores the message or shows it inside a
 * surrounding one, and the return code tells the caller which happened.
 */
#include "expr/expr_error_report.h"

#include <string>
#include <vector>

#include "core/error_codes.h"
#include "expr/expr_parse_request.h"
#include "core/last_error.h"
#include "core/message_format.h"
#include "core/show_message.h"

int ReportExprError(ExprParse& request, int messageId, std::initializer_list<std::string_view> texts) {
  // Every message gets four texts so that a placeholder the caller left out reads as empty.
  std::vector<std::string_view> four(texts);
  // This also drops texts beyond the fourth.
  four.resize(4);
  if (request.quiet) {
    const std::vector<MessageArg> args(four.begin(), four.end());
    SetLastErrorFromIdArgs(messageId, args);
    return kErrorPendingText;
  }
  std::vector<MessageArg> args;
  if (request.partContext) {
    // The message id travels as an argument of the outer message, so the four texts always start
    // at the fourth place.
    args = {MessageArg(request.owner), MessageArg(request.partContext), MessageArg(messageId)};
    args.insert(args.end(), four.begin(), four.end());
    ShowMessageArgs("PNE", args);
  } else {
    args = {MessageArg(request.owner), MessageArg(request.scope), MessageArg(messageId)};
    args.insert(args.end(), four.begin(), four.end());
    ShowMessageArgs("PLE", args);
  }
  return kErrorReported;
}
