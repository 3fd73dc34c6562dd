// The tool bar inside a document window (and inside the editor dialogs): its own copy of button
// records, laid out at the top or on the left of its holder. Buttons whose records are hidden
// are not shown, separators show only between shown buttons, and a bar with no button shown is
// not shown at all. A top bar wraps its buttons into more rows when the window is narrow; a
// left bar widens by one button at a time (at most eight) until its buttons fit the height.
// Double-clicking the bar outside its buttons moves it between the top and the left side of
// that window (not the default of its kind).
#pragma once

#include <span>
#include <vector>

#include "framework/toolbar_buttons.h"
#include "platform/ui/frame_control_bar.h"

class CDraw;
class QToolButton;

// The id every window tool bar carries, as the window system's own tool bars do.
constexpr int kWindowToolBarId = 59392;
// A separator's width along the bar.
constexpr int kToolBarSeparatorWidth = 5;
// At most this many widenings of a left bar.
constexpr int kLeftBarMaxWidenings = 8;

class CDrawToolBar : public FrameControlBar {
 public:
  CDrawToolBar();
  ~CDrawToolBar() override;

  // Replaces the records by a copy. False (and no records) when memory runs out.
  bool CopyButtons(std::span<const ButtonRecord> records);
  // Builds the records from commands, each shown with the glyph of row_commands[i] when that
  // list is given (a dialog sends its own command with another button's glyph). False (and no
  // records) when memory runs out.
  bool SetButtons(std::span<const int> commands, std::span<const int> row_commands = {});
  const std::vector<ButtonRecord>& Records() const { return records_; }
  std::vector<ButtonRecord>& Records() { return records_; }

  // Applies the command states of the holder's commands: enabled and, for the check-style
  // buttons (mode, cursor and plot display commands), checked.
  void UpdateButtons();
  // Makes the holder lay bar and view out again.
  void Reposition();
  // The buttons as they are now, in record order (null for separators).
  const std::vector<QToolButton*>& Buttons() const { return buttons_; }

  bool AtTop() const override { return position == 1; }
  QSize SizeInHolder(const QSize& client) const override;

  // 1 at the top, 0 on the left.
  int position = 1;
  // The bar sits in a dialog rather than in a document frame.
  bool dialogHost = false;
  // Double-clicking may not move the bar.
  bool locked = false;
  // The window that holds the bar, set by the last layout.
  QWidget* holder = nullptr;
  // The view whose commands the buttons send (null in a dialog: the dialog's own commands).
  CDraw* view = nullptr;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend bool ToolBarLayout(CDrawToolBar& bar, QWidget* parent);
  // Places the shown buttons for a bar `width` wide and returns the height they take; with
  // `apply` the buttons move there.
  int WrapButtons(int width, bool apply) const;
  void SendCommand(int command);

  std::vector<ButtonRecord> records_;
  std::vector<QToolButton*> buttons_;
  std::vector<bool> shown_;
  bool created_ = false;
};

// Lays the bar out in `parent` (a document frame or a dialog): creates its buttons the first
// time, shows and hides them by their records, and places the bar by its position. False when
// the bar has no records. A bar with no button shown is hidden and its holder laid out again.
bool ToolBarLayout(CDrawToolBar& bar, QWidget* parent);

// Part of making a view: the view gets a tool bar with a copy of its kind's default set and
// side, and its frame holds it; a view that has not named the commands it offers offers the
// commands of the set.
void SetupWindowToolBar(CDraw& view);
