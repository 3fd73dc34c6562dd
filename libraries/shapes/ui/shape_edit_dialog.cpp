/*
 * Runs the shape editor's modal window around state that lives outside it: the current shape, its
 * working objects, the mode and the modified flags belong to ShapeEditor(), the open files to
 * ShapeFiles(). Tool bar actions and push buttons go through OnCommand, which finishes a polygon
 * being drawn, runs the handler set up in MapCommands and then refreshes the buttons. Changing the
 * shape goes through MakeCurrent, changing the file through ShowFile, which ends in MakeCurrent or
 * in adding a first shape. While filling_ is set, the handlers for the file combo, shape list and
 * name field ignore the signals caused by filling those widgets.
 */
#include "libraries/shapes/ui/shape_edit_dialog.h"

#include <algorithm>
#include <array>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "circuit/shape_geometry.h"
#include "circuit/shape_library.h"
#include "circuit/shape_library_file.h"
#include "circuit/shape_selection.h"
#include "core/file_names.h"
#include "framework/ui/document_window.h"
#include "core/message_buttons.h"
#include "core/show_message.h"
#include "core/string_table.h"
#include "framework/toolbar_buttons.h"
#include "framework/ui/button_glyphs.h"
#include "framework/ui/file_dialogs.h"
#include "framework/ui/font_ui.h"
#include "framework/ui/input_dialogs.h"
#include "framework/ui/window_list.h"
#include "libraries/shapes/shape_edit_commands.h"
#include "libraries/shapes/shape_edit_modes.h"
#include "libraries/shapes/shape_editor_files.h"
#include "libraries/shapes/shape_editor_state.h"
#include "libraries/shapes/shape_records.h"
#include "libraries/shapes/ui/object_edit_dialog.h"
#include "libraries/shapes/ui/shape_draw_area.h"
#include "libraries/shapes/ui/shape_small_dialogs.h"
#include "platform/ui/control_ids.h"

namespace {

// The tool bar, left to right; 0 is a separator.
constexpr std::array<int, 49> kToolBar{
    12118, 12119, 12121, 12120, 0,     17200, 17201, 17202, 17203, 17204, 17205, 0,     17561,
    17590, 17568, 17569, 17567, 17570, 17591, 17566, 17586, 17588, 17589, 17592, 17593, 17594,
    17595, 17596, 0,     17873, 17874, 0,     17409, 12110, 0,     17505, 17504, 0,     17597,
    17598, 0,     17599, 0,     17452, 0,     17210, 17211, 17209, 17208};

constexpr int kCommandRemoveFile = 12120;
constexpr int kCommandSaveFile = 12121;
constexpr int kCommandSelectModeKey = 17313;
constexpr int kCommandToggleMode = 17672;
constexpr int kCommandGrid = 17409;
constexpr int kCommandGridSnap = 12110;
constexpr int kCommandZoomIn = 17504;
constexpr int kCommandZoomOut = 17505;
constexpr int kCommandScrollStart = 17632;
constexpr int kCommandShapeScrollEnd = 17633;
constexpr int kCommandToFront = 17597;
constexpr int kCommandToBack = 17598;
constexpr int kCommandNextObject = 17599;
constexpr int kCommandFont = 17452;
constexpr int kStyleOkCancelQuestion = 0x21;
// Converted to a font height in OnInitDialog, and used only while the default font still has
// height 0.
constexpr int kDefaultTextPoints = 8;
constexpr int kCloseHintId = 12111;

// The buttons whose pictures are those of other commands.
int ImageCommand(int command) {
  switch (command) {
    case kCommandNewShapeFile: return 11400;
    case kCommandOpenShapeFile: return 57601;
    case kCommandSaveFile: return 57603;
    default: return command;
  }
}

// The four file commands have fixed texts. For the others a non-negative index from
// ShapeEditModeOfCommand means a drawing mode, whose table entry holds the text; the rest come
// from ToolTipText.
std::string ToolTipOf(int command) {
  switch (command) {
    case kCommandNewShapeFile: return "New File";
    case kCommandOpenShapeFile: return "Open File";
    case kCommandSaveFile: return "Save File";
    case kCommandRemoveFile: return "Remove File";
    default: {
      const int mode = ShapeEditModeOfCommand(command);
      if (mode >= 0) return ShapeEditModes()[static_cast<size_t>(mode)].tooltip;
      return ToolTipText(command);
    }
  }
}

bool HasShape() { return ShapeEditor().currentShape != nullptr; }

// Walks the object list on each call, as the selection is a flag on each object and no count is
// kept. It stops at the first selected object.
bool HasSelection() {
  if (!HasShape()) return false;
  for (const ShapeObject* o = ShapeEditor().objects.head; o != nullptr; o = o->next) {
    if ((o->flags & kShapeObjectSelected) != 0) return true;
  }
  return false;
}

// The list entries carry their Shape as a plain pointer, put there by FillShapeList. The entry
// doesn't own it, so the list has to be refilled after a shape is removed. A null item gives null,
// which DeleteShape relies on when the list has become empty.
Shape* ShapeOfItem(const QListWidgetItem* item) {
  return item == nullptr ? nullptr : static_cast<Shape*>(item->data(Qt::UserRole).value<void*>());
}

}  // namespace

