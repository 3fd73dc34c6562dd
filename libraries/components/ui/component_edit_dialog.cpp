/*
 * Runs the modal editor of the component libraries: a tree of files, groups and components beside
 * the fields of the selected one. Selecting in the tree sets currentComponent or CurrentGroup,
 * ShowCurrent fills the fields from it, and the edit handlers write straight into the library
 * objects in memory and set Modified. Commands that change the structure go on to RebuildTree and
 * ShowCurrent, because tree items hold plain pointers to groups and components. Finish decides
 * what becomes of the edits: Yes saves the libraries, No loads them again from their files.
 * Schematic items point at components too, so their component names are recorded at opening and
 * looked up again when changed libraries are closed.
 */
#include "libraries/components/ui/component_edit_dialog.h"

#include <algorithm>
#include <array>
#include <functional>
#include <tuple>

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTreeWidgetItemIterator>
#include <QToolBar>
#include <QVBoxLayout>

#include "circuit/circuit_clipboard.h"
#include "circuit/component_definition.h"
#include "circuit/component_libraries.h"
#include "circuit/component_library_file.h"
#include "circuit/component_pins.h"
#include "circuit/component_pins_table.h"
#include "circuit/schematic_item.h"
#include "circuit/shape.h"
#include "circuit/shape_library.h"
#include "core/decimal_text.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/message_buttons.h"
#include "core/show_message.h"
#include "core/string_table.h"
#include "framework/toolbar_buttons.h"
#include "framework/ui/button_glyphs.h"
#include "framework/ui/circuit_window.h"
#include "framework/ui/document_host.h"
#include "framework/ui/document_window.h"
#include "framework/ui/file_dialogs.h"
#include "framework/ui/window_list.h"
#include "libraries/components/component_editing.h"
#include "libraries/components/library_merge.h"
#include "libraries/components/pin_placement.h"
#include "libraries/components/ui/component_tree.h"
#include "libraries/components/ui/converted_library_name_dialog.h"
#include "platform/ui/control_ids.h"

namespace {

// The group of the tree (the root included) with the id; null for none.
ComponentGroup* TreeGroupWithId(ComponentGroup& group, uint16_t id) {
  // The search goes depth first and a group is tested before its children, so the first match in
  // tree order is returned.
  if (group.id == id) return &group;
  for (ComponentGroup& child : group.children) {
    if (ComponentGroup* found = TreeGroupWithId(child, id)) return found;
  }
  return nullptr;
}

// The tool bar, left to right; 0 is a separator.
constexpr std::array<int, 17> kComponentToolBar{kCompNewFile, kCompOpenFile, kCompMerge,  0,           kCompAddComponent,
                                       kCompAddGroup, 0,           kCompCopy,   kCompPaste,  kCompDelete,
                                       0,            kCompZoomIn,  kCompZoomOut, 0,           kCompClearPalettes,
                                       0,            kIdHelp};

constexpr int kComponentSaveStyle = 0x23;
constexpr int kFilterComponentLibraries = 10126;
// The three placement areas use consecutive ids from here on; BuildControls numbers them by adding
// 0, 1 and 2, and PlacementArea subtracts this value to get the index.
constexpr int kFirstPlacementAreaId = kCompTextArea;

// The buttons whose pictures are those of main tool bar commands.
int ComponentImageCommand(int command) {
  switch (command) {
    case kCompNewFile: return 11400;
    case kCompOpenFile: return 57601;
    case kCompCopy: return 17202;
    case kCompPaste: return 17203;
    case kCompDelete: return 17204;
    case kCompZoomIn: return 17504;
    case kCompZoomOut: return 17505;
    default: return command;
  }
}

// The part of a hint text after its line break: the tool tip.
std::string ComponentToolTipOf(int command) {
  // A hint text holds the status prompt, a line break and the tool tip. From "Copies the
  // component\nCopy" this returns "Copy" and ComponentPromptOf returns "Copies the component".
  // Without a line break the tip comes from ToolTipText instead.
  const std::string text = StringText(command);
  const size_t brk = text.find('\n');
  return brk == std::string::npos ? ToolTipText(command) : text.substr(brk + 1);
}

// The part before the line break. Without one, find returns npos and substr gives the whole text.
std::string ComponentPromptOf(int command) {
  const std::string text = StringText(command);
  return text.substr(0, text.find('\n'));
}

// A library's root is recognized only by its missing parent, so the parent pointers must be up to
// date wherever this is asked; null does not count as a root.
bool IsLibraryRoot(const ComponentGroup* group) { return group != nullptr && group->parent == nullptr; }

// A placement area: a sunken frame whose painting and mouse input are the dialog's.
class ComponentPlacementArea : public QWidget {
 public:
  ComponentPlacementArea(CCompEditDlg& owner, int id) : QWidget(&owner), owner_(owner), id_(id) {
    SetControlId(*this, id);
    setMinimumSize(120, 90);
    // With tracking on, moves arrive with no button pressed as well, so OnPlacementDrag is given
    // the button state to tell a drag from a plain move.
    setMouseTracking(true);
    // A click in an area takes the focus from a line edit, whose editingFinished then commits the
    // typed value.
    setFocusPolicy(Qt::ClickFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    owner_.DrawPlacementArea(id_, painter);
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) owner_.OnPlacementClick(id_, event->position().toPoint(), false);
    if (event->button() == Qt::RightButton) owner_.OnPlacementRightDown(id_, event->position().toPoint());
  }
  // Qt sends the first press of a double click as an ordinary press and the second as this event,
  // so OnPlacementClick runs with false first and then with true.
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) owner_.OnPlacementClick(id_, event->position().toPoint(), true);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    owner_.OnPlacementDrag(id_, event->position().toPoint(), event->buttons());
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) owner_.OnPlacementButtonUp(id_);
  }

 private:
  CCompEditDlg& owner_;
  int id_;
};

}  // namespace

// The template follows the screen size, but the help id is the same for both. The controls are
// built before the commands are mapped, and nothing is filled in until OnInitDialog.
CCompEditDlg::CCompEditDlg(QWidget* parent)
    : CDialog2(IsScreenLargeEnough() ? kComponentEditorLargeTemplate : kComponentEditorCommand, nullptr, parent) {
  setWindowTitle("Component Editor");
  helpId = kComponentEditorCommand;
  BuildControls();
  MapCommands();
}

CCompEditDlg::~CCompEditDlg() = default;

// The id must be one of the three area ids; the index is not checked.
QWidget& CCompEditDlg::PlacementArea(int id) const { return *areas_[id - kFirstPlacementAreaId]; }

std::string CCompEditDlg::StatusText() const { return ControlText(*status_); }

void CCompEditDlg::SetStatus(const std::string& text) { status_->setText(QString::fromStdString(text)); }

