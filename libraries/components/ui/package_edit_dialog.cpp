/*
 * Edits the package library in memory through a dialog of letter tabs, a package list, name fields
 * and a scrolled window of pin rows. CurrentPackage, CurrentTab and scroll_position_ decide what
 * is shown: a handler changes them or the package, and the Show and Fill methods redraw the
 * controls from them. While controls are filled, filling_ is set so that their signals are not
 * taken for user edits. Edits go straight into the library entry and set Modified; Close then
 * writes the library out or reads it again to drop them.
 */
#include "libraries/components/ui/package_edit_dialog.h"

#include <algorithm>

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QVBoxLayout>

#include "circuit/component_libraries.h"
#include "circuit/library_component.h"
#include "circuit/package_library.h"
#include "core/case_compare.h"
#include "core/decimal_text.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/message_buttons.h"
#include "core/program_state.h"
#include "core/show_message.h"
#include "framework/ui/document_host.h"
#include "libraries/components/package_editing.h"
#include "libraries/components/package_optional_pins.h"
#include "libraries/components/ui/find_dialogs.h"
#include "framework/ui/file_dialogs.h"
#include "platform/ui/control_ids.h"

namespace {

constexpr int kPackageMergeFilter = 10142;

constexpr int kSavePackagesId = 13572;
constexpr int kPackageSaveStyle = 0x23;  // Yes, No, Cancel with the question icon
// Limits the package name and the pins' PCB names as well as the three footprint names.
constexpr int kFootprintLimit = 100;

// Lets RunPackageEditor read the library once per program state; later openings show the list
// already in memory.
bool package_library_loaded = false;

// A program state reset empties the package list, so the editor reads the library again.
const ProgramStateJoin kPackageEditorReset([] { package_library_loaded = false; });

// The package library is saved in the data directory, never into the program's own folder.
std::string PackageLibrarySavePath() {
  return DataDirectory() + std::string(kDefaultPackageLibraryFile);
}

}  // namespace

