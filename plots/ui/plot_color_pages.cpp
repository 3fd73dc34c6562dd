// The Colors, Fonts, and Lines and the Header pages of the analysis plot
// window's Properties sheet.
#include <algorithm>
#include <array>
#include <cstring>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QTextOption>
#include <QVBoxLayout>

#include "core/file_names.h"
#include "core/show_message.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/style_pickers.h"
#include "platform/ui/control_ids.h"
#include "plots/ui/analysis_plot_window.h"
#include "plots/ui/plot_properties_sheet.h"

namespace {

// The position of a name is its row in the list and the number that EntryColor and ColorPressed
// switch on, so a name can't be moved without changing them. The waveforms follow from row
// kFixedEntries on: graph 0 has that row, graph 1 the next.
constexpr const char* kPlotColorEntryNames[CG2DColorPage::kFixedEntries] = {
    "General Text", "Grid",           "Graph Background",     "Window Background",      "Select",
    "Select Box",   "Initial Object", "Select Color Primary", "Select Color Secondary",
};

// The header texts keep their line breaks as "\n" escapes; the edits show them as breaks.
QString HeaderEscapesToBreaks(const std::string& text) {
  QString shown;
  for (size_t i = 0; i < text.size(); ++i) {
    // The four characters A\nB become A, a break and B. A backslash at the end of the text or
    // before another letter is kept as it stands.
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == 'N')) {
      shown += '\n';
      ++i;
    } else {
      shown += QChar::fromLatin1(text[i]);
    }
  }
  return shown;
}

std::string HeaderBreaksToEscapes(const QString& text) {
  std::string stored;
  for (const char c : text.toStdString()) {
    // Dropping the carriage return makes a CR LF pair one "\n" escape instead of leaving a stray
    // character in the stored text.
    if (c == '\r') continue;
    if (c == '\n') {
      stored += "\\n";
    } else {
      stored += c;
    }
  }
  return stored;
}

// A title's three texts into three edits, with real line breaks, and back with the breaks stored
// as escapes.
void ToEditControls(const TitleText& title, const std::array<QPlainTextEdit*, 3>& edits) {
  // setPlainText emits textChanged, so filling the edits also runs any handler connected to them.
  edits[0]->setPlainText(HeaderEscapesToBreaks(title.left));
  edits[1]->setPlainText(HeaderEscapesToBreaks(title.centre));
  edits[2]->setPlainText(HeaderEscapesToBreaks(title.right));
}

void FromEditControls(TitleText& title, const std::array<QPlainTextEdit*, 3>& edits) {
  title.left = HeaderBreaksToEscapes(edits[0]->toPlainText());
  title.centre = HeaderBreaksToEscapes(edits[1]->toPlainText());
  title.right = HeaderBreaksToEscapes(edits[2]->toPlainText());
}

}  // namespace

// ---- Colors, Fonts, and Lines

CG2DColorPage::CG2DColorPage(CG2DPropSheet& sheet)
    : CPropertyPage2(15682), controls(*this, kIdColorObjects, true), sheet_(sheet) {
  // Connected before the list has rows, so the first setCurrentRow in OnInitDialog already fills
  // the controls through ShowEntry.
  connect(controls.list, &QListWidget::currentRowChanged, this, [this](int row) { ShowEntry(row); });
  controls.Connect([this](int slot, bool line) { ColorPressed(slot, line); },
                   [this]() -> WaveformStyle* {
                     // The style is looked up again at each call and so follows the selected row.
                     // The fixed entries, and a row past the working graphs, have no line style
                     // and give null.
                     const int entry = controls.list->currentRow() - kFixedEntries;
                     if (entry < 0 || static_cast<size_t>(entry) >= sheet_.working.size()) return nullptr;
                     return &sheet_.working[static_cast<size_t>(entry)].style;
                   },
                   [this] { MarkModified(); });
}