// Builds the widgets in code, ties their signals to the handlers and notes which ones belong to a
// component. The lists stay empty here; FillLists fills them at opening.
void CCompEditDlg::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  tool_bar_ = new QToolBar(this);
  tool_bar_->setIconSize(QSize(16, 15));
  const QColor ink = palette().color(QPalette::ButtonText);
  for (int command : kComponentToolBar) {
    if (command == 0) {
      tool_bar_->addSeparator();
      continue;
    }
    QAction* action = tool_bar_->addAction(ButtonIcon(ComponentImageCommand(command), ink), QString::fromStdString(ComponentToolTipOf(command)));
    // UpdateButtons reads the command back from the action's data. Separators carry no data, which
    // reads as 0 and makes them pass unnoticed there.
    action->setData(command);
    connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
  }
  layout->addWidget(tool_bar_);

  auto* body = new QHBoxLayout;
  body->setContentsMargins(4, 0, 4, 0);
  tree_ = new CMyTreeCtrl(this);
  tree_->setMinimumWidth(IsScreenLargeEnough() ? 260 : 200);
  tree_->onDrop = [this](TreeEntry a, TreeEntry t, bool copy, bool into) { DropItem(a, t, copy, into); };
  tree_->onStatus = [this](const std::string& text) { SetStatus(text); };
  // Deleting from the tree takes the same way as the tool bar button, so typed text is committed
  // first and the buttons are updated afterwards.
  tree_->onDelete = [this] { OnCommand(kCompDelete); };
  body->addWidget(tree_);

  auto* fields = new QGridLayout;
  auto label = [this](int id, const char* text) {
    auto* l = new QLabel(text, this);
    if (id != 0) SetControlId(*l, id);
    return l;
  };
  name_label_ = label(kCompNameLabel, "&Name");
  name_edit_ = new QLineEdit(this);
  name_edit_->setMaxLength(64);
  name_label_->setBuddy(name_edit_);
  SetControlId(*name_edit_, kCompNameEdit);
  shape_list_ = new QComboBox(this);
  SetControlId(*shape_list_, kCompShapeList);
  definition_list_ = new QComboBox(this);
  SetControlId(*definition_list_, kCompDefinitionList);
  first_label_ = label(kCompFirstCountLabel, "Inputs");
  first_edit_ = new QLineEdit(this);
  SetControlId(*first_edit_, kCompFirstCountEdit);
  second_label_ = label(kCompSecondCountLabel, "Outputs");
  second_edit_ = new QLineEdit(this);
  SetControlId(*second_edit_, kCompSecondCountEdit);
  memo_edit_ = new QLineEdit(this);
  SetControlId(*memo_edit_, kCompMemoEdit);
  palette_list_ = new QComboBox(this);
  SetControlId(*palette_list_, kCompPaletteList);
  total_label_ = label(kCompTotalLabel, "");
  QLabel* shape_label = label(0, "Shape");
  QLabel* definition_label = label(0, "Definition");
  QLabel* memo_label = label(0, "Memo");
  QLabel* palette_label = label(0, "Palette");
  int row = 0;
  fields->addWidget(name_label_, row, 0);
  fields->addWidget(name_edit_, row++, 1, 1, 3);
  fields->addWidget(shape_label, row, 0);
  fields->addWidget(shape_list_, row++, 1, 1, 3);
  fields->addWidget(definition_label, row, 0);
  fields->addWidget(definition_list_, row++, 1, 1, 3);
  fields->addWidget(first_label_, row, 0);
  fields->addWidget(first_edit_, row, 1);
  fields->addWidget(second_label_, row, 2);
  fields->addWidget(second_edit_, row++, 3);
  fields->addWidget(memo_label, row, 0);
  fields->addWidget(memo_edit_, row++, 1, 1, 3);
  fields->addWidget(palette_label, row, 0);
  fields->addWidget(palette_list_, row++, 1, 1, 3);
  const std::array<std::tuple<int, const char*, uint16_t>, 5> flags{{
      {kCompModelIsName, "Model = Component Name", kComponentModelIsName},
      {kCompShowPart, "PART Attribute", kComponentShowPart},
      {kCompShowValue, "VALUE Attribute", kComponentShowValue},
      {kCompShowModel, "MODEL Attribute", kComponentShowModel},
      {kCompShowPinText, "Display PIN Text", kComponentShowPinText},
  }};
  auto* checks = new QGridLayout;
  int index = 0;
  for (const auto& [id, text, flag] : flags) {
    auto* box = new QCheckBox(text, this);
    SetControlId(*box, id);
    checks->addWidget(box, index / 2, index % 2);
    ++index;
    flag_boxes_.emplace_back(box, flag);
    // Plain copies, since a lambda could not capture structured bindings before C++20.
    const int control = id;
    const uint16_t bit = flag;
    // Qt emits clicked for the user's action but not for setChecked, so ShowCurrent can set the
    // boxes without marking the component as changed.
    connect(box, &QCheckBox::clicked, this, [this, control, bit] { OnFlagClicked(control, bit); });
  }
  fields->addLayout(checks, row++, 0, 1, 4);
  auto* areas = new QGridLayout;
  for (int i = 0; i < 3; ++i) areas_[i] = new ComponentPlacementArea(*this, kFirstPlacementAreaId + i);
  areas->addWidget(areas_[0], 0, 0);
  areas->addWidget(areas_[1], 1, 0);
  areas->addWidget(areas_[2], 0, 1, 2, 1);
  areas->setColumnStretch(1, 2);
  fields->addLayout(areas, row++, 0, 1, 4);
  // The row counter has already moved past the placement areas, so row - 1 is their row; it takes
  // the spare height.
  fields->setRowStretch(row - 1, 1);
  fields->addWidget(total_label_, row++, 0, 1, 4);
  body->addLayout(fields, 1);
  layout->addLayout(body, 1);
  status_ = new QLabel(this);
  status_->setContentsMargins(4, 2, 4, 2);
  status_->setFrameShape(QFrame::Panel);
  status_->setFrameShadow(QFrame::Sunken);
  layout->addWidget(status_);

  // These widgets are hidden while a group or file is selected. The name label and field are left
  // out because they serve groups and files too, and ShowCurrent handles them itself.
  component_controls_ = {shape_list_, definition_list_, first_label_, first_edit_, second_label_, second_edit_,
                         memo_edit_, palette_list_, shape_label, definition_label, memo_label, palette_label,
                         areas_[0], areas_[1], areas_[2]};
  for (auto& [box, flag] : flag_boxes_) component_controls_.push_back(box);

  connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { OnTreeSelection(); });
  // The open state is kept in the group, not in the item, so that RebuildTree can restore it after
  // discarding the items. This handler also runs when the code expands an item, even during a
  // rebuild.
  connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
    ComponentGroup* g = CMyTreeCtrl::EntryOf(item).group;
    if (g == nullptr) return;
    g->expanded = true;
    // A group's components join the tree the first time it opens.
    InsertGroupComponents(*item, *g);
  });
  connect(tree_, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* item) {
    if (ComponentGroup* g = CMyTreeCtrl::EntryOf(item).group) g->expanded = false;
  });
  connect(name_edit_, &QLineEdit::editingFinished, this, [this] { OnNameEdited(); });
  // Qt emits activated only for a choice by the user, so setting the index from ShowCurrent does
  // not come back here as an edit. The same goes for the other two lists.
  connect(shape_list_, &QComboBox::activated, this, [this] { OnShapeChosen(); });
  connect(definition_list_, &QComboBox::activated, this, [this] { OnDefinitionChosen(); });
  connect(first_edit_, &QLineEdit::editingFinished, this, [this] { OnFirstCountEdited(); });
  connect(second_edit_, &QLineEdit::editingFinished, this, [this] { OnSecondCountEdited(); });
  connect(memo_edit_, &QLineEdit::editingFinished, this, [this] { OnMemoEdited(); });
  connect(palette_list_, &QComboBox::activated, this, [this] { OnPaletteChosen(); });
  for (QWidget* w : {static_cast<QWidget*>(tree_), static_cast<QWidget*>(total_label_), areas_[0], areas_[1], areas_[2]}) {
    w->installEventFilter(this);
  }
  // The remaining controls with an id show their prompt in the status line through eventFilter.
  // Some were given the filter above already; Qt keeps a filter only once per object, so they are
  // not handled twice.
  for (QObject* child : children()) {
    if (auto* w = qobject_cast<QWidget*>(child); w != nullptr && ControlIdOf(*w) != 0) w->installEventFilter(this);
  }
}