CShapeEditDlg::CShapeEditDlg(QWidget* parent) : CDialog2(kShapeEditorTemplate, nullptr, parent) {
  setWindowTitle("Shape Editor");
  BuildControls();
  MapCommands();
}

CShapeEditDlg::~CShapeEditDlg() = default;

// Builds the widgets first and connects their signals last, so that no handler runs before the
// widgets it uses exist. Controls that other code looks up through Control(id) get their number
// from SetControlId.
void CShapeEditDlg::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  tool_bar_ = new QToolBar(this);
  tool_bar_->setIconSize(QSize(16, 15));
  const QColor ink = palette().color(QPalette::ButtonText);
  for (int command : kToolBar) {
    if (command == 0) {
      tool_bar_->addSeparator();
      continue;
    }
    QAction* action = tool_bar_->addAction(ButtonIcon(ImageCommand(command), ink), QString::fromStdString(ToolTipOf(command)));
    // UpdateControls reads the command back from here. Separators have no data, which reads as 0,
    // and are skipped there.
    action->setData(command);
    action->setToolTip(QString::fromStdString(ToolTipOf(command)));
    connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
  }
  layout->addWidget(tool_bar_);

  auto* body = new QHBoxLayout;
  body->setContentsMargins(4, 4, 0, 0);
  body->setSpacing(4);
  auto* column = new QVBoxLayout;
  file_combo_ = new QComboBox(this);
  SetControlId(*file_combo_, kShapeFileCombo);
  auto* name = new QLineEdit(this);
  name->setMaxLength(static_cast<int>(kMaxShapeNameLength));
  SetControlId(*name, kShapeNameEdit);
  name_edit_ = name;
  shape_list_ = new QListWidget(this);
  SetControlId(*shape_list_, kShapeList);
  // Rows are ordered by text, not by the file's order, so a row number says nothing about a
  // shape's place in the file. SelectListEntry therefore looks for the pointer.
  shape_list_->setSortingEnabled(true);
  column->addWidget(file_combo_);
  column->addWidget(name_edit_);
  column->addWidget(shape_list_, 1);
  const std::array<std::pair<int, const char*>, 6> buttons{{{kShapeAdd, "&Add"},
                                                            {kShapeDelete, "&Delete"},
                                                            {kShapeRevert, "Revert"},
                                                            {kShapeEditorButton, "Editor"},
                                                            {kShapeClose, "&Close"},
                                                            {kIdHelp, "&Help..."}}};
  // Two buttons to a line: Add and Delete, Revert and Editor, Close and Help. The inner loop takes
  // two entries without testing the end, so the array must keep an even size.
  for (size_t row = 0; row < buttons.size(); row += 2) {
    auto* line = new QHBoxLayout;
    for (size_t i = row; i < row + 2; ++i) {
      auto* button = new QPushButton(buttons[i].second, this);
      // A Qt dialog may otherwise let Enter in the name field click one of these buttons.
      button->setAutoDefault(false);
      SetControlId(*button, buttons[i].first);
      const int id = buttons[i].first;
      connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
      line->addWidget(button);
    }
    column->addLayout(line);
  }
  auto* column_widget = new QWidget(this);
  column_widget->setLayout(column);
  column_widget->setFixedWidth(150);
  body->addWidget(column_widget);

  auto* grid = new QGridLayout;
  grid->setSpacing(0);
  horizontal_ = new QScrollBar(Qt::Horizontal, this);
  SetControlId(*horizontal_, kShapeHorizontalBar);
  vertical_ = new QScrollBar(Qt::Vertical, this);
  SetControlId(*vertical_, kShapeVerticalBar);
  // The area keeps references to both bars, so they must be created before it.
  area_ = new CShapeDraw(*this, *horizontal_, *vertical_);
  grid->addWidget(area_, 0, 0);
  grid->addWidget(vertical_, 0, 1);
  grid->addWidget(horizontal_, 1, 0);
  body->addLayout(grid, 1);
  layout->addLayout(body, 1);

  auto* status = new QHBoxLayout;
  status->setContentsMargins(4, 2, 4, 2);
  hint_ = new QLabel(this);
  readout_x_ = new QLabel(this);
  readout_y_ = new QLabel(this);
  readout_x_->setFixedWidth(50);
  readout_y_->setFixedWidth(50);
  status->addWidget(hint_, 1);
  status->addWidget(readout_x_);
  status->addWidget(readout_y_);
  layout->addLayout(status);

  // eventFilter tells these three apart by pointer and treats anything that is neither the area
  // nor the combo as the Close button. Another watched widget needs a branch of its own there.
  area_->installEventFilter(this);
  file_combo_->installEventFilter(this);
  Control(kShapeClose)->installEventFilter(this);

  // actionTriggered comes from the user's actions on a bar and not from setValue, so a bar moved
  // by the program doesn't call back into the area.
  connect(horizontal_, &QScrollBar::actionTriggered, this, [this](int action) { area_->OnScrollAction(*horizontal_, action); });
  connect(vertical_, &QScrollBar::actionTriggered, this, [this](int action) { area_->OnScrollAction(*vertical_, action); });
  connect(file_combo_, &QComboBox::currentIndexChanged, this, [this](int index) { OnFileChosen(index); });
  connect(shape_list_, &QListWidget::currentItemChanged, this, [this] { OnShapeChosen(); });
  connect(name, &QLineEdit::textEdited, this, [this] { OnNameEdited(); });
  // textEdited reports typing only. This second signal also comes when the field loses the focus,
  // which is when OnNameEdited puts the old name back into an emptied field.
  connect(name, &QLineEdit::editingFinished, this, [this] { OnNameEdited(); });
}

