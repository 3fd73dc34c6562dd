/*
 * Builds and runs a document window that edits one model library held in memory. The type list
 * sets currentType, the name list's row sets currentModel, and the two together look up the entry
 * that the fields and the parameter grid show and write back to. The grid reuses a fixed pool of
 * cells: scrollPosition counts rows, so cell i shows parameter scrollPosition * columns + i. Code
 * that sets a control itself raises filling_ so that the control's signal is not taken for a
 * user's action. After a change of library or type, the list is refilled before a model is
 * selected.
 */
#include "libraries/models/ui/model_library_window.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>

#include "core/case_compare.h"
#include "core/text_compare.h"
#include "core/error_codes.h"
#include "core/date_time_text.h"
#include "core/file_names.h"
#include "core/message_buttons.h"
#include "core/show_message.h"
#include "core/string_table.h"
#include "core/title_text.h"
#include "engine/run_status.h"
#include "framework/ui/cursors.h"
#include "framework/ui/document_frames.h"
#include "framework/ui/document_window.h"
#include "framework/ui/file_dialogs.h"
#include "framework/ui/input_dialogs.h"
#include "libraries/models/model_library_edits.h"
#include "libraries/models/ui/find_model_dialog.h"
#include "models/model_type_table.h"
#include "models/model_type_value_text.h"
#include "platform/ui/accelerator_table.h"
#include "platform/ui/command_target.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/mdi_main_frame.h"
#include "platform/ui/ui_application.h"

namespace {

constexpr int kDeleteModelQuestion = 14062;
constexpr int kDeleteModelStyle = 0x1021;  // OK and Cancel, question icon, modal for the system
constexpr int kFilterModelLibrary = 10123;
constexpr int kFilterSpiceText = 10122;
constexpr int kCopyModelTemplate = 309;
constexpr int kGoToParameterTemplate = 310;

// The Copy Model dialog's fields, remembered for the rest of the run.
std::string copy_model_name;
std::string copy_library_path;

// The ids whose own string is their status prompt.
constexpr int kPromptedControls[] = {kModelTypeList, kModelNameList, kModelMemoEdit, kModelNameEdit, kModelAdd,
                                     kModelDelete,   kModelMerge,    kModelCopy,     kModelPack,     kModelGoTo};
// The name is padded to this width, so the colon stays in one place: a name of three letters gets
// nine spaces. Longer names are not cut.
constexpr size_t kParamPromptNameWidth = 12;

MdiMainFrame* LibraryMainWindow() {
  UiApplication* app = UiApplication::Current();
  return app != nullptr ? app->MainWindow() : nullptr;
}

// Windows are told apart by title alone, so this works only while a library frame's title is the
// path it was opened with, as CreateLibraryWindow sets it. Case is ignored in the comparison, and
// child windows of other kinds drop out through the cast.
CLBRFrame* FindLibraryWindow(const std::string& path) {
  UiApplication* app = UiApplication::Current();
  MdiMainFrame* main = app != nullptr ? app->MainWindow() : nullptr;
  if (main == nullptr) return nullptr;
  for (MdiChildFrame* frame : main->ChildFrames()) {
    auto* library = dynamic_cast<CLBRFrame*>(frame);
    if (library != nullptr && EqualsNoCase(library->GetTitle(), path)) return library;
  }
  return nullptr;
}

}  // namespace

CEditParam::CEditParam(CLBRDraw& view) : QLineEdit(&view), view_(view) {}

// A grid key is consumed here and never reaches QLineEdit. The view gets the field itself and
// works out the cell from its control id.
void CEditParam::keyPressEvent(QKeyEvent* event) {
  int command = 0;
  switch (event->key()) {
    case Qt::Key_PageUp: command = kGridPageUp; break;
    case Qt::Key_PageDown: command = kGridPageDown; break;
    case Qt::Key_Up: command = kGridLineUp; break;
    case Qt::Key_Down: command = kGridLineDown; break;
    default: break;
  }
  if (command == 0) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  event->accept();
  view_.OnGridKey(*this, command);
}

