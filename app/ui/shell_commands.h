// The main frame's commands of the calculator, the Tip of the Day and the About box.
#pragma once

class CMainFrame;

void MapShellDialogCommands(CMainFrame& frame);