// Pairs the commands with the conditions that enable them. The conditions look only at the current
// selection and the copied component, so UpdateButtons has to run after these change.
void CCompEditDlg::MapCommands() {
  auto component = [this](CommandState& s) { s.Enable(currentComponent != nullptr); };
  auto either = [this](CommandState& s) { s.Enable(currentComponent != nullptr || CurrentGroup != nullptr); };
  MapCommand(kCompNewFile, [this](int) { AddLibraryFile(DataDirectory(), kCompNewFile); });
  MapCommand(kCompOpenFile, [this](int) { OpenLibraryFile(); });
  MapCommand(kCompMerge, [this](int) { MergeLibraryFile(); });
  MapUpdate(kCompMerge, either);
  MapCommand(kCompAddComponent, [this](int) { AddComponent(true); });
  // A component needs a group: a selected component or an ordinary group will do, a library's root
  // will not. AddComponent tests the same again for itself.
  MapUpdate(kCompAddComponent, [this](CommandState& s) {
    s.Enable(currentComponent != nullptr || (CurrentGroup != nullptr && !IsLibraryRoot(CurrentGroup)));
  });
  MapCommand(kCompAddGroup, [this](int) { AddGroup(); });
  MapUpdate(kCompAddGroup, [this](CommandState& s) {
    // The path holds one child index per level below the root, so its length is the depth of the
    // group. A group at path {2, 0} has depth 2 and can take a child only while 2 is below
    // kMaxGroupDepth.
    s.Enable(CurrentGroup != nullptr && static_cast<int>(GroupPath(CurrentGroup).size()) < kMaxGroupDepth);
  });
  MapCommand(kCompCopy, [this](int) { Copy(); });
  MapUpdate(kCompCopy, component);
  MapCommand(kCompPaste, [this](int) { Paste(); });
  MapUpdate(kCompPaste, [this](CommandState& s) {
    s.Enable(HasCopiedComponent() &&
             (currentComponent != nullptr || (CurrentGroup != nullptr && !IsLibraryRoot(CurrentGroup))));
  });
  MapCommand(kCompDelete, [this](int) { DeleteSelection(); });
  MapUpdate(kCompDelete, either);
  MapCommand(kCompZoomIn, [this](int) {
    PlacementZoomIn();
    DrawPlacementAreas();
  });
  MapUpdate(kCompZoomIn, component);
  MapCommand(kCompZoomOut, [this](int) {
    PlacementZoomOut();
    DrawPlacementAreas();
  });
  MapUpdate(kCompZoomOut, component);
  MapCommand(kCompClearPalettes, [this](int) { ClearPalettes(); });
  MapUpdate(kCompClearPalettes, either);
  MapCommand(kIdHelp, [this](int) { OnHelp(); });
}

bool CCompEditDlg::OnCommand(int id) {
  // Clicking a tool button leaves the focus in the line edit, so editingFinished has not fired
  // yet; without this the command would work on the value from before the typing.
  CommitFields();
  const bool ran = ExecuteCommand(*this, id);
  // A command can end the dialog, as AddComponent does when it gets no component; the buttons are
  // then left alone.
  if (!closed_) UpdateButtons();
  return ran;
}

void CCompEditDlg::UpdateButtons() {
  for (QAction* action : tool_bar_->actions()) {
    const int command = action->data().toInt();
    if (command != 0) action->setEnabled(QueryCommandState(*this, command).enabled);
  }
  total_label_->setText(QString::fromStdString(TextWithNumber("Total Components ", TotalComponents())));
}

// Opening.

bool CCompEditDlg::OnInitDialog() {
  // The name is taken at opening so that Finish can find the component again even after the
  // libraries were loaded anew and the old pointers are gone.
  if (CurrentComponent() != nullptr) LastShownName = CurrentComponent()->name;
  CDialog2::OnInitDialog();
  resize(IsScreenLargeEnough() ? 900 : 720, IsScreenLargeEnough() ? 640 : 520);
  // Has to come before any deletion is possible: the mark is what makes DeleteSelection and
  // RemoveLibraryFromList refuse components that stand in an open schematic.
  MarkComponentsInUse(true);
  auto& libraries = ComponentLibraries();
  if (libraries.empty()) AddLibraryFile(DefaultComponentLibraryName(), kCompOpenFile);
  // The program's own data folder is never written: its libraries are saved as copies in the
  // data directory, while No still reads them from where they came from.
  for (auto& library : libraries) library->savedFileName = library->fileName;
  RedirectProgramLibraries();
  for (auto& library : libraries) {
    // While the editor runs, the root group's name stands for the file name. Renaming a root
    // changes only this name; Finish copies it to fileName when the answer is Yes.
    library->rootGroup.name = library->fileName;
    library->rootGroup.depth = 0;
  }
  // Adding the default library above goes through AddLibraryFile, which sets Modified and selects
  // the library; both are undone here so that merely opening the editor asks no question on
  // closing.
  Modified = false;
  CurrentGroup = nullptr;
  ChooseDefaultComponent();
  if (CurrentComponent() == nullptr) {
    // With no component to show, the first library that has a file name is selected, so that
    // commands have something to work on.
    for (auto& library : libraries) {
      if (!library->fileName.empty()) {
        CurrentGroup = &library->rootGroup;
        break;
      }
    }
  } else {
    currentComponent = CurrentComponent();
  }
  // The lists must be filled before ShowCurrent, which selects their entries by text or data. The
  // names of the placed components are recorded before the user can change anything.
  FillLists();
  RebindPlacedComponents(1);
  RebuildTree(true);
  ShowCurrent();
  UpdateButtons();
  return true;
}

// Fills the three lists once at opening; filling_ keeps the edit handlers quiet meanwhile.
void CCompEditDlg::FillLists() {
  filling_ = true;
  definition_list_->clear();
  for (size_t row = 0; row < ComponentDefinitions.size(); ++row) {
    const ComponentDefinition& d = ComponentDefinitions[row];
    if (d.displayName == nullptr || d.displayName[0] == '\0' || (d.flags & 0x10000000) != 0) continue;
    // The row in ComponentDefinitions travels as the entry's data, because sorting changes the
    // positions. A component stores this row as its definition, and both ShowCurrent and
    // OnDefinitionChosen go by it.
    definition_list_->addItem(d.displayName, static_cast<int>(row));
  }
  definition_list_->model()->sort(0);
  palette_list_->clear();
  // "None" must stay first and this list unsorted: the index itself is the palette number kept in
  // the component's flags, 0 meaning no palette.
  palette_list_->addItem("None");
  for (const std::string& title : PaletteNames()) palette_list_->addItem(QString::fromStdString(title));
  shape_list_->clear();
  // The null pointer is what marks AutoMacro: OnShapeChosen takes a null shape as that choice.
  shape_list_->addItem("AutoMacro", QVariant::fromValue(static_cast<void*>(nullptr)));
  for (const auto& file : ShapeFiles()) {
    for (const Shape* s = file->shapes.head; s != nullptr; s = s->next) {
      const QString name = QString::fromStdString(s->name);
      // Shape names with a dot are left out, and when two files have a shape of the same name, the
      // one from the earlier file is listed.
      if (s->name.find('.') != std::string::npos || shape_list_->findText(name) >= 0) continue;
      shape_list_->addItem(name, QVariant::fromValue(const_cast<void*>(static_cast<const void*>(s))));
    }
  }
  shape_list_->model()->sort(0);
  filling_ = false;
}

