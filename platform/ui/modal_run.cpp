#include "platform/ui/modal_run.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include "platform/ui/modal_depth.h"

namespace {

std::function<void(QDialog&)>& TestHook() {
  static std::function<void(QDialog&)> hook;
  return hook;
}

}  // namespace

void SetModalDialogTestHook(std::function<void(QDialog&)> hook) { TestHook() = std::move(hook); }

bool ModalDialogTestHookSet() { return static_cast<bool>(TestHook()); }

int RunModalDialog(QDialog& dialog) {
  ModalDepthScope modal;
  if (TestHook()) {
    QPointer<QDialog> guarded(&dialog);
    QTimer::singleShot(0, &dialog, [guarded] {
      if (guarded.isNull()) return;
      // The hook may run nested dialogs; take a copy so that it can change the hook meanwhile.
      std::function<void(QDialog&)> hook = TestHook();
      if (hook) hook(*guarded);
      if (!guarded.isNull() && guarded->isVisible()) guarded->reject();
    });
  }
  return dialog.exec();
}
