/*
 * Saves, reverts and closes the document windows that hold a file. The save commands end in
 * SaveToFile, which lets the concrete view write a temporary file and then moves it over the
 * target. Closing one window goes from closeEvent to PromptSave; closing them together goes from
 * QueryCloseAllDocuments through QueryClose, which passes one running answer along. Both paths
 * depend on the modified flag, which a successful save clears, and both stop when a save fails.
 * The host is looked up at each use and may be null; warnings then count as on and nothing is
 * blocked.
 */
#include "framework/ui/file_document.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <QCloseEvent>
#include <QMdiArea>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/message_buttons.h"
#include "core/show_message.h"
#include "framework/file_kinds.h"
#include "framework/ui/cursors.h"
#include "framework/ui/document_host.h"
#include "framework/ui/file_dialogs.h"

namespace {

constexpr int kStringRevertQuestion = 13511;  // "Revert to the disk version ?"
constexpr int kStringSaveQuestion = 13556;    // "Save changes in '%s'?"
constexpr int kStringNotSaved = 18095;        // "The document could not be saved to '%s': %s"
constexpr int kStyleYesNoQuestion = 0x24;
constexpr int kStyleYesNoCancelQuestion = 0x23;
constexpr int kStyleYesAllNoAllCancelQuestion = 0x26;

bool FileWarningOn() {
  const DocumentHost* host = CurrentDocumentHost();
  return host == nullptr || host->FileWarningOn();
}

bool BatchRunning() {
  const DocumentHost* host = CurrentDocumentHost();
  return host != nullptr && host->BatchRunning();
}

// The file kind that a window kind saves (schematic, text circuit, model library).
int FileKindOfWindow(int window_kind) {
  switch (window_kind) {
    case kWindowSchematic:
      return kFileSchematic;
    case kWindowModelLibrary:
      return kFileModelLibrary;
    default:
      return kFileSpiceText;
  }
}

// Gives a new file the permissions a file made by the user would have; a file that is replaced
// keeps its own.
void CopyPermissions(const std::string& temporary, const std::string& target) {
  // mkstemp creates its file for the owner alone, so without this step a saved document would
  // become unreadable to others who could read it before.
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0) {
    ::chmod(temporary.c_str(), info.st_mode & 07777);
    return;
  }
  // The mask can be read only by setting it, so it is set to 0 and put back at once. With a mask
  // of 022 a new file gets 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(temporary.c_str(), 0666 & ~mask);
}

}  // namespace

// ---- CIOFrame

CIODraw* CIOFrame::FileView() const { return dynamic_cast<CIODraw*>(view); }

int CIOFrame::AskSaveAsName(std::string& name) {
  name = GetTitle();
  RunSaveFileDialog(this, kind, name, FileKindOfWindow(kind));
  return name.empty() ? 2 : 1;
}

void CIOFrame::closeEvent(QCloseEvent* event) {
  CIODraw* file_view = FileView();
  const DocumentHost* host = CurrentDocumentHost();
  if (file_view != nullptr) {
    // The host's objections are tested first, so a blocked window shows no question. Any answer
    // but Cancel, including -1 for nothing to ask, lets the base class close the window.
    if ((host != nullptr && (host->PathDelayViewOpen() || host->CloseBlocked(*file_view))) ||
        file_view->PromptSave(false) == kButtonCancel) {
      event->ignore();
      return;
    }
  }
  CMDIFrame::closeEvent(event);
}

// ---- CIODraw

CIODraw::CIODraw() {
  MapCommand(kCommandSave, [this](int) { Save(); });
  MapCommand(kCommandSaveAs, [this](int) { SaveAs(); });
  MapCommand(kCommandRevert, [this](int) { Revert(); });
  auto save_update = [this](CommandState& state) {
    const DocumentHost* host = CurrentDocumentHost();
    state.Enable(host == nullptr || !host->SaveBlocked(*this));
  };
  MapUpdate(kCommandSave, save_update);
  MapUpdate(kCommandSaveAs, save_update);
  MapUpdate(kCommandRevert, [this](CommandState& state) {
    const DocumentHost* host = CurrentDocumentHost();
    state.Enable(!untitled && (host == nullptr || !host->RevertBlocked(*this)));
  });
}

int CIODraw::WriteFile(const std::string&) { return 0; }

CIODraw* CIODraw::ReadFile() { return nullptr; }

void CIODraw::SetModified(bool value) {
  // This sets `changed` but does not clear it: after a save `modified` is false while `changed`
  // stays true.
  if (value && (kind == kWindowSchematic || kind == kWindowTextCircuit)) changed = true;
  modified = value;
  if (fileFrame != nullptr) fileFrame->setWindowModified(value);
}