// The tree.

void CCompEditDlg::RebuildTree(bool select) {
  Rebuilding = true;
  tree_->setUpdatesEnabled(false);
  tree_->clear();
  std::function<void(QTreeWidgetItem&, ComponentGroup&, ComponentLibrary&, int)> add_children =
      [&](QTreeWidgetItem& parent_item, ComponentGroup& group, ComponentLibrary& library, int level) {
        for (ComponentGroup& child : group.children) {
          child.depth = static_cast<int16_t>(level);
          auto* item = new QTreeWidgetItem(&parent_item, {QString::fromStdString(child.name)});
          CMyTreeCtrl::SetEntry(*item, {&child, nullptr});
          // A closed group has no component items yet, so without this a group holding only
          // components would show no expand sign and could not be opened.
          item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
          child.treeItem = item;
          // Subgroups are added before the components, here as well as when a group is opened
          // later, so groups stand above components on each level.
          add_children(*item, child, library, level + 1);
          // The components of a closed group wait until it is opened.
          if (child.expanded) InsertGroupComponents(*item, child);
        }
      };
  for (auto& library : ComponentLibraries()) {
    // Lookups scan the lists while the editor runs: names change under them.
    library->FreeNameIndex();
    // A library taken off the list has an empty root name but remains in ComponentLibraries()
    // until Finish; it gets no item.
    if (library->rootGroup.name.empty()) {
      library->rootGroup.expanded = false;
      continue;
    }
    auto* root = new QTreeWidgetItem(tree_, {QString::fromStdString(library->rootGroup.name)});
    CMyTreeCtrl::SetEntry(*root, {&library->rootGroup, nullptr});
    root->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    library->rootGroup.treeItem = root;
    add_children(*root, library->rootGroup, *library, 1);
    if (library->rootGroup.expanded) InsertGroupComponents(*root, library->rootGroup);
  }
  // Expanded groups show expanded again.
  for (QTreeWidgetItemIterator it(tree_); *it != nullptr; ++it) {
    // Only now, with the items in place, are the groups opened, since an item without children may
    // not expand.
    if (ComponentGroup* g = CMyTreeCtrl::EntryOf(*it).group; g != nullptr && g->expanded) (*it)->setExpanded(true);
  }
  if (select && currentComponent != nullptr) {
    // The current component's group gets its components now when it has none yet.
    ComponentLibrary* library = FindLibraryOfComponent(currentComponent);
    ComponentGroup* group = library != nullptr ? TreeGroupWithId(library->rootGroup, currentComponent->groupId) : nullptr;
    if (group != nullptr && group->treeItem != nullptr) {
      // Needed because ItemOf finds only what is in the tree, and the component of a closed group
      // is not. Its items are added here so that it can be selected below.
      InsertGroupComponents(*static_cast<QTreeWidgetItem*>(group->treeItem), *group);
    }
  }
  if (select) {
    QTreeWidgetItem* item = ItemOf(currentComponent != nullptr ? static_cast<const void*>(currentComponent)
                                                               : static_cast<const void*>(CurrentGroup));
    if (item != nullptr) {
      // Opening the parents runs the itemExpanded handler, so these groups are remembered as
      // expanded and get their components too.
      for (QTreeWidgetItem* p = item->parent(); p != nullptr; p = p->parent()) p->setExpanded(true);
      tree_->setCurrentItem(item);
      tree_->scrollToItem(item);
    }
  }
  Rebuilding = false;
  tree_->setUpdatesEnabled(true);
}

// Adds the group's components behind its subgroups, in library order. With the list A (group 3), B
// (group 5), C (group 3), group 3 gets A and C. It can be called repeatedly: one component item
// already present means the group was filled before.
void CCompEditDlg::InsertGroupComponents(QTreeWidgetItem& item, ComponentGroup& group) {
  for (int i = 0; i < item.childCount(); ++i) {
    if (CMyTreeCtrl::EntryOf(item.child(i)).component != nullptr) return;
  }
  ComponentLibrary* library = FindLibraryOfGroup(&group);
  if (library == nullptr) return;
  for (LibraryComponent* c = library->components.head; c != nullptr; c = c->next) {
    if (c->groupId != group.id) continue;
    auto* leaf = new QTreeWidgetItem(&item, {QString::fromStdString(c->name)});
    CMyTreeCtrl::SetEntry(*leaf, {nullptr, c});
  }
}

// Compares addresses only, for groups and components alike, and walks the whole tree. The result
// is null for a component whose group has not been opened since the last rebuild, so callers must
// test it.
QTreeWidgetItem* CCompEditDlg::ItemOf(const void* entry) const {
  if (entry == nullptr) return nullptr;
  for (QTreeWidgetItemIterator it(tree_); *it != nullptr; ++it) {
    const TreeEntry e = CMyTreeCtrl::EntryOf(*it);
    if (e.group == entry || e.component == entry) return *it;
  }
  return nullptr;
}

void CCompEditDlg::OnTreeSelection() {
  if (Rebuilding || filling_) return;
  // The typed text belongs to the item selected before, and the edit handlers write to
  // currentComponent or CurrentGroup; so this must come before those two are cleared.
  CommitFields();
  tree_->setFocus();
  ResetPlacementView();
  currentComponent = nullptr;
  CurrentGroup = nullptr;
  const TreeEntry entry = CMyTreeCtrl::EntryOf(tree_->currentItem());
  if (entry.group != nullptr) CurrentGroup = entry.group;
  if (entry.component != nullptr) {
    currentComponent = entry.component;
    // Choosing a component also makes it the one that placement uses. Choosing a group leaves that
    // choice as it was.
    CurrentComponent() = entry.component;
  }
  ShowCurrent();
}

// The fields.

void CCompEditDlg::ShowComponentControls(bool shown) {
  for (QWidget* w : component_controls_) w->setVisible(shown);
}