// Pairs each command with its action and, where needed, with a function that sets its enabled and
// checked state. UpdateControls asks for those states again after each command, so they are
// computed from ShapeEditor() and not stored.
void CShapeEditDlg::MapCommands() {
  auto shape = [](CommandState& state) { state.Enable(HasShape()); };
  auto selection = [](CommandState& state) { state.Enable(HasSelection()); };
  MapCommand(kCommandNewShapeFile, [this](int) { NewFile(); });
  MapCommand(kCommandOpenShapeFile, [this](int) { OpenFile(); });
  MapCommand(kCommandSaveFile, [this](int) { SaveFile(); });
  MapUpdate(kCommandSaveFile, shape);
  MapCommand(kCommandRemoveFile, [this](int) { CloseShapeFile(); });
  MapCommand(kShapeAdd, [this](int) { AddShape(""); });
  MapCommand(kShapeDelete, [this](int) { DeleteShape(); });
  MapUpdate(kShapeDelete, shape);
  MapCommand(kShapeEditorButton, [this](int) {
    // Null opens the object editor without a starting object. The shape is marked modified only
    // when the dialog reports a change.
    if (RunObjectEditor(nullptr)) {
      MarkModified();
      Repaint();
    }
  });
  MapUpdate(kShapeEditorButton, shape);
  MapCommand(kShapeRevert, [this](int) {
    RevertCurrentShape();
    area_->LayOut(true);
  });
  MapUpdate(kShapeRevert, [](CommandState& state) { state.Enable(HasShape() && ShapeEditor().modified); });
  MapCommand(kShapeClose, [this](int) { CloseEditor(); });
  MapCommand(kIdHelp, [this](int) { OnHelp(); });

  MapCommand(kCommandUndo, [this](int) {
    if (UndoShapeEdit()) Repaint();
  });
  MapUpdate(kCommandUndo, [](CommandState& state) { state.Enable(ShapeEditor().undo != ShapeUndo::kNone); });
  MapCommand(kCommandCut, [this](int) {
    if (CutShapeObjects()) Repaint();
  });
  MapUpdate(kCommandCut, selection);
  MapCommand(kCommandCopy, [](int) { CopyShapeObjects(); });
  MapUpdate(kCommandCopy, selection);
  MapCommand(kCommandPaste, [this](int) { Paste(); });
  MapUpdate(kCommandPaste, [](CommandState& state) { state.Enable(HasShape() && ShapeEditor().clipboard.head != nullptr); });
  MapCommand(kCommandClear, [this](int) {
    if (ClearShapeObjects()) Repaint();
  });
  MapUpdate(kCommandClear, selection);
  MapCommand(kCommandSelectAll, [this](int) {
    SelectAllShapeObjects();
    Repaint();
  });
  MapUpdate(kCommandSelectAll, shape);

  for (const ShapeEditMode& mode : ShapeEditModes()) {
    // The index is captured by value, so each button sets its own mode. As the check compares it
    // with the one current mode, the buttons behave like a radio group.
    const int index = ShapeEditModeOfCommand(mode.command);
    MapCommand(mode.command, [this, index](int) { SetMode(index); });
    MapUpdate(mode.command, [index](CommandState& state) {
      state.Enable(HasShape());
      state.SetCheck(ShapeEditor().mode == index);
    });
  }
  MapCommand(kCommandSelectModeKey, [this](int) { SetMode(kShapeModeSelect); });
  MapCommand(kCommandToggleMode, [this](int) { ToggleSelectMode(); });

  for (int pattern : {kPatternTransparent, kPatternSolid}) {
    MapCommand(pattern, [this, pattern](int) {
      if (SetShapePattern(pattern)) {
        MarkModified();
        Repaint();
      }
    });
    MapUpdate(pattern, [pattern](CommandState& state) {
      state.Enable(HasShape());
      state.SetCheck(ShapeEditor().pattern == pattern);
    });
  }
  MapCommand(kCommandGrid, [this](int) {
    ShapeEditor().viewFlags ^= kViewGrid;
    Repaint();
  });
  MapUpdate(kCommandGrid, [](CommandState& state) {
    // Below zoom 1 the grid button is disabled and shown unchecked, but kViewGrid keeps its value,
    // so the check comes back when the user zooms in again.
    state.Enable(ShapeEditorZoom >= 1.0);
    state.SetCheck((ShapeEditor().viewFlags & kViewGrid) != 0 && ShapeEditorZoom >= 1.0);
  });
  MapCommand(kCommandGridSnap, [](int) { ShapeEditor().viewFlags ^= kViewGridSnap; });
  MapUpdate(kCommandGridSnap, [](CommandState& state) { state.SetCheck((ShapeEditor().viewFlags & kViewGridSnap) != 0); });
  // Each step doubles or halves the zoom: from 1 it goes up through 2 and 4 to 8, or down to 0.5.
  // The range is kept by the two state functions, not by the handlers, so a change of the limits
  // belongs there.
  MapCommand(kCommandZoomIn, [this](int) {
    ShapeEditorZoom *= 2.0;
    area_->LayOut(false);
  });
  MapUpdate(kCommandZoomIn, [](CommandState& state) { state.Enable(HasShape() && ShapeEditorZoom < 8.0); });
  MapCommand(kCommandZoomOut, [this](int) {
    ShapeEditorZoom /= 2.0;
    area_->LayOut(false);
  });
  MapUpdate(kCommandZoomOut, [](CommandState& state) { state.Enable(HasShape() && ShapeEditorZoom > 0.5); });
  MapCommand(kCommandScrollStart, [this](int) { area_->ScrollToStart(); });
  MapCommand(kCommandShapeScrollEnd, [this](int) { area_->ScrollToEnd(); });
  MapCommand(kCommandToFront, [this](int) {
    if (BringShapeObjectToFront()) Repaint();
  });
  MapUpdate(kCommandToFront, selection);
  MapCommand(kCommandToBack, [this](int) {
    if (SendShapeObjectToBack()) Repaint();
  });
  MapUpdate(kCommandToBack, selection);
  MapCommand(kCommandNextObject, [this](int) {
    if (SelectNextShapeObject()) Repaint();
  });
  MapUpdate(kCommandNextObject, shape);
  MapCommand(kCommandFont, [this](int) {
    ShapeEditorState& s = ShapeEditor();
    // The font dialog starts from the first selected text's font, or from the default font when no
    // text is selected. Cancelling returns before anything is changed.
    FontSpec font = s.defaultFont;
    for (const ShapeObject* o = s.objects.head; o != nullptr; o = o->next) {
      if (o->kind == kShapeText && (o->flags & kShapeObjectSelected) != 0) {
        font = TextRecordFont(o->data);
        break;
      }
    }
    if (!ChooseFontForSpec(this, font)) return;
    bool changed = false;
    for (ShapeObject* o = s.objects.head; o != nullptr; o = o->next) {
      if (o->kind != kShapeText || (o->flags & kShapeObjectSelected) == 0) continue;
      SetTextRecordFont(*o, font);
      // The text's extent depends on its font, so it is measured again before the repaint.
      MeasureTextObject(*o);
      changed = true;
    }
    s.defaultFont = font;
    s.modified = true;
    if (changed) Repaint();
  });
  MapUpdate(kCommandFont, selection);
  for (int command : {kCommandRotate, kCommandFlipX, kCommandFlipY}) {
    MapCommand(command, [this, command](int) {
      if (OrientSelectedShapeObjects(command)) Repaint();
    });
    MapUpdate(command, selection);
  }
  MapCommand(kCommandMirror, [this](int) {
    CMirrorDlg dialog(this);
    if (dialog.DoModal() != kIdOk) return;
    if (MirrorSelectedShapeObjects(dialog.Horizontal())) Repaint();
  });
  MapUpdate(kCommandMirror, selection);
}

