/*
 * Holds a single host pointer, never deleted here, and routes both kinds of help through it:
 * without a host, a topic request ends in a message and a keyword request in false.
 */
#include "framework/ui/dialog_host.h"

#include "core/program_state.h"
#include "core/show_message.h"

namespace {

constexpr int kStringHelpNotAvailable = 18090;

DialogHost* host = nullptr;

const ProgramStateJoin kDialogHostReset([] { host = nullptr; });

}  // namespace

DialogHost* CurrentDialogHost() { return host; }

void SetDialogHost(DialogHost* new_host) { host = new_host; }

void ShowContextHelp(int help_id) {
  if (host != nullptr) {
    host->ShowContextHelp(help_id);
    return;
  }
  ShowMessage("E", kStringHelpNotAvailable, help_id);
}

bool ShowHelpKey(const std::string& keyword) { return host != nullptr && host->ShowHelpKey(keyword); }