// Fills the fields from the selection and hides those that do not apply. It is also how a refused
// edit is taken back, since it writes the stored values over the typed ones. filling_ is set
// throughout, so the handlers ignore changes made here.
void CCompEditDlg::ShowCurrent() {
  filling_ = true;
  UpdateButtons();
  const bool any = currentComponent != nullptr || CurrentGroup != nullptr;
  name_label_->setVisible(any);
  name_edit_->setVisible(any);
  if (CurrentGroup != nullptr) {
    ShowComponentControls(false);
    name_label_->setText(IsLibraryRoot(CurrentGroup) ? "&File" : "&Group");
    name_edit_->setText(QString::fromStdString(CurrentGroup->name));
  } else if (LibraryComponent* c = currentComponent) {
    LastShownName = c->name;
    ShowComponentControls(true);
    CountLogicPins(*c);
    // When the component's shape had to be changed, the old counts and pins no longer fit it. They
    // are emptied and ValidatePinCounts sets them up again; this counts as a modification although
    // the user has only selected the component.
    if (EnsureSelectableShape(*c)) {
      c->firstCount = 0;
      c->secondCount = 0;
      c->ResizePins(0);
      Modified = true;
      ValidatePinCounts(*c, true);
    }
    shape_list_->setCurrentIndex(shape_list_->findText(c->autoMacro ? "AutoMacro" : QString::fromStdString(c->shapeName)));
    const ComponentDefinition* d = FindComponentDefinition(c->definition);
    const int flags = d != nullptr ? d->flags : 0;
    // For these three definitions the counts follow from the pins themselves, so the field only
    // displays them. Three 'i' pins and two 'o' pins of a logic expression show as "(3,2)". The
    // field must be read-only, because OnFirstCountEdited would otherwise read that text as a
    // number.
    const bool logic = c->definition == kDefinitionLogicExpression || c->definition == kDefinitionPinDelay ||
                       c->definition == kDefinitionConstraint;
    first_edit_->setReadOnly(logic);
    second_edit_->setReadOnly(logic);
    if (logic) {
      first_label_->setText(c->definition == kDefinitionConstraint ? "Inputs" : "Pins");
      std::string text;
      if (c->definition == kDefinitionLogicExpression) {
        text = "(" + std::to_string(c->CountPins('i')) + "," + std::to_string(c->CountPins('o')) + ")";
      } else if (c->definition == kDefinitionPinDelay) {
        text = "(" + std::to_string(c->CountPins('i')) + "," + std::to_string(c->CountPins('e')) + "," +
               std::to_string(c->CountPins('r')) + ")";
      } else {
        text = "(" + std::to_string(c->PinCount()) + ")";
      }
      first_edit_->setText(QString::fromStdString(text));
      second_label_->hide();
      second_edit_->hide();
    } else {
      // The definition's flags name the two count fields, and the first match wins. Flags 0x0B
      // give "Inputs" and "Outputs", 0x30 give "Address" and "Width"; a field without a matching
      // flag is hidden. An unknown definition has flags 0 and shows neither.
      const char* first = (flags & 0x20) ? "Address" : (flags & 1) ? "Inputs" : (flags & 4) ? "Bits" : nullptr;
      const char* second = (flags & 0x0A) ? "Outputs" : (flags & 0x10) ? "Width" : nullptr;
      first_label_->setVisible(first != nullptr);
      first_edit_->setVisible(first != nullptr);
      second_label_->setVisible(second != nullptr);
      second_edit_->setVisible(second != nullptr);
      if (first != nullptr) first_label_->setText(first);
      if (second != nullptr) second_label_->setText(second);
      first_edit_->setText(QString::number(c->firstCount));
      second_edit_->setText(QString::number(c->secondCount));
    }
    // Looked up by table row, not by position, because the list is sorted. A definition that
    // FillLists left out is not found, and the list then shows no choice.
    definition_list_->setCurrentIndex(definition_list_->findData(static_cast<int>(c->definition)));
    name_label_->setText("&Name");
    name_edit_->setText(QString::fromStdString(c->name));
    memo_edit_->setText(QString::fromStdString(c->memo));
    palette_list_->setCurrentIndex(c->flags & kComponentPaletteMask);
    for (auto& [box, flag] : flag_boxes_) box->setChecked((c->flags & flag) != 0);
    DrawPlacementAreas();
  } else {
    ShowComponentControls(false);
  }
  filling_ = false;
}

// Commits the field that has the focus. Calling a handler for an unchanged field does no harm:
// each one compares the text with the stored value before it changes anything.
void CCompEditDlg::CommitFields() {
  if (filling_) return;
  // A field being typed in is committed as when it loses the focus.
  QWidget* focus = focusWidget();
  if (focus == name_edit_) OnNameEdited();
  if (focus == first_edit_) OnFirstCountEdited();
  if (focus == second_edit_) OnSecondCountEdited();
  if (focus == memo_edit_) OnMemoEdited();
}

// Renames the selected component, group or file. An empty text is refused by showing the old name
// again. Only component names are checked against others, since components are looked up by name.
void CCompEditDlg::OnNameEdited() {
  if (filling_) return;
  const std::string text = ControlText(*name_edit_);
  if (LibraryComponent* c = currentComponent) {
    if (text.empty() || text == c->name) {
      ShowCurrent();
      return;
    }
    if (FindComponent(text, c, false) != nullptr) {
      filling_ = true;
      // The old name goes back before the message appears, so a further commit of this field finds
      // nothing to change and does not report the same name again.
      name_edit_->setText(QString::fromStdString(c->name));
      filling_ = false;
      ShowMessage("E", kComponentNameUsedId);
      name_edit_->setFocus();
      return;
    }
    c->SetName(text);
    Modified = true;
    // Keeps pace with the renaming, because Finish looks the component up by this name.
    LastShownName = c->name;
    if (QTreeWidgetItem* item = ItemOf(c)) item->setText(0, QString::fromStdString(c->name));
    return;
  }
  if (ComponentGroup* g = CurrentGroup) {
    if (text.empty()) {
      ShowCurrent();
      return;
    }
    // A file name may come back altered from LibraryRootName; the field is then corrected to show
    // the name that is really used.
    std::string name = IsLibraryRoot(g) ? LibraryRootName(text) : text;
    if (name != text) {
      filling_ = true;
      name_edit_->setText(QString::fromStdString(name));
      filling_ = false;
    }
    if (name != g->name) {
      g->name = name;
      Modified = true;
      if (QTreeWidgetItem* item = ItemOf(g)) item->setText(0, QString::fromStdString(name));
    }
  }
}

// ChangeShape reports whether anything changed, and only then does the library count as modified.
// The fields are shown again either way, since the shape can affect the counts and pins.
void CCompEditDlg::OnShapeChosen() {
  if (filling_ || currentComponent == nullptr) return;
  const int index = shape_list_->currentIndex();
  if (index < 0) return;
  const auto* shape = static_cast<const Shape*>(shape_list_->itemData(index).value<void*>());
  if (ChangeShape(*currentComponent, shape, shape == nullptr)) Modified = true;
  ShowCurrent();
}

void CCompEditDlg::OnDefinitionChosen() {
  if (filling_ || currentComponent == nullptr) return;
  const int row = definition_list_->currentData().toInt();
  if (row == currentComponent->definition) return;
  ChangeDefinition(*currentComponent, row);
  Modified = true;
  ShowCurrent();
}

// The new count is stored first because ValidatePinCounts works on the component itself. If 3 is
// typed over 2 and refused, 2 is put back and shown before the message appears. The field is
// skipped while read-only, when it holds a text such as "(3,2)".
void CCompEditDlg::OnFirstCountEdited() {
  LibraryComponent* c = currentComponent;
  if (filling_ || c == nullptr || first_edit_->isReadOnly()) return;
  const int16_t old = c->firstCount;
  const auto value = static_cast<int16_t>(DecimalInt32(ControlText(*first_edit_)));
  if (value == old) return;
  c->firstCount = value;
  if (!ValidatePinCounts(*c, false)) {
    c->firstCount = old;
    ShowCurrent();
    ShowMessage("SE", 0x30, kIllegalInputNodeId);
    return;
  }
  Modified = true;
  ShowCurrent();
}

// Works as OnFirstCountEdited does, with the second count; a stimulus has a message of its own for
// a refused value.
void CCompEditDlg::OnSecondCountEdited() {
  LibraryComponent* c = currentComponent;
  if (filling_ || c == nullptr || second_edit_->isReadOnly()) return;
  const int16_t old = c->secondCount;
  const auto value = static_cast<int16_t>(DecimalInt32(ControlText(*second_edit_)));
  if (value == old) return;
  c->secondCount = value;
  if (!ValidatePinCounts(*c, false)) {
    c->secondCount = old;
    ShowCurrent();
    if (c->definition == kDefinitionStimulus) {
      ShowMessage("E", kStimulusNodesId);
    } else {
      ShowMessage("SE", 0x30, kIllegalOutputCountId);
    }
    return;
  }
  Modified = true;
  ShowCurrent();
}