// Creates and connects the controls but puts no package data in them; OnInitDialog does that once
// the dialog starts.
CPackageDlg::CPackageDlg(QWidget* parent) : CDialog2(kPackageEditorTemplate, nullptr, parent) {
  setWindowTitle("Package Editor");
  helpId = kPackageEditorCommand;
  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  tabs_ = new QTabBar(this);
  SetControlId(*tabs_, kPackageTabs);
  tabs_->setExpanding(false);
  tabs_->setUsesScrollButtons(true);
  list_ = new QListWidget(this);
  list_->setSortingEnabled(true);
  SetControlId(*list_, kPackageList);
  left->addWidget(tabs_);
  left->addWidget(list_, 1);
  total_ = new QLabel(this);
  SetControlId(*total_, kPackageTotal);
  left->addWidget(total_);
  layout->addLayout(left, 1);

  auto* right = new QVBoxLayout;
  auto* fields = new QGridLayout;
  // Labels given an id can be found again through Control, which UpdatePackageControls uses to
  // hide them along with their fields; id 0 means the label needs none.
  auto add_label = [this](const char* text, int id = 0) {
    auto* label = new QLabel(text, this);
    if (id != 0) SetControlId(*label, id);
    return label;
  };
  name_ = new QComboBox(this);
  name_->setEditable(true);
  // The combo box must not add typed text by itself; new names reach its list through
  // FillPackageNames, which keeps it free of duplicates.
  name_->setInsertPolicy(QComboBox::NoInsert);
  SetControlId(*name_, kPackageName);
  name_->lineEdit()->setMaxLength(kFootprintLimit);
  component_ = new QLineEdit(this);
  component_->setReadOnly(true);
  SetControlId(*component_, kPackageComponent);
  pin_count_ = new QLineEdit(this);
  SetControlId(*pin_count_, kPackagePinCount);
  fields->addWidget(add_label("Package", 20403), 0, 0);
  fields->addWidget(name_, 0, 1);
  fields->addWidget(add_label("Component", 20405), 1, 0);
  fields->addWidget(component_, 1, 1);
  fields->addWidget(add_label("Pin Cnt", 20401), 2, 0);
  fields->addWidget(pin_count_, 2, 1);
  const char* footprint_names[3] = {"Accel", "OrCad", "Protel"};
  for (int i = 0; i < 3; ++i) {
    footprints_[i] = new QLineEdit(this);
    footprints_[i]->setMaxLength(kFootprintLimit);
    // The three fields take consecutive ids from kPackageAccel on, and OnFootprintEdited subtracts
    // that base to get the array index back.
    SetControlId(*footprints_[i], kPackageAccel + i);
    fields->addWidget(add_label(footprint_names[i]), 3 + i, 0);
    fields->addWidget(footprints_[i], 3 + i, 1);
    const int id = kPackageAccel + i;
    // textEdited is sent for typing but not for setText, so showing another package does not come
    // back as an edit.
    connect(footprints_[i], &QLineEdit::textEdited, this, [this, id] { OnFootprintEdited(id); });
  }
  right->addLayout(fields);

  auto* rows = new QGridLayout;
  gate_label_ = add_label("Gate", kPackageGateLabel);
  rows->addWidget(gate_label_, 0, 1);
  for (int r = 0; r < kPackageRows; ++r) {
    pin_labels_[static_cast<size_t>(r)] = add_label("", kPackagePinLabel + r);
    auto* gate = new QComboBox(this);
    // "*" takes index 0, which puts A at 1 and Z at 26; ShowGates computes its index from this
    // order.
    gate->addItem("*");
    for (char c = 'A'; c <= 'Z'; ++c) gate->addItem(QString(QChar(c)));
    SetControlId(*gate, kPackageGate + r);
    auto* pin = new QComboBox(this);
    SetControlId(*pin, kPackagePin + r);
    auto* pcb = new QLineEdit(this);
    pcb->setMaxLength(kFootprintLimit);
    SetControlId(*pcb, kPackagePcb + r);
    gates_[static_cast<size_t>(r)] = gate;
    pins_[static_cast<size_t>(r)] = pin;
    pcbs_[static_cast<size_t>(r)] = pcb;
    rows->addWidget(pin_labels_[static_cast<size_t>(r)], r + 1, 0);
    rows->addWidget(gate, r + 1, 1);
    rows->addWidget(pin, r + 1, 2);
    rows->addWidget(pcb, r + 1, 3);
    // The handlers get the row on screen, not the pin; each adds scroll_position_ to find the pin
    // it stands for.
    connect(gate, &QComboBox::activated, this, [this, r] { OnGateChosen(r); });
    connect(pin, &QComboBox::activated, this, [this, r] { OnPinChosen(r); });
    connect(pcb, &QLineEdit::textEdited, this, [this, r] { OnPcbEdited(r); });
  }
  scroll_ = new QScrollBar(Qt::Vertical, this);
  SetControlId(*scroll_, kPackageScroll);
  rows->addWidget(scroll_, 1, 4, kPackageRows, 1);
  right->addLayout(rows);

  auto* buttons = new QGridLayout;
  const std::pair<int, const char*> kButtons[] = {{kPackageAdd, "&Add"},        {kPackageAddComplex, "Add &Complex"},
                                                  {kPackageDuplicate, "&Duplicate"}, {kPackageDelete, "Delete"},
                                                  {kPackageMerge, "&Merge"},    {kPackageFind, "Find"},
                                                  {kPackageClose, "&Close"},    {kIdHelp, "&Help..."}};
  int n = 0;
  for (const auto& [id, text] : kButtons) {
    auto* button = new QPushButton(text, this);
    // In a Qt dialog an auto-default button can be pressed by Enter typed in a field; switching
    // this off lets Enter just finish the edit.
    button->setAutoDefault(false);
    SetControlId(*button, id);
    // Four buttons to a line: the sixth, with n = 5, lands in row 1, column 1.
    buttons->addWidget(button, n / 4, n % 4);
    ++n;
  }
  right->addLayout(buttons);
  layout->addLayout(right, 2);

  connect(static_cast<QPushButton*>(Control(kPackageMerge)), &QPushButton::clicked, this, [this] { Merge(); });
  connect(static_cast<QPushButton*>(Control(kPackageAdd)), &QPushButton::clicked, this, [this] { AddPackage(false); });
  connect(static_cast<QPushButton*>(Control(kPackageAddComplex)), &QPushButton::clicked, this, [this] { AddPackage(true); });
  connect(static_cast<QPushButton*>(Control(kPackageDuplicate)), &QPushButton::clicked, this, [this] { Duplicate(); });
  connect(static_cast<QPushButton*>(Control(kPackageDelete)), &QPushButton::clicked, this, [this] { Delete(); });
  connect(static_cast<QPushButton*>(Control(kPackageFind)), &QPushButton::clicked, this, [this] { Find(); });
  connect(static_cast<QPushButton*>(Control(kPackageClose)), &QPushButton::clicked, this, [this] { Close(); });
  connect(static_cast<QPushButton*>(Control(kIdHelp)), &QPushButton::clicked, this, [this] { OnHelp(); });
  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) { OnTabChanged(index); });
  connect(list_, &QListWidget::currentItemChanged, this, [this] { OnListSelection(); });
  connect(name_->lineEdit(), &QLineEdit::editingFinished, this, [this] { SetPackageName(); });
  connect(name_, &QComboBox::activated, this, [this] { SetPackageName(); });
  connect(pin_count_, &QLineEdit::editingFinished, this, [this] { OnPinCountEdited(); });
  connect(scroll_, &QScrollBar::valueChanged, this, [this](int value) {
    // ShowPackage changes the range and value of the bar itself, so those signals are ignored and
    // only a real move by the user redraws the rows.
    if (filling_ || value == scroll_position_) return;
    scroll_position_ = value;
    ShowPackage();
  });
}