// Creates the controls once; later layout only moves, shows or hides them. The view is their Qt
// parent and so deletes them. Sizes derive from the font: cw_ is the widest character and lh_ the
// line height, both kept at 1 or more.
CLBRDraw::CLBRDraw() {
  kind = kWindowModelLibrary;
  const QFontMetrics metrics(font());
  cw_ = std::max(1, metrics.maxWidth());
  lh_ = std::max(1, metrics.height() + metrics.leading());
  const int h15 = static_cast<int>(1.5 * lh_);
  const int h22 = static_cast<int>(2.2 * lh_);
  types_ = new QComboBox(this);
  SetControlId(*types_, kModelTypeList);
  types_->setGeometry(6, 4, 8 * cw_, h15);
  for (int type : OfferedModelTypes()) types_->addItem(QString::fromStdString(ModelTypeDisplayName(type)), type);
  // Sorting by text breaks any link between a row and its place in OfferedModelTypes(). The type
  // travels as the item's data instead, which is why other methods use findData and currentData
  // and not the row number.
  types_->model()->sort(0);
  // The order matters: the connections below and UpdateControls address buttons_ by position, with
  // 1 for Delete, 2 for Pack and 3 for Copy.
  const std::array<std::pair<int, const char*>, 6> buttons{{{kModelAdd, "Add"},
                                                             {kModelDelete, "Delete..."},
                                                             {kModelPack, "Pack"},
                                                             {kModelCopy, "Copy..."},
                                                             {kModelMerge, "Merge..."},
                                                             {kModelGoTo, "Go To..."}}};
  for (size_t k = 0; k < buttons.size(); ++k) {
    auto* button = new QPushButton(buttons[k].second, this);
    SetControlId(*button, buttons[k].first);
    // With cw_ at 10 the buttons start at 90, 150, 210 and so on, each 50 wide with a gap of 10.
    // The type list ends at 86, just before the first.
    const int left = cw_ * (6 * static_cast<int>(k) + 9);
    button->setGeometry(left, 4, 5 * cw_, h15);
    buttons_[k] = button;
  }
  name_label_ = new QLabel("Name", this);
  name_label_->setGeometry(6, h22 + 4, 3 * cw_, lh_);
  name_ = new QLineEdit(this);
  name_->setMaxLength(static_cast<int>(kModelNameLimit));
  SetControlId(*name_, kModelNameEdit);
  name_->setGeometry(3 * cw_ + 6, h22, 15 * cw_, h15);
  memo_label_ = new QLabel("Memo", this);
  memo_label_->setGeometry(6, h22 + h15 + 8, 3 * cw_, lh_);
  memo_ = new QLineEdit(this);
  memo_->setMaxLength(static_cast<int>(kModelMemoLimit));
  SetControlId(*memo_, kModelMemoEdit);
  list_label_ = new QLabel("Name List", this);
  list_label_->setAlignment(Qt::AlignHCenter);
  list_label_->setGeometry(6, 4 * lh_ + h15 + 6, 9 * cw_, lh_);
  names_ = new QListWidget(this);
  SetControlId(*names_, kModelNameList);
  names_->setGeometry(6, 5 * lh_ + lh_ / 2 + h15 + 4, 9 * cw_, 12 * lh_);
  group_ = new QGroupBox("Parameters", this);
  SetControlId(*group_, kModelParamGroup);
  scroll_ = new QScrollBar(Qt::Vertical, this);
  SetControlId(*scroll_, kModelParamScroll);
  for (int i = 0; i < kParamCells; ++i) {
    auto* label = new QLabel(this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetControlId(*label, kFirstParamLabel + i);
    auto* edit = new CEditParam(*this);
    edit->setMaxLength(30);
    // Tab enters the grid at its first cell only; the others take the focus by click or arrow.
    edit->setFocusPolicy(i == 0 ? Qt::StrongFocus : Qt::ClickFocus);
    // The ids run without gaps from kFirstParamEdit, because the cell number is recovered
    // elsewhere by subtracting that base.
    SetControlId(*edit, kFirstParamEdit + i);
    param_labels_[static_cast<size_t>(i)] = label;
    param_edits_[static_cast<size_t>(i)] = edit;
    connect(edit, &QLineEdit::editingFinished, this, [this, i] { OnParamEdit(i); });
  }
  connect(types_, &QComboBox::activated, this, [this] { OnTypeSelChange(); });
  connect(names_, &QListWidget::currentRowChanged, this, [this](int row) { OnNameSelChange(row); });
  connect(name_, &QLineEdit::editingFinished, this, [this] { OnNameKillFocus(); });
  connect(memo_, &QLineEdit::editingFinished, this, [this] { OnMemoKillFocus(); });
  // valueChanged also fires when code sets the range or the value, so filling_ keeps those changes
  // from scrolling the grid a second time.
  connect(scroll_, &QScrollBar::valueChanged, this, [this](int value) {
    if (!filling_) OnParamScroll(kScrollThumbPosition, value);
  });
  connect(buttons_[0], &QPushButton::clicked, this, [this] { OnAddModel(); });
  connect(buttons_[1], &QPushButton::clicked, this, [this] { OnDeleteModel(); });
  connect(buttons_[2], &QPushButton::clicked, this, [this] { OnPack(); });
  connect(buttons_[3], &QPushButton::clicked, this, [this] { OnCopyModel(); });
  connect(buttons_[4], &QPushButton::clicked, this, [this] { OnMerge(); });
  connect(buttons_[5], &QPushButton::clicked, this, [this] { OnGoToParameter(); });
  MapCommand(kModelExportSpice, [this](int) { OnExportSpiceText(); });
  MapCommand(kCommandFindModel, [this](int) { OnFind(); });
  MapCommand(kCommandFindModelAgain, [this](int) { OnFind(); });
  MapCommand(kViewTabNext, [this](int) { MoveTabFocus(true); });
  MapCommand(kViewTabPrevious, [this](int) { MoveTabFocus(false); });
  // Every child tells the status bar what it is for while the mouse is over it.
  setMouseTracking(true);
  installEventFilter(this);
  // This loop must come after the last control is created, since it covers only the children that
  // exist when it runs.
  for (QObject* child : children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget == nullptr) continue;
    // Moves over a control reach it (and so this filter) without a button held.
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
  }
}

