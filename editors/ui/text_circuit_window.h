// The text circuit window: one SPICE text file (a text circuit such as a .CKT file, an include or
// library file, or a file the program has written and shows, such as a numeric output file or a
// netlist) in a document window whose text edit control fills the whole window. Because its view
// is a circuit view, a text circuit is simulated like a schematic. This file holds the window
// pair (CTxtFrame, CTxtDraw), opening, reading and writing the file, the window's own commands
// and the conversion of its .MODEL statements into a binary model library.
#pragma once

#include <string>

#include "circuitfiles/circuit_file_stream.h"
#include "core/font_spec.h"
#include "framework/ui/circuit_window.h"

class CTxtEdit;

// Commands of the text circuit window.
constexpr int kCommandTextFont = 17452;
constexpr int kCommandTextColor = 17450;
constexpr int kCommandTextToLibrary = 18502;

// Flags of OpenTextWindowFile (also passed on to FindOpenDocument): the circuit files' open
// flags (circuitfiles/circuit_file_stream.h).

// The frame's state bits.
constexpr int kTextFrameGlobalInclude = 0x1;
constexpr int kTextFrameNumericOutput = 0x2;

class CTxtDraw : public CCTDraw {
 public:
  explicit CTxtDraw(CircuitDocument& document);
  ~CTxtDraw() override;

  // The text control; Edit with an edit record is the document's edit path.
  CTxtEdit& Edit() const;
  using CCTDraw::Edit;

  // Reading and writing the file.
  int WriteFile(const std::string& path) override;
  CIODraw* ReadFile() override;
  int GetTextLength() const override;
  void DeleteAllObjects();

  // After every edit of the text: the window is modified.
  void OnDocumentChanged();

  // Set at creation, cleared by the first successful load.
  bool newDocument = true;
  // The comment colour's font record (its colour slot colours the text after ";").
  FontSpec commentFontSpec;

 protected:
  void FindAgain() override;

 private:
  void ChooseFont();
  // A left press in probe mode: the node or part named by the word under the caret is plotted
  // by the analysis window that probes this circuit.
  void TextWindowProbeClick();
  // SPICE Text File to Binary Library: the window's .MODEL statements written as a model library
  // under a name the user chooses.
  void ConvertToLibrary();
};

class CTxtFrame : public CCTFrame {
 public:
  CTxtFrame();
  ~CTxtFrame() override;

  CTxtDraw& TextView() { return textView_; }
  void ShowMaximized() override;

  int textFrameState = 0;

 protected:
  void focusInEvent(QFocusEvent* event) override;

 private:
  CTxtDraw textView_;
};

// Makes a text circuit window titled with the path; null when it cannot be made.
CTxtFrame* CreateTextCircuitWindow(const std::string& path);
// Opens a text file in a window (or activates the window that shows it); null after a failure,
// `error` then holds 15055 (reported), or the silent failure's code with kOpenQuiet.
CTxtFrame* OpenTextWindowFile(const std::string& path, int flags, int& error);
// Reads the file the frame title names into the window: 0, or 15055 after reporting the error.
int LoadTextWindowFromFile(CTxtDraw& view);
// Writes the window's text to a file: 0, 15002 or 15055 (reported).
int SaveTextWindowToFile(CTxtDraw& view, const std::string& path);
// A new, untitled text circuit window with the next default name (File New's text kind).
CTxtFrame* NewTextCircuitWindow();
