/*
 * Edits a title block owned elsewhere, through the two pointers of the target. OnInitDialog copies
 * the values into the controls and into kept members, OnOK writes the controls back, and OnCancel
 * restores the kept values. SetTarget must therefore come before OnInitDialog, and the target must
 * outlive the page's use. Either pointer may be null; that part is then skipped.
 */
#include "framework/ui/title_block_page.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>

#include "platform/ui/control_ids.h"

CTitleBlockPage::CTitleBlockPage() : CPropertyPage2(kTitleBlockPageTemplate) {
  auto* layout = new QFormLayout(this);
  for (int i = 0; i < kTitleBlockFieldCount; ++i) {
    auto* field = new QLineEdit(this);
    SetControlId(*field, kTitleBlockFirstField + i);
    field->setMinimumWidth(300);
    layout->addRow(QStringLiteral("Field %1").arg(i + 1), field);
    // textEdited fires for the user's typing but not for setText, so text set by code does not
    // mark the page modified.
    connect(field, &QLineEdit::textEdited, this, [this] { MarkModified(); });
  }
  one_title_ = new QCheckBox(QStringLiteral("One Title"), this);
  SetControlId(*one_title_, kTitleBlockOneTitle);
  layout->addRow(one_title_);
  connect(one_title_, &QCheckBox::clicked, this, [this] { MarkModified(); });
}

bool CTitleBlockPage::OnInitDialog() {
  if (target_.fields != nullptr) {
    kept_fields_ = *target_.fields;
    for (int i = 0; i < kTitleBlockFieldCount; ++i) {
      // Control ids follow the field index: i = 4 is id 12806, labelled Field 5.
      SetControlText(*FindControl(*this, kTitleBlockFirstField + i), kept_fields_[static_cast<size_t>(i)]);
    }
  }
  if (target_.oneTitle != nullptr) {
    kept_one_title_ = *target_.oneTitle;
    one_title_->setChecked(kept_one_title_ != 0);
  }
  CPropertyPage2::OnInitDialog();
  return true;
}

void CTitleBlockPage::OnOK() {
  CPropertyPage2::OnOK();
  if (target_.fields != nullptr) {
    for (int i = 0; i < kTitleBlockFieldCount; ++i) {
      (*target_.fields)[static_cast<size_t>(i)] = ControlText(*FindControl(*this, kTitleBlockFirstField + i));
    }
  }
  if (target_.oneTitle != nullptr) *target_.oneTitle = one_title_->isChecked() ? 1 : 0;
}

void CTitleBlockPage::OnCancel() {
  CPropertyPage2::OnCancel();
  if (target_.fields != nullptr) *target_.fields = kept_fields_;
  if (target_.oneTitle != nullptr) *target_.oneTitle = kept_one_title_;
}