bool CPackageDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  CurrentPackage = nullptr;
  // Tab 0 stands for no choice yet, which makes BuildLetterTabs pick the first tab there is.
  CurrentTab = 0;
  BuildLetterTabs();
  FillPackageList();
  if (list_->count() > 0) {
    list_->setCurrentRow(0);
    CurrentPackage = static_cast<PackageEntry*>(list_->item(0)->data(Qt::UserRole).value<void*>());
  }
  FillPackageNames();
  ShowPackage();
  return true;
}

void CPackageDlg::BuildLetterTabs() {
  // Removing and adding tabs changes the bar's current tab, which would otherwise run OnTabChanged
  // and replace the current package halfway through.
  filling_ = true;
  while (tabs_->count() > 0) tabs_->removeTab(0);
  const std::vector<int> tabs = PackageTabs();
  for (int tab : tabs) {
    const int index = tabs_->addTab(QString::fromStdString(PackageTabText(tab)));
    // A tab's position depends on which tabs exist, so its number is stored with it and read back
    // from there instead of from the index.
    tabs_->setTabData(index, tab);
  }
  if (CurrentTab == 0 && !tabs.empty()) CurrentTab = tabs.front();
  for (int i = 0; i < tabs_->count(); ++i) {
    if (tabs_->tabData(i).toInt() == CurrentTab) tabs_->setCurrentIndex(i);
  }
  // A tab bar filled before the dialog is shown does not tell the layout its new height: the
  // bar keeps the height of its tabs itself.
  tabs_->setMinimumHeight(tabs_->count() > 0 ? tabs_->sizeHint().height() : 0);
  tabs_->updateGeometry();
  filling_ = false;
}