// False lets the key go on to the focused control. That is the result for anything but a key
// press, for an unloaded table and for a key the table gives no command.
bool CLBRDraw::PreTranslateKey(QKeyEvent& event) {
  if (event.type() != QEvent::KeyPress) return false;
  const AcceleratorTable* table = LoadedAcceleratorTable(kModelKeyTable);
  if (table == nullptr) return false;
  const int command = table->Translate(event);
  return command != 0 && ExecuteKeyCommand(*this, command);
}

// Only watches: the event is passed on to the base class whether or not a prompt was shown.
bool CLBRDraw::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == this && event->type() == QEvent::MouseMove) {
      // A move a control did not take reaches the view too: the control under the mouse counts.
      widget = childAt(static_cast<QMouseEvent*>(event)->position().toPoint());
      while (widget != nullptr && widget->parentWidget() != this) widget = widget->parentWidget();
      ShowControlPrompt(widget);
    } else if (widget != nullptr) {
      ShowControlPrompt(widget == this ? nullptr : widget);
    }
  }
  return CIODraw::eventFilter(watched, event);
}

void CLBRDraw::ShowControlPrompt(const QWidget* control) {
  MdiMainFrame* main = LibraryMainWindow();
  if (main == nullptr) return;
  const int id = control != nullptr ? ControlIdOf(*control) : 0;
  if (id >= kFirstParamEdit && id < kFirstParamEdit + paramCount) {
    // The prompt follows the scrolled content, not the cell: with 3 columns and scrollPosition 2,
    // the edit with id 2004 stands for parameter 2 * 3 + 4 = 10.
    const int index = scrollPosition * std::max(columns, 1) + id - kFirstParamEdit;
    std::string text = GetModelParamName(currentType, index);
    if (text.size() < kParamPromptNameWidth) text.resize(kParamPromptNameWidth, ' ');
    text += ":" + ModelParamDescription(currentType, index);
    main->ShowStatusText(text);
    return;
  }
  // The controls' prompts are their own string-table texts; anything else clears the pane.
  const bool prompted = std::find(std::begin(kPromptedControls), std::end(kPromptedControls), id) != std::end(kPromptedControls);
  if (prompted) {
    main->ShowStatusText(StringText(id));
  } else {
    main->ShowCommandPrompt(0);
  }
}

void CLBRDraw::MoveTabFocus(bool forward) {
  // The view's tab stops in creation order: the type list, the buttons, name, memo, the model
  // list and the grid's first cell; hidden and disabled ones are passed over.
  std::vector<QWidget*> stops;
  stops.push_back(types_);
  for (QPushButton* button : buttons_) stops.push_back(button);
  stops.push_back(name_);
  stops.push_back(memo_);
  stops.push_back(names_);
  stops.push_back(param_edits_[0]);
  std::erase_if(stops, [](QWidget* w) { return !w->isVisible() || !w->isEnabled(); });
  if (stops.empty()) return;
  QWidget* focus = focusWidget();
  // A cell of the grid counts as the grid's first cell.
  if (focus != nullptr && ControlIdOf(*focus) >= kFirstParamEdit && ControlIdOf(*focus) < kFirstParamEdit + kParamCells) {
    focus = param_edits_[0];
  }
  const auto at = std::find(stops.begin(), stops.end(), focus);
  const int n = static_cast<int>(stops.size());
  // When the focus is on none of the stops, the start value makes the step below land on an end:
  // forward goes from -1 to 0, backward from 0 to n - 1. Adding n before the remainder keeps the
  // result from going negative.
  int index = at == stops.end() ? (forward ? -1 : 0) : static_cast<int>(at - stops.begin());
  index = (index + (forward ? 1 : -1) + n) % n;
  stops[static_cast<size_t>(index)]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(stops[static_cast<size_t>(index)])) edit->selectAll();
}

// Looks the entry up afresh by type and list row, so no pointer is kept that a deletion or a
// reload could leave dangling. It relies on the list rows following the order of the library's
// entries. Callers test the result for null.
ModelEntry* CLBRDraw::CurrentModel() const { return library.FindModelEntry(currentType, currentModel); }

std::string CLBRDraw::GetModelName() const {
  const ModelEntry* current = CurrentModel();
  return current != nullptr ? current->name : std::string();
}

int CLBRDraw::WriteFile(const std::string& path) {
  setFocus();  // a field being typed in is stored first
  // Read after the focus change, so that an edit stored by it counts as a modification if the
  // write fails and the flag is put back.
  const bool was_modified = library.modified;
  const int error = WriteModelLibrary(library, path);
  // The frame's own save clears the window's flag; the library's follows it.
  if (error != 0) library.modified = was_modified;
  return error;
}

CIODraw* CLBRDraw::ReadFile() {
  // The old entries go first because OpenModelLibrary adds to what the library holds, which is
  // what OnMerge uses it for. On an error the window is closed and null returned, as its former
  // contents are already gone.
  library.entries.FreeAll();
  int error = 0;
  {
    BusyCursorScope busy;
    error = OpenModelLibrary(library, GetFrameTitle(), ProgramRunStatus());
  }
  if (error != 0) {
    if (frame != nullptr) frame->close();
    ShowMessage("E", error);
    return nullptr;
  }
  library.modified = false;
  SetModified(false);
  scrollPosition = 0;
  LayoutParamGrid();
  return this;
}

