/*
 * Edits one schematic part's attributes on a private copy, together with the parameters of the
 * model it names. List rows map by position to the copy's attributes; field edits go into the copy
 * at once, and Apply writes it back to the part for OK, "<" and ">". The parameter panel holds its
 * own set, which ClosePanelModel saves to the circuit's text before another model is loaded. Code
 * that fills widgets raises filling_ so that their signals are not taken for user edits. Model
 * definitions are collected when the dialog opens and released by the destructor.
 */
#include "editors/schematic/ui/component_attribute_dialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/component_definition.h"
#include "circuit/component_libraries.h"
#include "circuit/library_component.h"
#include "core/case_compare.h"
#include "core/message_buttons.h"
#include "core/show_message.h"
#include "editors/components/component_placement.h"
#include "framework/ui/circuit_text_area.h"
#include "framework/ui/font_ui.h"
#include "framework/ui/input_dialogs.h"
#include "models/model_type_table.h"
#include "platform/ui/control_ids.h"

namespace {

constexpr int kMessageModelChanged = 3031;
constexpr int kMessageLevelChange = 3032;
constexpr int kStyleYesNoQuestionAttributes = 0x24;
constexpr int kExpandTemplate = 3100;
// The panel scrolls by whole rows, so the scroll range and page step are counted in these.
constexpr int kPanelRows = kModelCells / kModelColumns;
// The transmission line's ideal parameters are its first four; the lossy ones follow.
constexpr int kTlineIdealCount = 4;

// Where the attribute dialog opens: remembered for the program's run.
DialogPosition AttributeDialogPosition;

// A control of the dialog with its template id.
template <class Control>
Control* AddAttributeControl(QWidget&, Control* control, int id) {
  // OnInitDialog finds the "<" and ">" buttons again through these ids, as no member keeps them.
  SetControlId(*control, id);
  return control;
}

// Both spellings of "no value" count, in upper or lower case.
bool IsUndefinedText(const std::string& text) { return text.empty() || EqualsNoCase(text, "undefined"); }

}  // namespace