void CPackageDlg::FillPackageList() {
  // filling_ is a plain flag, not a counter: this method clears it on return, so it must not be
  // called in the middle of another method's filling.
  filling_ = true;
  // Clearing also drops the current line; callers choose one afterwards, with SelectPackageLine or
  // setCurrentRow.
  list_->clear();
  for (PackageEntry* p : PackagesOfTab(CurrentTab)) {
    auto* item = new QListWidgetItem(QString::fromStdString(p->PackageDisplayName()), list_);
    // The line holds a bare pointer to the library's entry, so the list has to be filled again
    // once an entry is deleted.
    item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(p)));
  }
  filling_ = false;
}

void CPackageDlg::FillPackageNames() {
  filling_ = true;
  // Clearing the combo box also empties its edit field, so the text is kept and put back at the
  // end.
  const QString shown = name_->currentText();
  name_->clear();
  for (const PackageEntry* p = PackageLibrary().head; p != nullptr; p = p->next) {
    // The comparison ignores case, so "DIP14" and "dip14" share one line, spelled as in the entry
    // met first; empty names are left out.
    if (!p->master.empty() && name_->findText(QString::fromStdString(p->master), Qt::MatchFixedString) < 0) {
      name_->addItem(QString::fromStdString(p->master));
    }
  }
  name_->model()->sort(0);
  name_->setEditText(shown);
  filling_ = false;
}

// Marks the line of CurrentPackage without running OnListSelection, which would set the scroll
// position back to 0. If the package is not in the list, the current line stays as it is.
void CPackageDlg::SelectPackageLine() {
  filling_ = true;
  for (int row = 0; row < list_->count(); ++row) {
    if (list_->item(row)->data(Qt::UserRole).value<void*>() == CurrentPackage) list_->setCurrentRow(row);
  }
  filling_ = false;
}

void CPackageDlg::CurrentTabFor() {
  // After a deletion there may be no current package; the first of the library then takes its
  // place, and an empty library leaves tab 0.
  if (CurrentPackage == nullptr) CurrentPackage = PackageLibrary().head;
  CurrentTab = CurrentPackage != nullptr ? PackageTabOf(CurrentPackage->PackageDisplayName()) : 0;
}

void CPackageDlg::OnTabChanged(int index) {
  // A tab bar reports index -1 when it has no current tab, and there is no tab data to read for
  // that.
  if (filling_ || index < 0) return;
  CurrentTab = tabs_->tabData(index).toInt();
  FillPackageList();
  if (list_->count() > 0) {
    list_->setCurrentRow(0);
    CurrentPackage = static_cast<PackageEntry*>(list_->item(0)->data(Qt::UserRole).value<void*>());
  }
  // The new package starts at its first pin and not at the place reached in the previous one.
  scroll_position_ = 0;
  ShowPackage();
}

void CPackageDlg::OnListSelection() {
  if (filling_) return;
  QListWidgetItem* item = list_->currentItem();
  if (item == nullptr) {
    // When the list loses its current line the current package is kept, and its line is marked
    // again if it is there.
    SelectPackageLine();
    return;
  }
  CurrentPackage = static_cast<PackageEntry*>(item->data(Qt::UserRole).value<void*>());
  scroll_position_ = 0;
  ShowPackage();
}

// The package's labels and fields are shown with a current package; Delete and Duplicate work on
// it; the scroll bar shows for more pins than rows, the gate column for a complex package.
void CPackageDlg::UpdatePackageControls() {
  PackageEntry* p = CurrentPackage;
  const bool shown = p != nullptr;
  for (int id : {20401, kPackagePinCount, 20403, kPackageComponent, 20405, kPackageName, kPackageAccel, kPackageOrcad,
                 kPackageProtel}) {
    if (QWidget* w = Control(id)) w->setVisible(shown);
  }
  Control(kPackageDelete)->setEnabled(shown);
  Control(kPackageDuplicate)->setEnabled(shown);
  // The test of shown must stay first, because p is null when there is no package.
  scroll_->setVisible(shown && p->PinCount() > kPackageRows);
  gate_label_->setVisible(shown && IsComplexPackage(*p));
}