void CLBRDraw::resizeEvent(QResizeEvent* event) {
  CIODraw::resizeEvent(event);
  if (event->size().width() > 0 && event->size().height() > 0) LayoutControls(event->size().width());
}

// The order of steps matters. LayoutControls needs paramCount to size the grid, FillModelList puts
// the list on its first row, and SelectModel(-1) then adopts that row as currentModel. Until that
// last call, currentModel may still belong to the former contents.
void CLBRDraw::LayoutParamGrid() {
  currentType = TypeWithMostModels(library);
  paramCount = ModelTypeOf(currentType).libraryCount;
  filling_ = true;
  types_->setCurrentIndex(types_->findData(currentType));
  filling_ = false;
  scrollPosition = 0;
  LayoutControls(width());
  FillModelList();
  SelectModel(-1);
}

// Places everything that depends on the view's width. The number of columns comes first, then the
// cells, then the count of visible cells, and from that the scroll bar, the box around it and the
// scroll range.
void CLBRDraw::LayoutControls(int w) {
  const int h15 = static_cast<int>(1.5 * lh_);
  const int h22 = static_cast<int>(2.2 * lh_);
  const int sbw = scroll_->sizeHint().width();
  // The memo field takes 41 character widths if they fit, otherwise what is left of the view, but
  // at least 20 pixels. With cw_ at 10 and a width of 400, 446 is too wide, so it gets 400 - 36 -
  // 1 = 363.
  memo_->setGeometry(3 * cw_ + 6, h22 + h15 + 4,
                     41 * cw_ + 3 * cw_ + 6 > w ? std::max(20, w - (3 * cw_ + 6) - 1) : 41 * cw_, h15);
  const QRect r = names_->geometry();
  const int lw = static_cast<int>(8.5 * cw_);
  const int x0 = r.right() + 1 + 2 * r.left();
  const int l = x0 + lw;
  const int step = lw + 9 * cw_;
  columns = 4;
  // Each test that fails to fit lowers the count by one more. With cw_ at 10 and a scroll bar 16
  // wide, l is 193 and step is 175, so 4 columns need 804 pixels, 3 need 629 and 2 need 454; a
  // width of 700 gives 3. One column is used however narrow the view is.
  if (l + 3 * step + 7 * cw_ + sbw > w) columns = 3;
  if (l + 2 * step + 7 * cw_ + sbw > w) columns = 2;
  if (l + step + 7 * cw_ + sbw > w) columns = 1;
  // The whole pool is placed, including cells that stay hidden, so a later change in the number
  // shown needs no new placement. Cells run row by row: with 3 columns cell 7 is in row 2, column
  // 1.
  for (int i = 0; i < kParamCells; ++i) {
    const int row = i / columns;
    const int column = i % columns;
    const int y = r.top() + row * (h15 + 4);
    param_labels_[static_cast<size_t>(i)]->setGeometry(x0 + column * step, y + 3, std::max(0, lw - 8), h15);
    param_edits_[static_cast<size_t>(i)]->setGeometry(l + column * step, y, 7 * cw_, h15);
  }
  CountVisibleParams();
  PlaceParamScrollBar();
  PlaceParamGroup();
  UpdateParamScroll();
  UpdateControls();
}

// The scroll bar right of the first grid row's last field, as tall as the visible rows.
void CLBRDraw::PlaceParamScrollBar() {
  const int h15 = static_cast<int>(1.5 * lh_);
  const QRect last = param_edits_[static_cast<size_t>(columns - 1)]->geometry();
  // Each row takes h15 + 4 pixels, and the gap after the last one is taken off: 5 rows with h15 at
  // 24 make 136.
  scroll_->setGeometry(last.right() + 5, last.top(), scroll_->sizeHint().width(),
                       std::max(10, VisibleParamLines() * (h15 + 4) - 4));
}

// The "Parameters" box around the grid's labels, fields and scroll bar.
void CLBRDraw::PlaceParamGroup() {
  const int h15 = static_cast<int>(1.5 * lh_);
  const int x0 = param_labels_[0]->geometry().left();
  const int top = names_->geometry().top();
  // Reads the scroll bar's geometry, so PlaceParamScrollBar must run first. The top edge lies a
  // line and a half above the first row, leaving room for the box's title.
  group_->setGeometry(x0 - 4, 4 * lh_ + h15 + 4, scroll_->geometry().right() + 4 - (x0 - 4) + 1,
                      top + VisibleParamLines() * (h15 + 4) - (4 * lh_ + h15 + 4));
  // The box is a sibling of the cells, not their parent, so it goes to the bottom of the stacking
  // order to keep from covering them.
  group_->lower();
}

// The grid rows the visible cells take.
int CLBRDraw::VisibleParamLines() const { return columns > 0 ? (visibleCells + columns - 1) / columns : 0; }

// The grid rows the view's height leaves room for below the model list's top.
int CLBRDraw::ParamLinesThatFit() const {
  const int list_top = names_->geometry().top();
  return static_cast<int>(std::trunc((height() + 1 - list_top) / (1.5 * lh_ + 4)));
}