CGetParametersDlg::CGetParametersDlg(CCirDraw& view, SchematicItem& item, bool placing)
    : CDialog2(kAttributeDialogTemplate, &AttributeDialogPosition, &view), view_(view), item_(&item), placing_(placing) {
  helpId = kAttributeDialogTemplate;
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  layout->addLayout(top);

  // Left: the selected attribute, the attribute list and its buttons.
  auto* left = new QGridLayout;
  top->addLayout(left, 3);
  left->addWidget(new QLabel("Name", this), 0, 0);
  name_ = AddAttributeControl(*this, new QLineEdit(this), kAttributeName);
  left->addWidget(name_, 0, 1);
  showName_ = AddAttributeControl(*this, new QCheckBox("Display", this), kAttributeShowNameCheck);
  left->addWidget(showName_, 0, 2);
  left->addWidget(new QLabel("Value", this), 1, 0);
  value_ = AddAttributeControl(*this, new QComboBox(this), kAttributeValue);
  value_->setEditable(true);
  // Typed text must not join the suggestions, which ShowAttribute rebuilds for each attribute
  // shown.
  value_->setInsertPolicy(QComboBox::NoInsert);
  value_->setMinimumWidth(260);
  left->addWidget(value_, 1, 1);
  showValue_ = AddAttributeControl(*this, new QCheckBox("Display", this), kAttributeShowValueCheck);
  left->addWidget(showValue_, 1, 2);
  auto* expand = AddAttributeControl(*this, new QPushButton("Expand...", this), kAttributeExpand);
  left->addWidget(expand, 2, 2);
  pinNames_ = AddAttributeControl(*this, new QCheckBox("Display Pin Names", this), kAttributePinNames);
  pinNumbers_ = AddAttributeControl(*this, new QCheckBox("Display Pin Numbers", this), kAttributePinNumbers);
  left->addWidget(pinNames_, 2, 0, 1, 2);
  left->addWidget(pinNumbers_, 3, 0, 1, 2);
  attributes_ = AddAttributeControl(*this, new QListWidget(this), kAttributeList);
  attributes_->setMinimumHeight(120);
  left->addWidget(attributes_, 4, 0, 1, 3);
  auto* buttons = new QHBoxLayout;
  auto* previous = AddAttributeControl(*this, new QPushButton("<", this), kAttributePrevious);
  auto* next = AddAttributeControl(*this, new QPushButton(">", this), kAttributeNext);
  auto* font = AddAttributeControl(*this, new QPushButton("&Font...", this), kAttributeFont);
  auto* add = AddAttributeControl(*this, new QPushButton("&Add", this), kAttributeAdd);
  delete_ = AddAttributeControl(*this, new QPushButton("&Delete", this), kAttributeDelete);
  // Qt lets Enter press an auto-default button in a dialog; switching that off keeps Enter in a
  // field from adding or deleting an attribute.
  for (QPushButton* button : {previous, next, font, add, delete_}) {
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  expand->setAutoDefault(false);
  left->addLayout(buttons, 5, 0, 1, 3);

  // Right: the models of the selected model attribute's type.
  auto* right = new QVBoxLayout;
  top->addLayout(right, 2);
  models_ = AddAttributeControl(*this, new QListWidget(this), kAttributeModelList);
  // Sorting also places a name that SavePanelModel adds later.
  models_->setSortingEnabled(true);
  right->addWidget(models_);
  edit_ = AddAttributeControl(*this, new QPushButton("Edit", this), kAttributeEditModel);
  edit_->setAutoDefault(false);
  right->addWidget(edit_);

  layout->addLayout(MakeButtonRow(*this, {{kIdOk, "&OK"}, {kIdCancel, "&Cancel"}, {kIdHelp, "&Help..."}}));

  // The parameter panel, hidden until Edit opens it.
  panel_widget_ = new QWidget(this);
  auto* panel = new QVBoxLayout(panel_widget_);
  panel->setContentsMargins(0, 0, 0, 0);
  auto* panel_top = new QHBoxLayout;
  source_ = AddAttributeControl(*this, new QLabel(panel_widget_), kModelSourceText);
  ideal_ = AddAttributeControl(*this, new QRadioButton("Ideal", panel_widget_), kModelIdeal);
  lossy_ = AddAttributeControl(*this, new QRadioButton("Lossy", panel_widget_), kModelLossy);
  panel_top->addWidget(source_, 1);
  panel_top->addWidget(ideal_);
  panel_top->addWidget(lossy_);
  panel->addLayout(panel_top);
  auto* grid_row = new QHBoxLayout;
  auto* grid = new QGridLayout;
  for (int cell = 0; cell < kModelCells; ++cell) {
    const int row = cell / kModelColumns;
    const int column = cell % kModelColumns;
    cellNames_[static_cast<size_t>(cell)] =
        AddAttributeControl(*this, new QLabel(panel_widget_), kModelFirstName + cell);
    cellEdits_[static_cast<size_t>(cell)] =
        AddAttributeControl(*this, new QLineEdit(panel_widget_), kModelFirstEdit + cell);
    cellNames_[static_cast<size_t>(cell)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Each parameter takes two grid columns, label then field: panel column 1 uses grid columns 2
    // and 3.
    grid->addWidget(cellNames_[static_cast<size_t>(cell)], row, column * 2);
    grid->addWidget(cellEdits_[static_cast<size_t>(cell)], row, column * 2 + 1);
    // The captured number is a position on screen, not a parameter index; OnCellFinished adds the
    // scroll offset.
    connect(cellEdits_[static_cast<size_t>(cell)], &QLineEdit::editingFinished, this, [this, cell] { OnCellFinished(cell); });
    // Lets eventFilter see Enter and the arrow keys before the field does.
    cellEdits_[static_cast<size_t>(cell)]->installEventFilter(this);
  }
  grid_row->addLayout(grid, 1);
  scroll_ = AddAttributeControl(*this, new QScrollBar(Qt::Vertical, panel_widget_), kModelScroll);
  grid_row->addWidget(scroll_);
  panel->addLayout(grid_row);
  layout->addWidget(panel_widget_);
  panel_widget_->hide();

  // The hint line of the selected attribute.
  hint_ = new QLabel(this);
  hint_->setObjectName("attributeHint");
  hint_->setFrameShape(QFrame::StyledPanel);
  hint_->setWordWrap(true);
  layout->addWidget(hint_);

  // Refilling the list moves the current row too, and those moves must not run the selection code
  // on a half-built list.
  connect(attributes_, &QListWidget::currentRowChanged, this, [this] {
    if (!filling_) OnSelectionChange();
  });
  connect(attributes_, &QListWidget::itemDoubleClicked, this, [this] { OnExpand(); });
  // This signal also fires when code sets the text, which is why OnValueEdited tests filling_.
  connect(value_, &QComboBox::editTextChanged, this, [this](const QString& text) { OnValueEdited(text); });
  connect(value_, qOverload<int>(&QComboBox::activated), this, [this](int index) { OnValueChosen(index); });
  // textEdited reports typing but not setText, so the name handler needs no such test.
  connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) { OnNameEdited(text); });
  connect(name_, &QLineEdit::editingFinished, this, [this] { OnNameFinished(); });
  // clicked is not sent by setChecked, so showing another attribute does not write its flags back.
  // The attribute is looked up at each click because the selection changes.
  connect(showName_, &QCheckBox::clicked, this, [this](bool on) {
    if (ComponentAttribute* a = SelectedAttribute()) {
      a->displayFlags = static_cast<uint16_t>(on ? a->displayFlags | kAttributeShowName : a->displayFlags & ~kAttributeShowName);
    }
  });
  connect(showValue_, &QCheckBox::clicked, this, [this](bool on) {
    if (ComponentAttribute* a = SelectedAttribute()) {
      a->displayFlags =
          static_cast<uint16_t>(on ? a->displayFlags | kAttributeShowValue : a->displayFlags & ~kAttributeShowValue);
    }
  });
  // The pin options belong to the whole part, so they change the copy rather than the selected
  // attribute.
  connect(pinNames_, &QCheckBox::clicked, this, [this](bool on) {
    copy_.style = static_cast<uint16_t>(on ? copy_.style | kStyleShowPinText : copy_.style & ~kStyleShowPinText);
  });
  connect(pinNumbers_, &QCheckBox::clicked, this, [this](bool on) { copy_.showPackagePins = on ? 1 : 0; });
  connect(expand, &QPushButton::clicked, this, [this] { OnExpand(); });
  connect(font, &QPushButton::clicked, this, [this] { OnFont(); });
  connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(delete_, &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(previous, &QPushButton::clicked, this, [this] { Navigate(true); });
  connect(next, &QPushButton::clicked, this, [this] { Navigate(false); });
  // Listening to clicks alone lets SelectModelInList move the highlight without changing the
  // attribute.
  connect(models_, &QListWidget::itemClicked, this, [this] { OnModelChosen(); });
  connect(edit_, &QPushButton::clicked, this, [this] { OnEditModel(); });
  connect(scroll_, &QScrollBar::valueChanged, this, [this](int position) { OnPanelScroll(position); });
  connect(ideal_, &QRadioButton::clicked, this, [this] { OnIdealLossy(); });
  connect(lossy_, &QRadioButton::clicked, this, [this] { OnIdealLossy(); });
  connect(static_cast<QPushButton*>(Control(kIdOk)), &QPushButton::clicked, this, [this] { OnOK(); });
  connect(static_cast<QPushButton*>(Control(kIdCancel)), &QPushButton::clicked, this, [this] { OnCancel(); });
  connect(static_cast<QPushButton*>(Control(kIdHelp)), &QPushButton::clicked, this, [this] { OnHelp(); });
  LoadCopy();
}

CGetParametersDlg::~CGetParametersDlg() {
  // Releases only what was collected; the flag stays true once a collection has succeeded.
  if (definitionsCollected_) ReleaseAttributeDialogDefinitions(view_.circuit);
}

// Besides the attributes, the copy takes position, style and drawing fields, so functions given a
// SchematicItem see the part's state. Apply returns only the attributes, the style and the pin
// package flag. The model settings are derived from the copy and must be renewed whenever item_
// changes.
void CGetParametersDlg::LoadCopy() {
  const SchematicItem& item = *item_;
  copy_.x1 = item.x1;
  copy_.y1 = item.y1;
  copy_.style = item.style;
  copy_.showPackagePins = item.showPackagePins;
  copy_.orientation = item.orientation;
  copy_.page = item.page;
  copy_.kind = item.kind;
  copy_.lineWeight = item.lineWeight;
  copy_.linePattern = item.linePattern;
  copy_.lineColor = item.lineColor;
  copy_.fillColor = item.fillColor;
  copy_.fillPattern = item.fillPattern;
  copy_.selection = item.selection;
  CopyAttributes(copy_, item);
  settings_ = ModelSettingsOf(copy_);
  modelNameChanged_ = false;
}

bool CGetParametersDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  // A part still being placed cannot be left for a neighbour; Navigate tests the same flag.
  static_cast<QPushButton*>(Control(kAttributePrevious))->setEnabled(!placing_);
  static_cast<QPushButton*>(Control(kAttributeNext))->setEnabled(!placing_);
  // Other parts have no use for the definitions, so the collection is skipped for them.
  if (settings_.hasModel || settings_.kind == kDefinitionSubcircuit) {
    // The circuit's text is what the definitions are read from.
    view_.circuit.textArea = view_.textArea->GetText();
    definitionsCollected_ = CollectAttributeDialogDefinitions(view_.circuit);
  }
  models_->setVisible(settings_.hasModel);
  edit_->setVisible(settings_.hasModel);
  std::string caption = item_->component != nullptr ? item_->component->name : std::string();
  if (item_->component != nullptr && !item_->component->memo.empty()) caption += ":" + item_->component->memo;
  setWindowTitle(QString::fromStdString(caption));
  if (settings_.hasModel) FillModelList(settings_.modelType);
  FillAttributeList();
  pinNames_->setChecked((copy_.style & kStyleShowPinText) != 0);
  pinNumbers_->setChecked(copy_.showPackagePins != 0);
  // FillAttributeList has already made a row current, so choosing the same row would send no
  // signal. The signal is therefore silenced and OnSelectionChange called once by hand.
  filling_ = true;
  attributes_->setCurrentRow(FirstAttributeRow(copy_, settings_));
  filling_ = false;
  OnSelectionChange();
  adjustSize();
  return true;
}