int CIODraw::SaveToFile(const std::string& path) {
  const std::string target = path.empty() ? GetFrameTitle() : path;
  // With neither a path nor a title there is nothing to write, and the call reports success.
  if (target.empty()) return 0;
  // The window takes the name before the write, so a failed write still leaves it named.
  SetFrameTitle(target);
  untitled = false;
  AddRecentFile(target);

  BusyCursorScope busy;
  const std::filesystem::path target_path(target);
  // The temporary file lies in the target's own folder because rename cannot cross file systems.
  // For /work/amp.cir the pattern is /work/.amp.cir.XXXXXX, and mkstemp replaces the six X in
  // place.
  std::string temporary = (target_path.parent_path() / ("." + target_path.filename().string() + ".XXXXXX")).string();
  const int descriptor = ::mkstemp(temporary.data());
  if (descriptor < 0) {
    ShowMessage("E", kStringNotSaved, target, std::strerror(errno));
    return kErrorReported;
  }
  ::close(descriptor);
  const int written = WriteFile(temporary);
  if (written != 0) {
    std::remove(temporary.c_str());
    ShowMessage("E", written);
    return kErrorReported;
  }
  // Permissions are set before the rename, so the target never appears under its name with the
  // temporary file's narrow ones.
  CopyPermissions(temporary, target);
  if (std::rename(temporary.c_str(), target.c_str()) != 0) {
    // The error is copied first because removing the temporary file may overwrite errno.
    const int error = errno;
    std::remove(temporary.c_str());
    ShowMessage("E", kStringNotSaved, target, std::strerror(error));
    return kErrorReported;
  }
  SetModified(false);
  return 0;
}

int CIODraw::Save() {
  std::string path = GetFrameTitle();
  // A cancelled name dialog counts as a failed save, which lets PromptSave turn it into Cancel and
  // keep the window.
  if (untitled && (fileFrame == nullptr || fileFrame->AskSaveAsName(path) != 1)) return kErrorReported;
  return SaveToFile(path);
}

void CIODraw::SaveAs() {
  std::string name;
  if (fileFrame != nullptr && fileFrame->AskSaveAsName(name) == 1) SaveToFile(name);
}

void CIODraw::Revert() {
  const std::string path = GetFrameTitle();
  // FileExists returns 0 when the file is there.
  if (FileExists(path) != 0) {
    ShowMessage("E", kErrorFileNotFound, path);
    return;
  }
  if (ShowMessage("SE", kStyleYesNoQuestion, kStringRevertQuestion) != kButtonYes) return;
  // The view that ReadFile returns need not be this one, so the flags are kept in a local and the
  // later steps work on the returned view.
  const int kept_flags = flags;
  if (CIODraw* view = ReadFile()) {
    view->flags = kept_flags;
    view->SetModified(false);
    view->InvalidateAll();
  }
}

int CIODraw::PromptSave(bool several_windows) {
  if (!modified || !FileWarningOn() || BatchRunning()) return -1;
  const DocumentHost* host = CurrentDocumentHost();
  if (host != nullptr && host->DemonstrationPlaying()) return kButtonNo;
  // The window is brought to the front so that the user sees which document the question is about.
  if (fileFrame != nullptr && fileFrame->mdiArea() != nullptr) fileFrame->mdiArea()->setActiveSubWindow(fileFrame);
  const std::string title = GetFrameTitle();
  const int answer =
      ShowMessage("SE", several_windows ? kStyleYesAllNoAllCancelQuestion : kStyleYesNoCancelQuestion,
                  kStringSaveQuestion, PathFileTitle(title) + PathExtension(title));
  if (answer == kButtonYes || answer == kButtonYesToAll) {
    // A failed or abandoned save is reported as Cancel, so callers need to test for one value
    // only.
    if (Save() != 0) return kButtonCancel;
  }
  return answer;
}

bool CIODraw::QueryClose(int& answer, int window_count) {
  if (answer == kButtonYesToAll) {
    // A save that fails stops the closing: nothing more closes unsaved.
    if (modified && FileWarningOn() && !BatchRunning() && Save() != 0) return true;
  } else if (answer != kButtonNoToAll) {
    answer = PromptSave(window_count > 1);
    if (answer == kButtonCancel) return true;
  }
  // After No the changes are dropped here, so the window's own closeEvent finds nothing modified
  // and does not ask a second time.
  SetModified(false);
  return false;
}

bool QueryCloseAllDocuments(const std::vector<MdiChildFrame*>& frames) {
  // 0 is neither of the "to All" answers, so the first modified window is asked. If it answers No
  // to All, the later ones skip the question; a plain Yes or No does not carry over.
  int answer = 0;
  const int count = static_cast<int>(frames.size());
  for (MdiChildFrame* frame : frames) {
    auto* file_frame = dynamic_cast<CIOFrame*>(frame);
    CIODraw* view = file_frame != nullptr ? file_frame->FileView() : nullptr;
    if (view != nullptr && view->QueryClose(answer, count)) return false;
  }
  return true;
}