// Returns where the entry's colour slot is kept, for ColorPressed to write to: in this page's
// colors for a fixed entry, in the sheet's working graphs for a waveform. Null means there is no
// plain slot to write, either because the colour belongs to a font or because the row is out of
// range.
int* CG2DColorPage::EntryColor(int entry) {
  switch (entry) {
    case 0: return nullptr;  // a font's colour (see ColorPressed)
    case 1: return &colors.gridSlot;
    case 2: return &colors.graphBackgroundSlot;
    case 3: return &colors.windowBackgroundSlot;
    case 4: return &colors.selectSlot;
    case 5: return &colors.selectBoxSlot;
    case 6: return nullptr;
    case 7: return &colors.selectPrimarySlot;
    case 8: return &colors.selectSecondarySlot;
    default: {
      const int waveform = entry - kFixedEntries;
      if (waveform < 0 || static_cast<size_t>(waveform) >= sheet_.working.size()) return nullptr;
      return &sheet_.working[static_cast<size_t>(waveform)].style.textColor;
    }
  }
}

bool CG2DColorPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  colors = sheet_.view.PlotColors();
  // colors takes the edits while saved_ stays untouched for OnCancel.
  saved_ = colors;
  QListWidget* list = controls.list;
  for (const char* name : kPlotColorEntryNames) list->addItem(name);
  for (const GraphSheetValues& g : sheet_.working) list->addItem(QString::fromStdString(g.yText));
  // The current graph is limited to the last one: with two graphs and currentGraph 5 the row is
  // kFixedEntries + 1. With no graphs the sum is kFixedEntries - 1, the last fixed entry.
  list->setCurrentRow(kFixedEntries + std::min<int>(sheet_.currentGraph, static_cast<int>(sheet_.working.size()) - 1));
  if (list->currentRow() < 0) list->setCurrentRow(0);
  return true;
}

void CG2DColorPage::ShowEntry(int entry) {
  if (entry < 0) return;
  const bool waveform = entry >= kFixedEntries;
  // The selection is shared with the sheet; choosing a fixed entry leaves the sheet's current
  // graph alone.
  if (waveform) sheet_.currentGraph = entry - kFixedEntries;
  controls.colorGroup->setTitle(waveform ? "Waveform Text" : kPlotColorEntryNames[entry]);
  // For a fixed entry this subtraction wraps to a huge number, so waveform has to be tested before
  // graph is used.
  const size_t graph = static_cast<size_t>(entry - kFixedEntries);
  controls.ShowLineStyle(waveform && graph < sheet_.working.size() ? &sheet_.working[graph].style : nullptr,
                         sheet_.view.kind == kWindowPlot2D);
}

// Sends a picked colour to its owner: a line colour to the selected waveform, entries 0 and 6 to
// the colour of their font, and the rest through EntryColor. A line colour for a fixed entry
// returns before the page is marked modified.
void CG2DColorPage::ColorPressed(int slot, bool line) {
  const int entry = controls.list->currentRow();
  if (entry < 0) return;
  if (line) {
    const int waveform = entry - kFixedEntries;
    if (waveform < 0 || static_cast<size_t>(waveform) >= sheet_.working.size()) return;
    sheet_.working[static_cast<size_t>(waveform)].style.lineColor = slot;
  } else if (entry == 0 || entry == 6) {
    (entry == 0 ? colors.textFont : colors.objectFont).colorSlot = static_cast<uint8_t>(slot);
  } else if (int* color = EntryColor(entry)) {
    *color = slot;
  }
  MarkModified();
}

void CG2DColorPage::PutColors(const PlotColorValues& values) {
  // The old colours must be read before SetPlotColors replaces them, because PlotColorsChanged is
  // told what they were.
  const PlotColorValues before = sheet_.view.PlotColors();
  sheet_.view.SetPlotColors(values);
  sheet_.view.PlotColorsChanged(before);
}

void CG2DColorPage::OnOK() { PutColors(colors); }

// The plot's colours as they were when the sheet opened (the waveforms' styles go back with the
// rest of the saved graph values).
void CG2DColorPage::OnCancel() { PutColors(saved_); }

// ---- Header