// Takes the cells that fit, but no more than there are parameters, and rounds up to whole rows.
// With 3 columns, 5 rows that fit and 13 parameters, min(15, 13) = 13 becomes 15. At least one row
// is counted even when the height leaves room for none, and the pool size caps the result.
void CLBRDraw::CountVisibleParams() {
  const int fit = ParamLinesThatFit();
  const int cells = std::min(std::max(fit, 1) * std::max(columns, 1), paramCount);
  const int c = std::max(columns, 1);
  visibleCells = std::min(kParamCells, c * ((cells + c - 1) / c));
}

// The number of rows beyond the visible ones, rounded up so that the last parameter can be
// reached. With 41 parameters, 3 columns and 15 visible cells it is (41 + 3 - 15 - 1) / 3 = 9,
// where the grid starts at parameter 27. It is 0 when everything fits.
int CLBRDraw::MaxParamScroll() const {
  const int c = std::max(columns, 1);
  return std::max(0, (paramCount + c - visibleCells - 1) / c);
}

void CLBRDraw::UpdateParamScrollRange() {
  scroll_->setRange(0, MaxParamScroll());
  scroll_->setPageStep(std::max(1, visibleCells / std::max(columns, 1)));
}

// Narrowing the range can make the scroll bar change its own value and signal it, hence filling_
// around the whole step. The position is clamped because a larger view or another type can leave
// it past the new end.
void CLBRDraw::UpdateParamScroll() {
  filling_ = true;
  UpdateParamScrollRange();
  scrollPosition = std::min(scrollPosition, MaxParamScroll());
  scroll_->setValue(scrollPosition);
  filling_ = false;
  FillParamRows();
}

// Depends on visibleCells, paramCount and scrollPosition being up to date. Delete and Copy need a
// model of the current type, while Pack works on the whole library and needs only one entry of
// whatever type.
void CLBRDraw::UpdateControls() {
  const bool has = library.CountModelsOfKind(currentType) > 0;
  names_->setVisible(has);
  name_->setVisible(has);
  memo_->setVisible(has);
  name_label_->setVisible(has);
  memo_label_->setVisible(has);
  list_label_->setVisible(has);
  group_->setVisible(has);
  scroll_->setVisible(has && visibleCells < paramCount);
  ShowParamRows(!has);
  buttons_[1]->setEnabled(has);
  buttons_[3]->setEnabled(has);
  buttons_[2]->setEnabled(library.entries.count > 0);
}

// The rows of the grid that hold a parameter of the scrolled window are shown; all are hidden
// with `hideAll`.
void CLBRDraw::ShowParamRows(bool hideAll) {
  const int top = scrollPosition * std::max(columns, 1);
  // On the last page fewer cells are filled: with 41 parameters and the top at 27, 14 of 15
  // visible cells are shown and the last stays hidden.
  const int remaining = std::min(visibleCells, paramCount - top);
  for (int i = 0; i < kParamCells; ++i) {
    const bool shown = !hideAll && i < remaining;
    param_labels_[static_cast<size_t>(i)]->setVisible(shown);
    param_edits_[static_cast<size_t>(i)]->setVisible(shown);
  }
}

void CLBRDraw::OnNameSelChange(int row) {
  if (!filling_) SelectModel(row);
}

// Visible cells are counted anew before the list is filled, since FillModelList ends in
// UpdateControls, which shows cells by that count. The scroll range follows once a model is
// selected.
void CLBRDraw::OnTypeSelChange() {
  if (filling_) return;
  currentType = types_->currentData().toInt();
  paramCount = ModelTypeOf(currentType).libraryCount;
  scrollPosition = 0;
  CountVisibleParams();
  FillModelList();
  SelectModel(-1);
  UpdateParamScroll();
  UpdateControls();
}

void CLBRDraw::ShowModelType(int type) {
  filling_ = true;
  types_->setCurrentIndex(types_->findData(type));
  filling_ = false;
  // QComboBox emits activated only for a user's choice, so setting the index in code does not lead
  // here by itself and the handler is called directly.
  OnTypeSelChange();
}

// Leaves currentModel alone, so callers follow it with SelectModel. Unnamed models appear as
// "New"; that text is only in the list, and the entry's name stays empty.
void CLBRDraw::FillModelList() {
  paramCount = ModelTypeOf(currentType).libraryCount;
  filling_ = true;
  names_->clear();
  for (const ModelEntry* m = library.entries.head; m != nullptr; m = m->next) {
    if (m->type == currentType) names_->addItem(m->name.empty() ? QString("New") : QString::fromStdString(m->name));
  }
  if (names_->count() > 0) names_->setCurrentRow(0);
  filling_ = false;
  scrollPosition = 0;
  UpdateControls();
}

// A negative index keeps the row the list is already on, which is -1 for an empty list. Without a
// model the name and memo fields keep their old text, and UpdateControls hides them if the type
// has no models.
void CLBRDraw::SelectModel(int index) {
  filling_ = true;
  if (index >= 0) names_->setCurrentRow(index);
  currentModel = names_->currentRow();
  filling_ = false;
  if (const ModelEntry* m = CurrentModel()) {
    name_->setText(QString::fromStdString(m->name));
    memo_->setText(QString::fromStdString(m->memo));
  }
  FillParamRows();
  UpdateControls();
}

void CLBRDraw::FillParamRows() {
  const int top = scrollPosition * std::max(columns, 1);
  const int shown = std::min(visibleCells, paramCount - top);
  for (int i = 0; i < shown; ++i) {
    param_labels_[static_cast<size_t>(i)]->setText(QString::fromStdString(GetModelParamName(currentType, top + i)));
    ShowParamValue(i);
  }
}

