/*
 * Edits button visibility through two copies of the caller's records: working_ takes the changes,
 * while opening_ keeps the values found when the dialog started. OnInitDialog has to run first,
 * since it fills both copies and the group list. Selecting a group rebuilds the button list, whose
 * items carry the index of their record, so the handlers can go from the selected item back to
 * working_. OnOK writes the visible values and the position to the caller's storage, and OnCancel
 * takes them back only after an apply.
 */
#include "framework/ui/toolbar_edit_page.h"

#include <algorithm>
#include <type_traits>

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/string_table.h"
#include "framework/ui/button_glyphs.h"
#include "platform/ui/control_ids.h"

namespace {

constexpr int kGroupList = 100;
constexpr int kButtonList = 101;
constexpr int kShowButton = 20108;
constexpr int kAllOn = 20104;
constexpr int kDefault = 20027;
constexpr int kAllOff = 20105;
constexpr int kTop = 20110;
constexpr int kLeft = 20111;
// OnInitDialog looks for groups 0 to 10, both included; a record with a higher group number gets
// no entry in the group list.
constexpr int kLastGroup = 10;

// The group list's last selection, kept from one opening to the next.
int last_group_index = 0;

// The parent owns the new control, and the id set here is what FindControl uses later to reach the
// push buttons, which have no member of their own.
template <typename T>
T* AddControlToolbarEditPage(QWidget& parent, QLayout& layout, int id, const char* text = nullptr) {
  T* widget = nullptr;
  // Check boxes and push or radio buttons can be built from a text and a parent. QListWidget has
  // no such constructor, so it takes the parent alone and the text is ignored.
  if constexpr (std::is_constructible_v<T, QString, QWidget*>) {
    widget = new T(QString::fromUtf8(text), &parent);
  } else {
    (void)text;
    widget = new T(&parent);
  }
  SetControlId(*widget, id);
  layout.addWidget(widget);
  return widget;
}

}  // namespace

// The records and the position are referred to, not copied, so the caller's storage has to stay in
// place for as long as the page lives.
CToolEditPage::CToolEditPage(int template_id, std::span<ButtonRecord> records, int* position,
                             std::function<void()> applied)
    : CPropertyPage2(template_id), records_(records), position_(position), applied_(std::move(applied)) {
  auto* layout = new QHBoxLayout(this);
  auto* groups_box = new QGroupBox(QStringLiteral("Tool Bar"), this);
  auto* groups_layout = new QVBoxLayout(groups_box);
  group_list_ = AddControlToolbarEditPage<QListWidget>(*groups_box, *groups_layout, kGroupList);
  layout->addWidget(groups_box);

  auto* buttons_box = new QGroupBox(QStringLiteral("Buttons"), this);
  auto* buttons_layout = new QVBoxLayout(buttons_box);
  buttons_layout_ = buttons_layout;
  button_list_ = AddControlToolbarEditPage<QListWidget>(*buttons_box, *buttons_layout, kButtonList);
  button_list_->setViewMode(QListView::IconMode);
  button_list_->setIconSize(QSize(32, 30));
  button_list_->setGridSize(QSize(40, 38));
  button_list_->setMovement(QListView::Static);
  show_button_ = AddControlToolbarEditPage<QCheckBox>(*buttons_box, *buttons_layout, kShowButton, "Show Button");
  layout->addWidget(buttons_box, 1);

  auto* side = new QVBoxLayout;
  side_layout_ = side;
  AddControlToolbarEditPage<QPushButton>(*this, *side, kAllOn, "All On");
  AddControlToolbarEditPage<QPushButton>(*this, *side, kDefault, "&Default");
  AddControlToolbarEditPage<QPushButton>(*this, *side, kAllOff, "All Off");
  // Without a position the two radio buttons are not made and top_ and left_ stay null, so later
  // uses are guarded by the same test.
  if (position_ != nullptr) {
    top_ = AddControlToolbarEditPage<QRadioButton>(*this, *side, kTop, "Top");
    left_ = AddControlToolbarEditPage<QRadioButton>(*this, *side, kLeft, "Left");
    // The clicked signal comes from the user and not from setChecked, so filling in the position
    // in OnInitDialog does not mark the page modified.
    connect(top_, &QRadioButton::clicked, this, [this] { MarkModified(); });
    connect(left_, &QRadioButton::clicked, this, [this] { MarkModified(); });
  }
  side->addStretch(1);
  layout->addLayout(side);

  connect(group_list_, &QListWidget::currentRowChanged, this, [this] { ShowGroupButtons(); });
  connect(button_list_, &QListWidget::currentRowChanged, this, [this] { ShowSelectedButton(); });
  // For the same reason ShowSelectedButton can set the check box without its state being written
  // back into working_.
  connect(show_button_, &QCheckBox::clicked, this, [this](bool checked) {
    const int record = SelectedRecord();
    if (record == -1) return;
    working_[static_cast<size_t>(record)].visible = checked ? 1 : 0;
    MarkModified();
  });
  connect(static_cast<QPushButton*>(FindControl(*this, kAllOn)), &QPushButton::clicked, this, [this] { SetDefaults(false); });
  connect(static_cast<QPushButton*>(FindControl(*this, kDefault)), &QPushButton::clicked, this, [this] { SetDefaults(true); });
  connect(static_cast<QPushButton*>(FindControl(*this, kAllOff)), &QPushButton::clicked, this, [this] {
    // Clears the records of all groups, not just the one on view. The selection does not change,
    // so the check box has to be refreshed by hand.
    for (ButtonRecord& record : working_) record.visible = 0;
    ShowSelectedButton();
    MarkModified();
  });
}

