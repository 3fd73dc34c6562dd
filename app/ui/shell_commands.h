// The main frame's commands of the calculator, the Tip of the Day, the About box and the help
// window.
#pragma once

class CMainFrame;

void MapShellDialogCommands(CMainFrame& frame);
