// Running a dialog modally: the modal depth is raised while it runs, and a test can answer it.
// While a test hook is set, every dialog run here is handed to the hook from inside its modal
// loop; a dialog the hook leaves open is closed as with Esc, so no test ever waits on a dialog.
#pragma once

#include <functional>

class QDialog;

// Runs the dialog's modal loop with the modal depth raised; returns the code it ended with.
int RunModalDialog(QDialog& dialog);

// Sets (or, with null, clears) the hook that answers modal dialogs in tests.
void SetModalDialogTestHook(std::function<void(QDialog&)> hook);
bool ModalDialogTestHookSet();
