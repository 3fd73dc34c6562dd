// The run status of the windowed program: a run's status texts, prompts, mode text and progress
// go to the main window's status bar; the clock is the program's. No keys wait here (a run from
// the plot window takes its keys from the view). Nothing is recorded: a session runs analysis
// after analysis, and a record of every text and position would grow with each.
//
// A run asks for new texts and progress positions far more often than anyone can read them (a
// text at every Newton iteration of an operating point, a position at every time point), and
// every change the bar shows costs a repaint. So the bar takes new texts and positions at most
// a few tens of times a second: a text or position that comes sooner is kept and shown when its
// time has come (by the next one, or by a timer once the window's events run), so the bar
// always ends up showing the latest; an empty text (a prompt going away) and the progress
// indicator's coming and going take effect at once. What the bar takes is painted with the
// window's next paint (a run from the plot window handles the window's events a few tens of
// times a second), and painted at once a few times a second for a run that handles none.
// Between the runs of a stepped, temperature or Monte Carlo series the indicator stays: the end
// of a run and the next run's start at 0 are changes like a position (shown when the bar is due
// for one), and the indicator goes once no run is in progress.
#pragma once

#include <optional>
#include <string>

#include "engine/run_status.h"
#include "platform/system/clock.h"

class MainFrameRunStatus : public RunStatus {
 public:
  // The shortest time between two changes of the status bar, and between two of its repaints
  // made at once, in seconds.
  static constexpr double kBarUpdateSeconds = 0.04;
  static constexpr double kBarRepaintSeconds = 0.25;

  bool StatusBarShown() const override;
  void ShowModeText() override;
  void ShowStatusPrompt(const std::string& text) override;
  std::string StatusText() const override;
  void SetStatusText(const std::string& text) override;
  void BeginProgress(int count) override;
  void SetProgressPosition(int position) override;
  void EndProgress() override;
  int PollKeyPress() override { return 0; }
  double NowSeconds() override { return ::NowSeconds(); }

 private:
  void ShowMessageText(const std::string& text);
  // Puts what is kept back into the bar; repainted at once when the bar is due for that, else
  // at the window's next paint.
  void ShowKeptChanges();
  // Shows the kept text and position when the bar is due for a repaint, else keeps them for
  // the timer.
  void ShowOrKeep();
  void ArmTimer();
  // Removes an indicator kept after its run once no run is in progress.
  void EndKeptProgress();
  bool IndicatorShown() const;
  bool ChangesKept() const { return text_kept_ || kept_restart_ || kept_position_; }

  // The message text while there is no main window.
  std::string text_;
  // The text kept back (its buffer stays from text to text).
  std::string kept_text_;
  bool text_kept_ = false;
  // The count of a run that started while the indicator stayed from the run before: the
  // indicator starts again at 0 when the bar next changes.
  std::optional<int> kept_restart_;
  std::optional<int> kept_position_;
  // The indicator stays after its run ended, for the next run of the series.
  bool progress_ended_ = false;
  UpdatePacer pacer_{kBarUpdateSeconds};
  UpdatePacer repaint_pacer_{kBarRepaintSeconds};
  bool timer_armed_ = false;
};
