/*
 * Fills the list once when the dialog is built and reads the choice back once in OnOK, which the
 * OK button and a double click both reach. The caller picks the result up from text after the
 * dialog has closed.
 */
#include "plots/ui/list_box_dialog.h"

#include <QListWidget>
#include <QVBoxLayout>

#include "platform/ui/control_ids.h"

CListBoxDlg::CListBoxDlg(const std::string& menu_item_text, const std::vector<std::string>& entries, QWidget* parent)
    : CDialog2(kListBoxDialogTemplate, nullptr, parent), list_(new QListWidget(this)) {
  std::string caption = menu_item_text;
  // "Nodes..." becomes "Nodes". The size test comes first because size() - 3 would wrap around for
  // a shorter text.
  if (caption.size() >= 3 && caption.compare(caption.size() - 3, 3, "...") == 0) caption.resize(caption.size() - 3);
  setWindowTitle(QString::fromStdString(caption));
  SetControlId(*list_, kIdListBoxEntries);
  // Sorted, in columns.
  list_->setFlow(QListView::TopToBottom);
  list_->setWrapping(true);
  list_->setResizeMode(QListView::Adjust);
  for (const std::string& entry : entries) list_->addItem(QString::fromStdString(entry));
  list_->sortItems();
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_, 1);
  layout->addLayout(MakeButtonRow(*this, {{kIdOk, "&OK"}, {kIdCancel, "&Cancel"}}));
  connect(static_cast<QPushButton*>(Control(kIdOk)), &QPushButton::clicked, this, [this] { OnOK(); });
  connect(static_cast<QPushButton*>(Control(kIdCancel)), &QPushButton::clicked, this, [this] { OnCancel(); });
  resize(440, 230);
}

void CListBoxDlg::OnOK() {
  const QListWidgetItem* selected = list_->currentItem();
  // Qt's current item can exist without being selected, so both are tested before its text counts
  // as a choice.
  text = selected != nullptr && selected->isSelected() ? selected->text().toStdString() : std::string();
  CDialog2::OnOK();
}
