/*
 * Builds the shape editor's small modal dialogs from Qt widgets and fits a text object's rectangle
 * to its text. A constructor creates the controls and gives them ids; later steps find them by id
 * through Control(), so the ids must be set first. Answers leave in two ways: the name and count
 * dialogs write through references that must outlive them, while the root and mirror dialogs keep
 * a member that is read once the dialog has ended. MeasureTextObject needs no dialog and works on
 * the shape record directly.
 */
#include "libraries/shapes/ui/shape_small_dialogs.h"

#include <algorithm>

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QRadioButton>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "circuit/shape.h"
#include "circuit/shape_library.h"
#include "framework/ui/font_ui.h"
#include "framework/ui/input_dialogs.h"
#include "libraries/shapes/shape_editor_state.h"
#include "libraries/shapes/shape_records.h"
#include "platform/ui/control_ids.h"

namespace {

const char* CaptionOf(int template_id) {
  switch (template_id) {
    case kNewShapeNameTemplate: return "New Shape Name:";
    case kNewShapeFileTemplate: return "New Shape File:";
    case kPointCountTemplate: return "Point Count:";
    default: return "";
  }
}

// OK and Cancel of a dialog's button row run its OnOK and OnCancel.
void AddOkCancelRow(CDialog2& dialog, QVBoxLayout& layout) {
  layout.addLayout(MakeButtonRow(dialog, {{kIdOk, "&OK"}, {kIdCancel, "&Cancel"}}));
  // Control() finds the buttons by id, so the row has to exist before this. OnOK is virtual, so a
  // click reaches the derived dialog's version.
  QObject::connect(static_cast<QPushButton*>(dialog.Control(kIdOk)), &QPushButton::clicked, &dialog,
                   [&dialog] { dialog.OnOK(); });
  QObject::connect(static_cast<QPushButton*>(dialog.Control(kIdCancel)), &QPushButton::clicked, &dialog,
                   [&dialog] { dialog.OnCancel(); });
}

}  // namespace

CAddGetName::CAddGetName(int template_id, QWidget* parent, std::string& buffer)
    : CDialog2(template_id, nullptr, parent), buffer_(buffer) {
  setWindowTitle(CaptionOf(template_id));
  auto* layout = new QVBoxLayout(this);
  auto* edit = new QLineEdit(this);
  SetControlId(*edit, kSmallDialogEdit);
  // The field takes one character more than a name may have; OnOK cuts the text back to the limit.
  if (template_id == kNewShapeNameTemplate) edit->setMaxLength(static_cast<int>(kMaxShapeNameLength) + 1);
  layout->addWidget(edit);
  AddOkCancelRow(*this, *layout);
}

bool CAddGetName::OnInitDialog() {
  CDialog2::OnInitDialog();
  QWidget* edit = Control(kSmallDialogEdit);
  SetControlText(*edit, buffer_);
  edit->setFocus();
  return false;
}

void CAddGetName::OnOK() {
  buffer_ = ControlText(*Control(kSmallDialogEdit));
  if (TemplateId() == kNewShapeNameTemplate) buffer_ = buffer_.substr(0, kMaxShapeNameLength);
  EndDialog(kIdOk);
}

// The base is constructed before text_, so it may only bind the reference at this point. The typed
// text is never stored in text_; the result goes to count_.
CObjEditPolyCnt::CObjEditPolyCnt(QWidget* parent, int& count)
    : CAddGetName(kPointCountTemplate, parent, text_), count_(count) {}

void CObjEditPolyCnt::OnOK() {
  const std::string text = ControlText(*Control(kSmallDialogEdit));
  try {
    // stoi stops at the first character that is not part of the number: "12a" gives 12 and "-3"
    // gives -3. Empty, non-numeric or out-of-range text throws and becomes 0.
    count_ = std::stoi(text);
  } catch (const std::exception&) {
    count_ = 0;
  }
  EndDialog(kIdOk);
}