// Redraws the whole right side from CurrentPackage and is the usual last step after a change. Call
// it after CurrentPackage and scroll_position_ are set, since it corrects the position but does
// not choose one.
void CPackageDlg::ShowPackage() {
  filling_ = true;
  PackageEntry* p = CurrentPackage;
  const bool shown = p != nullptr;
  UpdatePackageControls();
  const int count = shown ? p->PinCount() : 0;
  total_->setText(QString("Total Parts %1").arg(PackageLibrary().count));
  if (shown) {
    component_->setText(QString::fromStdString(std::string(p->PackageComponentName())));
    name_->setEditText(QString::fromStdString(p->master));
    footprints_[0]->setText(QString::fromStdString(p->accel));
    footprints_[1]->setText(QString::fromStdString(p->orcad));
    footprints_[2]->setText(QString::fromStdString(p->protel));
    pin_count_->setText(QString::number(count));
    // The bar counts first visible pins. If there were 8 rows, a package of 20 pins would scroll
    // from 0 to 12, and one of 5 pins would stay at 0.
    scroll_->setRange(0, std::max(0, count - kPackageRows));
    scroll_->setPageStep(kPackageRows);
    // A smaller pin count can leave the old position past the end, so it is brought back into
    // range before the rows are drawn.
    scroll_position_ = std::clamp(scroll_position_, 0, std::max(0, count - kPackageRows));
    scroll_->setValue(scroll_position_);
  }
  ShowPinRows();
  filling_ = false;
}

// Fills the visible rows from the pins that start at scroll_position_. It does not set filling_
// itself, so callers do that around the call.
void CPackageDlg::ShowPinRows() {
  PackageEntry* p = CurrentPackage;
  const std::vector<std::string> choices = p != nullptr ? PackagePinChoices(*p) : std::vector<std::string>{};
  const bool complex = p != nullptr && IsComplexPackage(*p);
  for (int r = 0; r < kPackageRows; ++r) {
    const size_t row = static_cast<size_t>(r);
    // At scroll position 5 the row with r = 2 shows pins[7], labelled "Pin 8", because labels
    // count from 1.
    const int k = r + scroll_position_;
    const bool visible = p != nullptr && k < p->PinCount();
    pin_labels_[row]->setVisible(visible);
    pins_[row]->setVisible(visible);
    pcbs_[row]->setVisible(visible);
    gates_[row]->setVisible(visible && complex);
    if (!visible) continue;
    const PackagePin& pin = p->pins[static_cast<size_t>(k)];
    pin_labels_[row]->setText(QString("Pin %1").arg(k + 1));
    pins_[row]->clear();
    for (const std::string& choice : choices) pins_[row]->addItem(QString::fromStdString(choice));
    // A pin's number is the index of its choice, except that an unconnected pin shows the last
    // line. With 15 choices that is index 14.
    const int chosen = pin.number == kPackagePinNoConnection ? static_cast<int>(choices.size()) - 1 : pin.number;
    pins_[row]->setCurrentIndex(std::clamp(chosen, 0, static_cast<int>(choices.size()) - 1));
    pcbs_[row]->setText(QString::fromStdString(pin.name));
  }
  // The gate boxes come after the rows, and simple packages skip them because their gate column is
  // hidden.
  if (complex) ShowGates();
}

// Each visible row's gate box shows its pin's gate letter, and takes a choice only for a
// connected pin.
void CPackageDlg::ShowGates() {
  PackageEntry* p = CurrentPackage;
  if (p == nullptr) return;
  for (int r = 0; r < kPackageRows; ++r) {
    const int k = r + scroll_position_;
    if (k >= p->PinCount()) continue;
    const size_t row = static_cast<size_t>(r);
    const PackagePin& pin = p->pins[static_cast<size_t>(k)];
    // Gate C gives index 3; anything outside A to Z, such as '*', shows the "*" line at index 0.
    gates_[row]->setCurrentIndex(pin.gate >= 'A' && pin.gate <= 'Z' ? pin.gate - 'A' + 1 : 0);
    gates_[row]->setEnabled(pin.number != kPackagePinNoConnection);
  }
}