void CCompEditDlg::OnMemoEdited() {
  if (filling_ || currentComponent == nullptr) return;
  const std::string text = ControlText(*memo_edit_);
  if (text == currentComponent->memo) return;
  currentComponent->SetMemo(text);
  Modified = true;
}

void CCompEditDlg::OnPaletteChosen() {
  if (filling_ || currentComponent == nullptr) return;
  Modified = true;
  const int s = palette_list_->currentIndex();
  // The palette number lies in the low bits of the flags, so the old one must be cleared before
  // the new one is put in: going from 1 to 2 without that would give 3. An index outside 0 to 9
  // leaves no palette.
  currentComponent->flags &= static_cast<uint16_t>(~kComponentPaletteMask);
  if (s >= 0 && s <= 9) currentComponent->flags |= static_cast<uint16_t>(s);
}

void CCompEditDlg::OnFlagClicked(int id, uint16_t flag) {
  if (filling_ || currentComponent == nullptr) return;
  auto* box = qobject_cast<QCheckBox*>(Control(id));
  Modified = true;
  // The box has already switched when clicked arrives, so its state is the new value of the flag.
  if (box != nullptr && box->isChecked()) {
    currentComponent->flags |= flag;
  } else {
    currentComponent->flags &= static_cast<uint16_t>(~flag);
  }
  DrawPlacementAreas();
}

// Commands.

void CCompEditDlg::OpenLibraryFile() {
  std::string name;
  std::string directory = DataDirectory();
  ShowOpenFileDialog(this, directory, name, kFilterComponentLibraries, "Open Component Library", false);
  if (!name.empty()) AddLibraryFile(name, kCompOpenFile);
}

// Reads another file and merges it into the library of the current selection. The source is a
// local object that goes away at the end; what could not be taken over is listed for the user by
// name.
void CCompEditDlg::MergeLibraryFile() {
  ComponentLibrary* target = currentComponent != nullptr ? FindLibraryOfComponent(currentComponent)
                                                         : FindLibraryOfGroup(CurrentGroup);
  if (target == nullptr) return;
  std::string name;
  std::string directory = DataDirectory();
  ShowOpenFileDialog(this, directory, name, kFilterComponentLibraries, "Merge Component Library", false);
  if (name.empty()) return;
  // The file is read on its own; a file that cannot be read changes nothing.
  ComponentLibrary source;
  if (const int error = ReadComponentLibrary(source, name); error != 0) {
    // kErrorReported means the user has been told already, so no second message is shown.
    if (error != kErrorReported) ShowMessage("ME", "File:", name, error);
    return;
  }
  // New groups move their siblings: the current group is found again by its place in the tree.
  const std::vector<size_t> group_path = CurrentGroup != nullptr ? GroupPath(CurrentGroup) : std::vector<size_t>{};
  const LibraryMergeResult result = MergeComponentLibrary(*target, source);
  // Adding groups can move group objects in memory. The parent links have to be renewed before
  // GroupAtPath and the rebuild go through the tree.
  RelinkWholeGroupTree(target->rootGroup);
  if (CurrentGroup != nullptr) CurrentGroup = GroupAtPath(target->rootGroup, group_path);
  if (result.added > 0) Modified = true;
  RebuildTree(true);
  ShowCurrent();
  if (!result.skipped.empty()) {
    std::string names;
    for (const std::string& skipped : result.skipped) names += (names.empty() ? "" : ", ") + skipped;
    ShowMessage("E", kComponentsNotMergedId, names);
  }
}

// Works in two ways. With kCompOpenFile the path is a file that is listed and, if new to the list,
// read. Otherwise it is a directory, ending in its separator, in which a new library gets a
// numbered name. Both end with the library's root or first group selected.
void CCompEditDlg::AddLibraryFile(const std::string& path, int mode) {
  if (path.empty()) return;
  auto& libraries = ComponentLibraries();
  const size_t count_before = libraries.size();
  int index = -1;
  if (mode == kCompOpenFile) {
    index = FindOrAddLibraryFile(path);
    if (index < 0) return;
    // The tree goes first, since its items point at groups and components that loading may
    // replace.
    tree_->clear();
    ConvertedLibraryNameDialog chooser(this);
    // Only a library that was just added is read. One that was listed already keeps its state in
    // memory, unsaved edits included, and is simply selected.
    if (libraries.size() > count_before && ReloadComponentLibrary(index, &chooser) != 0) {
      // The library could not be read; it is gone from the list again, and reported.
      if (currentComponent == nullptr && CurrentGroup == nullptr) {
        for (auto& library : libraries) {
          if (!library->fileName.empty()) {
            CurrentGroup = &library->rootGroup;
            break;
          }
        }
      }
      RebuildTree(true);
      ShowCurrent();
      return;
    }
    ComponentLibrary& library = *libraries[static_cast<size_t>(index)];
    currentComponent = nullptr;
    CurrentGroup = &library.rootGroup;
    library.FreeNameIndex();
  } else {
    // The number rises until FindOrAddLibraryFile really adds an entry. If new1.cmp is listed, the
    // first round only finds it and the list keeps its size; the second adds new2.cmp and ends the
    // loop.
    for (int d = 1;; ++d) {
      const size_t before = libraries.size();
      index = FindOrAddLibraryFile(path + "new" + std::to_string(d) + ".cmp");
      if (index < 0) return;
      if (libraries.size() > before) break;
    }
    tree_->clear();
    ComponentLibrary& library = *libraries[static_cast<size_t>(index)];
    library.rootGroup.tag = kComponentGroupTag;
    library.rootGroup.id = 0xFFFF;
    // Components cannot be added directly under a root, so a new library starts with one group,
    // which is selected ready for use.
    ComponentGroup* first = library.rootGroup.AddGroup(true);
    CurrentGroup = first;
  }
  ComponentLibrary& library = *libraries[static_cast<size_t>(index)];
  currentComponent = nullptr;
  Modified = true;
  library.rootGroup.depth = 0;
  library.rootGroup.name = library.fileName;
  RebuildTree(true);
  ShowCurrent();
}

// Adds a component next to the current one or in the current group and makes it current, for
// placement too. Paste passes false because it replaces the content first and shows the fields
// itself.
void CCompEditDlg::AddComponent(bool show) {
  ComponentLibrary* library = currentComponent != nullptr ? FindLibraryOfComponent(currentComponent)
                                                          : FindLibraryOfGroup(CurrentGroup);
  if (library == nullptr || (currentComponent == nullptr && IsLibraryRoot(CurrentGroup))) return;
  LibraryComponent* made = AddLibraryComponent(*library, currentComponent, CurrentGroup != nullptr ? CurrentGroup->id : 0);
  if (made == nullptr) {
    ShowMessage("E", kErrorOutOfMemory);
    Finish();
    return;
  }
  ResetPlacementView();
  Modified = true;
  CurrentGroup = nullptr;
  currentComponent = made;
  RebuildTree(true);
  if (show) ShowCurrent();
  CurrentComponent() = made;
}

