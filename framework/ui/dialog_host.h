// What the dialog bases ask of the windows above them. The schematic windows hide their
// cross-hair while a dialog is open and are refreshed when it closes; help is shown by topic id.
// The windows that own these set the host; without one, hiding and refreshing have nothing to do
// and help reports that it is not available.
#pragma once

class DialogHost {
 public:
  virtual ~DialogHost() = default;
  // A dialog opens: the schematic that shows a cross-hair erases it.
  virtual void HideCrossHair() = 0;
  // A dialog closed: the active schematic window is refreshed and may draw its cross-hair again.
  virtual void RefreshActiveSchematic() = 0;
  // Context help for a topic id.
  virtual void ShowContextHelp(int help_id) = 0;
};

// The host, or null.
DialogHost* CurrentDialogHost();
void SetDialogHost(DialogHost* host);

// The operations the dialog bases call; each goes to the host when there is one.
void HideCrossHairForDialog();
void RefreshActiveSchematic();
// Without a host that shows help, reports that help is not available for the topic.
void ShowContextHelp(int help_id);
