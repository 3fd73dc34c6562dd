/*
 * Edits the text of a plot's text object, and the choice between absolute and relative placement,
 * in a modal sheet with one page. The values travel through the page's plain fields:
 * EditAnalysisText fills them before DoModal, OnInitDialog loads them into the controls and OnOK
 * reads the controls back. The caller's object and flag change only when the sheet returns kIdOk.
 */
#include "plots/ui/analysis_text_sheet.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/ui/control_ids.h"

namespace {

constexpr int kAnalysisTextPageTemplate = 3027;

DialogPosition& AnalysisTextSheetPosition() {
  static DialogPosition position;
  return position;
}

// The edit's text with CR LF line breaks (the program's texts keep them so).
std::string AnalysisTextWithCrLf(const QString& text) {
  std::string out;
  // Old CRs are dropped and one is put before each LF, so mixed breaks come out alike: "a\r\nb\nc"
  // becomes "a\r\nb\r\nc".
  for (const char c : text.toStdString()) {
    if (c == '\r') continue;
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace

CAnalTextPage::CAnalTextPage() : CPropertyPage2(kAnalysisTextPageTemplate) {
  auto* layout = new QVBoxLayout(this);
  edit = new QPlainTextEdit(this);
  SetControlId(*edit, kIdAnalysisTextEdit);
  layout->addWidget(edit);
  auto* row = new QHBoxLayout;
  absolute = new QRadioButton("Absolute", this);
  relative = new QRadioButton("Relative", this);
  SetControlId(*absolute, kIdAnalysisTextAbsolute);
  SetControlId(*relative, kIdAnalysisTextRelative);
  auto* group = new QButtonGroup(this);
  group->addButton(absolute);
  group->addButton(relative);
  row->addWidget(absolute);
  row->addWidget(relative);
  row->addStretch(1);
  layout->addLayout(row);
  connect(edit, &QPlainTextEdit::textChanged, this, [this] { MarkModified(); });
}

bool CAnalTextPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  QString shown = QString::fromStdString(text);
  shown.remove('\r');
  edit->setPlainText(shown);
  (isRelative ? relative : absolute)->setChecked(true);
  // Without a graph the user cannot switch the placement; the buttons still show the value passed
  // in.
  absolute->setEnabled(graphUnderText);
  relative->setEnabled(graphUnderText);
  edit->setFocus();
  return true;
}

void CAnalTextPage::OnOK() {
  text = AnalysisTextWithCrLf(edit->toPlainText());
  // With no graph under the text the result is absolute, even if Relative was checked on opening.
  isRelative = graphUnderText && relative->isChecked();
}

CGetAnalysisObjectTextSheet::CGetAnalysisObjectTextSheet(QWidget* parent)
    : CPropertySheet2("Analysis Text", &AnalysisTextSheetPosition(), parent) {
  AddPage(page, "Text");
}

int EditAnalysisText(QWidget* parent, PlotObject& object, bool graph_under, bool& relative) {
  CGetAnalysisObjectTextSheet sheet(parent);
  sheet.page.text = object.text;
  sheet.page.isRelative = relative;
  sheet.page.graphUnderText = graph_under;
  if (sheet.DoModal() != kIdOk) return kIdCancel;
  object.text = sheet.page.text;
  relative = sheet.page.isRelative;
  return kIdOk;
}
