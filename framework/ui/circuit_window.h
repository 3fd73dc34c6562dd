// The bases of the two circuit windows (schematic and text circuit): CCTFrame and CCTDraw. A
// circuit view owns the whole circuit of its window (its items, grid texts and text area), the
// text area's font with its undo, and is made current for an analysis of its circuit. This file also
// holds the four program-wide pointers that name the current circuit, and the record that asks a
// circuit window to show a place (FoundItem).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "circuit/circuit.h"
#include "circuit/circuit_clipboard.h"
#include "circuitfiles/circuit_document.h"
#include "core/font_spec.h"
#include "core/last_used.h"
#include "framework/ui/file_document.h"
#include "framework/ui/font_ui.h"
#include "netlist/sensitivity.h"

class AnalysisRunDriver;
class CCTDraw;
class CCTFrame;
class CircuitTextArea;
class CircuitTextAreaMaker;
struct GridTextItem;
struct SchematicItem;

// Commands of the circuit views.
constexpr int kCommandAddModelStatements = 17502;
constexpr int kCommandFind = 17213;
constexpr int kCommandFindAgainKey = 17215;
constexpr int kCommandFindAgain = 17216;
constexpr int kCommandReplace = 17217;
constexpr int kCommandZoomTextIn = 17504;
constexpr int kCommandZoomTextOut = 17505;
constexpr int kCommandKeywordHelp = 17805;

// The current circuit: the circuit view an analysis runs on (or whose netlist is built), its
// frame, its analysis plot frame and that frame's plot view.
extern CCTDraw* CurrentCircuitView;
extern CCTFrame* CurrentCircuitFrame;
extern CMDIFrame* CurrentAnalysisFrame;
extern CDraw* CurrentPlotView;
// Sets the four pointers to null and returns its argument.
int ClearCurrentCircuit(int value);

// The one-level undo copy an edit asks for before it changes the circuit.
enum class EditUndo {
  kKeep,      // no new copy: the last one stays, and Undo still undoes the edit before
  kView,      // the circuit's objects, the view's box, the text and its font (SaveViewForUndo)
  kObject,    // the one component or grid text the edit names (SaveUndoObject)
  kTextFont,  // the text area's font
  kValueLabel,  // the offset of the value label the edit names (a schematic's analysis values)
};

// What an edit changed, and so what follows from it.
enum class EditScope {
  // The circuit itself: its netlist and node numbers are built again, shown results go.
  kCircuit,
  // Settings saved with the circuit (display options, zoom, page names, fonts, analysis and plot
  // settings): the file is modified, the netlist stays.
  kSettings,
};

// One edit of a circuit window's document, as the edit path takes it.
struct CircuitEdit {
  EditUndo undo = EditUndo::kKeep;
  EditScope scope = EditScope::kCircuit;
  SchematicItem* item = nullptr;  // the object of EditUndo::kObject
  GridTextItem* text = nullptr;   // or the grid text
  int valueLabel = -1;            // the value label of EditUndo::kValueLabel
};

// The common edits: the circuit changed (its undo copy, if any, was kept when the gesture began);
// settings saved with the circuit changed; the circuit changes after a copy of the whole view.
inline constexpr CircuitEdit kEditCircuit{};
inline constexpr CircuitEdit kEditSettings{.scope = EditScope::kSettings};
inline constexpr CircuitEdit kEditWithViewUndo{.undo = EditUndo::kView};

// Kinds of place a FoundItem names.
constexpr int kFoundNothing = 0;
constexpr int kFoundComponent = 1;
constexpr int kFoundGridText = 2;
constexpr int kFoundTextPosition = 3;

struct FoundItem {
  int kind = kFoundNothing;
  SchematicItem* component = nullptr;
  GridTextItem* gridText = nullptr;
  int textPos = 0;
  CCTDraw* view = nullptr;  // the window that shows it, when open
  std::string path;         // else the circuit file to open
  int fileKind = 0;         // 1 schematic, 2 text
  // Text positions: scroll the line into view with the caret on it (set), or select the line
  // with its "+" continuation lines (clear).
  int selectLine = 0;
};

// The place a failed run or build leaves for its circuit window to show.
extern FoundItem PendingFoundItem;

// Shows the place the record names in its circuit window (opening the file through the document
// host when no window shows it), then clears the record. A record whose window has closed is cleared without effect.
void GoToFoundItem(FoundItem& item);

// A circuit window's frame owns its document: the circuit with its pages, the settings of its
// analyses and plots, the window data its file keeps and the file state. The view and the
// analysis windows reach the document through the frame's view (CCTDraw::Document).
class CCTFrame : public CIOFrame {
 public:
  CCTFrame();
  ~CCTFrame() override;