QString CGetParametersDlg::HintText() const { return hint_->text(); }

// Relies on the list widget having the same rows in the same order as ListedAttributes, so the
// list must be refilled after attributes are added or removed. Gives null when no row is current,
// which callers test for.
ComponentAttribute* CGetParametersDlg::SelectedAttribute() const {
  const std::vector<ComponentAttribute*> rows = ListedAttributes(copy_);
  const int row = attributes_->currentRow();
  return row >= 0 && row < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row)] : nullptr;
}

void CGetParametersDlg::FillAttributeList() {
  filling_ = true;
  const int keep = attributes_->currentRow();
  attributes_->clear();
  for (const ComponentAttribute* a : ListedAttributes(copy_)) attributes_->addItem(QString::fromStdString(AttributeRowText(*a)));
  // Keeps the position, not the attribute: deleting the last of 5 rows leaves keep at 4, which is
  // clamped to row 3. With nothing selected yet, -1 becomes row 0.
  if (attributes_->count() > 0) attributes_->setCurrentRow(std::clamp(keep, 0, attributes_->count() - 1));
  filling_ = false;
}

// Changes the texts in place, so the current row and the field being typed in are not disturbed.
void CGetParametersDlg::RefreshRowTexts() {
  const std::vector<ComponentAttribute*> rows = ListedAttributes(copy_);
  for (size_t r = 0; r < rows.size() && static_cast<int>(r) < attributes_->count(); ++r) {
    attributes_->item(static_cast<int>(r))->setText(QString::fromStdString(AttributeRowText(*rows[r])));
  }
}