// Sets up a fresh session: window size, cleared flags, files, then the shape to show. The files
// must be opened before the combo and the list are filled from them.
bool CShapeEditDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  const QRect work = GetWorkArea();
  // Fills the work area up to a right edge of 1024 and a bottom edge of 740, but at least 640 by
  // 480. A 1920 by 1080 work area at the origin gives 1024 by 740; an 800 by 600 one gives 799 by
  // 575, because QRect's right and bottom are one less than left plus width and top plus height.
  const int right = std::min(work.right(), 1024);
  const int bottom = std::min(work.bottom() - 24, 740);
  setGeometry(work.left(), work.top(), std::max(640, right - work.left()), std::max(480, bottom - work.top()));
  ShapeEditorState& s = ShapeEditor();
  s.modified = false;
  s.fileChanged = false;
  s.savedCopy = Shape{};
  if (s.defaultFont.height == 0) s.defaultFont.height = static_cast<int16_t>(PointsToFontHeight(kDefaultTextPoints));
  s.mode = kShapeModeSelect;
  // No mode to go back to yet, so ToggleSelectMode does nothing until another mode has been
  // chosen.
  s.previousMode = -1;
  OpenShapeFileInEditor();
  FillShapeFileCombo();
  ShapeFile* file = CurrentEditorFile();
  Shape* shape = nullptr;
  if (file != nullptr) {
    // The shape shown last stays current when it still belongs to the file.
    for (Shape* candidate = file->shapes.head; candidate != nullptr; candidate = candidate->next) {
      // Only the addresses are compared; the remembered pointer is not read, so one that no longer
      // belongs to this file is simply not found.
      if (candidate == s.currentShape) shape = candidate;
    }
    // Next choice is the shape whose name the file remembers, then the file's first one. If all
    // three fail the file has no shapes, and one called "Blank" is added below.
    if (shape == nullptr) shape = FindEditableShape(*file, file->currentShapeName);
    if (shape == nullptr) shape = file->shapes.head;
  }
  s.currentShape = nullptr;
  FreeShapeObjects(s.objects);
  FillShapeList();
  if (file != nullptr && shape == nullptr) {
    AddShape("Blank");
  } else {
    MakeCurrent(shape, true);
  }
  // Two ticks a second drive the area's auto-scroll through timerEvent.
  timer_ = startTimer(500);
  area_->setFocus();
  UpdateControls();
  return false;
}