CRootEditDlg::CRootEditDlg(QWidget* parent) : CDialog2(kRootShapeTemplate, nullptr, parent) {
  setWindowTitle("Choose Root Shape");
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  SetControlId(*list_, kSmallDialogEdit);
  list_->setSortingEnabled(true);
  layout->addWidget(list_);
  AddOkCancelRow(*this, *layout);
  connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    // A cleared selection passes null and leaves the earlier result in place.
    if (item != nullptr) result_ = static_cast<Shape*>(item->data(Qt::UserRole).value<void*>());
  });
}

bool CRootEditDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  const ShapeFile* file = CurrentEditorFile();
  if (file == nullptr || file->shapes.count < 2) return true;
  // Filling the list and clearing its current row must not reach the handler that sets result_.
  const QSignalBlocker quiet(list_);
  for (Shape* s = file->shapes.head; s != nullptr; s = s->next) {
    auto* item = new QListWidgetItem(QString::fromStdString(s->name), list_);
    item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(s)));
  }
  list_->setCurrentRow(-1);
  return true;
}

Shape* ChooseRootShape(QWidget* parent) {
  CRootEditDlg dialog(parent);
  // Null therefore means either Cancel or OK with nothing chosen.
  if (dialog.DoModal() != kIdOk) return nullptr;
  return dialog.Result();
}

bool AskShapeText(QWidget* parent, std::string& text, FontSpec& font) {
  TEXTEDIT edit;
  edit.text = text;
  edit.font = font;
  edit.flags = kInputUseFont;
  edit.parent = parent;
  edit.templateId = kShapeTextTemplate;
  // The caller's text and font stay unchanged unless the dialog ends with OK.
  if (RunInputDialog(edit) != kIdOk) return false;
  text = edit.text;
  font = edit.font;
  return true;
}

void MeasureTextObject(ShapeObject& object) {
  if (object.kind != kShapeText) return;
  const FontSpec spec = TextRecordFont(object.data);
  CFont2 font;
  ConstructFontFromSpec(font, spec);
  const QFontMetrics metrics(font.Font());
  // CRLF is replaced first, or each pair would count as two line breaks. Empty text still splits
  // into one line, giving zero width and one line's height.
  const QString text = QString::fromStdString(TextRecordText(object.data)).replace("\r\n", "\n").replace('\r', '\n');
  int widest = 0;
  const QStringList lines = text.split('\n');
  for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
  const ShapeRect r = ShapeObjectRect(object);
  // With the anchor at (10, 20), a widest line of 30 and two lines of height 12, this gives 10,
  // 20, 40, 44.
  const ShapeRect measured{r.left, r.top, r.left + widest, r.top + metrics.height() * static_cast<int>(lines.size())};
  object.rect = measured;
  // The record's data starts with the same rectangle as four 32-bit values at offsets 0, 4, 8 and
  // 12, so both copies must change together.
  for (size_t i = 0; i < 4; ++i) {
    const int32_t values[4] = {measured.left, measured.top, measured.right, measured.bottom};
    SetShapeDataInt32(object.data, 4 * i, values[i]);
  }
}

CMirrorDlg::CMirrorDlg(QWidget* parent) : CDialog2(kMirrorTemplate, nullptr, parent) {
  setWindowTitle("Mirror");
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox("Reflection", this);
  auto* column = new QVBoxLayout(group);
  auto* vertical = new QRadioButton("Vertical", group);
  SetControlId(*vertical, kMirrorVertical);
  auto* horizontal = new QRadioButton("Horizontal", group);
  SetControlId(*horizontal, kMirrorHorizontal);
  vertical->setChecked(true);
  column->addWidget(vertical);
  column->addWidget(horizontal);
  layout->addWidget(group);
  auto* copy_text = new QCheckBox("Copy text", this);
  SetControlId(*copy_text, kMirrorCopyText);
  layout->addWidget(copy_text);
  AddOkCancelRow(*this, *layout);
}

void CMirrorDlg::OnOK() {
  // Read only on OK; otherwise Horizontal() keeps its initial false.
  horizontal_ = static_cast<QRadioButton*>(Control(kMirrorHorizontal))->isChecked();
  EndDialog(kIdOk);
}
