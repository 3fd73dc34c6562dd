// The shape editor: a modal dialog over the loaded shape library files. Its left column holds the
// file combo, the current shape's name, the list of the file's shapes and the Add, Delete, Revert,
// Editor, Close and Help buttons; the tool bar above holds the file commands, the editing
// commands and the drawing modes; the drawing area with its scroll bars fills the rest.
//
// Every command (tool bar, buttons, the drawing area's keys) comes through OnCommand, which first
// finishes a polygon being drawn. The editor's working state is program-wide (ShapeEditor()).
#pragma once

#include <string>

#include "framework/ui/dialog_base.h"
#include "platform/ui/command_target.h"

class CShapeDraw;
class QComboBox;
class QLabel;
class QListWidget;
class QScrollBar;
class QToolBar;
struct Shape;
struct ShapeObject;

constexpr int kShapeEditorTemplate = 17309;
constexpr int kShapeAutoScrollTimer = 5678;

// Control ids.
constexpr int kShapeNameEdit = 12101;
constexpr int kShapeList = 12104;
constexpr int kShapeVerticalBar = 12105;
constexpr int kShapeHorizontalBar = 12106;
constexpr int kShapeDrawArea = 12107;
constexpr int kShapeAdd = 12113;
constexpr int kShapeDelete = 12114;
constexpr int kShapeEditorButton = 12115;
constexpr int kShapeRevert = 12116;
constexpr int kShapeFileCombo = 12117;
constexpr int kShapeClose = 23;

class CShapeEditDlg : public CDialog2, public CommandTarget {
 public:
  explicit CShapeEditDlg(QWidget* parent);
  ~CShapeEditDlg() override;

  bool OnInitDialog() override;
  void OnOK() override { CloseEditor(); }
  void OnCancel() override { CloseEditor(); }

  // Runs a command of the editor when its state allows it; true when it ran.
  bool OnCommand(int id);
  // Enables and checks the tool bar's buttons and the buttons of the column.
  void UpdateControls();
  // The cursor readout in the status bar ("x=%d", "y=%d" in units).
  void ShowReadout(int x, int y);
  // Marks the current shape modified (Revert becomes available).
  void MarkModified();
  // Runs the Object Editor from an object (null: the first); true when it changed anything.
  bool RunObjectEditor(ShapeObject* start);
  // The drawing area's command when the Space key toggles the mode.
  void ToggleSelectMode();
  // Sets the drawing mode by its index in the mode table.
  void SetMode(int index);

  CShapeDraw& Area() const { return *area_; }
  QToolBar& ToolBar() const { return *tool_bar_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  // The status line's hint for the control under the mouse.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  void BuildControls();
  void MapCommands();
  void FillShapeFileCombo();
  void FillShapeList();
  void MakeCurrent(Shape* shape, bool take_copy);
  void SelectListEntry();
  void OnFileChosen(int index);
  void OnShapeChosen();
  void OnNameEdited();
  void AddShape(const std::string& suggested);
  void DeleteShape();
  void NewFile();
  void OpenFile();
  void SaveFile();
  void CloseShapeFile();
  void ShowFile(int index);
  void Paste();
  void Repaint();
  void CloseEditor();

  QToolBar* tool_bar_ = nullptr;
  QComboBox* file_combo_ = nullptr;
  QWidget* name_edit_ = nullptr;
  QListWidget* shape_list_ = nullptr;
  CShapeDraw* area_ = nullptr;
  QScrollBar* horizontal_ = nullptr;
  QScrollBar* vertical_ = nullptr;
  QLabel* readout_x_ = nullptr;
  QLabel* readout_y_ = nullptr;
  QLabel* hint_ = nullptr;
  int timer_ = 0;
  bool filling_ = false;
  bool closed_ = false;
};

// The command of the main window: runs the shape editor modally.
void RunShapeEditor(QWidget* parent);