bool CShapeEditDlg::OnCommand(int id) {
  // Done before the command runs, so that Undo, Cut or a change of mode finds the polygon as a
  // finished object and not as loose points.
  area_->FinishPolygonObject();
  const bool ran = ExecuteCommand(*this, id);
  // After a successful close the dialog has ended and its controls are left alone. When the user
  // cancels the closing, closed_ is still false and the normal refresh follows.
  if (closed_) return ran;
  // The area takes the focus back so that it gets the keys again. Adding a shape and toggling the
  // mode leave the focus where it is.
  if (id != kShapeAdd && id != kCommandToggleMode) area_->setFocus();
  UpdateControls();
  return ran;
}

void CShapeEditDlg::UpdateControls() {
  for (QAction* action : tool_bar_->actions()) {
    const int command = action->data().toInt();
    if (command == 0) continue;
    const CommandState state = QueryCommandState(*this, command);
    action->setEnabled(state.enabled);
    // setChecked has no effect on an action that isn't checkable. A checkable action also flips
    // itself when clicked, so the next line sets it back to the real state; that emits toggled and
    // not triggered, so OnCommand isn't called again.
    action->setCheckable(true);
    action->setChecked(state.checked);
  }
  for (int id : {kShapeDelete, kShapeRevert, kShapeEditorButton}) {
    if (QWidget* button = Control(id)) button->setEnabled(QueryCommandState(*this, id).enabled);
  }
  name_edit_->setEnabled(HasShape());
}

void CShapeEditDlg::ShowReadout(int x, int y) {
  readout_x_->setText(QString("x=%1").arg(x));
  readout_y_->setText(QString("y=%1").arg(y));
}

// Changes the hint when the mouse enters a watched widget. The event is only observed: the base
// class still decides whether it goes on to the widget.
bool CShapeEditDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter) {
    std::string hint;
    if (watched == area_) {
      hint = StringText(kShapeDrawArea);
    } else if (watched == file_combo_) {
      if (const ShapeFile* file = CurrentEditorFile()) hint = "Current Shape File:" + file->fileName;
    } else {
      hint = StringText(kCloseHintId);
    }
    hint_->setText(QString::fromStdString(hint));
    if (watched != area_) {
      readout_x_->clear();
      readout_y_->clear();
    }
  }
  return CDialog2::eventFilter(watched, event);
}

void CShapeEditDlg::MarkModified() {
  ShapeEditor().modified = true;
  UpdateControls();
}

void CShapeEditDlg::SetMode(int index) {
  ShapeEditorState& s = ShapeEditor();
  if (index < 0) return;
  // Choosing the current mode again must not overwrite the remembered one, or ToggleSelectMode
  // would lose the mode to return to.
  if (index != s.mode) s.previousMode = s.mode;
  s.mode = index;
  UpdateControls();
}

// Switches between Select and the mode used before it. From a drawing mode the first call goes to
// Select and remembers that mode, the second returns to it, and the third is back in Select.
void CShapeEditDlg::ToggleSelectMode() {
  ShapeEditorState& s = ShapeEditor();
  if (s.mode != kShapeModeSelect) {
    SetMode(kShapeModeSelect);
  } else if (s.previousMode >= 0) {
    SetMode(s.previousMode);
  }
}

bool CShapeEditDlg::RunObjectEditor(ShapeObject* start) {
  if (!HasShape()) return false;
  CObjectEditDlg dialog(this, start);
  dialog.DoModal();
  return dialog.Changed();
}

void CShapeEditDlg::Repaint() { area_->Repaint(); }

