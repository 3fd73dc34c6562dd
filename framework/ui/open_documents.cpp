/*
 * Matches a requested file against the titles of the open circuit windows and brings a match to
 * the front. The name is first completed to a path, unless flagged as complete already, and that
 * path is compared with the frames' titles. A hit clears the completion's error; without one, an
 * error goes into the last-error text and, unless silenced, into a message.
 */
#include "framework/ui/open_documents.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/last_error.h"
#include "core/message_subjects.h"
#include "core/show_message.h"
#include "framework/ui/document_frames.h"
#include "framework/ui/document_window.h"

namespace {

// The schematic or text circuit window whose file is `path` (compared without regard to case).
CMDIFrame* FindCircuitWindowForFile(const std::string& path) {
  QMdiArea* area = MainDocumentArea();
  if (area == nullptr) return nullptr;
  for (QMdiSubWindow* sub_window : area->subWindowList()) {
    auto* frame = dynamic_cast<CMDIFrame*>(sub_window);
    if (frame == nullptr || (frame->kind != kWindowSchematic && frame->kind != kWindowTextCircuit)) continue;
    if (EqualsNoCase(frame->GetTitle(), path)) return frame;
  }
  return nullptr;
}

}  // namespace

CMDIFrame* FindOpenDocument(std::string& path, const std::string& name, int flags, int default_kind, int& error) {
  error = 0;
  CMDIFrame* frame = nullptr;
  if (name.empty()) {
    error = kErrorFileNotFound;
    path.clear();
  } else {
    if ((flags & kFindNameIsFullPath) != 0) {
      path = name;
    } else {
      error = CircuitFilePath(path, name, default_kind);
    }
    frame = FindCircuitWindowForFile(path);
    if (frame != nullptr) {
      // An open window outweighs an error from completing the path, so the caller sees success.
      error = 0;
      if ((flags & kFindLookInDefinitions) == 0) {
        if ((flags & (kFindNameIsFullPath | kFindNotRecent)) == 0) AddRecentFile(path);
        ActivateDocumentFrame(*frame);
      }
      return frame;
    }
  }
  // Null with error 0 means just that no window shows the file; `path` then holds the name to
  // open.
  if (error == 0) return nullptr;
  // The message text is made from a copy, so the caller's `path` stays as completed.
  std::string shown = path;
  NormalisePath(shown, kBaseDataDirectory);
  SetLastErrorText(PathFileTitle(shown) + PathExtension(shown));
  QMdiArea* area = MainDocumentArea();
  QWidget* main = area != nullptr ? area->window() : nullptr;
  if ((flags & kFindSilent) == 0) {
    if (auto* owner = dynamic_cast<MessageWindow*>(main)) {
      ShowMessage("PE", owner, error);
    } else {
      ShowMessage("E", error);
    }
    error = kErrorReported;
  }
  if (main != nullptr && (flags & kFindLookInDefinitions) == 0) main->update();
  return nullptr;
}
