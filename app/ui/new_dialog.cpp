/*
 * Offers three kinds of new window as radio buttons with icons, remembers the last accepted
 * choice, and opens an empty window of that kind. One table drives the building of the controls,
 * the icon clicks and the reading of the result, so each stage finds its controls by the ids set
 * in the constructor. OnInitDialog checks the remembered button, OnOK turns the checked button
 * into a kind number, and RunNewCommand acts on that number once DoModal has returned 1.
 */
#include "app/ui/new_dialog.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include "core/program_state.h"
#include "editors/schematic/ui/schematic_window.h"
#include "editors/ui/text_circuit_window.h"
#include "framework/file_kinds.h"
#include "framework/ui/document_frames.h"
#include "libraries/models/ui/model_library_window.h"
#include "platform/ui/control_ids.h"

namespace {

constexpr int kSchematicIconId = 701;
constexpr int kTextIconId = 704;
constexpr int kLibraryIconId = 706;

struct NewKindRow {
  int button;
  int icon;
  const char* text;
  QStyle::StandardPixmap pixmap;
};
// The button ids must run on from kNewSchematicId in the order of the kind numbers, because OnOK
// computes the kind from the id.
constexpr NewKindRow kNewKinds[] = {
    {kNewSchematicId, kSchematicIconId, "&Schematic", QStyle::SP_FileDialogDetailedView},
    {kNewTextId, kTextIconId, "S&PICE/Text", QStyle::SP_FileIcon},
    {kNewLibraryId, kLibraryIconId, "&Library", QStyle::SP_DirIcon},
};

const ProgramStateJoin kRememberedKindJoin([] { RememberedNewKindButton() = kNewSchematicId; });

}  // namespace

int& RememberedNewKindButton() {
  // A local static is initialised on the first call, so the reference is valid even during static
  // initialisation.
  static int button = kNewSchematicId;
  return button;
}

CNewDlg::CNewDlg(QWidget* parent) : CDialog2(kNewTemplate, nullptr, parent) {
  setWindowTitle(QStringLiteral("New"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  int row = 0;
  for (const NewKindRow& kind_row : kNewKinds) {
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(kind_row.pixmap).pixmap(32, 32));
    SetControlId(*icon, kind_row.icon);
    icon->installEventFilter(this);
    // The buttons share one parent, so Qt makes them exclusive: checking one unchecks the others.
    auto* button = new QRadioButton(QString::fromUtf8(kind_row.text), this);
    SetControlId(*button, kind_row.button);
    grid->addWidget(icon, row, 0);
    grid->addWidget(button, row, 1);
    ++row;
  }
  layout->addLayout(grid);
  AddStandardButtons(*layout);
}

bool CNewDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  if (auto* button = qobject_cast<QRadioButton*>(Control(RememberedNewKindButton()))) button->setChecked(true);
  return true;
}

bool CNewDlg::eventFilter(QObject* watched, QEvent* event) {
  // A click on an icon chooses its kind.
  if (event->type() == QEvent::MouseButtonPress) {
    for (const NewKindRow& kind_row : kNewKinds) {
      if (watched == Control(kind_row.icon)) {
        if (auto* button = qobject_cast<QRadioButton*>(Control(kind_row.button))) {
          button->setChecked(true);
          button->setFocus();
        }
        // The press is consumed here; other events go on to the base class.
        return true;
      }
    }
  }
  return CDialog2::eventFilter(watched, event);
}

void CNewDlg::OnOK() {
  for (const NewKindRow& kind_row : kNewKinds) {
    auto* button = qobject_cast<QRadioButton*>(Control(kind_row.button));
    if (button != nullptr && button->isChecked()) {
      RememberedNewKindButton() = kind_row.button;
      // For the library button this gives 11403 - 11401 + 1 = 3.
      kind = kind_row.button - kNewSchematicId + 1;
    }
  }
  CDialog2::OnOK();
}

void RunNewCommand(QWidget* owner) {
  CNewDlg dialog(owner);
  if (dialog.DoModal() != 1) return;
  if (dialog.kind == 1) {
    if (CCirFrame* frame = NewSchematicWindow(nullptr)) ShowDocumentFrame(*frame, kShowMaximized);
    return;
  }
  if (dialog.kind == 2) {
    if (CTxtFrame* frame = NewTextCircuitWindow()) {
      frame->ShowMaximized();
      ActivateDocumentFrame(*frame);
    }
    return;
  }
  // A new library is untitled until its first save names it.
  if (CLBRFrame* frame = CreateLibraryWindow(MakeNewFileName(kFileModelLibrary))) {
    frame->LibraryView().untitled = true;
    ShowDocumentFrame(*frame, kShowMaximized);
  }
}
