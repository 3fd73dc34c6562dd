// RunStatus: what a run, the netlist build and the library readers show the user while they
// work, and what they read back: the status bar's texts and progress indicator, the keys the
// user presses meanwhile, and the clock the CPU-time limit is measured by. A run executes on the
// user-interface thread, so polling the keys also lets waiting window events be handled.
//
// The windowed program implements it with the main window's status bar (app/ui); the headless
// implementation (RecordingRunStatus) records every text and takes its keys from a script.
// Nothing here concerns a plot or a window: those are RunResults' and the analysis session's.
#pragma once

#include <string>

class RunStatus {
 public:
  virtual ~RunStatus() = default;

  // Whether the status bar is shown (a hidden one is not written to).
  virtual bool StatusBarShown() const = 0;
  // Shows the mode text of the status bar.
  virtual void ShowModeText() = 0;
  // Shows a text in the status bar's prompt pane (an empty text clears it).
  virtual void ShowStatusPrompt(const std::string& text) = 0;
  // The text of the status bar's message pane, and setting it (the netlist build shows its
  // progress there and puts the text back when it ends).
  virtual std::string StatusText() const = 0;
  virtual void SetStatusText(const std::string& text) = 0;
  // The progress indicator: a range 0..count begins (the indicator appears), the position
  // within it, and the end of the range (the indicator goes).
  virtual void BeginProgress(int count) = 0;
  virtual void SetProgressPosition(int position) = 0;
  virtual void EndProgress() = 0;

  // Handles the waiting window events one by one until a key is pressed; returns that key's
  // code without handling it, or 0 when no key is waiting.
  virtual int PollKeyPress() = 0;
  // The clock of the CPU-time limit, in seconds.
  virtual double NowSeconds() = 0;
};

// The program's status: the one installed (the main window's status bar in the windowed
// program), else the program-wide RecordingRunStatus. The windows show their own texts here. A
// run, a build and a library search show on the status their run was given (RunContext::Status):
// work that runs apart from the windows (a batch host given a status of its own, on a worker
// thread) hands its status to the analyses and builds it starts, so no status is bound to a
// thread.
RunStatus& ProgramRunStatus();
// Installs the program's status (null: back to the program-wide recording status).
void SetRunStatus(RunStatus* status);
