/*
 * Fills a dockable palette with library components and turns the user's pick into the current
 * component. FillList loads the components, then fills a list and a combo box with the same names
 * in the same order, so a row number in either control is also an index into components_. One of
 * the two controls is shown at a time, chosen by where the bar is docked, and the selected index
 * carries the choice across a switch. Picks from both controls meet in ChooseEntry, which also
 * puts the active view into Component mode. Suspend and Restore work as a pair on the same slot.
 */
#include "app/ui/component_palette.h"

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QListWidget>
#include <QMainWindow>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include "app/bar_layout.h"
#include "app/ui/main_frame.h"
#include "app/ui/main_status_bar.h"
#include "circuit/component_libraries.h"
#include "circuit/component_pins.h"
#include "circuit/library_component.h"
#include "core/error_codes.h"
#include "core/show_message.h"
#include "framework/ui/document_window.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/mdi_child_frame.h"

CComponentToolBar::CComponentToolBar(QMainWindow& frame, int index) : QDockWidget(&frame), index_(index) {
  setObjectName(QStringLiteral("Component-Bar%1").arg(index));
  SetControlId(*this, kFirstPaletteBarId + index);
  setAllowedAreas(Qt::AllDockWidgetAreas);
  setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable | QDockWidget::DockWidgetClosable);
  auto* holder = new QWidget(this);
  auto* layout = new QVBoxLayout(holder);
  layout->setContentsMargins(3, 3, 3, 3);
  list_ = new QListWidget(holder);
  SetControlId(*list_, kPaletteListControlId);
  // Without mouse tracking, itemEntered would fire only while a button is held, and hovering would
  // show no hints.
  list_->setMouseTracking(true);
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  combo_ = new QComboBox(holder);
  SetControlId(*combo_, kPaletteComboControlId);
  layout->addWidget(list_);
  layout->addWidget(combo_);
  layout->addStretch();
  setWidget(holder);
  list_->hide();
  UpdateTitle();

  // This signal also fires when code changes the row, so FillControls and ShowList block the
  // list's signals; otherwise a refill or a redock could count as a pick.
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { ChooseEntry(row); });
  // A click on the entry already highlighted (the one chosen last, or the startup component)
  // changes no row, yet the user chose it: the view goes into Component mode for it.
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { ChooseEntry(list_->row(item)); });
  // Unlike currentIndexChanged, activated comes only from the user and also when the same entry is
  // picked again, so one connection is enough here.
  connect(combo_, qOverload<int>(&QComboBox::activated), this, [this](int row) { ChooseEntry(row); });
  connect(list_, &QListWidget::itemEntered, this, [this](QListWidgetItem* item) {
    const int row = list_->row(item);
    if (row >= 0 && row < count()) ShowHint(FormatComponentLabel(components_[static_cast<size_t>(row)]));
  });
  connect(combo_, qOverload<int>(&QComboBox::highlighted), this, [this](int row) {
    if (row >= 0 && row < count()) ShowHint(FormatComponentLabel(components_[static_cast<size_t>(row)]));
  });
  // Floating and docking are reported by separate signals, and either can change which control
  // fits.
  connect(this, &QDockWidget::topLevelChanged, this, [this](bool) { FollowDockPlace(); });
  connect(this, &QDockWidget::dockLocationChanged, this, [this](Qt::DockWidgetArea) { FollowDockPlace(); });
  // The close box is the user's choice to hide the palette.
  connect(toggleViewAction(), &QAction::triggered, this, [this](bool shown) { visible_setting = shown ? 1 : 0; });
}

// Returns false only when memory runs out, after closing the bar and telling the user. With no
// libraries loaded it returns true early and leaves title, controls and visibility as they were.
bool CComponentToolBar::FillList() {
  components_.clear();
  if (ComponentLibraries().empty()) return true;
  try {
    components_ = PaletteComponents(palette_number());
  } catch (const std::bad_alloc&) {
    components_.clear();
    close();
    ShowMessage("E", kErrorOutOfMemory);
    return false;
  }
  UpdateTitle();
  FillControls();
  // Must follow FillControls, because the row height is measured from the list's first item.
  ComputeSizes();
  if (components_.empty()) {
    // An empty palette overwrites the visibility setting, so the call below hides the bar.
    visible_setting = 0;
  } else if (list_mode_) {
    ShowList();
  } else {
    ShowCombo();
  }
  ShowPaletteBar(*this, visible_setting != 0);
  return true;
}

