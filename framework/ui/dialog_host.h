// What the dialog bases and the circuit windows ask of the windows above them: help by topic id
// and by keyword. The program's help window sets the host; without one, help reports that it is
// not available. While a dialog is open
// the circuit views' cross-hair is hidden and blocked (cross_hair.cpp).
#pragma once

#include <string>

class DialogHost {
 public:
  virtual ~DialogHost() = default;
  // Context help for a topic id.
  virtual void ShowContextHelp(int help_id) = 0;
  // Help on a keyword: true when a topic of that keyword was shown.
  virtual bool ShowHelpKey(const std::string& keyword) = 0;
};

// The host, or null.
DialogHost* CurrentDialogHost();
void SetDialogHost(DialogHost* host);

// A dialog opens: the view that shows a cross-hair erases it, and none is drawn until
// RefreshActiveSchematic.
void HideCrossHairForDialog();
// A dialog closed: the block goes and the active schematic window is refreshed at once.
void RefreshActiveSchematic();
// Without a host that shows help, reports that help is not available for the topic.
void ShowContextHelp(int help_id);
// Help on a keyword through the host: true when a topic was shown (false without a host).
bool ShowHelpKey(const std::string& keyword);
