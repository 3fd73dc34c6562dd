// A document host for window tests: file warnings on, no batch run or demonstration, and
// nothing blocks saving, reverting or closing. Tests derive from it to set the run and view
// states they exercise.
#pragma once

#include "framework/ui/document_host.h"

class TestDocumentHost : public DocumentHost {
 public:
  bool FileWarningOn() const override { return true; }
  bool BatchRunning() const override { return false; }
  bool DemonstrationPlaying() const override { return false; }
  bool SaveBlocked(const CIODraw&) const override { return false; }
  bool RevertBlocked(const CIODraw&) const override { return false; }
  bool CloseBlocked(const CIODraw&) const override { return false; }
};
