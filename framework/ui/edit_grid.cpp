#include "framework/ui/edit_grid.h"

#include <algorithm>
#include <cstdio>

#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>

#include "platform/ui/control_ids.h"

namespace {

// Rows are found at this x, so a click anywhere on a row finds it.
constexpr int kRowProbeX = 8;
constexpr size_t kCellTextLimit = 99;
constexpr int kEditorTextLimit = 199;

std::string ValueText(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.16g", value);
  return text;
}

}  // namespace

CEditGrid::CEditGrid(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setColumnCount(0);
  header()->setStretchLastSection(false);
  header()->setSectionsMovable(false);
}

bool CEditGrid::InsertColumn(const std::string& title, int width, int kind) {
  if (ColumnCount >= kMaxColumns) return false;
  const int column = ColumnCount++;
  setColumnCount(ColumnCount);
  headerItem()->setText(column, QString::fromStdString(title));
  headerItem()->setTextAlignment(column, Qt::AlignLeft | Qt::AlignVCenter);
  setColumnWidth(column, width);
  ColumnKind[column] = kind;
  return true;
}

void CEditGrid::SetCell(int column, int row, const std::string& text) {
  if (column == 0) {
    auto* item = new QTreeWidgetItem;
    item->setText(0, QString::fromStdString(text));
    insertTopLevelItem(std::clamp(row, 0, topLevelItemCount()), item);
    return;
  }
  SetItemText(column, row, text);
}

void CEditGrid::SetCellValue(int column, int row, double value) { SetCell(column, row, ValueText(value)); }

void CEditGrid::SetItemText(int column, int row, const std::string& text) {
  if (QTreeWidgetItem* item = topLevelItem(row); item != nullptr && column >= 0 && column < ColumnCount) {
    item->setText(column, QString::fromStdString(text));
  }
}

void CEditGrid::SetItemValue(int column, int row, double value) { SetItemText(column, row, ValueText(value)); }

std::string CEditGrid::GetCellText(int row, int column) const {
  const QTreeWidgetItem* item = topLevelItem(row);
  if (item == nullptr) return {};
  std::string text = item->text(column).toStdString();
  if (text.size() > kCellTextLimit) text.resize(kCellTextLimit);
  return text;
}

int CEditGrid::ColumnAtX(int x, int* left_edge) const {
  for (int column = 0; column < ColumnCount; ++column) {
    const int left = header()->sectionViewportPosition(column);
    const int right = left + header()->sectionSize(column);
    if (x > left && x < right) {
      if (left_edge != nullptr) *left_edge = left;
      return column;
    }
  }
  return -1;
}

void CEditGrid::OnPopupCell(const QPoint&) {}

bool CEditGrid::CanEditCell(int column, int) const {
  return column >= 0 && column < ColumnCount && ColumnKind[column] != kColumnReadOnly;
}

bool CEditGrid::EditorVisible() const { return editor_ != nullptr && editor_->isVisible(); }

void CEditGrid::HideEditor() {
  if (editor_ != nullptr) editor_->hide();
}

std::string CEditGrid::EditorText() const {
  std::string text = editor_ != nullptr ? editor_->text().toStdString() : std::string();
  if (text.size() > static_cast<size_t>(kEditorTextLimit)) text.resize(kEditorTextLimit);
  return text;
}

bool CEditGrid::EndEdit() {
  if (!EditorVisible()) return false;
  HideEditor();
  if (!editor_->isModified()) return false;
  SetItemText(EditColumn, EditRow, EditorText());
  return true;
}

void CEditGrid::OpenEditor(int column, int row, int left, int top) {
  const QFontMetrics metrics(font());
  const int height = metrics.height() + metrics.leading();
  const int width = header()->sectionSize(column);
  if (editor_ == nullptr) {
    editor_ = new QLineEdit(viewport());
    SetControlId(*editor_, kEditorId);
    editor_->setMaxLength(kEditorTextLimit);
    editor_->setFont(font());
    editor_->installEventFilter(this);
    editor_->setGeometry(left + 1, top - 1, width - 1, height + 2);
  } else {
    editor_->setGeometry(left + 4, top - 1, width - 4, height + 2);
  }
  editor_->setText(QString::fromStdString(GetCellText(row, column)));
  editor_->setModified(false);
  editor_->show();
  editor_->setFocus();
  editor_->selectAll();
}

void CEditGrid::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  QTreeWidgetItem* item = itemAt(kRowProbeX, point.y());
  if (event->button() == Qt::RightButton) {
    if (EditorVisible()) EndEdit();
    QTreeWidget::mousePressEvent(event);
    return;
  }
  if (event->button() != Qt::LeftButton) {
    QTreeWidget::mousePressEvent(event);
    return;
  }
  if (EditorVisible()) EndEdit();
  if (item == nullptr) return;
  int left = 0;
  const int column = ColumnAtX(point.x(), &left);
  if (column < 0) return;
  const int row = indexOfTopLevelItem(item);
  const int top = visualItemRect(item).top();
  EditColumn = column;
  EditRow = row;
  setCurrentItem(item);
  if (ColumnKind[column] == kColumnPopup) {
    OnPopupCell(QPoint(left, top));
  } else if (ColumnKind[column] == kColumnEditable && CanEditCell(column, row)) {
    OpenEditor(column, row, left, top);
  }
}

void CEditGrid::scrollContentsBy(int dx, int dy) {
  if (EditorVisible()) EndEdit();
  QTreeWidget::scrollContentsBy(dx, dy);
}

bool CEditGrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched == editor_) {
    if (event->type() == QEvent::FocusOut && EditorVisible()) EndEdit();
  }
  return QTreeWidget::eventFilter(watched, event);
}