// Brings the panel, model list and fields into line with the current row. An open panel follows to
// another model attribute, but stays as it is, disabled, while an ordinary attribute is selected.
void CGetParametersDlg::OnSelectionChange() {
  ComponentAttribute* attribute = SelectedAttribute();
  if (attribute == nullptr) return;
  const bool model = IsModelAttributeId(attribute->id);
  for (QWidget* control : {static_cast<QWidget*>(edit_), static_cast<QWidget*>(models_), static_cast<QWidget*>(ideal_),
                           static_cast<QWidget*>(lossy_), static_cast<QWidget*>(scroll_), static_cast<QWidget*>(source_)}) {
    control->setEnabled(model);
  }
  for (QLineEdit* cell : cellEdits_) cell->setEnabled(model);
  if (model && panelShown_) {
    if (attribute->value.empty()) {
      // The panel is open here, so this call closes it: an empty name has no model to show.
      OnEditModel();
    } else if (ModelListType() != panel_.type || !EqualsNoCase(attribute->value, panel_.name)) {
      ClosePanelModel(true, true);
      // When the new model cannot be loaded, OnEditModel hides the panel. It asks nothing again,
      // because ClosePanelModel has just emptied the set.
      if (!LoadPanel()) OnEditModel();
    }
    // The loop above enabled all cells; a transmission line has to get its ideal or lossy half
    // disabled again.
    if (panelShown_ && panel_.type == kModelTransmissionLine) EnableTlineCells();
  }
  // A part can have both its own model and a digital I/O model, so the list is refilled when the
  // selected attribute calls for the other type.
  if (model && definitionsCollected_ && ModelListType() != modelListType_) FillModelList(ModelListType());
  ShowAttribute();
}

void CGetParametersDlg::ShowAttribute() {
  ComponentAttribute* attribute = SelectedAttribute();
  if (attribute == nullptr) return;
  // Clearing and filling the combo box changes its edit text; without the flag those texts would
  // overwrite the attribute's value.
  filling_ = true;
  value_->clear();
  for (const std::string& text : AttributeValueSuggestions(view_.circuit, *item_, copy_, *attribute)) {
    value_->addItem(QString::fromStdString(text));
  }
  value_->setEditText(QString::fromStdString(attribute->value));
  name_->setText(QString::fromStdString(std::string(attribute->Name())));
  const bool may_change = AttributeMayChange(copy_, *attribute);
  name_->setReadOnly(!may_change);
  delete_->setEnabled(may_change);
  showName_->setChecked((attribute->displayFlags & kAttributeShowName) != 0);
  showValue_->setChecked((attribute->displayFlags & kAttributeShowValue) != 0);
  hint_->setText(QString::fromStdString(AttributeHintText(copy_, *attribute)));
  filling_ = false;
  value_->setFocus();
  if (value_->lineEdit() != nullptr) value_->lineEdit()->selectAll();
  if (IsModelAttributeId(attribute->id)) SelectModelInList();
}

// Runs for each change of the value text and stores it in the copy right away, so no separate
// commit step exists. The value is cleaned first for model names and gates.
void CGetParametersDlg::OnValueEdited(const QString& typed) {
  if (filling_) return;
  ComponentAttribute* attribute = SelectedAttribute();
  if (attribute == nullptr) return;
  std::string text = typed.toStdString();
  const bool model = IsModelAttributeId(attribute->id);
  if (model) text = CleanModelNameText(text);
  // Also ends the second call when a picked or expanded text has already arrived through
  // editTextChanged.
  if (text == attribute->value) return;
  if (attribute->id == kAttrGate) text = CleanGateText(text);
  // Must be worked out before the new text replaces the old. A change of case alone still names
  // the same model, so the panel is not reloaded.
  const bool case_only = EqualsNoCase(text, attribute->value);
  SetAttributeText(attribute, text);
  if (model) {
    modelNameChanged_ = true;
    SelectModelInList();
  }
  RefreshRowTexts();
  if (model && !case_only && panelShown_) {
    // The old model is settled under its own name before the newly named one is loaded; if that
    // fails, the panel closes.
    ClosePanelModel(true, true);
    if (!LoadPanel()) OnEditModel();
  }
  // For these attributes the hint is asked for again, since it was made for the previous value.
  if ((copy_.Definition() == kDefinitionMacro && attribute->id == kAttrValue) ||
      (copy_.Definition() == kDefinitionSubcircuit && attribute->id == kAttrName)) {
    hint_->setText(QString::fromStdString(AttributeHintText(copy_, *attribute)));
  }
  // A new package may bring gate attributes with it, which need rows of their own.
  if (attribute->id == kAttrPackage && AddGateAttributesForPackage(view_.circuit, copy_)) FillAttributeList();
}