bool CToolEditPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  opening_.assign(records_.begin(), records_.end());
  working_ = opening_;
  if (position_ != nullptr) {
    opening_position_ = *position_;
    // Position 1 is the top and 0 the left, the same coding that OnOK writes back.
    top_->setChecked(*position_ == 1);
    left_->setChecked(*position_ == 0);
  }
  groups_.clear();
  // Group numbers without a record are skipped, so a list row is an index into groups_ and not a
  // group number: with records in groups 0, 2 and 5, row 1 means group 2.
  for (int group = 0; group <= kLastGroup; ++group) {
    if (std::any_of(working_.begin(), working_.end(), [&](const ButtonRecord& r) { return r.group == group; })) {
      groups_.push_back(group);
    }
  }
  group_list_->clear();
  for (int group : groups_) group_list_->addItem(QString::fromStdString(StringText(kFirstGroupNameString + group)));
  // The remembered row is shared by all pages, and another set may have fewer groups: row 7 in a
  // list of 4 becomes row 3. The inner max keeps the upper bound at 0 for an empty list, as clamp
  // needs.
  group_list_->setCurrentRow(std::clamp(last_group_index, 0, std::max(0, group_list_->count() - 1)));
  // With an empty group list the row does not change and no signal comes, so the button list is
  // brought up to date directly.
  ShowGroupButtons();
  return true;
}

std::vector<int> CToolEditPage::ShownRecords() const {
  std::vector<int> shown;
  for (int i = 0; i < button_list_->count(); ++i) shown.push_back(button_list_->item(i)->data(Qt::UserRole).toInt());
  return shown;
}

void CToolEditPage::ShowGroupButtons() {
  button_list_->clear();
  const int row = group_list_->currentRow();
  if (row < 0 || row >= static_cast<int>(groups_.size())) return;
  const QColor ink = palette().color(QPalette::WindowText);
  for (size_t i = 0; i < working_.size(); ++i) {
    const ButtonRecord& record = working_[i];
    // Separators have command 0 and get no item, so list rows and record indexes drift apart; the
    // index stored in the item bridges that.
    if (record.group != groups_[static_cast<size_t>(row)] || record.command == 0) continue;
    auto* item = new QListWidgetItem(RecordIcon(record, ink), QString(), button_list_);
    item->setToolTip(QString::fromStdString(ToolTipText(record.command)));
    item->setData(Qt::UserRole, static_cast<int>(i));
  }
  button_list_->setCurrentRow(0);
  // Covers a group without items, where selecting row 0 has no effect and the check box must still
  // be disabled.
  ShowSelectedButton();
}