void CShapeEditDlg::timerEvent(QTimerEvent* event) {
  if (event->timerId() == timer_) area_->AutoScrollTick();
}

// The files and the shape list.

void CShapeEditDlg::FillShapeFileCombo() {
  // clear, addItem and setCurrentIndex can all emit currentIndexChanged, which would otherwise
  // reach OnFileChosen and ask about saving. The items stay in the order of ShapeFiles(), because
  // the combo's index is used directly as the file index.
  filling_ = true;
  file_combo_->clear();
  for (const auto& file : ShapeFiles()) file_combo_->addItem(QString::fromStdString(PathFileTitle(file->fileName)));
  file_combo_->setCurrentIndex(CurrentShapeFileIndex());
  filling_ = false;
}

void CShapeEditDlg::FillShapeList() {
  // Clearing the list changes its current item, so OnShapeChosen is held off. Nothing is selected
  // afterwards: callers go on to SelectListEntry or MakeCurrent.
  filling_ = true;
  shape_list_->setUpdatesEnabled(false);
  shape_list_->clear();
  if (ShapeFile* file = CurrentEditorFile()) {
    MarkUsedShapes(*file);
    for (Shape* s = file->shapes.head; s != nullptr; s = s->next) {
      auto* item = new QListWidgetItem(QString::fromStdString(ShapeListText(*s)), shape_list_);
      item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(s)));
    }
  }
  shape_list_->setUpdatesEnabled(true);
  filling_ = false;
}

void CShapeEditDlg::SelectListEntry() {
  filling_ = true;
  const Shape* current = ShapeEditor().currentShape;
  // Deselects first, so that no row stays current when the shape isn't in the list or there is
  // none.
  shape_list_->setCurrentRow(-1);
  for (int row = 0; row < shape_list_->count(); ++row) {
    if (ShapeOfItem(shape_list_->item(row)) == current) shape_list_->setCurrentRow(row);
  }
  filling_ = false;
}

// Makes a shape the one being edited and brings the name, list, area and buttons into line with
// it. Null is allowed: the name is blanked and the shape's controls are disabled.
void CShapeEditDlg::MakeCurrent(Shape* shape, bool take_copy) {
  for (int id : {kShapeNameEdit, kShapeList, kShapeDelete, kShapeRevert, kShapeEditorButton}) {
    if (QWidget* control = Control(id)) control->setEnabled(shape != nullptr);
  }
  // Must come before the objects are replaced, because the area may hold a pointer to an object
  // being resized. It throws a half-drawn polygon away, so callers that want to keep it call
  // FinishPolygonObject first.
  area_->CancelInteraction();
  MakeShapeCurrent(shape, take_copy);
  // A plain flag, not a counter. It is cleared before SelectListEntry, which sets and clears it
  // itself; a fill nested inside another would end the protection early.
  filling_ = true;
  SetControlText(*name_edit_, shape != nullptr ? shape->name : "");
  filling_ = false;
  SelectListEntry();
  area_->LayOut(true);
  UpdateControls();
}

void CShapeEditDlg::OnShapeChosen() {
  if (filling_) return;
  // Comes before the switch so that the polygon lands in the shape being left.
  area_->FinishPolygonObject();
  Shape* chosen = ShapeOfItem(shape_list_->currentItem());
  if (chosen == nullptr || chosen == ShapeEditor().currentShape) return;
  MakeCurrent(chosen, true);
}

// Runs at every keystroke, when the field is left and from CloseEditor, so it must be harmless
// when nothing has changed. A valid name goes straight into the shape at once, with no separate
// confirmation.
void CShapeEditDlg::OnNameEdited() {
  ShapeEditorState& s = ShapeEditor();
  if (filling_ || s.currentShape == nullptr) return;
  ShapeFile* file = CurrentEditorFile();
  std::string text = ControlText(*name_edit_).substr(0, kMaxShapeNameLength);
  if (text.empty()) {
    // An empty field is tolerated while the user is still typing in it. Once the focus is
    // elsewhere the stored name comes back.
    if (!name_edit_->hasFocus()) SetControlText(*name_edit_, s.currentShape->name);
    return;
  }
  if (text == s.currentShape->name || file == nullptr) return;
  if (!ShapeNameFree(*file, text, s.currentShape)) {
    filling_ = true;
    // The old name is put back before the message appears, so a further call made meanwhile finds
    // the text equal to the stored name and returns. With shapes "R" and "R1", typing a 1 after
    // "R" shows the message and leaves "R".
    SetControlText(*name_edit_, s.currentShape->name);
    filling_ = false;
    ShowMessage("E", kShapeNameUsedId);
    return;
  }
  s.fileChanged = true;
  s.currentShape->name = text;
  s.modified = true;
  // The list shows and sorts by the name, so the row may have moved; the entry is then found again
  // by its pointer.
  FillShapeList();
  SelectListEntry();
  UpdateControls();
}