void CGetParametersDlg::OnValueChosen(int index) {
  if (index < 0) return;
  OnValueEdited(value_->itemText(index));
}

void CGetParametersDlg::OnNameEdited(const QString& typed) {
  ComponentAttribute* attribute = SelectedAttribute();
  if (attribute == nullptr || !AttributeMayChange(copy_, *attribute)) return;
  const std::string text = CleanAttributeNameText(typed.toStdString());
  // An empty or unchanged name is ignored while typing; the attribute keeps the last name it
  // accepted.
  if (text.empty() || text == attribute->Name()) return;
  attribute->SetName(text);
  RefreshRowTexts();
}

void CGetParametersDlg::OnNameFinished() {
  ComponentAttribute* attribute = SelectedAttribute();
  if (attribute == nullptr) return;
  // Duplicates are tolerated during typing and resolved when the field is left, so a name can pass
  // through another one's spelling.
  if (MakeAttributeNameUnique(copy_, *attribute)) RefreshRowTexts();
  // The field shows the name the attribute took.
  name_->setText(QString::fromStdString(std::string(attribute->Name())));
}

void CGetParametersDlg::OnAdd() {
  // The free name is found before the new attribute joins the copy.
  const std::string name = NextUserAttributeName(copy_);
  ComponentAttribute* attribute = NewAttributeForWindow(view_.circuit, copy_);
  if (attribute == nullptr) return;
  attribute->SetName(name);
  FillAttributeList();
  attributes_->setCurrentRow(attributes_->count() - 1);
  attributes_->scrollToBottom();
  // Selecting the row puts the focus on the value field, so the name field takes it afterwards,
  // ready to be overtyped.
  name_->setFocus();
  name_->selectAll();
}

void CGetParametersDlg::OnDelete() {
  ComponentAttribute* attribute = SelectedAttribute();
  if (attribute == nullptr || !AttributeMayChange(copy_, *attribute)) return;
  copy_.attributes.Delete(attribute);
  // The list is refilled without signals, so the fields still show the deleted attribute until
  // OnSelectionChange runs.
  FillAttributeList();
  OnSelectionChange();
}

void CGetParametersDlg::OnExpand() {
  ComponentAttribute* attribute = SelectedAttribute();
  if (attribute == nullptr) return;
  TEXTEDIT edit;
  edit.parent = this;
  edit.templateId = kExpandTemplate;
  edit.text = value_->currentText().toStdString();
  // The caption is passed as a bare pointer, so this string must live until the input dialog
  // returns.
  const std::string caption(attribute->Name());
  edit.caption = caption.c_str();
  edit.font = attribute->font;
  edit.flags = kInputUseFont;
  edit.moreFlags = kInputSetCaption;
  if (RunInputDialog(edit) != kIdOk) return;
  attribute->font = edit.font;
  std::string text = edit.text;
  // An attribute value is one line. Each break character becomes a space, so a carriage return and
  // line feed pair leaves two.
  std::replace(text.begin(), text.end(), '\r', ' ');
  std::replace(text.begin(), text.end(), '\n', ' ');
  value_->setEditText(QString::fromStdString(text));
  // Setting the edit text normally stores the value through the signal already; this call then
  // finds it unchanged and returns.
  OnValueEdited(QString::fromStdString(text));
  RefreshRowTexts();
  value_->setFocus();
}

void CGetParametersDlg::OnFont() {
  if (ComponentAttribute* attribute = SelectedAttribute()) ChooseFontForSpec(this, attribute->font);
}

// ---- The model list.

int CGetParametersDlg::ModelListType() const {
  const ComponentAttribute* attribute = SelectedAttribute();
  return attribute != nullptr && attribute->id == kAttrIoModel ? static_cast<int>(kModelDigitalIo) : settings_.modelType;
}

void CGetParametersDlg::FillModelList(int type) {
  models_->clear();
  // Noted even when no names can be listed, because SelectModelInList picks the attribute to match
  // from this type.
  modelListType_ = type;
  if (!definitionsCollected_) return;
  for (const std::string& name : CircuitModelNames(view_.circuit, type)) models_->addItem(QString::fromStdString(name));
  SelectModelInList();
}

