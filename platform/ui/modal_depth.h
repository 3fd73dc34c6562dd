// The program-wide count of running modal dialogs. Every modal dialog, sheet and message box
// raises it while it runs; while it is above 0 the application translates only its first
// accelerator table, so no menu command starts under an open dialog.
#pragma once

extern int ModalDepth;

// Raises the count for its lifetime.
class ModalDepthScope {
 public:
  ModalDepthScope() { ++ModalDepth; }
  ~ModalDepthScope() { --ModalDepth; }
  ModalDepthScope(const ModalDepthScope&) = delete;
  ModalDepthScope& operator=(const ModalDepthScope&) = delete;
};
