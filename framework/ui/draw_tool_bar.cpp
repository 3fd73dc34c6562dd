#include "framework/ui/draw_tool_bar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include <algorithm>
#include <new>

#include "framework/ui/button_glyphs.h"
#include "framework/ui/document_window.h"
#include "framework/window_button_sets.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/mdi_main_frame.h"
#include "platform/ui/ui_application.h"

namespace {

// A button's room on the bar: the 16 x 15 glyph with the frame a tool button draws round it.
constexpr int kBarButtonWidth = 24;
constexpr int kBarButtonHeight = 22;
// The bar's border on the side that faces the view.
constexpr int kBarBorder = 2;

// The commands whose buttons stay pressed while they are the current choice.
bool IsCheckStyleCommand(int command) {
  return (command >= kModeSelect && command <= 17586) || (command >= 18670 && command <= 18677) ||
         (command >= 18400 && command <= 18406);
}

}  // namespace

CDrawToolBar::CDrawToolBar() {
  SetControlId(*this, kWindowToolBarId);
  setAutoFillBackground(true);
}

CDrawToolBar::~CDrawToolBar() = default;

bool CDrawToolBar::CopyButtons(std::span<const ButtonRecord> records) {
  try {
    records_.assign(records.begin(), records.end());
  } catch (const std::bad_alloc&) {
    records_.clear();
    return false;
  }
  return true;
}

bool CDrawToolBar::SetButtons(std::span<const int> commands, std::span<const int> row_commands) {
  try {
    records_.clear();
    records_.reserve(commands.size());
    for (size_t i = 0; i < commands.size(); ++i) {
      ButtonRecord record;
      record.command = commands[i];
      record.row = FindButtonRow(i < row_commands.size() ? row_commands[i] : commands[i]);
      record.group = record.row == -1 ? kGroupNone : ToolButton(record.row).group;
      record.visible = 1;
      records_.push_back(record);
    }
  } catch (const std::bad_alloc&) {
    records_.clear();
    return false;
  }
  return true;
}

void CDrawToolBar::SendCommand(int command) {
  UiApplication* app = UiApplication::Current();
  MdiMainFrame* main_window = app != nullptr ? app->MainWindow() : nullptr;
  if (view != nullptr && view->frame != nullptr) {
    // The window comes to the top first, so that the command reaches it the way a menu command
    // of the active window does.
    if (main_window != nullptr && main_window->ActiveChildFrame() != view->frame) {
      main_window->MdiClient().setActiveSubWindow(view->frame);
    }
    if (main_window != nullptr && main_window->ActiveChildFrame() == view->frame) {
      main_window->OnCommand(ButtonCommand(command));
    } else {
      ExecuteCommand(*view->frame, ButtonCommand(command));
    }
    return;
  }
  if (auto* target = dynamic_cast<CommandTarget*>(holder)) ExecuteCommand(*target, command);
}

void CDrawToolBar::UpdateButtons() {
  UiApplication* app = UiApplication::Current();
  MdiMainFrame* main_window = app != nullptr ? app->MainWindow() : nullptr;
  CommandTarget* chain = nullptr;
  if (view != nullptr && view->frame != nullptr) {
    const bool active = main_window != nullptr && main_window->ActiveChildFrame() == view->frame;
    chain = active ? static_cast<CommandTarget*>(main_window) : static_cast<CommandTarget*>(view->frame);
  } else {
    chain = dynamic_cast<CommandTarget*>(holder);
  }
  if (chain == nullptr) return;
  for (size_t k = 0; k < buttons_.size() && k < records_.size(); ++k) {
    QToolButton* button = buttons_[k];
    if (button == nullptr || button->isHidden()) continue;
    const CommandState state = QueryCommandState(*chain, ButtonCommand(records_[k].command));
    button->setEnabled(state.enabled);
    if (button->isCheckable()) button->setChecked(state.checked);
  }
}

void CDrawToolBar::Reposition() {
  if (dialogHost) {
    if (holder != nullptr && holder->layout() != nullptr) holder->layout()->invalidate();
    if (holder != nullptr) holder->update();
  } else if (auto* frame = dynamic_cast<MdiChildFrame*>(holder)) {
    frame->RepositionBars();
  }
  WrapButtons(width() - kBarBorder, true);
}

int CDrawToolBar::WrapButtons(int width, bool apply) const {
  // Buttons run left to right and wrap to the next row where the next one would pass the width.
  // On a top bar a separator is a narrow gap in the row; on a left bar it ends the row and adds
  // a narrow gap below it.
  const int usable = std::max(width, kBarButtonWidth);
  int x = 0;
  int y = 0;
  bool row_has_button = false;
  for (size_t k = 0; k < records_.size() && k < shown_.size(); ++k) {
    if (!shown_[k]) continue;
    if (records_[k].command == 0) {
      if (AtTop()) {
        x += kToolBarSeparatorWidth;
      } else if (row_has_button) {
        x = 0;
        y += kBarButtonHeight + kToolBarSeparatorWidth;
        row_has_button = false;
      }
      continue;
    }
    if (row_has_button && x + kBarButtonWidth > usable) {
      x = 0;
      y += kBarButtonHeight;
    }
    if (apply && k < buttons_.size() && buttons_[k] != nullptr) {
      buttons_[k]->setGeometry(x, y + 1, kBarButtonWidth, kBarButtonHeight);
    }
    x += kBarButtonWidth;
    row_has_button = true;
  }
  return row_has_button ? y + kBarButtonHeight : y;
}