void CGetParametersDlg::SelectModelInList() {
  const int attribute = modelListType_ == kModelDigitalIo ? static_cast<int>(kAttrIoModel) : settings_.modelAttribute;
  const QString value = QString::fromStdString(GetAttributeValue(&copy_, attribute));
  models_->clearSelection();
  models_->setCurrentItem(nullptr);
  if (value.isEmpty()) return;
  for (int row = 0; row < models_->count(); ++row) {
    // A prefix is enough, so the list follows the typing: "2N22" highlights the first sorted name
    // beginning with it, such as "2N2222". The attribute itself keeps what was typed.
    if (models_->item(row)->text().startsWith(value, Qt::CaseInsensitive)) {
      models_->setCurrentRow(row);
      models_->scrollToItem(models_->item(row));
      return;
    }
  }
}

void CGetParametersDlg::OnModelChosen() {
  ComponentAttribute* attribute = SelectedAttribute();
  QListWidgetItem* chosen = models_->currentItem();
  if (attribute == nullptr || chosen == nullptr || !IsModelAttributeId(attribute->id)) return;
  // The open panel keeps the old model's name in its own set, so changing the attribute first does
  // not misdirect the save below.
  SetAttributeText(attribute, chosen->text().toStdString());
  modelNameChanged_ = true;
  if (panelShown_) {
    ClosePanelModel(true, true);
    if (!LoadPanel()) OnEditModel();
  }
  RefreshRowTexts();
  // The attribute already has this text, so the field is filled without running the edit code.
  filling_ = true;
  value_->setEditText(chosen->text());
  filling_ = false;
}

// ---- The parameter panel.

void CGetParametersDlg::OnEditModel() {
  if (!panelShown_) {
    OpenPanel();
    return;
  }
  ClosePanelModel(true, true);
  panelShown_ = false;
  panel_widget_->hide();
  adjustSize();
}

// Returns false and leaves the panel hidden when no definitions were collected or the named model
// cannot be loaded.
bool CGetParametersDlg::OpenPanel() {
  if (!definitionsCollected_) return false;
  panelFirstRow_ = 0;
  if (!LoadPanel()) return false;
  panelShown_ = true;
  const bool tline = panel_.type == kModelTransmissionLine;
  ideal_->setVisible(tline);
  lossy_->setVisible(tline);
  if (tline) {
    bool lossy = false;
    // One defined parameter after the first four makes the line lossy; if all of those are empty
    // or "undefined", it opens as ideal.
    for (size_t r = kTlineIdealCount; r < panel_.texts.size(); ++r) lossy = lossy || !IsUndefinedText(panel_.texts[r]);
    (lossy ? lossy_ : ideal_)->setChecked(true);
    // LoadPanel already set the cells, but from the radio buttons' earlier state.
    EnableTlineCells();
  }
  panel_widget_->show();
  adjustSize();
  return true;
}

bool CGetParametersDlg::LoadPanel() {
  const int type = ModelListType();
  const int attribute = type == kModelDigitalIo ? static_cast<int>(kAttrIoModel) : settings_.modelAttribute;
  const std::string name = GetAttributeValue(&copy_, attribute);
  // Loaded into a local set, so a failed load leaves the panel's present set untouched.
  ModelParameterSet loaded;
  if (!LoadModelParameters(view_.circuit, type, name, loaded)) return false;
  const bool rows_differ = loaded.names.size() != panel_.names.size();
  panel_ = std::move(loaded);
  if (rows_differ) panelFirstRow_ = 0;
  source_->setText(QString::fromStdString(panel_.source));
  // Rounds up so that a partly filled last row counts: with 2 columns, 7 parameters would give (7
  // + 1) / 2 = 4 rows.
  const int rows = (static_cast<int>(panel_.names.size()) + kModelColumns - 1) / kModelColumns;
  scroll_->setRange(0, std::max(0, rows - kPanelRows));
  scroll_->setPageStep(kPanelRows);
  scroll_->setValue(panelFirstRow_);
  ShowPanelCells();
  return true;
}

// Maps screen cells to parameters by adding the rows scrolled past. Fields beyond the last
// parameter are hidden, which also keeps the arrow keys from entering them. setText does not send
// editingFinished, so nothing is stored here.
void CGetParametersDlg::ShowPanelCells() {
  for (int cell = 0; cell < kModelCells; ++cell) {
    const size_t row = static_cast<size_t>(panelFirstRow_ * kModelColumns + cell);
    const bool present = row < panel_.names.size();
    QLabel* label = cellNames_[static_cast<size_t>(cell)];
    QLineEdit* edit = cellEdits_[static_cast<size_t>(cell)];
    label->setText(present ? QString::fromStdString(panel_.names[row]) : QString());
    edit->setText(present ? QString::fromStdString(panel_.texts[row]) : QString());
    edit->setVisible(present);
  }
  if (panel_.type == kModelTransmissionLine) EnableTlineCells();
}