// The parameter a grid cell shows at the present scroll position.
int CLBRDraw::ParamIndexFromId(int cell) const { return scrollPosition * std::max(columns, 1) + cell; }

void CLBRDraw::ShowParamValue(int cell) {
  const ModelEntry* m = CurrentModel();
  const int index = ParamIndexFromId(cell);
  std::string text;
  // A model may hold fewer values than its type has parameters; such cells are blank.
  if (m != nullptr && index < static_cast<int>(m->values.size())) text = FormatModelValue(m->values[static_cast<size_t>(index)]);
  param_edits_[static_cast<size_t>(cell)]->setText(QString::fromStdString(text));
}

void CLBRDraw::OnParamEdit(int cell) {
  ModelEntry* m = CurrentModel();
  if (filling_ || m == nullptr) return;
  const int index = ParamIndexFromId(cell);
  StoreParamValue(library, *m, index, param_edits_[static_cast<size_t>(cell)]->text().toStdString());
  // The field is written again from the stored value, so it shows the formatted value and not the
  // text as typed.
  ShowParamValue(cell);
  if (library.modified) SetModified(true);
}

void CLBRDraw::OnNameKillFocus() {
  ModelEntry* m = CurrentModel();
  if (filling_ || m == nullptr) return;
  // The field's limit counts characters, while this one counts the bytes of the UTF-8 text, so it
  // can still shorten a name with non-ASCII letters.
  std::string text = name_->text().toStdString().substr(0, kModelNameLimit);
  // MakeValidName works on the text in place. The comparison comes after it, so a difference that
  // it removes does not mark the library as modified.
  MakeValidName(text);
  if (text != m->name) {
    library.modified = true;
    SetModified(true);
  }
  m->name = text;
  filling_ = true;
  if (QListWidgetItem* item = names_->item(currentModel)) item->setText(text.empty() ? QString("New") : QString::fromStdString(text));
  name_->setText(QString::fromStdString(text));
  filling_ = false;
}

void CLBRDraw::OnMemoKillFocus() {
  ModelEntry* m = CurrentModel();
  if (filling_ || m == nullptr) return;
  const std::string text = memo_->text().toStdString().substr(0, kModelMemoLimit);
  if (text != m->memo) {
    library.modified = true;
    SetModified(true);
  }
  m->memo = text;
}

// Compares against the text shown in the list, so an unnamed model is found as "New".
// WildcardCompare reports a match with 0. A hit also selects the model; without one the selection
// stays as it was.
bool CLBRDraw::FindModelInList(const std::string& name, bool wildcard) {
  for (int row = 0; row < names_->count(); ++row) {
    const std::string text = names_->item(row)->text().toStdString();
    const bool hit = wildcard ? WildcardCompare(name.c_str(), text.c_str()) == 0 : EqualsNoCase(text, name);
    if (hit) {
      SelectModel(row);
      return true;
    }
  }
  return false;
}

bool CLBRDraw::GoToModel(const std::string& pattern) {
  bool found = FindModelInList(pattern, true);
  if (!found) {
    for (int type : OfferedModelTypes()) {
      const ModelEntry* model = FindModelMatching(library, pattern, type);
      if (model == nullptr) continue;
      // The name is copied, and the second search in the refilled list is an exact one, ignoring
      // case: the pattern has done its work once it has picked the entry.
      const std::string name = model->name;
      ShowModelType(type);
      found = FindModelInList(name, false);
      break;
    }
  }
  if (found && frame != nullptr) ActivateDocumentFrame(*frame);
  return found;
}

// Clamps the new position, then updates the scroll bar, the visible cells and their values. Keys
// and the scroll bar both come through here. A page is the number of visible rows, not of cells.
void CLBRDraw::OnParamScroll(int code, int thumb) {
  const int c = std::max(columns, 1);
  const int page = visibleCells / c;
  int position = scrollPosition;
  switch (code) {
    case kScrollLineUp: position -= 1; break;
    case kScrollLineDown: position += 1; break;
    case kScrollPageUp: position -= page; break;
    case kScrollPageDown: position += page; break;
    case kScrollThumbPosition:
    case kScrollThumbTrack: position = thumb; break;
    default: return;
  }
  position = std::clamp(position, 0, MaxParamScroll());
  if (position == scrollPosition) {
    filling_ = true;
    scroll_->setValue(position);
    filling_ = false;
    return;
  }
  // Remembered now because hiding a focused cell makes Qt move the focus elsewhere.
  QWidget* had = focusWidget();
  scrollPosition = position;
  filling_ = true;
  scroll_->setValue(position);
  filling_ = false;
  // A field whose cell now lies past the last parameter hands the focus to the one a row higher.
  if (had != nullptr) {
    const int cell = ControlIdOf(*had) - kFirstParamEdit;
    // With 41 parameters, 3 columns and position 9, 41 - 27 = 14 cells are filled, so a focus in
    // cell 14 goes to cell 11. Other controls have ids outside the pool's range and keep the
    // focus.
    if (cell >= paramCount - position * c && cell < kParamCells && cell - c >= 0) had = param_edits_[static_cast<size_t>(cell - c)];
  }
  UpdateControls();
  FillParamRows();
  if (had != nullptr) had->setFocus();
}