CG2DNumOutPage::CG2DNumOutPage(CG2DPropSheet& sheet) : CPropertyPage2(15690), sheet_(sheet) {
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  static constexpr const char* kTitles[3] = {"Left", "Center", "Right"};
  static constexpr int kIds[3] = {kIdHeaderLeft, kIdHeaderCenter, kIdHeaderRight};
  static constexpr Qt::Alignment kAlignments[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
  for (size_t i = 0; i < 3; ++i) {
    auto* box = new QGroupBox(kTitles[i], this);
    auto* box_layout = new QVBoxLayout(box);
    texts[i] = new QPlainTextEdit(box);
    SetControlId(*texts[i], kIds[i]);
    // The alignment is set as the document's default, so it also holds for text put in later. It
    // only affects the display: the stored header strings carry no alignment.
    QTextOption option = texts[i]->document()->defaultTextOption();
    option.setAlignment(kAlignments[i]);
    texts[i]->document()->setDefaultTextOption(option);
    box_layout->addWidget(texts[i]);
    row->addWidget(box);
    connect(texts[i], &QPlainTextEdit::textChanged, this, [this] { MarkModified(); });
  }
  layout->addLayout(row);
  auto* delimiters_box = new QGroupBox("Delimiters", this);
  auto* delimiters_layout = new QHBoxLayout(delimiters_box);
  static constexpr const char* kNames[5] = {"Tab", "Semicolon", "Comma", "Space", "Other"};
  static constexpr int kRadioIds[5] = {kIdDelimiterTab, kIdDelimiterSemicolon, kIdDelimiterComma, kIdDelimiterSpace,
                                       kIdDelimiterOther};
  for (size_t i = 0; i < 5; ++i) {
    delimiters[i] = new QRadioButton(kNames[i], delimiters_box);
    SetControlId(*delimiters[i], kRadioIds[i]);
    delimiters_layout->addWidget(delimiters[i]);
    // clicked comes from the user and not from setChecked, so checking a button in OnInitDialog
    // doesn't run DelimiterChosen.
    connect(delimiters[i], &QRadioButton::clicked, this, [this, i] { DelimiterChosen(static_cast<int>(i)); });
  }
  other = new QLineEdit(delimiters_box);
  // The delimiter is stored as a single char.
  other->setMaxLength(1);
  other->setMaximumWidth(30);
  SetControlId(*other, kIdDelimiterOtherText);
  delimiters_layout->addWidget(other);
  layout->addWidget(delimiters_box);
  connect(other, &QLineEdit::textEdited, this, [this] {
    // Typing a character implies Other. setChecked emits no clicked, so DelimiterChosen has to be
    // called here directly.
    delimiters[4]->setChecked(true);
    DelimiterChosen(4);
  });
}

bool CG2DNumOutPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  ToEditControls(sheet_.view.numericOutputHeader, texts);
  delimiter = sheet_.view.numericOutputDelimiter;
  // The order matches the radio buttons, so a position is a button index: a comma is found at 2,
  // which is Comma. A character not in the string, or a zero delimiter, selects Other at 4.
  const char* known = "\t;, ";
  const char* at = delimiter != 0 ? std::strchr(known, delimiter) : nullptr;
  const int which = at != nullptr ? static_cast<int>(at - known) : 4;
  delimiters[static_cast<size_t>(which)]->setChecked(true);
  if (which == 4) other->setText(QString(QChar::fromLatin1(delimiter)));
  // Filling the header edits above has marked the page modified through textChanged; this takes
  // the mark off again.
  ClearModified();
  return true;
}

void CG2DNumOutPage::DelimiterChosen(int which) {
  static constexpr char kDelimiters[4] = {'\t', ';', ',', ' '};
  // The blank stays in force when Other is chosen while its field is empty.
  char chosen = ' ';
  if (which < 4) {
    chosen = kDelimiters[which];
  } else if (!other->text().isEmpty()) {
    chosen = other->text().toLatin1().at(0);
  }
  // Compared before delimiter is replaced, so choosing the delimiter already in use doesn't mark
  // the page.
  if (chosen != delimiter) MarkModified();
  delimiter = chosen;
}

void CG2DNumOutPage::OnOK() {
  FromEditControls(sheet_.view.numericOutputHeader, texts);
  sheet_.view.numericOutputDelimiter = delimiter;
}

// Nothing needs undoing: until OnOK the texts live in the edits and the delimiter in this page's
// own member.
void CG2DNumOutPage::OnCancel() {}