  CircuitDocument& Document() { return *document_; }

  // Sets the window text and keeps the file's name and extension in the view; a document with a
  // file path takes the new name as its path.
  void SetTitle(const std::string& title) override;
  CCTDraw* CircuitView() const;
  void ApplyNewCircuitDefaults();

  // Placements kept for the circuit editors.
  WindowPlacement placement2{};
  WindowPlacement placement3{};

 protected:
  // Ignored while the path-delay view is open, and for the current circuit's frame while an
  // analysis is set up; otherwise the file window's question to save changes.
  void closeEvent(QCloseEvent* event) override;

 private:
  // Made before the view and released after it: the view shows it to its end.
  std::unique_ptr<CircuitDocument> document_ = std::make_unique<CircuitDocument>();
};

class CCTDraw : public CIODraw {
 public:
  // The view shows the document its frame owns.
  // The view's text area is made by `textAreaMaker` (the circuit editors' text edit control).
  CCTDraw(CircuitDocument& document, const CircuitTextAreaMaker& textAreaMaker);
  ~CCTDraw() override;

  // ---- The circuit and its text area. The document holds the circuit with its analyses'
  // settings and window data as its file carries them; `circuit` names the document's circuit.
  CircuitDocument& Document() { return document_; }
  const CircuitDocument& Document() const { return document_; }
  Circuit& circuit;
  CircuitTextArea* textArea = nullptr;  // child 100 of the view
  std::string fileName;                 // name and extension of the circuit file
  FontSpec textFontSpec;
  FontSpec savedFontSpec;
  CFont2 textFont;
  std::optional<std::string> savedText;  // the text kept by SaveViewForUndo
  CLastUsed transferFunctions;           // the circuit's transfer-function settings
  // The input variables chosen in the sensitivity dialog; the circuit file does not keep them.
  std::vector<SensitivityVariable> sensitivityVariables;
  // The circuit's analysis plot window; null until the analysis windows exist.
  CMDIFrame* plotFrame = nullptr;

  // A run of the circuit's analysis ended and its values are in the engine state of `driver`
  // (its run context is current): a schematic takes them for its value displays. `probe`: the
  // run plotted probe waveforms.
  virtual void AnalysisRunEnded(AnalysisRunDriver& driver, int result, bool probe) {
    (void)driver;
    (void)result;
    (void)probe;
  }
  // A step of an animated run waits with the values of the point just accepted (the run's context
  // is current): a schematic shows them.
  virtual void AnimationStep(AnalysisRunDriver& driver) { (void)driver; }
  // An analysis of the circuit failed to start: a schematic stops showing the values of the run
  // before (currents, powers, conditions and node voltages), which no longer belong to it.
  virtual void ResetResultDisplays() {}

  // ---- Current circuit and analysis output.
  void MakeCurrent();
  void ClearCurrent() { ClearCurrentCircuit(0); }
  bool HasWindow() const { return frame != nullptr; }
  // The output file name of an analysis of the kind (0 transient, 1 AC, 2 DC, 3 digital; -1
  // none): the frame title with its extension replaced by the kind's letter ("TADF") and the
  // tail; with `keep_extension` the old extension's point becomes "_" so the extension stays
  // part of the name.
  std::string MakeAnalysisFileName(int kind, const std::string& tail, bool keep_extension) const;

  // The circuit takes the text area's text. The netlist build and the file writers read the
  // circuit, not the control, so this comes before either: without it, a run after typing would
  // simulate the text as it was last loaded or saved.
  void CommitTextArea();

  // ---- The edit path. Every change of the document goes through Edit: it takes the one-level
  // undo copy the edit asks for, applies the change, marks the document modified and tells the
  // views. A gesture that must keep its undo copy before it knows what it changes (a drag, an
  // open dialog) takes it with KeepForUndo and reports the change with Edit when it ends.
  void Edit(const CircuitEdit& edit, const std::function<void()>& change = {});
  void KeepForUndo(EditUndo undo) { KeepForUndo(CircuitEdit{.undo = undo}); }
  void KeepForUndo(EditUndo undo, SchematicItem* item) { KeepForUndo(CircuitEdit{.undo = undo, .item = item}); }
  void KeepForUndo(EditUndo undo, GridTextItem* text) { KeepForUndo(CircuitEdit{.undo = undo, .text = text}); }
  void KeepValueLabelForUndo(int label) { KeepForUndo(CircuitEdit{.undo = EditUndo::kValueLabel, .valueLabel = label}); }
  // The framework's document-changed slot (undo steps, graphic object dialogs): an edit of the
  // circuit whose undo copy was kept already.
  void MarkModified() final { Edit(kEditCircuit); }