void CLBRDraw::FocusParamEdit(int cell) {
  QLineEdit& edit = *param_edits_[static_cast<size_t>(cell)];
  edit.setFocus(Qt::OtherFocusReason);
  edit.selectAll();
}

// Up and Down move the focus by one row inside the grid. At its top or bottom edge the grid
// scrolls instead and the focus stays in place, now over another parameter, whose text is
// selected. With 3 columns and 15 visible cells, Down goes from cell 4 to 7, but scrolls from cell
// 12 on.
void CLBRDraw::OnGridKey(QLineEdit& edit, int command) {
  const int c = std::max(columns, 1);
  const int cell = ControlIdOf(edit) - kFirstParamEdit;
  // A value being typed is stored before the grid moves under it.
  OnParamEdit(cell);
  int target = -1;
  switch (command) {
    case kGridPageUp: OnParamScroll(kScrollPageUp, 0); return;
    case kGridPageDown: OnParamScroll(kScrollPageDown, 0); return;
    case kGridLineUp:
      if (cell < c) {
        OnParamScroll(kScrollLineUp, 0);
        if (auto* focused = qobject_cast<QLineEdit*>(focusWidget())) focused->selectAll();
        return;
      }
      target = cell - c;
      break;
    case kGridLineDown:
      if (cell >= visibleCells - c) {
        OnParamScroll(kScrollLineDown, 0);
        if (auto* focused = qobject_cast<QLineEdit*>(focusWidget())) focused->selectAll();
        return;
      }
      target = cell + c;
      break;
    default: return;
  }
  // The last row may be partly filled, so a target without a parameter is refused and the focus
  // stays.
  if (target >= 0 && target < kParamCells && target < paramCount - scrollPosition * c) FocusParamEdit(target);
}

void CLBRDraw::OnFind() {
  CLBRFindDlg dialog(*this);
  dialog.DoModal();
}

// The commands.

void CLBRDraw::OnAddModel() {
  if (AddModel(library, currentType) == nullptr) return;
  SetModified(true);
  FillModelList();
  // Relies on AddModel placing the new entry after the others of its type, so that it is the last
  // row.
  SelectModel(names_->count() - 1);
}

void CLBRDraw::OnDeleteModel() {
  ModelEntry* m = CurrentModel();
  if (m == nullptr) return;
  if (ShowMessage("SE", kDeleteModelStyle, kDeleteModelQuestion, m->name) != kButtonOk) return;
  const int row = currentModel;
  library.DeleteModelEntry(m);
  library.modified = true;
  SetModified(true);
  FillModelList();
  // Selects the row above the deleted one: row 3 gives 2, and row 0 gives the new row 0. When the
  // type has no models left, -1 is passed and no model is current.
  SelectModel(std::max(0, row - 1) < names_->count() ? std::max(0, row - 1) : -1);
}

void CLBRDraw::OnPack() {
  // Taking the focus makes a field being edited store its text while its model is still at the
  // known row; sorting may move it.
  buttons_[2]->setFocus();
  {
    BusyCursorScope busy;
    SortModelLibrary(library, ProgramRunStatus());
  }
  FillModelList();
  SelectModel(names_->count() > 0 ? 0 : -1);
}

void CLBRDraw::OnCopyModel() {
  TEXTEDIT edit;
  edit.parent = this;
  edit.templateId = kCopyModelTemplate;
  edit.text = GetModelName();
  edit.textLimit = 24;
  edit.secondText = copy_library_path.empty() ? GetFrameTitle() : copy_library_path;
  edit.secondLimit = 260;
  edit.flags = kInputSecondFieldFlag;
  if (RunInputDialog(edit) != kIdOk) return;
  copy_model_name = edit.text;
  copy_library_path = edit.secondText;
  library.modified = true;
  SetModified(true);
  const ModelEntry* source = FindModel(library, copy_model_name, currentType);
  CLBRFrame* window = FindLibraryWindow(copy_library_path);
  if (window != nullptr) {
    if (source == nullptr) return;
    CLBRDraw& target = window->LibraryView();
    // The third argument tells CopyModel whether source and target are the same library. The
    // search below uses the name of the entry made, not the one typed.
    const ModelEntry* made = CopyModel(target.library, *source, &target == this);
    if (made == nullptr) return;
    const std::string name = made->name;
    target.SetModified(true);
    target.ShowModelType(currentType);
    target.FindModelInList(name, false);
    return;
  }
  // A closed library: read, appended to and written back without a window.
  ModelLibrary scratch;
  if (OpenModelLibrary(scratch, copy_library_path, ProgramRunStatus()) != 0 || source == nullptr) return;
  if (CopyModel(scratch, *source, false) == nullptr) return;
  if (const int error = WriteModelLibrary(scratch, copy_library_path); error != 0) ShowMessage("ME", "File:", copy_library_path, error);
}