// With an empty suggestion the user is asked until the name is free or the dialog is cancelled; an
// empty answer counts as "NEW". A given suggestion is tried without asking.
void CShapeEditDlg::AddShape(const std::string& suggested) {
  area_->FinishPolygonObject();
  ShapeFile* file = CurrentEditorFile();
  if (file == nullptr) return;
  std::string name = suggested;
  for (;;) {
    if (suggested.empty()) {
      CAddGetName dialog(kNewShapeNameTemplate, this, name);
      if (dialog.DoModal() != kIdOk) return;
    }
    if (name.empty()) name = "NEW";
    if (ShapeNameFree(*file, name)) break;
    ShowMessage("E", kShapeNameTakenId, name);
    // Nothing would change a suggested name on the next round, so a taken one has to end the loop.
    if (!suggested.empty()) return;
  }
  Shape* shape = AddShapeToFile(*file, name);
  if (shape == nullptr) return;
  FillShapeList();
  MakeCurrent(shape, true);
}

void CShapeEditDlg::DeleteShape() {
  ShapeEditorState& s = ShapeEditor();
  ShapeFile* file = CurrentEditorFile();
  if (file == nullptr || s.currentShape == nullptr) return;
  // A shape that others in the file include can't be deleted, since they would be left referring
  // to it.
  if (ShapeIncludedInFile(*file, s.currentShape)) {
    ShowMessage("E", kShapeIsRootId);
    return;
  }
  if (ShowMessage("SE", kStyleOkCancelQuestion, kDeleteShapeQuestionId) != kButtonOk) return;
  // Taken before the list is refilled. Afterwards the same row holds the following shape, and the
  // minimum handles the last row: deleting row 4 of five leaves four rows, so row 3 is chosen.
  // When the only shape goes, the item and the file's head are both null and MakeCurrent gets
  // null.
  const int row = shape_list_->currentRow();
  RemoveShapeFromFile(*file, s.currentShape);
  // The pending edits belonged to the shape that has just been removed.
  s.modified = false;
  FillShapeList();
  Shape* next = ShapeOfItem(shape_list_->item(std::min(row, shape_list_->count() - 1)));
  if (next == nullptr) next = file->shapes.head;
  MakeCurrent(next, true);
  s.fileChanged = true;
  MarkAllShapeObjects(s.objects, 0);
  Repaint();
}

void CShapeEditDlg::ShowFile(int index) {
  // Set first, because filling the combo and finding the file below depend on it.
  CurrentShapeFileIndex() = index;
  FillShapeFileCombo();
  ShapeFile* file = CurrentEditorFile();
  SetControlText(*name_edit_, "");
  FillShapeList();
  if (file == nullptr) {
    MakeCurrent(nullptr, true);
    return;
  }
  Shape* shape = FindEditableShape(*file, file->currentShapeName);
  if (shape == nullptr) shape = file->shapes.head;
  if (shape == nullptr) {
    // A file without shapes gets one called "Blank". The previous file's objects are released
    // here, as MakeCurrent is reached only once AddShape has made the new shape.
    ShapeEditor().currentShape = nullptr;
    FreeShapeObjects(ShapeEditor().objects);
    AddShape("Blank");
    return;
  }
  MakeCurrent(shape, true);
}

void CShapeEditDlg::OnFileChosen(int index) {
  if (filling_ || index < 0 || index == CurrentShapeFileIndex()) return;
  area_->FinishPolygonObject();
  ConfirmSaveShapeChanges(CurrentShapeFileIndex(), false);
  // The index was chosen before the save question, so it is limited to the files present now.
  ShowFile(std::min(index, static_cast<int>(ShapeFiles().size()) - 1));
}

void CShapeEditDlg::NewFile() {
  std::string name;
  CAddGetName dialog(kNewShapeFileTemplate, this, name);
  if (dialog.DoModal() != kIdOk || name.empty()) return;
  // "gates" becomes "gates.shp", while a name with an extension of its own is kept as typed.
  if (PathExtension(name).empty()) name += ".shp";
  NormalisePath(name, kBaseDataDirectory);
  // A result of 0 means the user wants to stay with the present file, so nothing has been added
  // yet at this point.
  if (ConfirmSaveShapeChanges(CurrentShapeFileIndex(), false) == 0) return;
  const int index = AddShapeFile(name, kCommandNewShapeFile);
  if (index >= 0) ShowFile(index);
}