// Runs both when typing in the field ends and when a name is picked from its list, and once more
// from Close, so it has to do nothing when the name is unchanged.
void CPackageDlg::SetPackageName() {
  if (filling_ || CurrentPackage == nullptr) return;
  const std::string text = name_->currentText().toStdString();
  if (EqualsNoCase(text, CurrentPackage->master) && text == CurrentPackage->master) return;
  const bool differs = !EqualsNoCase(text, CurrentPackage->master);
  CurrentPackage->master = text;
  if (differs) {
    Modified = true;
    // The package names show in the list, so its lines are built again; that loses the current
    // line, which SelectPackageLine then restores.
    FillPackageList();
    SelectPackageLine();
  }
  // A name not yet offered is added to the combo box, so it can be picked for other packages.
  if (!text.empty() && name_->findText(QString::fromStdString(text), Qt::MatchFixedString) < 0) FillPackageNames();
}

void CPackageDlg::OnFootprintEdited(int id) {
  if (filling_ || CurrentPackage == nullptr) return;
  // The reference picks the member that belongs to the edited field, so the comparison and the
  // assignment below serve the three alike.
  std::string& field = id == kPackageAccel ? CurrentPackage->accel : id == kPackageOrcad ? CurrentPackage->orcad : CurrentPackage->protel;
  const std::string text = footprints_[id - kPackageAccel]->text().toStdString();
  if (!EqualsNoCase(text, field)) Modified = true;
  field = text;
}

void CPackageDlg::OnPinCountEdited() {
  if (filling_ || CurrentPackage == nullptr) return;
  const int n = DecimalInt32(pin_count_->text().toStdString());
  // An unchanged, negative or too large count alters nothing; the redraw puts the package's real
  // count back in the field. Zero and kMaxPackagePins itself are accepted.
  if (n == CurrentPackage->PinCount() || n < 0 || n > kMaxPackagePins) {
    ShowPackage();
    return;
  }
  SetPackagePinCount(*CurrentPackage, n);
  Modified = true;
  // The redraw adjusts the scroll range, the position and the visible rows to the new count.
  ShowPackage();
}

void CPackageDlg::OnPinChosen(int row) {
  PackageEntry* p = CurrentPackage;
  const int k = row + scroll_position_;
  if (filling_ || p == nullptr || k >= p->PinCount()) return;
  PackagePin& pin = p->pins[static_cast<size_t>(k)];
  int i = pins_[static_cast<size_t>(row)]->currentIndex();
  const int component_pins = p->component != nullptr ? p->component->PinCount() : 0;
  // The text alone is not enough, because a component pin could carry the same name. With a
  // component of 14 pins, indexes 0 to 13 are pins, and only from 14 on does the text mean no
  // connection, stored as -1.
  if (i >= component_pins && EqualsNoCase(pins_[static_cast<size_t>(row)]->currentText().toStdString(), kNoConnectionChoice)) i = -1;
  if (pin.number != i) Modified = true;
  pin.number = static_cast<int16_t>(i);
  // An unconnected pin belongs to no gate, and ShowGates disables its box, so the letter is set
  // back here.
  if (IsComplexPackage(*p) && i == -1) pin.gate = '*';
  filling_ = true;
  // Connecting or disconnecting a pin changes whether its gate box can be used, so the rows are
  // drawn again.
  ShowPinRows();
  filling_ = false;
}

void CPackageDlg::OnGateChosen(int row) {
  PackageEntry* p = CurrentPackage;
  const int k = row + scroll_position_;
  if (filling_ || p == nullptr || k >= p->PinCount()) return;
  // The box offers only "*" and single letters and is not editable, so after a choice the text has
  // a first character.
  const char gate = gates_[static_cast<size_t>(row)]->currentText().toStdString().front();
  if (p->pins[static_cast<size_t>(k)].gate != gate) Modified = true;
  p->pins[static_cast<size_t>(k)].gate = gate;
}

