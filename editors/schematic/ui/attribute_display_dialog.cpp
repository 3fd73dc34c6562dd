/*
 * Builds a table of radio buttons, one row per attribute and one column per choice, and applies
 * the choices to the whole circuit on OK. The row index ties together the names, the control ids
 * and the array of changes passed on.
 */
#include "editors/schematic/ui/attribute_display_dialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "editors/schematic/ui/schematic_window.h"
#include "platform/ui/control_ids.h"

namespace {

// The order must match kAttributeDisplayRowIds, as both are indexed by the same row.
constexpr std::array<const char*, 5> kAttributeDisplayRowNames = {"PART", "VALUE", "MODEL", "TIMING MODEL",
                                                                  "I/O MODEL"};

}  // namespace

CAttributeDlg::CAttributeDlg(CCirDraw& view)
    : CDialog2(kCommandAttributeDisplay, nullptr, &view), view_(view) {
  setWindowTitle("Attribute Display");
  helpId = kCommandAttributeDisplay;
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  const std::array<const char*, 3> columns = {"Don't Change", "Turn On", "Turn Off"};
  for (size_t c = 0; c < columns.size(); ++c) grid->addWidget(new QLabel(columns[c], this), 0, static_cast<int>(c) + 1);
  for (size_t row = 0; row < kAttributeDisplayRowIds.size(); ++row) {
    const int r = static_cast<int>(row) + 1;
    grid->addWidget(new QLabel(kAttributeDisplayRowNames[row], this), r, 0);
    // All the radio buttons share the dialog as parent, so without a group for each row Qt would
    // allow only one checked button in the whole table.
    auto* group = new QButtonGroup(this);
    const AttributeDisplayRowIds& ids = kAttributeDisplayRowIds[row];
    int column = 1;
    // The ids follow the column headings, not their numeric order: the first row runs 11501,
    // 11503, 11502.
    for (const int id : {ids.keep, ids.on, ids.off}) {
      auto* radio = new QRadioButton(this);
      SetControlId(*radio, id);
      group->addButton(radio);
      grid->addWidget(radio, r, column++, Qt::AlignCenter);
    }
  }
  layout->addLayout(grid);
  layout->addLayout(MakeButtonRow(*this, {{kIdOk, "&OK"}, {kIdCancel, "&Cancel"}, {kIdHelp, "&Help..."}}));
  connect(static_cast<QPushButton*>(Control(kIdOk)), &QPushButton::clicked, this, [this] { OnOK(); });
  connect(static_cast<QPushButton*>(Control(kIdCancel)), &QPushButton::clicked, this, [this] { OnCancel(); });
  connect(static_cast<QPushButton*>(Control(kIdHelp)), &QPushButton::clicked, this, [this] { OnHelp(); });
}

bool CAttributeDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  for (const AttributeDisplayRowIds& ids : kAttributeDisplayRowIds) {
    static_cast<QRadioButton*>(Control(ids.keep))->setChecked(true);
  }
  return true;
}

void CAttributeDlg::OnOK() {
  std::array<AttributeDisplayChange, 5> changes{};
  for (size_t row = 0; row < kAttributeDisplayRowIds.size(); ++row) {
    const AttributeDisplayRowIds& ids = kAttributeDisplayRowIds[row];
    if (static_cast<QRadioButton*>(Control(ids.on))->isChecked()) changes[row] = AttributeDisplayChange::kTurnOn;
    if (static_cast<QRadioButton*>(Control(ids.off))->isChecked()) changes[row] = AttributeDisplayChange::kTurnOff;
  }
  // The undo state is kept before any attribute changes. The circuit is marked as edited only if
  // something was changed, but FinishEdit runs either way.
  view_.KeepForUndo(EditUndo::kView);
  if (ApplyAttributeDisplay(view_.circuit, changes) > 0) view_.Edit(kEditCircuit);
  view_.FinishEdit();
  EndDialog(kIdOk);
}

void RunAttributeDisplayDialog(CCirDraw& view) {
  CAttributeDlg dialog(view);
  dialog.DoModal();
}