// Enter moves one cell on, Up and Down move one panel row, and the panel scrolls when the move
// leaves its edge. Other keys pass to the base class.
bool CGetParametersDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return CDialog2::eventFilter(watched, event);
  const auto found = std::find(cellEdits_.begin(), cellEdits_.end(), watched);
  if (found == cellEdits_.end()) return CDialog2::eventFilter(watched, event);
  const int cell = static_cast<int>(found - cellEdits_.begin());
  const int key = static_cast<QKeyEvent*>(event)->key();
  int step = 0;
  if (key == Qt::Key_Return || key == Qt::Key_Enter) step = 1;
  if (key == Qt::Key_Down) step = kModelColumns;
  if (key == Qt::Key_Up) step = -kModelColumns;
  if (step == 0) return CDialog2::eventFilter(watched, event);
  // Stores the value before any scrolling, because scrolling changes which parameter the cell
  // stands for and overwrites its text.
  OnCellFinished(cell);
  int target = cell + step;
  const int last_row = scroll_->maximum();
  // The contents move up one row, so the target does too: Down from the bottom row ends in the
  // same cell, now showing the next row.
  if (target >= kModelCells && panelFirstRow_ < last_row) {
    scroll_->setValue(panelFirstRow_ + 1);
    target -= kModelColumns;
  } else if (target < 0 && panelFirstRow_ > 0) {
    scroll_->setValue(panelFirstRow_ - 1);
    target += kModelColumns;
  }
  if (target >= 0 && target < kModelCells && cellEdits_[static_cast<size_t>(target)]->isVisible()) {
    cellEdits_[static_cast<size_t>(target)]->setFocus();
    cellEdits_[static_cast<size_t>(target)]->selectAll();
  }
  // The key is swallowed even when there is no cell to go to, so Enter here does not reach the
  // dialog.
  return true;
}

void CGetParametersDlg::OnPanelScroll(int position) {
  // LoadPanel sets the scroll bar to the row already shown and draws the cells itself.
  if (position == panelFirstRow_) return;
  panelFirstRow_ = position;
  ShowPanelCells();
}

void CGetParametersDlg::OnCellFinished(int cell) {
  if (!panelShown_) return;
  const int row = panelFirstRow_ * kModelColumns + cell;
  // Also covers a panel set that was just emptied, when a field loses focus as the dialog closes.
  if (row >= static_cast<int>(panel_.texts.size())) return;
  std::string text = cellEdits_[static_cast<size_t>(cell)]->text().toStdString();
  const size_t begin = text.find_first_not_of(' ');
  // Cuts spaces at both ends: in "  1.5 " the first other character is at 2 and the last at 4, so
  // three characters remain.
  text = begin == std::string::npos ? std::string() : text.substr(begin, text.find_last_not_of(' ') - begin + 1);
  if (text.empty()) text = "undefined";
  if (text == panel_.texts[static_cast<size_t>(row)]) return;
  // Kept because the store below replaces the text, and OnLevelChanged needs the former one if the
  // user declines.
  const std::string old_level = panel_.texts.front();
  // A value the model refuses was shown in a message; the cell shows the kept value again.
  if (!panel_.StoreTypedText(row, text)) {
    cellEdits_[static_cast<size_t>(cell)]->setText(QString::fromStdString(panel_.texts[static_cast<size_t>(row)]));
    return;
  }
  // For these types the first parameter is the level, which decides the set of parameters that
  // follow.
  if (row == 0 && IsMosfetModelType(panel_.type)) OnLevelChanged(old_level);
}

void CGetParametersDlg::OnLevelChanged(const std::string& old_level) {
  const int level = TypedModelLevel(panel_.texts.front());
  // The source text doubles as a flag here: "In Memory" stands for a model without a statement.
  const bool has_statement = panel_.source != "In Memory";
  if (ModelLevelFits(panel_.type, has_statement, level)) return;
  if (ShowMessage("SE", kStyleYesNoQuestionAttributes, kMessageLevelChange) != kButtonYes) {
    // The typed level is already in the set, so declining means putting the old text back and
    // redrawing.
    panel_.texts.front() = old_level;
    ShowPanelCells();
    return;
  }
  // The polarity comes from the part's own model type; the level then picks the type within it.
  const int type = ModelTypeForLevel(settings_.modelType == kModelPmos ? kModelPmos : kModelNmos, level);
  if (type < 0) return;
  // The model starts again from the new type's defaults, with the level typed.
  const std::string typed = panel_.texts.front();
  if (!ResetModelParameters(view_.circuit, type, panel_)) return;
  panel_.texts.front() = typed;
  // The reset may leave the level unmarked, so it is flagged as given along with its text.
  panel_.given.front() = 1;
  const int rows = (static_cast<int>(panel_.names.size()) + kModelColumns - 1) / kModelColumns;
  scroll_->setRange(0, std::max(0, rows - kPanelRows));
  ShowPanelCells();
}

void CGetParametersDlg::OnIdealLossy() {
  // Switching the set changes what would be saved even if no cell was edited, so closing must
  // offer to save.
  panel_.modified = true;
  EnableTlineCells();
}

void CGetParametersDlg::EnableTlineCells() {
  const bool lossy = lossy_->isChecked();
  for (int cell = 0; cell < kModelCells; ++cell) {
    const int row = panelFirstRow_ * kModelColumns + cell;
    const bool ideal_row = row < kTlineIdealCount;
    // With Ideal chosen the first four parameters can be edited, with Lossy the ones after them.
    // The row includes the scroll offset, so this must run again after scrolling.
    cellEdits_[static_cast<size_t>(cell)]->setEnabled(ideal_row != lossy);
  }
}