void CPackageDlg::OnPcbEdited(int row) {
  PackageEntry* p = CurrentPackage;
  const int k = row + scroll_position_;
  // Rows beyond the last pin are hidden, but the index is still checked before the pin is touched.
  if (filling_ || p == nullptr || k >= p->PinCount()) return;
  const std::string text = pcbs_[static_cast<size_t>(row)]->text().toStdString();
  std::string& name = p->pins[static_cast<size_t>(k)].name;
  if (!EqualsNoCase(text, name)) Modified = true;
  name = text;
}

void CPackageDlg::AddPackage(bool complex) {
  LibraryComponent* component = PromptFindComponent(this, false, last_component_);
  // Covers a cancelled search as well as a component without pins, which gives a package nothing
  // to assign; in both cases the library stays unchanged.
  if (component == nullptr || component->PinCount() == 0) return;
  last_component_ = component->name;
  Modified = true;
  // The leading colons are needed: the method has the same name and would hide the library
  // function.
  PackageEntry* made = ::AddPackage(*component, complex);
  if (made == nullptr) {
    ShowMessage("E", kErrorOutOfMemory);
    return;
  }
  ImportOptionalPins(*made);
  CurrentPackage = made;
  scroll_position_ = 0;
  // The tab follows from the new package, the tab bar from the tab, the list from both, and the
  // marked line from the list, so these calls keep this order.
  CurrentTabFor();
  BuildLetterTabs();
  FillPackageList();
  SelectPackageLine();
  ShowPackage();
}

void CPackageDlg::Duplicate() {
  PackageEntry* source = CurrentPackage;
  if (source == nullptr) return;
  // The copy may be made for another component than the source's; the search offers the one used
  // last.
  LibraryComponent* component = PromptFindComponent(this, false, last_component_);
  if (component == nullptr || component->PinCount() == 0) return;
  last_component_ = component->name;
  Modified = true;
  PackageEntry* made = PackageLibrary().NewItem(kPackageEntryTag);
  if (made == nullptr) {
    ShowMessage("E", kErrorOutOfMemory);
    return;
  }
  // The component is set before the optional pins are imported and the source is copied, so both
  // work on an entry that already has its component.
  made->component = component;
  // The optional nodes first, so that the copied pins that name one keep it.
  ImportOptionalPins(*made);
  CopyPackageEntry(*made, *source);
  CurrentPackage = made;
  scroll_position_ = 0;
  CurrentTabFor();
  BuildLetterTabs();
  FillPackageList();
  SelectPackageLine();
  ShowPackage();
}

void CPackageDlg::Delete() {
  if (CurrentPackage == nullptr || list_->currentItem() == nullptr) return;
  // Row and line count are read first, because refilling the list loses the current line.
  const int row = list_->currentRow();
  const int lines = list_->count();
  DeletePackage(CurrentPackage);
  Modified = true;
  // The deleted entry must not stay current while the lists are rebuilt.
  CurrentPackage = nullptr;
  // The only line of the tab is gone, so the tab may vanish too: the editor moves to the library's
  // first package and builds the tabs again.
  if (lines < 2) {
    CurrentTabFor();
    BuildLetterTabs();
    FillPackageList();
  } else {
    FillPackageList();
    // The line that moves up takes the place of the deleted one. Of four lines, deleting row 1
    // selects the new row 1, while deleting row 3 selects row 2. At least one line is left here,
    // so the index is valid.
    const int next = row < list_->count() ? row : row - 1;
    CurrentPackage = static_cast<PackageEntry*>(list_->item(next)->data(Qt::UserRole).value<void*>());
  }
  SelectPackageLine();
  ShowPackage();
}

