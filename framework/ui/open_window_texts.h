// The finder of the windows whose text stands in for their files: while a circuit or text file
// is open in a schematic or text circuit window, the program's text streams read that window's
// text, unsaved edits included, instead of the file on disk.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QPointer>

#include "core/open_text_source.h"

class CMDIFrame;

class OpenWindowTexts : public OpenTextSourceFinder {
 public:
  OpenWindowTexts();
  ~OpenWindowTexts() override;

  OpenTextSource* FindOpenTextSource(const std::string& file_name) override;

 private:
  class WindowText;
  // One source per window asked for; a source whose window has closed reads as empty.
  std::vector<std::unique_ptr<WindowText>> sources_;
};

// The program's finder, installed while the windowed program runs (null removes it).
void InstallOpenWindowTexts(bool install);
