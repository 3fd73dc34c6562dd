/*
 * Builds the Step box or the Mirror dialog from one class, chosen by the template id, and
 * exchanges its values with the caller's BoxDialogData. OnInitDialog loads the controls from that
 * data and OnOK writes them back; Cancel does not go through that write.
 */
#include "editors/schematic/ui/box_dialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/number_parse.h"
#include "platform/ui/control_ids.h"

CBoxDlg::CBoxDlg(int template_id, BoxDialogData& data, QWidget* parent)
    : CDialog2(template_id, nullptr, parent), data_(data) {
  const bool step = template_id == kStepBoxTemplate;
  setWindowTitle(step ? "Step box" : "Mirror");
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(step ? "Direction" : "Reflection", this);
  auto* column = new QVBoxLayout(group);
  // The buttons are children of the group box, which makes them exclusive among themselves.
  auto add_radio = [&](int id, const char* text) {
    auto* radio = new QRadioButton(text, group);
    SetControlId(*radio, id);
    column->addWidget(radio);
  };
  if (step) {
    add_radio(kBoxHorizontal, "Horizontal");
    add_radio(kBoxVertical, "Vertical");
    add_radio(kBoxBoth, "Both");
  } else {
    add_radio(kBoxVertical, "Vertical");
    add_radio(kBoxHorizontal, "Horizontal");
  }
  layout->addWidget(group);
  auto* copy_text = new QCheckBox("Copy text", this);
  SetControlId(*copy_text, kBoxCopyText);
  layout->addWidget(copy_text);
  if (step) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Times to step", this));
    auto* times = new QLineEdit(this);
    SetControlId(*times, kBoxTimes);
    row->addWidget(times);
    layout->addLayout(row);
  }
  layout->addLayout(MakeButtonRow(*this, {{kIdOk, "&OK"}, {kIdCancel, "&Cancel"}, {kIdHelp, "&Help"}}));
  connect(static_cast<QPushButton*>(Control(kIdOk)), &QPushButton::clicked, this, [this] { OnOK(); });
  connect(static_cast<QPushButton*>(Control(kIdCancel)), &QPushButton::clicked, this, [this] { OnCancel(); });
  connect(static_cast<QPushButton*>(Control(kIdHelp)), &QPushButton::clicked, this, [this] { OnHelp(); });
}

bool CBoxDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  // The stored direction may have no button here: kBoxBoth exists only in the Step box, so Mirror
  // then falls back to Vertical. The cast yields null for a missing control.
  if (auto* radio = qobject_cast<QRadioButton*>(Control(data_.direction))) {
    radio->setChecked(true);
  } else if (auto* first = qobject_cast<QRadioButton*>(Control(kBoxVertical))) {
    first->setChecked(true);
  }
  static_cast<QCheckBox*>(Control(kBoxCopyText))->setChecked(data_.copyText);
  if (auto* times = qobject_cast<QLineEdit*>(Control(kBoxTimes))) times->setText(QString::number(data_.times));
  return true;
}

void CBoxDlg::OnOK() {
  // Ids without a button in this dialog are skipped, and if none is checked the old direction
  // stays.
  for (int id : {kBoxHorizontal, kBoxVertical, kBoxBoth}) {
    auto* radio = qobject_cast<QRadioButton*>(Control(id));
    if (radio != nullptr && radio->isChecked()) data_.direction = id;
  }
  data_.copyText = static_cast<QCheckBox*>(Control(kBoxCopyText))->isChecked();
  // Mirror has no such field and leaves the stored count alone. In the Step box an entry of 0
  // becomes 1 and 50000 becomes 32000.
  if (auto* times = qobject_cast<QLineEdit*>(Control(kBoxTimes))) {
    // At least one copy; a count beyond what fits the drawing fails on its coordinates.
    data_.times = std::max(1, std::min(32000, ParseInt(times->text().toStdString())));
  }
  EndDialog(kIdOk);
}
