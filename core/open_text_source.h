// A window whose text stands in for a file: while a circuit or text file is open in a window,
// reading that file reads the window's text, unsaved edits included, so that what is simulated
// is what the user sees.
//
// Implemented by the windowed layer (circuit and text windows). The finder is installed by the
// program around the window list and the netlist builder's source-file table: it looks in the
// source-file table first, then among the open windows. Without a finder (headless runs, tests
// that do not install one) every file is read from disk.
#pragma once

#include <string>

class OpenTextSource {
 public:
  virtual ~OpenTextSource() = default;

  // The whole text to read: the text of the window's text area, or for a schematic whose text
  // area has not been filled yet, the text read from its file. Lines end in CR LF or LF.
  virtual std::string Text() const = 0;

  // The window's view kind (1 schematic, 2 text circuit, 3 model library...).
  virtual int WindowKind() const = 0;

  // The number of lines of the text as the window last counted it; 0 when not counted yet.
  virtual int CachedLineCount() const = 0;
  virtual void SetCachedLineCount(int count) = 0;

  // Whether the window holds edits not saved to its file.
  virtual bool IsModified() const { return false; }
  // Saves the window's text to its file: 0, or an error code after the failure was reported.
  virtual int SaveToItsFile() { return 0; }
};

class OpenTextSourceFinder {
 public:
  virtual ~OpenTextSourceFinder() = default;

  // The window that shows the file of this name (compared without regard to case), or null.
  virtual OpenTextSource* FindOpenTextSource(const std::string& file_name) = 0;
};

// Installs the finder (null removes it). The finder must outlive every stream that reads.
void SetOpenTextSourceFinder(OpenTextSourceFinder* finder);

// The window showing the file of this name, or null (always null without a finder).
OpenTextSource* FindWindowForFile(const std::string& file_name);