// Adds a child to the current group. The group array may move as it grows, so the new group is
// reached by its path and not by the pointer AddGroup returned, which serves only as a test for
// failure.
void CCompEditDlg::AddGroup() {
  if (CurrentGroup == nullptr) return;
  const std::vector<size_t> path = GroupPath(CurrentGroup);
  ComponentLibrary* library = FindLibraryOfGroup(CurrentGroup);
  ComponentGroup* made = CurrentGroup->AddGroup(true);
  if (made == nullptr || library == nullptr) {
    Finish();
    return;
  }
  RelinkWholeGroupTree(library->rootGroup);
  std::vector<size_t> made_path = path;
  // The new group is the last child. If the current group has path {1} and now three children, the
  // new path is {1, 2}.
  made_path.push_back(GroupAtPath(library->rootGroup, path)->children.size() - 1);
  CurrentGroup = GroupAtPath(library->rootGroup, made_path);
  // The parent is opened so that the new group can be seen after the rebuild.
  CurrentGroup->parent->expanded = true;
  Modified = true;
  RebuildTree(true);
  ShowCurrent();
}

// Deletes the selected component, or the selected group unless it is in use; a library's root is
// only taken off the list.
void CCompEditDlg::DeleteSelection() {
  if (LibraryComponent* c = currentComponent) {
    if ((c->flags & kComponentInUse) != 0) {
      ShowMessage("E", kComponentInUseId);
      return;
    }
    // The item shown just above becomes the selection.
    QTreeWidgetItem* item = ItemOf(c);
    QTreeWidgetItem* above = item != nullptr ? tree_->itemAbove(item) : nullptr;
    // The neighbour has to be read while the old tree and the component still exist. The item
    // above is the previous visible one: another component, or the group when the first component
    // is deleted.
    const TreeEntry next = CMyTreeCtrl::EntryOf(above);
    currentComponent = next.component;
    CurrentGroup = next.group;
    // Cleared before the component is freed, so that placement does not keep a pointer to it;
    // ChooseDefaultComponent finds another one below.
    if (CurrentComponent() == c) CurrentComponent() = nullptr;
    if (ComponentLibrary* library = FindLibraryOfComponent(c)) library->components.Delete(c);
    RebuildTree(true);
    ShowCurrent();
    ChooseDefaultComponent();
    Modified = true;
    return;
  }
  ComponentGroup* g = CurrentGroup;
  if (g == nullptr) return;
  if (IsLibraryRoot(g)) {
    RemoveLibraryFromList(*g);
    return;
  }
  if (GroupIsUsed(*g)) {
    ShowMessage("E", kGroupInUseId);
    return;
  }
  ComponentGroup* parent = g->parent;
  const std::vector<size_t> parent_path = GroupPath(parent);
  ComponentLibrary* library = FindLibraryOfGroup(parent);
  // The children lie in one array, so the distance from its start is the index: the third child
  // gives 2. The removal invalidates g and may move its siblings, which is why the parent's path
  // was taken first and is followed again below.
  RemoveChildGroup(*parent, static_cast<size_t>(g - parent->children.data()));
  RelinkWholeGroupTree(library->rootGroup);
  CurrentGroup = GroupAtPath(library->rootGroup, parent_path);
  Modified = true;
  RebuildTree(true);
  ShowCurrent();
  // The component in use for placement may have stood in the removed group, so it is chosen anew.
  CurrentComponent() = nullptr;
  ChooseDefaultComponent();
}

void CCompEditDlg::RemoveLibraryFromList(ComponentGroup& root) {
  ComponentLibrary* library = FindLibraryOfGroup(&root);
  if (library == nullptr) return;
  // A library whose components stand in an open circuit stays listed.
  for (const LibraryComponent* c = library->components.head; c != nullptr; c = c->next) {
    if ((c->flags & kComponentInUse) != 0) {
      ShowMessage("E", kComponentInUseId);
      return;
    }
  }
  // Without a file name (and so without a tree item) the library leaves the list when the
  // changes are kept; answering No on closing brings it back under its name at opening. Its file
  // stays on the disk.
  library->fileName.clear();
  library->rootGroup.name.clear();
  // Placement must not go on using a component of a library that is leaving the list.
  if (CurrentComponent() != nullptr && FindLibraryOfComponent(CurrentComponent()) == library) CurrentComponent() = nullptr;
  currentComponent = nullptr;
  CurrentGroup = nullptr;
  // The first library still shown in the tree becomes the selection; if there is none, nothing is
  // selected.
  for (auto& other : ComponentLibraries()) {
    if (!other->rootGroup.name.empty()) {
      CurrentGroup = &other->rootGroup;
      break;
    }
  }
  Modified = true;
  RebuildTree(true);
  ShowCurrent();
  ChooseDefaultComponent();
}

void CCompEditDlg::Copy() {
  if (currentComponent == nullptr) return;
  FreeCopiedComponent();
  CopyComponentContent(CopiedComponent(), *currentComponent);
  CopiedComponent().tag = kLibraryComponentTag;
  // The copy stands alone and must not stay linked into the list its original came from.
  CopiedComponent().next = nullptr;
}

// Makes a new component by way of AddComponent and then puts the copied content into it.
void CCompEditDlg::Paste() {
  if (!HasCopiedComponent()) return;
  AddComponent(false);
  LibraryComponent* made = currentComponent;
  if (made == nullptr) return;
  const std::string name = made->name;
  const uint16_t group = made->groupId;
  CopyComponentContent(*made, CopiedComponent());
  // The new component's own name and group are put back over the copied ones: the name because two
  // components must not share one, the group because the component belongs where it was pasted.
  made->name = name;
  made->groupId = group;
  // The original may stand in a schematic, but the pasted component does not yet, so it must not
  // inherit the mark that would prevent its deletion.
  made->flags &= static_cast<uint16_t>(~kComponentInUse);
  RebuildTree(true);
  ShowCurrent();
}

// Takes the components of all the libraries out of the palettes, not only those of the selected
// one. Modified is set only if at least one had a palette.
void CCompEditDlg::ClearPalettes() {
  for (auto& library : ComponentLibraries()) {
    for (LibraryComponent* c = library->components.head; c != nullptr; c = c->next) {
      if ((c->flags & kComponentPaletteMask) != 0) Modified = true;
      c->flags &= static_cast<uint16_t>(~kComponentPaletteMask);
    }
  }
  if (currentComponent != nullptr) palette_list_->setCurrentIndex(0);
}

void CCompEditDlg::DropItem(TreeEntry dragged, TreeEntry target, bool copy, bool into) {
  const DropResult result = DropTreeItem(dragged, target, copy, into);
  if (!result.changed) return;
  Modified = true;
  // Moving can change addresses, so the selection comes from the drop's result and the pointers
  // from before are dropped.
  currentComponent = result.current.component;
  CurrentGroup = result.current.group;
  if (currentComponent != nullptr) CurrentComponent() = currentComponent;
  RebuildTree(true);
  ShowCurrent();
}

// Placed components.

std::vector<SchematicItem*> CCompEditDlg::PlacedItems() const {
  std::vector<SchematicItem*> items;
  auto add = [&items](ItemList<SchematicItem>& list) {
    for (SchematicItem* item = list.head; item != nullptr; item = item->next) {
      if (item->component != nullptr) items.push_back(item);
    }
  };
  add(ClipboardObjects);
  for (CDraw* view = WindowList::head; view != nullptr; view = view->nextView) {
    auto* circuit_view = dynamic_cast<CCTDraw*>(view);
    if (circuit_view == nullptr || view->kind != kWindowSchematic) continue;
    add(circuit_view->circuit.items);
    add(circuit_view->undoLists.items);
  }
  return items;
}

