// CMyStatusBar, the main window's status bar: a row of panes addressed by id (mode, progress
// percentage, message, cursor coordinates, clock), and CProgress, the progress indicator that
// covers the message pane while a long run goes on.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <QFont>
#include <QStatusBar>

#include "app/status_bar_text.h"

class QLabel;
class QProgressBar;
class StatusPaneRow;
struct FontSpec;

// The element of the default element table whose font the status bar's texts take.
constexpr int kStatusBarTextElement = 0;

class CMyStatusBar : public QStatusBar {
 public:
  explicit CMyStatusBar(QWidget* owner);

  // Installs the panes in the order given, each as wide as its sizing text, the message pane
  // stretching; every pane's text becomes empty and both ids -1.
  bool SetIndicators(const std::vector<int>& ids);
  const std::vector<int>& PaneIds() const { return ids_; }
  // The index of a pane id, or -1.
  int PaneIndex(int id) const;
  void SetPaneText(int index, const std::string& text);
  std::string PaneText(int index) const;
  int PaneWidth(int index) const;
  // Widens the pane to its text when it is narrower (panes never shrink here).
  void FitPaneToText(int index, const std::string& text);
  // The coordinate pane back to its restore width.
  void ResetCoordinatePane();
  // The bar's texts take a font made from the record (the status bar's font preference).
  void ApplyFont(const FontSpec& spec);

  // The progress indicator over the message pane; null when there is none.
  QProgressBar* ProgressControl() const { return progressShown_ ? progress_ : nullptr; }
  void CreateProgress();
  void DestroyProgress();
  // Puts the panes shown or hidden since the last pass of events in their places now.
  void LayOutPanes();

  int message_id = -1;
  int prompt_id = -1;

 private:
  std::vector<int> ids_;
  // The row that holds the panes and the indicator and lays them out.
  StatusPaneRow* row_ = nullptr;
  // The shown panes in the order of ids_.
  std::vector<QLabel*> panes_;
  // Every pane the bar holds, in its order, each with its id; those not in ids_ are hidden.
  std::vector<std::pair<int, QLabel*>> placed_;
  // The indicator stays in the bar once made (hidden between runs).
  QProgressBar* progress_ = nullptr;
  bool progressShown_ = false;
  // The bar made again with these panes in this order.
  void PlacePanes(const std::vector<int>& ids);
  // Whether the bar holds panes of these ids in this order (others between them allowed).
  bool HoldsInOrder(const std::vector<int>& ids) const;
  // The width a pane starts at, measured once for each pane kind in the panes' font (a run
  // shows and hides its progress indicator, and with it sets every pane's width, twice).
  int FirstPaneWidth(const QLabel& pane, int id);
  QFont measuredFont_;
  std::vector<std::pair<int, int>> firstWidths_;  // pane id, width
};

// The program-wide status-bar state: whether the bar is shown, and the coordinate pane's width
// to restore when an analysis closes.
extern bool StatusBarShown;
extern int CoordinatePaneRestoreWidth;
