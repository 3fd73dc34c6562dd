#include "app/ui/statistics_dialog.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/statistics_lines.h"
#include "framework/ui/circuit_window.h"
#include "framework/ui/document_frames.h"
#include "platform/ui/control_ids.h"

namespace {

// The circuit whose parts are counted: the current circuit, else the topmost schematic.
const Circuit* StatisticsCircuit() {
  if (CurrentCircuitView != nullptr) return &CurrentCircuitView->circuit;
  auto* top = dynamic_cast<CCTDraw*>(GetTopDocumentView());
  if (top != nullptr && top->kind == kWindowSchematic) return &top->circuit;
  return nullptr;
}

}  // namespace

CShowMemoryDlg::CShowMemoryDlg(QWidget* parent) : CDialog2(kStatisticsTemplate, nullptr, parent) {
  setWindowTitle(QStringLiteral("Statistics"));
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  SetControlId(*list_, kStatisticsListId);
  list_->setMinimumSize(320, 240);
  layout->addWidget(list_);
  layout->addLayout(MakeButtonRow(*this, {{kStatisticsCloseId, "&Close"}}));
  if (auto* close = qobject_cast<QPushButton*>(Control(kStatisticsCloseId))) {
    connect(close, &QPushButton::clicked, this, [this] { EndDialog(0); });
  }
}

bool CShowMemoryDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  StatisticsFacts facts = ProgramStatisticsFacts();
  facts.circuit = StatisticsCircuit();
  // The run's facts come from the analysis window of the current circuit (its waveform store and
  // the engine's counters); they are shown once that window exists.
  for (const std::string& line : StatisticsLines(facts)) list_->addItem(QString::fromStdString(line));
  return true;
}