int CToolEditPage::SelectedRecord() const {
  const QListWidgetItem* item = button_list_->currentItem();
  return item == nullptr ? -1 : item->data(Qt::UserRole).toInt();
}

void CToolEditPage::ShowSelectedButton() {
  const int record = SelectedRecord();
  show_button_->setEnabled(record != -1);
  show_button_->setChecked(record != -1 && working_[static_cast<size_t>(record)].visible != 0);
}

// Acts on the whole working copy, whatever group is on view. A null position marks the main bars,
// and just for those are the component button names passed along.
void CToolEditPage::SetDefaults(bool use_defaults) {
  const bool main_bars = position_ == nullptr;
  SetDefaultButtonVisibility(working_, use_defaults, main_bars ? &ComponentButtonState().names : nullptr);
  ShowSelectedButton();
  MarkModified();
}

QIcon CToolEditPage::RecordIcon(const ButtonRecord& record, const QColor& ink) const {
  return ButtonIcon(record.command, ink);
}

// The group has to be selected first: its row change rebuilds the button list, and only then is
// there an item for the record. A separator has no item, so for it just the group changes.
void CToolEditPage::SelectRecord(int record) {
  if (record < 0 || record >= static_cast<int>(working_.size())) return;
  const auto group = std::find(groups_.begin(), groups_.end(), working_[static_cast<size_t>(record)].group);
  if (group == groups_.end()) return;
  group_list_->setCurrentRow(static_cast<int>(group - groups_.begin()));
  for (int i = 0; i < button_list_->count(); ++i) {
    if (button_list_->item(i)->data(Qt::UserRole).toInt() == record) button_list_->setCurrentRow(i);
  }
}

// Replaces the icons in place, which keeps the selection that a rebuild by ShowGroupButtons would
// reset to the first button.
void CToolEditPage::RefreshButtonPictures() {
  const QColor ink = palette().color(QPalette::WindowText);
  for (int i = 0; i < button_list_->count(); ++i) {
    QListWidgetItem* item = button_list_->item(i);
    const ButtonRecord& record = working_[static_cast<size_t>(item->data(Qt::UserRole).toInt())];
    item->setIcon(RecordIcon(record, ink));
  }
}

// Copies the visible value alone; other fields a derived page may have changed in working_ do not
// reach the records here.
void CToolEditPage::ApplyWorkingVisibility() {
  for (size_t i = 0; i < records_.size() && i < working_.size(); ++i) records_[i].visible = working_[i].visible;
}

void CToolEditPage::RestoreOpeningVisibility() {
  for (size_t i = 0; i < records_.size() && i < opening_.size(); ++i) records_[i].visible = opening_[i].visible;
}

// The records and the position are written before the callback runs, because the callback lays the
// bar out from them. A group list without a selection is remembered as row 0.
void CToolEditPage::OnOK() {
  last_group_index = std::max(0, group_list_->currentRow());
  ApplyWorkingVisibility();
  if (position_ != nullptr) *position_ = top_->isChecked() ? 1 : 0;
  CPropertyPage2::OnOK();
  pageApplied = true;
  if (applied_) applied_();
}

void CToolEditPage::OnCancel() {
  CPropertyPage2::OnCancel();
  // Without an earlier apply the caller's records still hold their own values, so there is nothing
  // to put back or lay out.
  if (!pageApplied) return;
  RestoreOpeningVisibility();
  if (position_ != nullptr) *position_ = opening_position_;
  if (applied_) applied_();
}