void CComponentToolBar::FillControls() {
  const QSignalBlocker block_list(list_);
  const QSignalBlocker block_combo(combo_);
  list_->clear();
  combo_->clear();
  for (const LibraryComponent* component : components_) {
    const QString name = QString::fromStdString(component->name);
    list_->addItem(name);
    combo_->addItem(name);
  }
  // Keeps the earlier choice if it still exists: with 5 components, a selected index of 7 becomes
  // 4. The inner max keeps the upper bound at 0 for an empty palette, since clamp needs low <=
  // high.
  selected = std::clamp(selected, 0, std::max(count() - 1, 0));
}

void CComponentToolBar::ComputeSizes() {
  const QFontMetrics metrics(list_->font());
  int widest = 0;
  for (const LibraryComponent* component : components_) {
    widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(component->name)));
  }
  // An empty list has no row to measure, so the font height stands in.
  const int list_item = list_->count() > 0 ? list_->sizeHintForRow(0) : metrics.height();
  const int combo_item = metrics.height();
  const int scroll_bar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  sizes_ = ComputePaletteSizes(widest, list_item, combo_item, count(), scroll_bar);
  list_->setFixedSize(sizes_.list_width, sizes_.list_height);
  combo_->setFixedWidth(sizes_.combo_width);
  combo_->setMaxVisibleItems(std::min(count(), kPaletteVisibleRows) + 1);
}

void CComponentToolBar::UpdateTitle() {
  setWindowTitle(QString::fromStdString(PaletteNames()[static_cast<size_t>(index_)]));
  // The tooltip names the palette too.
  const QString tip = QString::fromStdString(PaletteToolTipText(index_));
  list_->setToolTip(tip);
  combo_->setToolTip(tip);
}

void CComponentToolBar::ShowCombo() {
  list_mode_ = false;
  const QSignalBlocker block(combo_);
  // For an empty palette selected is 0, which is not below the count, so -1 clears the selection.
  combo_->setCurrentIndex(selected < count() ? selected : -1);
  list_->hide();
  combo_->show();
}

void CComponentToolBar::ShowList() {
  list_mode_ = true;
  const QSignalBlocker block(list_);
  list_->setCurrentRow(selected < count() ? selected : -1);
  combo_->hide();
  list_->show();
}

// Top and bottom docking use the combo box; the sides and a floating bar use the list. Nothing is
// done when the right control is already showing.
void CComponentToolBar::FollowDockPlace() {
  const QMainWindow* frame = qobject_cast<QMainWindow*>(parentWidget());
  const Qt::DockWidgetArea area = frame != nullptr ? frame->dockWidgetArea(this) : Qt::NoDockWidgetArea;
  const bool horizontal = !isFloating() && (area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea);
  if (horizontal && list_mode_) {
    ShowCombo();
  } else if (!horizontal && !list_mode_) {
    ShowList();
  }
}

void CComponentToolBar::ChooseEntry(int entry) {
  if (entry < 0 || entry >= count()) return;
  selected = entry;
  // Set before the window checks, so the choice holds even when no view is open to change mode.
  CurrentComponent() = components_[static_cast<size_t>(entry)];
  if (TheMainFrame == nullptr) return;
  if (auto* frame = dynamic_cast<CMDIFrame*>(TheMainFrame->ActiveChildFrame()); frame != nullptr && frame->view != nullptr) {
    frame->view->SetMode(kModeComponent);
  }
}

// A hidden bar is skipped and its slot left unmarked, so Restore won't bring back a palette that
// was hidden beforehand. A docked bar stays in place with its controls disabled, while a floating
// one is hidden as well.
void CComponentToolBar::Suspend(int slot) {
  if (!isVisible()) return;
  if (isFloating()) hide();
  list_->setEnabled(false);
  combo_->setEnabled(false);
  suspended_[static_cast<size_t>(slot)] = true;
}

void CComponentToolBar::Restore(int slot) {
  if (!suspended_[static_cast<size_t>(slot)]) return;
  list_->setEnabled(true);
  combo_->setEnabled(true);
  if (isFloating()) show();
  suspended_[static_cast<size_t>(slot)] = false;
}

void CComponentToolBar::enterEvent(QEnterEvent* event) {
  ShowHint(PaletteHintText(index_));
  QDockWidget::enterEvent(event);
}

void CComponentToolBar::ShowHint(const std::string& text) {
  if (TheMainFrame != nullptr && StatusBarShown) TheMainFrame->SetStatusText(text);
}

void ShowPaletteBar(CComponentToolBar& bar, bool show) { bar.setVisible(show); }
