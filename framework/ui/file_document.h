// The bases of the document windows that hold a file: the frame's title is the file's path, and
// the view keeps the untitled and modified flags and carries File Save, Save As and Revert and
// the question to save changes when the window closes (alone, or with Yes to All and No to All
// when all windows close). Reading and writing the document belong to the concrete views.
//
// A save writes a temporary file beside the target and renames it over the target only when the
// write succeeded, so a failed save leaves the file on disk as it was and the window modified.
#pragma once

#include <string>
#include <vector>

#include "framework/ui/document_window.h"

class CIODraw;

constexpr int kCommandSave = 57603;
constexpr int kCommandSaveAs = 57604;
constexpr int kCommandRevert = 12506;

class CIOFrame : public CMDIFrame {
 public:
  CIOFrame() = default;

  // Fills `name` with the current path, runs the save dialog for the frame's kind; 1 when `name`
  // holds a name afterwards, 2 when it is empty.
  int AskSaveAsName(std::string& name);

  CIODraw* FileView() const;

 protected:
  // A close request asks to save changes; Cancel keeps the window.
  void closeEvent(QCloseEvent* event) override;
};

class CIODraw : public CDraw {
 public:
  CIODraw();

  // Writes the document to a file; 0 or a message id. A view whose data knows its file name takes
  // it from the frame's title: `path` is where to write (a temporary file beside the target).
  virtual int WriteFile(const std::string& path);
  // Reads the document again from its file (the frame's title); the view that shows it, or null
  // after a failure the view has reported.
  virtual CIODraw* ReadFile();

  void MarkModified() override { SetModified(true); }
  bool IsModified() const { return modified; }
  // Sets the modified flag and the frame's modified mark; schematic and text windows also set
  // `changed`.
  void SetModified(bool value);

  // Writes the document under the path (or, when empty, under the current one). 0, or 15055 after
  // the failure was reported.
  int SaveToFile(const std::string& path = {});
  // Saves under the current path; an untitled document asks for a name first. 0 or 15055.
  int Save();
  void SaveAs();
  void Revert();
  // Asks whether to save changes: -1 nothing to ask, 7 No, 6 Yes (saved), 32 Yes to All (saved),
  // 33 No to All, 2 Cancel (or the save failed).
  int PromptSave(bool several_windows);
  // One step of closing all windows: `answer` is the running answer. True stops the closing.
  bool QueryClose(int& answer, int window_count);

  CIOFrame* fileFrame = nullptr;
  bool untitled = true;
  bool changed = false;
  bool modified = false;
};

// Asks every file window among the frames about its changes, in order, with Yes to All and No
// to All: true when all may close. A window whose question is cancelled, or whose save fails,
// stops it; the windows before it have been saved as answered and are no longer modified.
bool QueryCloseAllDocuments(const std::vector<MdiChildFrame*>& frames);
