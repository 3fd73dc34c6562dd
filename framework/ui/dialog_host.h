// What the dialog bases ask of the windows above them: help by topic id. The windows that own
// help set the host; without one, help reports that it is not available. While a dialog is open
// the circuit views' cross-hair is hidden and blocked (cross_hair.cpp).
#pragma once

class DialogHost {
 public:
  virtual ~DialogHost() = default;
  // Context help for a topic id.
  virtual void ShowContextHelp(int help_id) = 0;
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