void CLBRDraw::OnMerge() {
  std::string name;
  std::string directory = DataDirectory();
  ShowOpenFileDialog(this, directory, name, kFilterModelLibrary, "Merge Model Library", false);
  if (name.empty()) return;
  // Reads into the library without freeing its entries first, which is what makes this a merge and
  // not a reload. LayoutParamGrid then picks the type with the most models again, so the window
  // may switch to another type.
  const int error = OpenModelLibrary(library, name, ProgramRunStatus());
  library.modified = true;
  SetModified(true);
  if (error == 0) LayoutParamGrid();
  if (error != 0) ShowMessage("E", error);
}

void CLBRDraw::OnGoToParameter() {
  TEXTEDIT edit;
  edit.parent = this;
  edit.templateId = kGoToParameterTemplate;
  edit.textLimit = 32;
  if (RunInputDialog(edit) != kIdOk) return;
  std::string text = edit.text;
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // An exact name wins; only without one does the first parameter that begins with the text count.
  // Both searches use the upper-case text. An index at or past paramCount is refused, because the
  // grid does not show it.
  int n = FindModelParamIndex(currentType, text);
  if (n < 0) {
    for (int row = 0; row < paramCount; ++row) {
      if (GetModelParamName(currentType, row).compare(0, text.size(), text) == 0) {
        n = row;
        break;
      }
    }
  }
  if (n < 0 || n >= paramCount) {
    WarningBeep();
    return;
  }
  const int c = std::max(columns, 1);
  const int row = n / c;
  if (row < scrollPosition || row >= scrollPosition + visibleCells / c) {
    // With 3 columns, 15 visible cells and 41 parameters, parameter 20 is in row 6, below the
    // shown rows 0 to 4, so the grid scrolls to 6 and cell 20 - 18 = 2 gets the focus. Parameter
    // 40 is in row 13, but the position stops at 9, which leaves it in cell 13.
    scrollPosition = std::min(row, MaxParamScroll());
    filling_ = true;
    scroll_->setValue(scrollPosition);
    filling_ = false;
    FillParamRows();
    UpdateControls();
  }
  FocusParamEdit(n - scrollPosition * c);
}

void CLBRDraw::OnExportSpiceText() {
  // Moves the focus off the field being edited, so that its text is part of the export.
  setFocus();
  std::string name = GetFrameTitle();
  ReplaceExtension(name, "LIB");
  std::string directory;
  ShowSaveFileDialog(this, directory, name, kFilterSpiceText, "Binary Library to SPICE Text File", false);
  if (name.empty()) return;
  std::string title = PathFileTitle(name) + PathExtension(name);
  std::string text;
  {
    BusyCursorScope busy;
    text = ModelLibrarySpiceText(library, title, CompanyName, UserName, FormatDateTime(true));
  }
  // Written beside the target and renamed over it, so a failure leaves the old file.
  const std::string temporary = name + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary);
    out << text;
    // A file that could not be opened fails here too, as the stream stays in its failed state.
    // Streams report no cause, so EIO is given for every failure.
    if (!out.flush()) {
      std::remove(temporary.c_str());
      ShowMessage("ME", "File:", name, kErrorSystemBase + EIO);
      return;
    }
  }
  if (std::rename(temporary.c_str(), name.c_str()) != 0) {
    // Saved before std::remove, which can overwrite errno.
    const int error = errno;
    std::remove(temporary.c_str());
    ShowMessage("ME", "File:", name, kErrorSystemBase + error);
  }
}

// The frame.

CLBRFrame::CLBRFrame() {
  kind = kWindowModelLibrary;
  view = &view_;
  view_.frame = this;
  view_.fileFrame = this;
  SetView(&view_);
}

CLBRFrame* CreateLibraryWindow(const std::string& name) {
  UiApplication* app = UiApplication::Current();
  MdiMainFrame* main = app != nullptr ? app->MainWindow() : nullptr;
  if (main == nullptr) return nullptr;
  auto* frame = new CLBRFrame;
  // The title doubles as the key by which FindLibraryWindow recognises the file.
  frame->SetTitle(name);
  main->CreateDocumentFrame(frame);
  frame->resize(main->MdiClient().viewport()->size() * 3 / 4);
  frame->show();
  frame->LibraryView().LayoutParamGrid();
  return frame;
}

CLBRFrame* OpenLibraryWindow(const std::string& name) {
  if (CLBRFrame* open = FindLibraryWindow(name)) {
    open->raise();
    open->setFocus();
    return open;
  }
  CLBRFrame* frame = CreateLibraryWindow(name);
  if (frame == nullptr) {
    ShowMessage("E", kErrorOutOfMemory);
    return nullptr;
  }
  CLBRDraw& view = frame->LibraryView();
  int error = 0;
  {
    BusyCursorScope busy;
    error = OpenModelLibrary(view.library, name, ProgramRunStatus());
  }
  if (error != 0) {
    // Cleared first so that close() meets an unmodified document. deleteLater leaves the deletion
    // to the event loop, and the view is not used after this point.
    view.SetModified(false);
    frame->close();
    frame->deleteLater();
    ShowMessage("E", error);
    return nullptr;
  }
  view.untitled = false;
  // The window's flag takes over the state the library is in after loading, instead of being
  // simply cleared.
  view.SetModified(view.library.modified);
  AddRecentFile(name);
  frame->ShowMaximized();
  // The layout made by CreateLibraryWindow was for a library still empty, so type, list and grid
  // are set up again from the loaded entries and the maximised size.
  view.LayoutParamGrid();
  return frame;
}
