// The component library editor: a modal dialog over the program-wide component libraries. The
// tool bar holds the file, component, group, clipboard, zoom and palette commands; the tree on
// the left shows every library file with its groups and components; on the right are the fields
// of the current component (name, shape, definition, counts, memo, palette, display flags) and
// its three placement areas: the PART and VALUE texts in the normal and the turned orientation,
// and the pins with their names.
//
// The editor changes the libraries in place. Closing asks "Save changes?" after any change: Yes
// writes every library file, No reads them all again; placed components of open schematics are
// bound again by name either way.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/ui/dialog_base.h"
#include "libraries/components/auto_macro_box.h"
#include "libraries/components/component_tree_drop.h"
#include "platform/ui/command_target.h"

class CMyTreeCtrl;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPainter;
class QToolBar;
class QTreeWidgetItem;
struct ComponentGroup;
struct LibraryComponent;
struct SchematicItem;
struct TEXTEDIT;

constexpr int kComponentEditorCommand = 17306;
constexpr int kComponentEditorLargeTemplate = 17307;

// Control ids.
constexpr int kCompNameLabel = 12300;
constexpr int kCompNameEdit = 12301;
constexpr int kCompShapeList = 12302;
constexpr int kCompDefinitionList = 12303;
constexpr int kCompTotalLabel = 12304;
constexpr int kCompFirstCountLabel = 12305;
constexpr int kCompFirstCountEdit = 12306;
constexpr int kCompSecondCountLabel = 12307;
constexpr int kCompSecondCountEdit = 12308;
constexpr int kCompTree = 12309;
constexpr int kCompPaletteList = 12315;
constexpr int kCompModelIsName = 12317;
constexpr int kCompShowPart = 12318;
constexpr int kCompShowValue = 12319;
constexpr int kCompShowModel = 12320;
constexpr int kCompMemoEdit = 12327;
constexpr int kCompTextArea = 12328;
constexpr int kCompTurnedTextArea = 12329;
constexpr int kCompPinArea = 12330;
constexpr int kCompShowPinText = 12331;

// Commands.
constexpr int kCompAddComponent = 12311;
constexpr int kCompAddGroup = 12312;
constexpr int kCompDelete = 12313;
constexpr int kCompMerge = 12314;
constexpr int kCompCopy = 12324;
constexpr int kCompPaste = 12325;
constexpr int kCompZoomOut = 12332;
constexpr int kCompZoomIn = 12333;
constexpr int kCompOpenFile = 12340;
constexpr int kCompNewFile = 12341;
constexpr int kCompClearPalettes = 12342;

class CCompEditDlg : public CDialog2, public CommandTarget {
 public:
  explicit CCompEditDlg(QWidget* parent);
  ~CCompEditDlg() override;

  bool OnInitDialog() override;
  void OnOK() override { Finish(); }
  void OnCancel() override { Finish(); }

  bool OnCommand(int id);
  void RebuildTree(bool select);
  void ShowCurrent();
  void AddLibraryFile(const std::string& path, int mode);
  void AddComponent(bool show);
  void AddGroup();
  void DeleteSelection();
  // Merge: a component library file chosen by the user joins the library of the selection.
  void MergeLibraryFile();
  // Delete on a library's root: the library leaves the list of component libraries.
  void RemoveLibraryFromList(ComponentGroup& root);
  void DropItem(TreeEntry dragged, TreeEntry target, bool copy, bool into);
  // Closes the editor as OK, Cancel and the close box do; false when the user cancelled.
  bool Finish();

  CMyTreeCtrl& Tree() const { return *tree_; }
  QToolBar& ToolBar() const { return *tool_bar_; }
  QWidget& PlacementArea(int id) const;
  std::string StatusText() const;

  // The placement areas (drawn by the dialog, clicked through it).
  void DrawPlacementArea(int id, QPainter& painter);
  // One area drawn again after a mouse edit changed what it shows.
  void RedrawPlacementArea(int id);
  QPoint PlacementAreaOrigin(int id) const;
  void OnPlacementClick(int id, QPoint point, bool double_click);
  void OnPlacementDrag(int id, QPoint point, Qt::MouseButtons buttons);
  void OnPlacementButtonUp(int id);
  void OnPlacementRightDown(int id, QPoint point);

  LibraryComponent* currentComponent = nullptr;
  ComponentGroup* CurrentGroup = nullptr;
  bool Modified = false;
  bool Rebuilding = false;
  std::string LastShownName;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void MapCommands();
  void FillLists();
  void UpdateButtons();
  void SetStatus(const std::string& text);
  void OnTreeSelection();
  void OnNameEdited();
  void OnShapeChosen();
  void OnDefinitionChosen();
  void OnFirstCountEdited();
  void OnSecondCountEdited();
  void OnMemoEdited();
  void OnPaletteChosen();
  void OnFlagClicked(int id, uint16_t flag);
  void CommitFields();
  void OpenLibraryFile();
  void Copy();
  void Paste();
  void ClearPalettes();
  void ShowComponentControls(bool shown);
  void MarkComponentsInUse(bool mark);
  void RebindPlacedComponents(int mode);
  std::vector<SchematicItem*> PlacedItems() const;
  QTreeWidgetItem* ItemOf(const void* entry) const;
  // Appends the group's components under its item, unless they are there already.
  void InsertGroupComponents(QTreeWidgetItem& item, ComponentGroup& group);
  void PlaceAreaText(int id, QPoint p);
  void PreparePinDialog(TEXTEDIT& edit, int pin);
  void PinNameDialog(int pin, int grid_x, int grid_y);
  void DrawPlacementAreas();

  QToolBar* tool_bar_ = nullptr;
  CMyTreeCtrl* tree_ = nullptr;
  QLabel* name_label_ = nullptr;
  QLineEdit* name_edit_ = nullptr;
  QComboBox* shape_list_ = nullptr;
  QComboBox* definition_list_ = nullptr;
  QLabel* total_label_ = nullptr;
  QLabel* first_label_ = nullptr;
  QLineEdit* first_edit_ = nullptr;
  QLabel* second_label_ = nullptr;
  QLineEdit* second_edit_ = nullptr;
  QLineEdit* memo_edit_ = nullptr;
  QComboBox* palette_list_ = nullptr;
  std::vector<std::pair<QCheckBox*, uint16_t>> flag_boxes_;
  std::vector<QWidget*> component_controls_;
  QWidget* areas_[3] = {};
  QLabel* status_ = nullptr;
  // The library name of each placed component, recorded when the editor opened.
  std::vector<std::pair<SchematicItem*, std::string>> placed_names_;
  QPoint last_point_;
  QPoint pan_start_;
  bool pan_in_pin_area_ = false;
  bool ResizingBox = false;
  std::unique_ptr<AutoMacroBoxDrag> box_drag_;  // the AutoMacro box being resized
  bool filling_ = false;
  bool closed_ = false;
};

// The command of the main window: runs the component editor modally.
void RunComponentEditor(QWidget* parent);