QSize CDrawToolBar::SizeInHolder(const QSize& client) const {
  if (AtTop()) {
    const int height = WrapButtons(client.width() - kBarBorder, false) + kBarBorder + 2;
    return {client.width(), std::max(height, kBarButtonHeight + kBarBorder)};
  }
  // A left bar starts one button wide and widens until its buttons fit the height.
  int width = kBarButtonWidth;
  for (int step = 0; step < kLeftBarMaxWidenings; ++step) {
    if (WrapButtons(width, false) + 2 < client.height() || width > client.width()) break;
    width += kBarButtonWidth;
  }
  return {width + kBarBorder, client.height()};
}

void CDrawToolBar::resizeEvent(QResizeEvent*) { WrapButtons(width() - kBarBorder, true); }

bool CDrawToolBar::eventFilter(QObject* watched, QEvent* event) {
  // The mouse over a button of a document window's bar: its prompt in the main status bar.
  // The editor dialogs show prompts in their own status bars.
  if (event->type() == QEvent::Enter && !dialogHost) {
    const auto it = std::find(buttons_.begin(), buttons_.end(), watched);
    UiApplication* app = UiApplication::Current();
    if (it != buttons_.end() && app != nullptr && app->MainWindow() != nullptr) {
      app->MainWindow()->ShowCommandPrompt(ButtonCommand(records_[static_cast<size_t>(it - buttons_.begin())].command));
    }
  }
  return FrameControlBar::eventFilter(watched, event);
}

void CDrawToolBar::paintEvent(QPaintEvent*) {
  // The border line toward the view: below a top bar, right of a left bar.
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::Mid));
  if (AtTop()) {
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
  } else {
    painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
  }
}

void CDrawToolBar::mouseDoubleClickEvent(QMouseEvent* event) {
  // Buttons take their own clicks, so a double click that arrives here is on the empty part.
  if (locked) {
    event->ignore();
    return;
  }
  position = AtTop() ? 0 : 1;
  if (holder != nullptr) {
    Reposition();
    update();
  }
  event->accept();
}

bool ToolBarLayout(CDrawToolBar& bar, QWidget* parent) {
  bar.holder = parent;
  if (bar.records_.empty()) return false;
  bar.shown_ = ShownButtons(bar.records_);
  const bool any_shown = std::find(bar.shown_.begin(), bar.shown_.end(), true) != bar.shown_.end();
  if (!any_shown) {
    bar.hide();
    bar.Reposition();
    return true;
  }
  if (!bar.created_) {
    const QColor ink = bar.palette().color(QPalette::ButtonText);
    for (const ButtonRecord& record : bar.records_) {
      if (record.command == 0) {
        bar.buttons_.push_back(nullptr);
        continue;
      }
      auto* button = new QToolButton(&bar);
      button->setAutoRaise(true);
      button->setIconSize(QSize(16, 15));
      const int command = record.command;
      const int row_command = record.row != -1 ? ToolButton(record.row).command : command;
      button->setIcon(ButtonIcon(row_command, ink));
      button->setToolTip(QString::fromStdString(ToolTipText(row_command)));
      button->setCheckable(IsCheckStyleCommand(command));
      SetControlId(*button, command);
      QObject::connect(button, &QToolButton::clicked, &bar, [&bar, command] {
        // A check-style button shows the command's state, not its own toggling.
        bar.UpdateButtons();
        bar.SendCommand(command);
        bar.UpdateButtons();
      });
      button->installEventFilter(&bar);
      bar.buttons_.push_back(button);
    }
    bar.created_ = true;
  }
  for (size_t k = 0; k < bar.buttons_.size(); ++k) {
    if (bar.buttons_[k] != nullptr) bar.buttons_[k]->setVisible(bar.shown_[k] && bar.records_[k].visible != 0);
  }
  bar.show();
  if (parent != nullptr) {
    if (auto* frame = dynamic_cast<MdiChildFrame*>(parent); frame != nullptr && frame->ControlBar() != &bar) {
      frame->SetControlBar(&bar);
    }
    bar.Reposition();
    bar.update();
  }
  bar.UpdateButtons();
  return true;
}

void SetupWindowToolBar(CDraw& view) {
  WindowButtonSet* set = GetToolBarButtonSet(view.kind);
  if (set == nullptr || view.frame == nullptr) return;
  auto* bar = new CDrawToolBar;
  bar->view = &view;
  bar->position = set->position;
  if (!bar->CopyButtons(set->records)) {
    delete bar;
    return;
  }
  // A view that names the modes it has built keeps its list; otherwise its bar's commands are
  // the ones it offers.
  if (view.OfferedCommands().empty()) {
    std::vector<int> offered;
    for (const ButtonRecord& record : set->records) {
      if (record.command != 0) offered.push_back(record.command);
    }
    view.SetOfferedCommands(std::move(offered));
  }
  view.toolBar = bar;
  ToolBarLayout(*bar, view.frame);
}