void CShapeEditDlg::OpenFile() {
  std::string directory = DataDirectory();
  std::string name;
  ShowOpenFileDialog(this, directory, name, 10129, "Open Shape", false);
  if (name.empty()) return;
  // Remembered because adding the file may change the current index, and refusing a conversion has
  // to lead back to the file shown before.
  const int previous = CurrentShapeFileIndex();
  if (ConfirmSaveShapeChanges(previous, false) == 0) return;
  const int index = AddShapeFile(name, kCommandOpenShapeFile);
  if (index < 0) {
    // The file could not be read: the editor keeps showing what it showed.
    FillShapeFileCombo();
    return;
  }
  ShapeFile& file = *ShapeFiles()[static_cast<size_t>(index)];
  if (file.version <= 8) {
    // An old file must be saved in the current format under a name of its own first.
    std::string converted;
    if (ShowMessage("SE", kStyleOkCancelQuestion, kOldShapeFileId, file.fileName) == kButtonOk) {
      converted = DataDirectory() + PathFileTitle(file.fileName) + ".SHP";
      ShowSaveFileDialog(this, directory, converted, 10130, "Save Shape as", false);
    }
    // Still empty when the user declined the question or cancelled the save dialog. The old-format
    // file is then taken out of the editor and the previous one shown again, its index limited to
    // the files that remain.
    if (converted.empty()) {
      RemoveEditorShapeFile(index);
      CurrentShapeFileIndex() = std::min(previous, static_cast<int>(ShapeFiles().size()) - 1);
      ShowFile(CurrentShapeFileIndex());
      return;
    }
    // The new name is set before writing, so the converted data goes to the new file and the old
    // one stays as it was.
    file.fileName = converted;
    file.savedFileName = converted;
    WriteShapeFile(file);
  }
  ShowFile(index);
}

void CShapeEditDlg::SaveFile() {
  ShapeFile* file = CurrentEditorFile();
  if (file == nullptr) return;
  std::string directory = DataDirectory();
  std::string name = file->fileName;
  ShowSaveFileDialog(this, directory, name, 10130, "Save Shape as", false);
  if (name.empty()) return;
  const std::string previous = file->fileName;
  file->fileName = name;
  // A result other than 0 is a failure: the file keeps its former name, so the editor doesn't show
  // one it wasn't written under. The combo is refilled either way.
  if (WriteShapeFile(*file) != 0) file->fileName = previous;
  FillShapeFileCombo();
}

void CShapeEditDlg::CloseShapeFile() {
  const int index = CurrentShapeFileIndex();
  // The last remaining file can't be removed.
  if (ShapeFiles().size() < 2 || index < 0) return;
  if (ShowMessage("SE", kStyleOkCancelQuestion, kRemoveShapeFileId, ShapeFiles()[static_cast<size_t>(index)]->fileName) !=
      kButtonOk) {
    return;
  }
  RemoveEditorShapeFile(index);
  ShapeEditor().fileChanged = false;
  ShapeFiles().front()->currentShapeName.clear();
  ShowFile(0);
}

void CShapeEditDlg::Paste() {
  // The press point is in area pixels, so the scroll position is added to get canvas pixels: a
  // press at 100, 40 with the area scrolled by 200, 0 gives 300, 40. ShapePastePosition is also
  // told whether that press is still pending.
  const QPoint press = area_->PressPoint() + area_->ScrollPosition();
  if (PasteShapeObjects(ShapePastePosition(area_->PressPending(), press.x(), press.y()))) Repaint();
}

// Closing.

void CShapeEditDlg::closeEvent(QCloseEvent* event) {
  // Qt must not close the window by itself, since the user may still cancel at the save question.
  // CloseEditor ends the dialog when closing is really wanted.
  event->ignore();
  CloseEditor();
}

// Everything up to the save question leaves the editor usable, because cancelling there returns to
// it. Only afterwards are the undo record, the objects and the timer given up.
void CShapeEditDlg::CloseEditor() {
  if (closed_) return;
  // Takes the focus off the name field, so that OnNameEdited restores the old name if the field
  // was left empty.
  setFocus();
  OnNameEdited();
  area_->FinishPolygonObject();
  auto& files = ShapeFiles();
  if (ConfirmSaveShapeChanges(CurrentShapeFileIndex(), true) == 0) return;
  // The save question may leave a different number of files, so the index is limited again: 3 with
  // two files becomes 1. With none the clamp gives 0, which the next line turns into -1.
  CurrentShapeFileIndex() = std::clamp(CurrentShapeFileIndex(), 0, std::max(0, static_cast<int>(files.size()) - 1));
  if (files.empty()) CurrentShapeFileIndex() = -1;
  WarnMissingShapes();
  ShapeEditorState& s = ShapeEditor();
  SetShapeUndo(ShapeUndo::kNone);
  FreeShapeObjects(s.objects);
  s.savedCopy = Shape{};
  s.modified = false;
  // The placed parts' boxes follow the changed shapes and pins, and the schematics show them.
  MarkAllSchematicObjects();
  if (timer_ != 0) killTimer(timer_);
  timer_ = 0;
  // Set before EndDialog, so that a close event arriving while the dialog ends returns at once.
  // OnCommand also tests it after running a command.
  closed_ = true;
  EndDialog(0);
}

// Returns only when the editor has been closed. ShapeEditor() outlives the dialog and keeps the
// current shape, which is how the next run can open on it again.
void RunShapeEditor(QWidget* parent) {
  CShapeEditDlg dialog(parent);
  dialog.DoModal();
}