  // ---- Focus and editing.
  bool HasInputFocus() const;
  bool IsEditable() const;
  virtual int GetTextLength() const;
  std::string GetSelectedText() const;

  // ---- The text font.
  void SetTextFont(const FontSpec* spec, bool redraw);
  void DeleteTextFont() { textFont.DeleteObject(); }
  // Applies a new text font; with `record_undo` the old one is kept for Undo (code 10).
  void ChangeTextFont(const FontSpec& spec, bool record_undo);
  // Zooms the text font one step in or out (kCommandZoomTextIn/Out), 2 to 72 pixels.
  virtual void ZoomText(int command);
  // Keyword help (Alt+F1, and a double click in the text in Help mode): a word of letters and
  // digits selected on one line opens the topic of that keyword; otherwise the caret's line opens
  // the topic of its statement or part.
  void ShowKeywordHelpAtCaret();
  // The help topic of a line of circuit text (a statement's, or a part line's kind's), when it
  // has one.
  void ShowStatementHelp(std::string_view line);
  void ChooseTextColor();

  void ApplyNewCircuitDefaults();

  // The background colour slot of the text area: the window's background; a schematic keeps
  // its own for its text page.
  virtual int TextAreaBackgroundSlot() const { return backgroundSlot; }

  // ---- Items.
  virtual GridTextItem* NewGridTextObject() { return circuit.NewGridTextObject(); }
  virtual SchematicItem* NewComponentObject() { return circuit.NewComponentObject(); }
  // Shows a found place (components and grid texts selected, a text position in the text area).
  virtual void ShowFoundItem(const FoundItem& item);

  // ---- Edit menu: the text versions work on the text area; a schematic whose focus is not in
  // its text area edits its objects.
  void EditCut(bool redraw) override;
  void EditCopy() override;
  void EditPaste() override;
  void EditClear() override;
  void EditSelectAll() override;
  void UpdateEditCommand(CommandState& state) override;
  // Undo of the whole view: the text area's text and font with the view (SaveTextForUndo), and
  // their exchange with the current ones (SwapTextUndo).
  void SaveViewForUndo() override;
  void SwapSavedView() override;
  void SaveTextForUndo();
  void SwapTextUndo();
  void ClearObjectMarks() override;
  bool UndoBlocked() const override;
  bool ObjectUndoAllowed() const override;
  void UndoAddedObjects() override;
  void RestoreDeletedObjects() override;
  int PasteAt(int dx, int dy, bool flag) override;
  void SwapUndoObject() override;
  void SwapTextFont() override;
  void SwapValueLabelOffset() override;
  bool TextUndo() override;
  // Remembers an item's state before it is edited (code 7).
  void SaveUndoObject(SchematicItem* item);
  void SaveUndoObject(GridTextItem* text);

  // The visible part of the circuit in grid units (left, top, width, height) and the position of
  // the next paste; a schematic view gives its active pane.
  virtual QRect VisibleGridArea() const;
  GridPoint pastePosition{1, 1};
  // The objects the last Clear or undone addition took out of the circuit.
  CircuitObjectLists undoLists;

 protected:
  // What follows from an edit of the circuit itself in this kind of window (the schematic drops
  // its netlist and shown results); the base does nothing more.
  virtual void CircuitEdited() {}
  // The one place the undo copy of an edit is taken.
  void KeepForUndo(const CircuitEdit& edit);
  void resizeEvent(QResizeEvent* event) override;
  // F3: while an analysis is set up, closes its window (not in probe mode); otherwise repeats
  // the last search, which the views that search their text provide.
  virtual void FindAgain();

 private:
  bool SchematicObjectMode() const;
  bool AnalysisActive() const;
  bool IsCurrentCircuit() const { return CurrentCircuitView == this; }
  void TextEditDone();
  void CopyClipboardText();
  void PasteClipboardText();
  // Moves the objects whose flags match the mask from the circuit into the undo lists (emptied
  // first); the number moved.
  int SaveSelectionToUndo(int mask);
  // Moves every object of the undo lists back into the circuit and forgets the undo state.
  void RestoreFromUndo();
  void OnTextAreaChanged();
  void FindInText(bool repeat);

  CircuitDocument& document_;
  // The saved copies of the object SaveUndoObject names.
  std::unique_ptr<SchematicItem> undoItemCopy_;
  std::unique_ptr<GridTextItem> undoGridText;
  // The dragged value label (found again by its part and kind: a run rebuilds the labels) and
  // the offset it had before the drag.
  struct KeptLabelOffset {
    const SchematicItem* item = nullptr;
    uint32_t kind = 0;
    int dx = 0;
    int dy = 0;
  } undoLabel_;
};

// The program's started first empty schematic window, cleared when that window goes.
extern CCTFrame* StartupCircuitWindow;