void CGetParametersDlg::SavePanelModel() {
  if (panel_.type == kModelTransmissionLine) {
    // Only the chosen set is kept: the other one's parameters become undefined.
    const bool lossy = lossy_->isChecked();
    for (size_t r = 0; r < panel_.texts.size(); ++r) {
      if ((r < kTlineIdealCount) == lossy) {
        panel_.texts[r] = "undefined";
        panel_.given[r] = 0;
      }
    }
  }
  // Nonzero means the save did not go through; the text area and model list then stay as they are.
  if (SaveModelParameters(view_.circuit, panel_) != 0) return;
  view_.textArea->SetText(view_.circuit.textArea);
  // The statement table reads the circuit's text anew.
  definitionsCollected_ = CollectAttributeDialogDefinitions(view_.circuit) || definitionsCollected_;
  const QString name = QString::fromStdString(panel_.name);
  // MatchFixedString ignores case by default, so a name differing only in case is not listed
  // twice.
  if (models_->findItems(name, Qt::MatchFixedString).isEmpty()) models_->addItem(name);
}

// Empties the panel set, first saving changes if asked to. It does not hide the panel or clear
// panelShown_, so the caller must load another model or close the panel. Answering no drops the
// edits.
void CGetParametersDlg::ClosePanelModel(bool save, bool ask) {
  if (panel_.Empty()) return;
  if (save && panel_.modified) {
    bool yes = true;
    if (ask) {
      yes = ShowMessage("SE", kStyleYesNoQuestionAttributes, kMessageModelChanged, panel_.name) == kButtonYes;
    }
    if (yes) SavePanelModel();
  }
  panel_ = ModelParameterSet();
}

// ---- OK, "<", ">" and Cancel.

bool CGetParametersDlg::Apply(bool navigate) {
  ClosePanelModel(true, navigate);
  if (settings_.hasModel) {
    // The check works on the circuit's text, so what the user has typed in the text area is taken
    // over first.
    view_.circuit.textArea = view_.textArea->GetText();
    if (!CheckComponentModel(view_.circuit, settings_, copy_, modelNameChanged_)) {
      // Closing emptied the set, so a panel still on screen is loaded again for the dialog that
      // stays open.
      if (panelShown_) LoadPanel();
      return false;
    }
    modelNameChanged_ = false;
    // A model copied in from a library shows in the text area.
    if (view_.textArea->GetText() != view_.circuit.textArea) view_.textArea->SetText(view_.circuit.textArea);
  }
  // Tidied in the copy, so the part receives the finished attribute list in one step.
  RemoveUnusedGateAttributes(copy_);
  UpdateSliderBounds(view_.circuit, copy_);
  SchematicItem& item = *item_;
  CopyAttributes(item, copy_);
  item.style = copy_.style;
  item.showPackagePins = copy_.showPackagePins;
  // Tells later code that the attributes are new and the part's stored box no longer fits them.
  item.attributesChanged = 1;
  item.boxStale = 1;
  return true;
}

// The present part is committed and marked as edited before the dialog turns to its neighbour, so
// a later Cancel does not undo it.
void CGetParametersDlg::Navigate(bool forward) {
  if (placing_ || !Apply(true)) return;
  view_.Edit(kEditCircuit);
  view_.update();
  item_ = NeighbourOfSameKind(view_.circuit, *item_, forward);
  // The copy and settings must belong to the new part before the list and fields are rebuilt from
  // them. The list keeps its row position where the new part has enough rows.
  LoadCopy();
  FillAttributeList();
  pinNames_->setChecked((copy_.style & kStyleShowPinText) != 0);
  pinNumbers_->setChecked(copy_.showPackagePins != 0);
  OnSelectionChange();
  // The panel must follow to the new part's model, or close if it has none that loads.
  if (panelShown_ && !LoadPanel()) OnEditModel();
  if (settings_.hasModel) SelectModelInList();
}

void CGetParametersDlg::OnOK() {
  if (!Apply(false)) return;
  panel_ = ModelParameterSet();
  SavePosition();
  EndDialog(kIdOk);
}

// Drops the copy and unsaved panel edits by leaving them unapplied. Models saved earlier from the
// panel and parts applied by "<" or ">" stay changed.
void CGetParametersDlg::OnCancel() {
  panel_ = ModelParameterSet();
  SavePosition();
  EndDialog(kIdCancel);
}

bool EditComponentAttributes(CCirDraw& view, SchematicItem& item, bool placing) {
  // Such an item has nothing to edit, so it counts as accepted and no dialog opens.
  if (PlacedWithoutAttributes(item)) return true;
  if (item.component != nullptr) CurrentComponent() = item.component;
  CGetParametersDlg dialog(view, item, placing);
  return dialog.DoModal() == kIdOk;
}

ComponentAttributeEditor& ProgramAttributeEditor() {
  // One shared instance, created on the first call and kept until the program ends.
  static ComponentAttributeEditor editor;
  return editor;
}