void CPackageDlg::Merge() {
  std::string name;
  std::string directory = DataDirectory();
  ShowOpenFileDialog(this, directory, name, kPackageMergeFilter, "Merge Package Library", false);
  if (name.empty()) return;
  // The file is read on its own; a file that cannot be read changes nothing.
  // A file that cannot be opened is only reported: the program's own library stays in use.
  ItemList<PackageEntry> source;
  const bool option = PackageOption();
  // The option is switched on for this read, as RunPackageEditor does for the main library, and
  // its former value is restored before the error is looked at, so a failed read does not leave it
  // changed.
  PackageOption() = true;
  const int error = ReadPackageLibrary(source, name);
  PackageOption() = option;
  if (error != 0) return;
  int added = 0;
  const std::vector<std::string> skipped = MergePackages(source, added);
  // Merged packages can bring new letters, so the tabs are rebuilt too; the current package stays
  // the same and its line is marked again.
  if (added > 0) {
    Modified = true;
    BuildLetterTabs();
    FillPackageList();
    SelectPackageLine();
    ShowPackage();
  }
  // Packages left out are reported together in a single message, their names joined as in "A, B",
  // even when others were added.
  if (!skipped.empty()) {
    std::string names;
    for (const std::string& one : skipped) names += (names.empty() ? "" : ", ") + one;
    ShowMessage("E", kPackagesNotMergedId, names);
  }
}

void CPackageDlg::Find() {
  PackageEntry* found = PromptFindPackage(this);
  if (found == nullptr) return;
  CurrentPackage = found;
  // The package found may be under another letter, so its tab is set before the tabs and the list
  // are built.
  CurrentTab = PackageTabOf(found->PackageDisplayName());
  BuildLetterTabs();
  FillPackageList();
  SelectPackageLine();
  scroll_position_ = 0;
  ShowPackage();
}

void CPackageDlg::closeEvent(QCloseEvent* event) {
  // The window's own close request is refused and passed to Close, which can ask about changes and
  // keep the dialog open; when it agrees, it ends the dialog itself.
  event->ignore();
  Close();
}

bool CPackageDlg::Close() {
  // A repeated call after the dialog has ended must not ask or save a second time.
  if (closed_) return true;
  // Taking the focus from an edit field finishes its edit. The two calls below then take over the
  // name and pin count in any case, before Modified is tested.
  Control(kPackageClose)->setFocus();
  SetPackageName();
  OnPinCountEdited();
  if (Modified) {
    const DocumentHost* host = CurrentDocumentHost();
    // A playing demonstration must not stop at a question, so it counts as No and its changes are
    // dropped.
    const int answer = host != nullptr && host->DemonstrationPlaying()
                           ? kButtonNo
                           : ShowMessage("SE", kPackageSaveStyle, kSavePackagesId);
    // False means the dialog stays open with the changes still in memory.
    if (answer == kButtonCancel) return false;
    if (answer == kButtonYes) {
      const std::string path = PackageLibrarySavePath();
      if (const int error = WritePackageLibrary(PackageLibrary(), path); error != 0) {
        // The old file stays as it was; the changes stay here to be saved again.
        ShowMessage("ME", "File:", path, error);
        return false;
      }
    } else {
      // The current package points into the library, so it is cleared before the entries are
      // freed. Reading the file again then undoes the edits, which were made directly in the
      // shared list.
      CurrentPackage = nullptr;
      PackageLibrary().FreeAll();
      ReadPackageLibrary(PackageLibrary(), PackageLibraryFileName());
    }
  }
  closed_ = true;
  // The dialog ends with the same result whether the changes were saved, dropped or absent.
  EndDialog(kIdOk);
  return true;
}

// Opens the editor modally and reads the library first if this program state has not done so. When
// that read reports an error, no dialog appears.
void RunPackageEditor(QWidget* parent) {
  if (!package_library_loaded) {
    package_library_loaded = true;
    // Must be set before the read below; Merge switches the same option on around its own read.
    PackageOption() = true;
    // The read starts from an empty list, so entries from earlier do not remain beside those of
    // the file.
    PackageLibrary().FreeAll();
    if (ReadPackageLibrary(PackageLibrary(), PackageLibraryFileName()) != 0) return;
  }
  CPackageDlg dialog(parent);
  dialog.DoModal();
}
