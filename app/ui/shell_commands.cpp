#include "app/ui/shell_commands.h"

#include "app/help_file.h"
#include "app/ui/calculator_dialog.h"
#include "app/ui/help_window.h"
#include "app/ui/main_frame.h"
#include "app/ui/tip_dialog.h"
#include "framework/ui/document_host.h"
#include "platform/ui/command_state.h"

namespace {

bool PathDelayViewOpen() {
  const DocumentHost* host = CurrentDocumentHost();
  return host != nullptr && host->PathDelayViewOpen();
}

}  // namespace

void MapShellDialogCommands(CMainFrame& frame) {
  CMainFrame* main = &frame;
  frame.MapCommand(kCommandCalculator, [main](int) { OpenCalculator(main); });
  frame.MapUpdate(kCommandCalculator, [](CommandState& state) {
    state.Enable(!PathDelayViewOpen());
    state.SetCheck(Calculator() != nullptr);
  });
  frame.MapCommand(kCommandTipOfTheDay, [main](int) { ShowTipOfTheDay(main); });
  frame.MapCommand(kCommandAbout, [main](int) { CAboutDlg(main).DoModal(); });
  // Help: the help window at its contents, its index or the Product Support topic.
  frame.MapCommand(kCommandHelpContents, [](int) {
    if (CHelpWindow* help = TheProgramHelpHost().Open()) help->ShowContents();
  });
  frame.MapCommand(kCommandHelpSearch, [](int) {
    if (CHelpWindow* help = TheProgramHelpHost().Open()) help->ShowIndex({});
  });
  frame.MapCommand(kCommandProductSupport, [](int) { TheProgramHelpHost().ShowContextHelp(kHelpProductSupport); });
}