// Starts by clearing the marks, so they show the present state after each call. Only items in the
// circuits themselves count; a component found only on the clipboard or in an undo list can still
// be deleted and is dealt with by RebindPlacedComponents.
void CCompEditDlg::MarkComponentsInUse(bool mark) {
  for (auto& library : ComponentLibraries()) {
    for (LibraryComponent* c = library->components.head; c != nullptr; c = c->next) {
      c->flags &= static_cast<uint16_t>(~kComponentInUse);
    }
  }
  if (!mark) return;
  for (CDraw* view = WindowList::head; view != nullptr; view = view->nextView) {
    auto* circuit_view = dynamic_cast<CCTDraw*>(view);
    if (circuit_view == nullptr || view->kind != kWindowSchematic) continue;
    for (SchematicItem* item = circuit_view->circuit.items.head; item != nullptr; item = item->next) {
      if (item->component != nullptr && item->component != &NotFoundComponent()) item->component->flags |= kComponentInUse;
    }
  }
}

// Works in three steps over the life of the dialog: mode 1 records each placed item with its
// component's name, mode 2 points the items at components again by those names, and mode 3 drops
// the record. The items themselves must stay alive in between.
void CCompEditDlg::RebindPlacedComponents(int mode) {
  if (mode == 1) {
    placed_names_.clear();
    for (SchematicItem* item : PlacedItems()) placed_names_.emplace_back(item, item->component->name);
    return;
  }
  if (mode == 3) {
    placed_names_.clear();
    return;
  }
  for (auto& [item, name] : placed_names_) {
    // After a reload the old pointer may lead to a freed component. It is compared with an address
    // here but must not be followed.
    if (item->component == &NotFoundComponent()) continue;
    LibraryComponent* c = FindComponent(name, nullptr, true);
    // A name that is gone falls back to the component chosen for placement, else to
    // NotFoundComponent, so the item does not end up with null.
    if (c == nullptr) c = CurrentComponent() != nullptr ? CurrentComponent() : &NotFoundComponent();
    item->component = c;
    // A pin table of its own belongs to AutoMacro components only, with their pin count.
    if (item->pinTable != nullptr && (!c->autoMacro || item->pinTable->pins.size() != static_cast<size_t>(c->PinCount()))) {
      item->pinTable.reset();
    }
  }
}

// Closing.

void CCompEditDlg::closeEvent(QCloseEvent* event) {
  // Finish decides whether the window closes, since the user can cancel; it closes the dialog
  // through EndDialog itself.
  event->ignore();
  Finish();
}

// Ends the editor, and returns false only when the user cancels. The order matters: fields are
// committed, the question is answered, libraries are kept or dropped, saved or reloaded, placed
// items are rebound, and only then are the names and marks borrowed for the editor cleared away.
bool CCompEditDlg::Finish() {
  if (closed_) return true;
  // Taking the focus from a field commits it. This comes before Modified is tested, so that a last
  // edit still leads to the question.
  setFocus();
  CommitFields();
  tree_->clear();
  auto& libraries = ComponentLibraries();
  if (!Modified) {
    // Nothing was changed, so the redirection to the data directory made at opening is taken back
    // as well.
    for (auto& library : libraries) library->fileName = library->savedFileName;
  } else {
    const DocumentHost* host = CurrentDocumentHost();
    // While a demonstration plays nobody can answer, so the changes are dropped without asking.
    const int answer = host != nullptr && host->DemonstrationPlaying()
                           ? kButtonNo
                           : ShowMessage("SE", kComponentSaveStyle, kSaveComponentChangesId);
    if (answer == kButtonCancel) {
      RebuildTree(true);
      return false;
    }
    const bool yes = answer == kButtonYes;
    for (size_t i = 0; i < libraries.size();) {
      ComponentLibrary& library = *libraries[i];
      // Yes keeps the libraries that still have a file name, No those that had one at opening. A
      // library added in this session is therefore dropped by No, and one removed from the list is
      // dropped by Yes.
      const bool keep = yes ? !library.fileName.empty() : !library.savedFileName.empty();
      if (keep) {
        library.fileName = yes ? library.rootGroup.name : library.savedFileName;
        ++i;
        continue;
      }
      // The index stays as it is, because the next library moves into this place.
      RemoveComponentLibrary(static_cast<int>(i));
    }
    CurrentGroup = nullptr;
    // The root names served as file names until here. They get their fixed name back before
    // saving, but only after the loop above has read them.
    for (auto& library : libraries) library->rootGroup.name = "Component";
    MarkComponentsInUse(false);
    if (yes) {
      SaveComponentLibraries();
    } else {
      ConvertedLibraryNameDialog chooser(this);
      LoadComponentLibraries(&chooser);
      // Loading replaces the components, so the old choice is no longer valid. Being null, it also
      // makes RebindPlacedComponents use NotFoundComponent for names that are not found.
      CurrentComponent() = nullptr;
    }
    RebindPlacedComponents(2);
  }
  for (auto& library : libraries) {
    library->rootGroup.name = "Component";
    library->savedFileName.clear();
    // RebuildTree freed the index because names could change; now they are final and lookups by
    // name can use it again.
    library->BuildNameIndex();
  }
  MarkComponentsInUse(false);
  RebindPlacedComponents(3);
  // The component shown last becomes the one for placement. It is searched by name, which works
  // after a reload too.
  if (!LastShownName.empty()) {
    if (LibraryComponent* c = FindComponent(LastShownName, nullptr, true)) CurrentComponent() = c;
  }
  ChooseDefaultComponent();
  if (CurrentComponent() == nullptr) CurrentComponent() = &NotFoundComponent();
  // The placed parts' boxes follow the changed shapes and pins, and the schematics show them.
  MarkAllSchematicObjects();
  currentComponent = nullptr;
  CurrentGroup = nullptr;
  // Set before EndDialog, so that a close event arriving from it finds the work done and does not
  // run it twice.
  closed_ = true;
  EndDialog(kIdOk);
  return true;
}

// Shows in the status line what lies under the mouse: a component or group in the tree, or the
// prompt of a control. Events are only watched and go on to the base class.
bool CCompEditDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
    // While an item is dragged the tree writes the status text itself through onStatus, and this
    // must not overwrite it.
    if (watched == tree_ && tree_->Dragging()) return CDialog2::eventFilter(watched, event);
    std::string text;
    const auto* widget = qobject_cast<QWidget*>(watched);
    const int id = widget != nullptr ? ControlIdOf(*widget) : 0;
    if (watched == tree_ && event->type() == QEvent::MouseMove) {
      const auto* move = static_cast<QMouseEvent*>(event);
      // itemAt expects viewport coordinates, so the position is converted from the tree's own
      // first.
      const TreeEntry entry = CMyTreeCtrl::EntryOf(tree_->itemAt(tree_->viewport()->mapFrom(tree_, move->position().toPoint())));
      if (const LibraryComponent* c = entry.component) {
        text = FormatComponentLabel(c);
        if (c->autoMacro || c->shape != nullptr) text += ": Shape=" + (c->autoMacro ? std::string("AutoMacro") : c->shape->name);
      } else if (const ComponentGroup* g = entry.group) {
        text = (IsLibraryRoot(g) ? "File=" : "Group=") + g->name;
      }
    } else if (id != 0) {
      text = ComponentPromptOf(id);
    }
    // A control without a prompt clears the line, but an empty spot in the tree leaves the last
    // text standing.
    if (!text.empty() || watched != tree_) SetStatus(text);
  }
  return CDialog2::eventFilter(watched, event);
}

// Returns nothing: the outcome lies in the shared libraries and in CurrentComponent(), which
// Finish leaves non-null.
void RunComponentEditor(QWidget* parent) {
  CCompEditDlg dialog(parent);
  dialog.DoModal();
}
